/*
 * Runs single commands on the record store and prints their results as plain lines, JSON or CSV.
 * runStoreCommand finds the file by name, opens it, passes it to one of the cmd functions and
 * closes it again; files and check branch off earlier because they need no file name. The commands
 * work through the file manager's one record buffer: fetch or clear it, apply the assignments,
 * then insert, update or remove. Values are parsed and checked in full before the buffer is
 * changed. Message sink, output functions and terminal progress are also used by other commands.
 */
#include "cli/CliStore.h"

#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cli/CliValues.h"
#include "data/Store.h"

namespace vs::cli {

namespace {

// Gives back the usage code so that callers can print and return in one statement.
int usage(const QString& text) {
  printError(text);
  return kExitUsage;
}

// The store's failure as the catalogue shows it, for failures the store
// returns without a message of its own (a record that is not there).
int failed(StoreContext& ctx, const FileDef& file, const Status& s, MsgId id) {
  // Only these two codes are shown here. For the others just the exit code is returned, since a
  // second message would repeat what the store has already shown.
  if (s.code() == Status::NotFound || s.code() == Status::Changed) {
    MessageArgs args;
    args.file = QString::fromLatin1(file.label);
    args.errorText = s.text();
    ctx.sink().show(id, args);
  }
  return kExitFailed;
}

// Gives 0, 1, 2 and so on in dictionary order. Rows read with this list hold field i at position
// i.
std::vector<int> allFields(const FileDef& d) {
  std::vector<int> f(d.fields.size());
  for (size_t i = 0; i < f.size(); ++i) f[i] = int(i);
  return f;
}

// Accepts whole numbers from 1 up. Zero, negative numbers, overflow and stray text return false,
// and *recno is then not to be used.
bool parseRecno(const QString& text, qint64* recno) {
  bool ok = false;
  *recno = text.toLongLong(&ok);
  return ok && *recno > 0;
}

// Reads record RECNO into the buffer: by the record number, or for a file
// without one (Setup) by its first key's value.
Status fetchByNumber(FileManager& f, qint64 recno) {
  // Without a record number field, recno is put into the first component of key 0 and the record
  // is fetched by that key. The buffer is cleared first so that nothing from an earlier record
  // remains in it.
  if (f.def().recordNumberField() >= 0) return f.fetchRecord(recno);
  f.record().clear();
  const KeyRef key{f.id(), 0};
  f.record().set(key.def().components.front().field, recno);
  return f.fetch(key);
}

// Every FIELD=VALUE from args[from] on, each a value its field holds as it
// is; nothing is cut or clamped on its way into the record.
bool parseAssignments(const FileDef& d, const QStringList& args, qsizetype from, std::vector<Assignment>* out,
                      QString* error) {
  // Stops at the first bad word, leaving the earlier ones in *out; callers drop the list on false.
  // A field named twice is kept twice and, being applied in order, ends with the later value.
  for (qsizetype i = from; i < args.size(); ++i) {
    Assignment a;
    // Returns without the field prefix added below, because parseAssignment words its own errors
    // completely.
    if (!parseAssignment(d, args[i], &a, error)) return false;
    const FieldDef& f = d.fields[size_t(a.field)];
    QVariant v;
    bool fits = parseFieldValue(f, a.text, &v, error);
    if (fits && a.field == d.recordNumberField()) {
      // A record number names the record. The highest one the field holds
      // is refused too: numbering goes on from the highest record, and
      // after that one no record could be numbered. 0 asks for the next.
      const qint64 n = v.toLongLong();
      // With a maxValue of 99, 0 to 98 pass, while 99 and -1 are refused and the message offers 1
      // to 98. This branch replaces fitsField for the record number, being the narrower test.
      if (n < 0 || n >= f.maxValue()) {
        *error = QStringLiteral("%1 is not a record number (1 to %2, or 0 for the next one)%3")
                     .arg(a.text.trimmed())
                     .arg(f.maxValue() - 1)
                     .arg(n == f.maxValue() ? QStringLiteral("; no record could be numbered after it") : QString());
        fits = false;
      }
    } else if (fits) {
      fits = fitsField(f, a.text, v, error);
    }
    if (!fits) {
      *error = d.qualifiedField(a.field) + QStringLiteral(": ") + *error;
      return false;
    }
    out->push_back(a);
  }
  return true;
}

// Reads the dictionary alone, so it works without a store: label, prefix and file name, parted by
// tabs.
int cmdFiles() {
  for (const FileDef& d : dictionary())
    printLine(QString::fromLatin1(d.label) + QLatin1Char('\t') + QString::fromLatin1(d.prefix) + QLatin1Char('\t') +
              QString::fromLatin1(d.physical) + QStringLiteral(".db"));
  return kExitOk;
}

int cmdAdd(StoreContext& ctx, const FileDef& d, const QStringList& args) {
  std::vector<Assignment> values;
  QString error;
  // Every value is checked before the buffer is touched, so one bad word among many adds nothing.
  if (!parseAssignments(d, args, 2, &values, &error)) return usage(error);
  FileManager& f = ctx.file(d.id);
  const int recField = d.recordNumberField();
  // A given record number is taken as it is; otherwise insert numbers the
  // record (highest + 1) and adds it in one step.
  f.record().clear();
  for (const Assignment& a : values) {
    if (!applyAssignment(f.record(), a, &error)) {
      printError(error);
      return kExitFailed;
    }
  }
  if (!f.insert()) return kExitFailed;
  // Read from the buffer after the insert, so a number the insert gave out is the one printed. A
  // file without a record number field prints the first component of its first key.
  const int numberField = recField >= 0 ? recField : d.keys.front().components.front().field;
  printLine(QString::number(f.record().number(numberField)));
  return kExitOk;
}

int cmdGet(StoreContext& ctx, const FileDef& d, const QStringList& args) {
  qint64 recno = 0;
  // Exactly three words: command, FILE, RECNO. The test on the size comes first, so args[2] is
  // read only when it exists.
  if (args.size() != 3 || !parseRecno(args[2], &recno)) return usage(QStringLiteral("usage: get FILE RECNO"));
  FileManager& f = ctx.file(d.id);
  if (Status s = fetchByNumber(f, recno); !s) return failed(ctx, d, s, MsgId::RecordRetrievalError);
  std::vector<QVariant> values;
  const std::vector<int> fields = allFields(d);
  for (int i : fields) values.push_back(f.record().value(i));
  printLine(jsonObject(d, fields, values));
  return kExitOk;
}

int cmdSet(StoreContext& ctx, const FileDef& d, const QStringList& args) {
  qint64 recno = 0;
  if (args.size() < 4 || !parseRecno(args[2], &recno))
    return usage(QStringLiteral("usage: set FILE RECNO FIELD=VALUE..."));
  std::vector<Assignment> values;
  QString error;
  if (!parseAssignments(d, args, 3, &values, &error)) return usage(error);
  // The record number names the record being changed; it is not a value
  // to change (Setup's is: there it is an ordinary field).
  if (const int recField = d.recordNumberField(); recField >= 0) {
    // Repeating the same number is harmless and passes: with RECNO 5, a value of 5 is accepted and
    // 6 is refused. That also refuses 0, which means "next" only when adding.
    for (const Assignment& a : values) {
      if (a.field == recField && a.text.trimmed().toLongLong() != recno)
        return usage(QStringLiteral("%1: the record number names the record to change and cannot be set to %2")
                         .arg(d.qualifiedField(recField), a.text.trimmed()));
    }
  }
  FileManager& f = ctx.file(d.id);
  // The stored record is loaded before the assignments are applied, so fields the command doesn't
  // name keep their values through the update.
  if (Status s = fetchByNumber(f, recno); !s) return failed(ctx, d, s, MsgId::RecordRetrievalError);
  for (const Assignment& a : values) {
    if (!applyAssignment(f.record(), a, &error)) {
      printError(error);
      return kExitFailed;
    }
  }
  if (Status s = f.update(); !s) return failed(ctx, d, s, MsgId::RecordNotUpdated);
  return kExitOk;
}

int cmdDelete(StoreContext& ctx, const FileDef& d, const QStringList& args) {
  qint64 recno = 0;
  if (args.size() != 3 || !parseRecno(args[2], &recno)) return usage(QStringLiteral("usage: delete FILE RECNO"));
  FileManager& f = ctx.file(d.id);
  // remove() takes no number and acts on the record in the buffer, so the fetch must come first
  // and must have succeeded.
  if (Status s = fetchByNumber(f, recno); !s) return failed(ctx, d, s, MsgId::RecordRetrievalError);
  if (Status s = f.remove(); !s) return failed(ctx, d, s, MsgId::RecordNotDeleted);
  return kExitOk;
}

int cmdList(StoreContext& ctx, const FileDef& d, const QStringList& args) {
  const QString usageText =
      QStringLiteral("usage: list FILE [--key KEY|none] [--from VALUE] [--limit N] [--format jsonl|csv]");
  // An empty order means storage order. The default is the auto-number key where the file has one;
  // firstField follows the order and says which field's rules --from is read by.
  SortOrder order;
  const int autoKey = d.autoNumberKey();
  int firstField = d.recordNumberField();
  if (autoKey >= 0) order = keyOrder(KeyRef{d.id, autoKey});
  QString from;
  bool hasFrom = false;
  qint64 limit = -1;
  bool csv = false;
  for (qsizetype i = 2; i < args.size(); ++i) {
    const QString& a = args[i];
    // Each option takes a value, so an option standing last is a usage error. The value is
    // consumed by the second ++i below.
    if (i + 1 >= args.size()) return usage(usageText);
    const QString v = args[++i];
    if (a == QLatin1String("--key")) {
      if (v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        // Undoes an earlier --key as well: both the order and the field that --from is read by go
        // back to storage order.
        order.clear();
        firstField = d.recordNumberField();
        continue;
      }
      const int k = d.keyIndex(v);
      if (k < 0) return usage(QStringLiteral("%1 has no key %2").arg(QLatin1String(d.label), v));
      order = keyOrder(KeyRef{d.id, k});
      firstField = order.front().field;
    } else if (a == QLatin1String("--from")) {
      from = v;
      hasFrom = true;
    } else if (a == QLatin1String("--limit")) {
      bool ok = false;
      // -1 stays reserved for "no limit", so a negative value is refused. 0 is allowed and lists
      // no records.
      limit = v.toLongLong(&ok);
      if (!ok || limit < 0) return usage(usageText);
    } else if (a == QLatin1String("--format")) {
      if (v == QLatin1String("csv"))
        csv = true;
      else if (v != QLatin1String("jsonl"))
        return usage(usageText);
    } else {
      return usage(usageText);
    }
  }
  PageRequest req;
  req.order = order;
  req.fields = allFields(d);
  if (hasFrom) {
    QVariant bound;
    QString error;
    // In storage order without a record number field there is no field to read --from by. The
    // first field's rules then serve merely to parse the text, and the number is used as the
    // record's place in storage.
    const bool byRowid = order.empty() && firstField < 0;
    const FieldDef& f = byRowid ? d.fields.front() : d.fields[size_t(firstField)];
    if (!parseFieldValue(f, from, &bound, &error)) return usage(QStringLiteral("--from: ") + error);
    if (order.empty()) {
      // Storage order: from a record number on.
      req.from = PageRequest::From::After;
      // The page starts after the bound, so one is taken off: --from 5 gives 4 and begins with 5.
      // Values below 1 give 0, the very start.
      req.boundRecno = std::max<qint64>(bound.toLongLong(), 1) - 1;
    } else {
      // The bound holds one value even for a key of several components, so the list starts at the
      // first record whose leading component reaches it.
      req.from = PageRequest::From::AtOrAfter;
      req.bound = {bound};
    }
  }
  FileManager& fm = ctx.file(d.id);
  // Printed before any reading, so an empty result still has its header.
  if (csv) printLine(csvHeader(d, req.fields));
  qint64 left = limit;
  std::vector<Row> rows;
  for (;;) {
    // Pages hold at most 200 rows, which keeps memory bounded for a large file. A limit of 450 is
    // read as 200, 200 and 50; a limit of 400 ends at the break below with nothing left.
    req.limit = int(left < 0 ? 200 : std::min<qint64>(left, 200));
    if (req.limit == 0) break;
    // Pages printed before a failure stay in the output; the exit code tells that the list is
    // incomplete.
    if (Status s = fm.readPage(req, &rows); !s) {
      MessageArgs margs;
      margs.file = QString::fromLatin1(d.label);
      margs.errorText = s.text();
      ctx.sink().show(MsgId::RecordRetrievalError, margs);
      return kExitFailed;
    }
    for (const Row& r : rows) printLine(csv ? csvLine(d, req.fields, r.values) : jsonObject(d, req.fields, r.values));
    if (left > 0) left -= qint64(rows.size());
    // A short page is the last one. Since the page size is at least 1 here, going on also
    // guarantees that rows.back() exists.
    if (rows.size() < size_t(req.limit)) break;
    // The next page begins after the last row printed: its values for the order's fields, in the
    // order's sequence, together with its record number. This relies on req.fields holding every
    // field, or a term would get no bound. A --from start applies to the first page only.
    req.from = PageRequest::From::After;
    req.bound.clear();
    for (const SortTerm& t : order) {
      for (size_t i = 0; i < req.fields.size(); ++i)
        if (req.fields[i] == t.field) req.bound.push_back(rows.back().values[i]);
    }
    req.boundRecno = rows.back().recno;
  }
  return kExitOk;
}

int cmdCheck(StoreContext& ctx, const QStringList& args) {
  std::vector<const FileDef*> files;
  for (qsizetype i = 1; i < args.size(); ++i) {
    // All names are looked up before the first check runs, so a misspelt one is refused at once
    // and not after a long check.
    const FileDef* d = findFile(args[i]);
    if (!d) return usage(QStringLiteral("no file %1").arg(args[i]));
    files.push_back(d);
  }
  if (files.empty())
    for (const FileDef& d : dictionary()) files.push_back(&d);
  // How far the check of a file has got (a large file takes a while).
  TerminalProgress progress;
  // The callback holds a reference to the local progress object. It is therefore taken out again
  // before returning; any new early return after this point must do the same.
  setCheckProgress([&](FileId file, int step, int steps) {
    progress.show(
        QStringLiteral("%1: checking, step %2 of %3").arg(QLatin1String(fileDef(file).label)).arg(step).arg(steps));
  });
  int rc = kExitOk;
  // A server keeps its indexes itself: its check says what it holds.
  const bool server = usesServer(ctx.config());
  if (server) printLine(storeDescription(ctx.config()));
  for (const FileDef* d : files) {
    // Each file's seconds count from its own start.
    progress.restart();
    const Status s = ctx.file(d->id).check();
    progress.clear();
    qint64 records = 0;
    // The count is asked for only after a good check on a server. If counting fails, the line
    // falls back to a plain "ok" and the exit code stays as it is.
    if (s && server && ctx.file(d->id).count(nullptr, &records))
      printLine(QStringLiteral("%1: ok, %2 records").arg(QLatin1String(d->label)).arg(records));
    else
      printLine(QString::fromLatin1(d->label) + (s ? QStringLiteral(": ok") : QStringLiteral(": failed")));
    // One failed file fails the command, but the remaining files are still checked.
    if (!s) rc = kExitFailed;
  }
  setCheckProgress({});
  return rc;
}

// What a question says without the question: its last line, or in a
// one-line text its last sentence ("... Try Again?").
QString withoutQuestion(const QString& text) {
  // "The file is in use. Try Again?" becomes "The file is in use.": the cut lies behind the full
  // stop. With a line break the last line goes, break included. A text that is nothing but the
  // question becomes empty, and the sink then prints the title alone.
  if (!text.endsWith(QLatin1Char('?'))) return text;
  qsizetype cut = text.lastIndexOf(QLatin1Char('\n'));
  if (cut < 0) {
    cut = text.lastIndexOf(QLatin1String(". "));
    cut = cut < 0 ? 0 : cut + 1;
  }
  return text.left(cut);
}

}  // namespace

Answer StderrSink::show(const Message& m) {
  const QString text = m.severity == Severity::Question ? withoutQuestion(m.text) : m.text;
  const QByteArray b = (text.isEmpty() ? m.title : m.title + QStringLiteral(": ") + text).toUtf8() + '\n';
  std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
  std::fflush(stderr);
  // Set once and not reset, so a caller can ask at the end whether anything fatal was shown during
  // the sink's life.
  if (m.severity == Severity::Fatal) fatal_ = true;
  if (m.buttons == Buttons::Ok) return Answer::Ok;
  return m.buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
}

void printLine(const QString& line, bool flush) {
  // Written by length and not as a format, so percent signs in a record's text come out unchanged.
  const QByteArray b = line.toUtf8() + '\n';
  std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
  if (flush) std::fflush(stdout);
}

void printError(const QString& text) {
  const QByteArray b = (QStringLiteral("vellumstone-cli: ") + text + QLatin1Char('\n')).toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

void keepQtNoticesOffStderr() {
  // Qt takes a plain function pointer here, so the lambda may capture nothing.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool qtsOwn = QByteArray(context.category ? context.category : "").startsWith("qt.") ||
                        text.startsWith(QLatin1String("QStandardPaths:")) ||
                        text.startsWith(QLatin1String("This plugin does not support"));
    // A fatal message is let through even when it is Qt's own, since the program ends right after
    // it and the reason must be seen.
    if (qtsOwn && type != QtFatalMsg) return;
    const QByteArray b = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    if (type == QtFatalMsg) std::abort();
  });
}

