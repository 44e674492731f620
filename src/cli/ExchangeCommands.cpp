/*
 * Turns the words of an export or import command into one call of the exchange functions, and the
 * result into messages and an exit code. parse() checks the arguments of both commands and fills a
 * Parsed. cmdExport then opens the record file through a StoreContext and writes to standard
 * output or a path, while cmdImport reads the whole input into memory and hands over the bytes.
 * Each run makes its own StderrSink, and nothing is kept between calls.
 */
#include "cli/ExchangeCommands.h"

#include <QDir>
#include <QFile>
#include <cstdio>

#include "cli/CliStore.h"
#include "exchange/Exchange.h"

namespace vs::cli {

namespace {

const char kExportUsage[] = "usage: export FILE [--format csv|jsonl|vcf|ics] [--tagged] OUT";
const char kImportUsage[] = "usage: import FILE IN [--format csv|jsonl|vcf] [--keep-numbers] [--skip-bad]";

int usage(const char* text) {
  printError(QString::fromLatin1(text));
  return kExitUsage;
}

// FILE, the one path and the options of an export or import.
struct Parsed {
  const FileDef* file = nullptr;
  QString path;
  bool hasFormat = false;
  exchange::Format format = exchange::Format::Csv;
  bool tagged = false, keepNumbers = false, skipBad = false;
};

// False with *error left empty means the words do not form the command, and the caller prints only
// the usage; with *error set, the reason comes before it. args[0] is the command itself and
// args[1] the file's label.
bool parse(const QStringList& args, bool isImport, Parsed* p, QString* error) {
  if (args.size() < 2) return false;
  p->file = findFile(args[1]);
  if (!p->file) {
    *error = QStringLiteral("no file %1").arg(args[1]);
    return false;
  }
  for (qsizetype i = 2; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--format")) {
      if (i + 1 >= args.size()) return false;
      if (!exchange::formatFromName(args[++i], &p->format)) {
        *error = QStringLiteral("no format %1 (csv, jsonl, vcf, ics)").arg(args[i]);
        return false;
      }
      p->hasFormat = true;
    } else if (!isImport && a == QLatin1String("--tagged")) {
      p->tagged = true;
    } else if (isImport && a == QLatin1String("--keep-numbers")) {
      p->keepNumbers = true;
    } else if (isImport && a == QLatin1String("--skip-bad")) {
      p->skipBad = true;
    } else if (a.startsWith(QLatin1String("--")) || !p->path.isEmpty()) {
      // A second path and an option of the other command both end here: import takes --tagged for
      // an unknown option, because its branch asks for !isImport. A lone - has one dash only, so
      // it passes as the path.
      return false;
    } else {
      p->path = a;
    }
  }
  if (p->path.isEmpty()) return false;
  // The path is looked at only after the loop, so --format wins over the extension wherever it
  // stands among the arguments.
  if (!p->hasFormat && !exchange::formatFromPath(p->path, &p->format)) {
    *error = QStringLiteral("cannot tell the format of %1: give --format").arg(p->path);
    return false;
  }
  if (const QString why = exchange::formatRefusal(p->file->id, p->format); !why.isEmpty()) {
    *error = why;
    return false;
  }
  if (p->tagged && p->file->id != FileId::Contacts) {
    *error = QStringLiteral("--tagged: only Contacts has tagged records");
    return false;
  }
  if (isImport && p->format == exchange::Format::ICalendar) {
    *error = QStringLiteral("calendar files are written, not read");
    return false;
  }
  return true;
}

int cmdExport(const QString& folder, const QStringList& args) {
  Parsed p;
  QString error;
  if (!parse(args, false, &p, &error)) {
    if (!error.isEmpty()) printError(error);
    return usage(kExportUsage);
  }
  StderrSink sink;
  StoreContext ctx(StoreConfig{QDir(folder).absolutePath(), QString(), 2000}, sink);
  FileManager& fm = ctx.file(p.file->id);
  fm.open();
  exchange::ExportOptions options;
  options.taggedOnly = p.tagged;
  exchange::ExportResult r;
  const bool toStdout = p.path == QLatin1String("-");
  if (toStdout) {
    QFile stdoutFile;
    // A QFile opened on a FILE* does not close it: stdout is flushed and stays usable after
    // stdoutFile is gone.
    if (!stdoutFile.open(stdout, QIODevice::WriteOnly)) {
      printError(QStringLiteral("cannot write to standard output"));
      return kExitFailed;
    }
    r = exchange::exportRecords(fm, p.format, options, stdoutFile);
  } else {
    r = exchange::exportToFile(fm, p.format, options, p.path);
  }
  fm.close();
  for (const QString& n : r.notes) printError(n);
  // Asked after fm.close(), so a fatal message raised while closing also gives exit 1, even when
  // r.error is empty.
  if (!r.error.isEmpty() || sink.sawFatal()) {
    if (!r.error.isEmpty()) printError(r.error);
    return kExitFailed;
  }
  // With - as OUT, standard output carries the records themselves, and a count line would be mixed
  // in with them.
  if (!toStdout)
    printLine(QStringLiteral("exported %1 record%2 to %3").arg(r.written).arg(r.written == 1 ? "" : "s").arg(p.path));
  return kExitOk;
}

int cmdImport(const QString& folder, const QStringList& args) {
  Parsed p;
  QString error;
  if (!parse(args, true, &p, &error)) {
    if (!error.isEmpty()) printError(error);
    return usage(kImportUsage);
  }
  QFile in;
  const bool fromStdin = p.path == QLatin1String("-");
  if (!fromStdin) in.setFileName(p.path);
  const bool opened = fromStdin ? in.open(stdin, QIODevice::ReadOnly) : in.open(QIODevice::ReadOnly);
  if (!opened) {
    printError(QStringLiteral("cannot read %1: %2").arg(p.path, in.errorString()));
    return kExitFailed;
  }
  const QByteArray bytes = in.readAll();
  StderrSink sink;
  exchange::ImportOptions options;
  options.keepNumbers = p.keepNumbers;
  options.skipBad = p.skipBad;
  TerminalProgress progress;
  // The callback refers to progress, which lives until this function returns and so outlasts
  // importBytes.
  options.progress = [&](qint64 done, qint64 total) { progress.showShare(QStringLiteral("importing"), done, total); };
  const exchange::ImportResult r = exchange::importBytes(StoreConfig{QDir(folder).absolutePath(), QString(), 2000},
                                                         sink, p.file->id, p.format, bytes, options);
  progress.clear();
  const QString where = fromStdin ? QStringLiteral("-") : p.path;
  for (const exchange::LineNote& n : r.cuts) printError(QStringLiteral("%1:%2: %3").arg(where).arg(n.line).arg(n.text));
  // Printed whether or not the import went through: with --skip-bad, r.ok() can hold while
  // r.errors names the lines left out. Three records added and one bad line end in "added 3
  // records to PNotas; 1 line left out".
  for (const exchange::LineNote& n : r.errors)
    printError(QStringLiteral("%1:%2: %3").arg(where).arg(n.line).arg(n.text));
  if (!r.ok()) {
    printError(QStringLiteral("%1: %2").arg(where, r.failure));
    return kExitFailed;
  }
  printLine(
      QStringLiteral("added %1 record%2 to %3%4")
          .arg(r.added)
          .arg(r.added == 1 ? "" : "s")
          .arg(QLatin1String(p.file->label))
          .arg(r.errors.empty()
                   ? QString()
                   : QStringLiteral("; %1 line%2 left out").arg(r.errors.size()).arg(r.errors.size() == 1 ? "" : "s")));
  return kExitOk;
}

}  // namespace

bool isExchangeCommand(const QString& c) { return c == QLatin1String("export") || c == QLatin1String("import"); }

// Needs a non-empty args and runs import for every word other than export, so isExchangeCommand
// has to accept args.front() first.
int runExchangeCommand(const QString& folder, const QStringList& args) {
  return args.front() == QLatin1String("export") ? cmdExport(folder, args) : cmdImport(folder, args);
}

}  // namespace vs::cli
