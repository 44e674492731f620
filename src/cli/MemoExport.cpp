/*
 * Turns the formatted memos of one record file into separate documents on disk. The arguments are
 * settled first, then the rich-text fields are picked out of the file's definition, and records
 * are read a page at a time with just those fields. Each memo with text passes through document()
 * for its bytes and then into a file of its own. A read error ends the paging and a write error
 * returns at once, and both ways close the record file.
 */
#include "cli/MemoExport.h"

#include <QDir>
#include <QFont>
#include <QSaveFile>
#include <QTextDocument>
#include <cstdio>

#include "cli/CliStore.h"
#include "data/Store.h"
#include "shell/richtext/RichText.h"

namespace {

const char kUsage[] = "usage: export FILE --memos rtf|html DIR";

// False for any UTF-16 unit from 0x80 up. Such text cannot be copied byte for byte, because
// toLatin1 loses what lies outside Latin-1.
bool isAscii(const QString& s) {
  for (const QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// Gives the finished bytes of one memo. Only ASCII RTF wanted as RTF skips the QTextDocument; HTML
// output, and memo text that isRtf does not accept, always go through readRtf.
QByteArray document(const QString& memo, bool html) {
  if (!html && vs::rtf::isRtf(memo) && isAscii(memo)) return memo.toLatin1();
  QTextDocument doc;
  QFont font = doc.defaultFont();
  font.setPointSize(12);  // text without a size of its own, as in RTF
  doc.setDefaultFont(font);
  vs::rtf::readRtf(memo, &doc);
  return html ? vs::rtf::writeHtml(doc).toUtf8() : vs::rtf::writeRtf(doc).toLatin1();
}

}  // namespace

int runMemoExport(const QString& folder, const QStringList& args) {
  using namespace vs;
  using namespace vs::cli;
  // export FILE --memos FORMAT DIR, the options in any order after FILE.
  if (args.size() != 5) {
    printError(QString::fromLatin1(kUsage));
    return kExitUsage;
  }
  const FileDef* d = findFile(args[1]);
  QString format, dir;
  // Both "--memos RTF out" and "out --memos RTF" give format "rtf" and dir "out". A "--memos" at
  // the very end has no value to take, so it lands in dir, format stays empty and the check below
  // refuses it.
  for (qsizetype i = 2; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--memos") && i + 1 < args.size())
      format = args[++i].toLower();
    else
      dir = args[i];
  }
  if (!d || (format != QLatin1String("rtf") && format != QLatin1String("html")) || dir.isEmpty()) {
    printError(d ? QString::fromLatin1(kUsage) : QStringLiteral("no file %1").arg(args[1]));
    return kExitUsage;
  }
  // Indexes into d->fields. The page request takes the same list, so row.values[m] belongs to
  // field memos[m].
  std::vector<int> memos;
  for (size_t i = 0; i < d->fields.size(); ++i)
    if (d->fields[i].isMemo() && d->fields[i].richText) memos.push_back(int(i));
  if (memos.empty()) {
    printError(QStringLiteral("%1 has no formatted memos").arg(QLatin1String(d->label)));
    return kExitUsage;
  }
  if (!QDir().mkpath(dir)) {
    printError(QStringLiteral("cannot make the folder %1").arg(dir));
    return kExitFailed;
  }
  const bool html = format == QLatin1String("html");
  StderrSink sink;
  StoreContext ctx(StoreConfig{QDir(folder.isEmpty() ? QDir::currentPath() : folder).absolutePath(), QString(), 2000},
                   sink);
  FileManager& fm = ctx.file(d->id);
  fm.open();
  PageRequest req;
  req.fields = memos;
  req.limit = 50;  // rows with up to two 64000-character memos each
  std::vector<Row> rows;
  qint64 written = 0;
  int rc = kExitOk;
  for (;;) {
    if (Status s = fm.readPage(req, &rows); !s) {
      printError(QStringLiteral("cannot read %1: %2").arg(QLatin1String(d->label), s.text()));
      rc = kExitFailed;
      break;
    }
    for (const Row& row : rows) {
      for (size_t m = 0; m < memos.size(); ++m) {
        const QString memo = row.values[m].toString();
        if (memo.trimmed().isEmpty()) continue;
        const QString name = QStringLiteral("%1-%2-%3.%4")
                                 .arg(QLatin1String(d->label))
                                 .arg(row.recno, 14, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(d->fields[size_t(memos[m])].name), format);
        const QByteArray bytes = document(memo, html);
        QSaveFile out(QDir(dir).filePath(name));
        // QSaveFile puts the file in place only on commit. Leaving after a failed or short write
        // discards the temporary file, while documents already exported stay.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
          printError(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
          fm.close();
          return kExitFailed;
        }
        ++written;
      }
    }
    // A page that is not full is the last: 120 records come as 50, 50 and 20, and 100 records need
    // a third, empty page. Stopping here also keeps rows.back() below off an empty page.
    if (rows.size() < size_t(req.limit)) break;
    req.from = PageRequest::From::After;
    req.boundRecno = rows.back().recno;
  }
  fm.close();
  if (rc == kExitOk) {
    const QByteArray b =
        QStringLiteral("exported %1 memo%2 to %3\n").arg(written).arg(written == 1 ? "" : "s").arg(dir).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
  }
  if (sink.sawFatal()) rc = kExitFailed;
  return rc;
}