TerminalProgress::TerminalProgress() : terminal_(::isatty(STDERR_FILENO)) { restart(); }

void TerminalProgress::restart() {
  started_ = QDateTime::currentMSecsSinceEpoch();
  // -1 marks that no line has been drawn yet, which lets the next show() past the time limit.
  lastShown_ = -1;
}

void TerminalProgress::show(const QString& text) {
  if (!terminal_) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // After a line at 1000 ms, a call at 1050 is dropped and one at 1100 is drawn. Callers may thus
  // report as often as they like.
  if (lastShown_ >= 0 && now - lastShown_ < 100) return;
  lastShown_ = now;
  shown_ = true;
  // Goes back to the line's start and erases it before writing, with no line break, so a shorter
  // text leaves no remains of a longer one. Seconds are cut, not rounded: 2900 ms show as 2.
  const QByteArray line =
      (QStringLiteral("\r\033[K") + text + QStringLiteral(", %1 s").arg((now - started_) / 1000)).toUtf8();
  std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
  std::fflush(stderr);
}

void TerminalProgress::showShare(const QString& what, qint64 done, qint64 total) {
  // 50 of 200 gives 25. A total of 0 gives 0 and avoids the division, and a done beyond the total
  // is held at 100.
  show(QStringLiteral("%1: %2%").arg(what).arg(total > 0 ? std::clamp<qint64>(done * 100 / total, 0, 100) : 0));
}

void TerminalProgress::clear() {
  // Does nothing when no line is on screen, so repeated calls and the destructor write no stray
  // control codes. The clock keeps running; only restart() sets it anew.
  if (!shown_) return;
  shown_ = false;
  lastShown_ = -1;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

bool isStoreCommand(const QString& c) {
  static const QStringList kCommands = {QStringLiteral("files"), QStringLiteral("add"),    QStringLiteral("get"),
                                        QStringLiteral("set"),   QStringLiteral("delete"), QStringLiteral("list"),
                                        QStringLiteral("check")};
  return kCommands.contains(c);
}

int runStoreCommand(const QString& folder, const QStringList& args) {
  // args must not be empty: the first word is read unconditionally.
  const QString& command = args.front();
  if (command == QLatin1String("files")) return args.size() == 1 ? cmdFiles() : usage(QStringLiteral("usage: files"));
  // The sink is declared before the context that uses it and so outlives it.
  StderrSink sink;
  StoreContext ctx(StoreConfig{QDir(folder).absolutePath(), QString(), 2000}, sink);
  // check may come without any file name, so it must branch off before the test for one.
  if (command == QLatin1String("check")) return cmdCheck(ctx, args);
  if (args.size() < 2) return usage(QStringLiteral("usage: %1 FILE ...").arg(command));
  const FileDef* d = findFile(args[1]);
  if (!d) return usage(QStringLiteral("no file %1").arg(args[1]));
  FileManager& f = ctx.file(d->id);
  f.open();
  int rc = kExitUsage;
  if (command == QLatin1String("add"))
    rc = cmdAdd(ctx, *d, args);
  else if (command == QLatin1String("get"))
    rc = cmdGet(ctx, *d, args);
  else if (command == QLatin1String("set"))
    rc = cmdSet(ctx, *d, args);
  else if (command == QLatin1String("delete"))
    rc = cmdDelete(ctx, *d, args);
  else if (command == QLatin1String("list"))
    rc = cmdList(ctx, *d, args);
  // The commands return here on success and failure alike, so the file is closed on both paths.
  f.close();
  // A fatal message overrides whatever code the command returned, success included.
  if (sink.sawFatal()) rc = kExitFailed;
  return rc;
}

}  // namespace vs::cli
