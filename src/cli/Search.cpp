/*
 * Answers the search and verse commands on standard output and rebuilds the search index. Both
 * query commands share parseOptions for their arguments and line() for their output, which is CSV
 * under a header line or one JSON object per line. Each command calls installSearch before it uses
 * the index or the store. A fatal problem seen by the sink makes a query command fail even after
 * its lines were printed.
 */
#include "cli/Search.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

#include "cli/CliStore.h"
#include "data/Store.h"
#include "search/FindWindow.h"
#include "search/SearchIndex.h"
#include "search/SearchSetup.h"
#include "search/Verses.h"
#include "shell/report/ReportProcedure.h"

namespace vs::cli {

namespace {

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// say "hi" becomes "say ""hi""".
QString csvField(const QString& s) {
  if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
      !s.contains(QLatin1Char('\r')))
    return s;
  return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct Options {
  // Null until the first free argument is met; parseOptions relies on that to tell a first one
  // from a second.
  QString subject;
  int limit = 50;
  bool csv = false;
  QString pdf;
};

// The subject and the options; false (message printed) for bad usage.
bool parseOptions(const QStringList& args, bool pdfAllowed, const QString& usageText, Options* o) {
  // args[0] is the command's own name, so reading starts at 1.
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    // Takes the next argument as the option's value and moves the loop's own index past it; false
    // when nothing follows.
    auto value = [&](QString* v) {
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    QString v;
    if (a == QLatin1String("--limit")) {
      bool ok = false;
      // The comma expression stores the number first and then tests ok, so "12x" fails on the
      // conversion and "0" on the range.
      if (!value(&v) || (o->limit = v.toInt(&ok), !ok) || o->limit <= 0) {
        printError(QStringLiteral("--limit takes a whole number above 0"));
        return false;
      }
    } else if (a == QLatin1String("--format")) {
      if (!value(&v) || (v != QLatin1String("jsonl") && v != QLatin1String("csv"))) {
        printError(QStringLiteral("--format takes jsonl or csv"));
        return false;
      }
      o->csv = v == QLatin1String("csv");
    } else if (pdfAllowed && a == QLatin1String("--pdf")) {
      if (!value(&o->pdf) || o->pdf.isEmpty()) {
        printError(QStringLiteral("--pdf takes a file name"));
        return false;
      }
    } else if (o->subject.isNull()) {
      o->subject = a;
    } else {
      // A second free argument is refused, so a query of several words must be passed as one
      // quoted argument.
      printError(usageText);
      return false;
    }
  }
  if (o->subject.trimmed().isEmpty()) {
    printError(usageText);
    return false;
  }
  return true;
}

// Swaps the index's match marks for brackets and line feeds for spaces, which keeps a snippet on
// one line.
QString marked(QString snippet) {
  snippet.replace(search::kMarkOpen, QLatin1Char('[')).replace(search::kMarkClose, QLatin1Char(']'));
  return snippet.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Prints one result. names and values run in parallel, so values needs at least as many entries as
// names for JSON; CSV uses values alone.
void line(bool csv, const QStringList& names, const QVariantList& values) {
  if (csv) {
    QStringList cells;
    for (const QVariant& v : values) cells << csvField(v.toString());
    printLine(cells.join(QLatin1Char(',')));
    return;
  }
  // In the columns' order (a QJsonObject would sort the names).
  QString o = QStringLiteral("{");
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (i) o += QLatin1Char(',');
    const QJsonValue v = QJsonValue::fromVariant(values[i]);
    // QJsonDocument takes an array or object, not a bare value, so the value is wrapped in an
    // array and the outer brackets are cut off again: [12] gives 12. Strings keep their JSON
    // escapes.
    const QByteArray one = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // The name goes in unescaped, which holds because the callers pass fixed plain words.
    o += QLatin1Char('"') + names[i] + QStringLiteral("\":") + QString::fromUtf8(one.mid(1, one.size() - 2));
  }
  printLine(o + QLatin1Char('}'));
}

StoreConfig configOf(const QString& folder) {
  StoreConfig c;
  c.folder = QDir(folder).absolutePath();
  return c;
}

}  // namespace

int runSearch(const QString& folder, const QStringList& args) {
  Options o;
  if (!parseOptions(args, false, QStringLiteral("usage: search QUERY [--limit N] [--format jsonl|csv]"), &o))
    return kExitUsage;
  StderrSink sink;
  search::installSearch(sink);
  // indexFor can return null, so the pointer is tested before use.
  search::SearchIndex* index = search::indexFor(configOf(folder), &sink);
  if (!index) {
    printError(QStringLiteral("the search index cannot be opened"));
    return kExitFailed;
  }
  std::vector<search::Hit> hits;
  if (const Status s = index->search(o.subject, o.limit, &hits); !s) {
    // An Invalid status means the query text itself was not understood, and the message says so;
    // other errors are printed as they come.
    printError(s.code() == Status::Invalid ? QStringLiteral("the query cannot be read: %1").arg(s.text()) : s.text());
    return kExitFailed;
  }
  const QStringList names = {QStringLiteral("file"), QStringLiteral("recno"), QStringLiteral("identity"),
                             QStringLiteral("snippet")};
  // The header is printed even without hits, so CSV output always has its column names.
  if (o.csv) printLine(names.join(QLatin1Char(',')));
  for (const search::Hit& h : hits)
    line(o.csv, names, {QString::fromLatin1(fileDef(h.file).label), h.recno, h.identity, marked(h.snippet)});
  return sink.sawFatal() ? kExitFailed : kExitOk;
}

int runDossier(const QString& folder, const QStringList& args) {
  Options o;
  if (!parseOptions(args, true, QStringLiteral("usage: dossier REFERENCE [--format jsonl|csv] [--pdf FILE]"), &o))
    return kExitUsage;
  StderrSink sink;
  search::installSearch(sink);
  StoreContext store(configOf(folder), sink);
  // The same book names serve to read the reference and to collect the entries.
  const search::BookNames books = search::bookNames(store);
  search::Reference ref;
  QString error;
  // Runs ahead of the PDF branch too, so a malformed reference is reported before any report
  // starts, although the report is given the text and not ref.
  if (!search::parseReference(o.subject, books, &ref, &error)) {
    printError(error);
    return kExitFailed;
  }
  if (!o.pdf.isEmpty()) {
    // Registers the procedures only when the report is not yet known; config is looked up
    // afterwards.
    if (!findReport(QString::fromLatin1(search::kDossierReport))) search::registerProcedures();
    const ReportConfig* config = findReport(QString::fromLatin1(search::kDossierReport));
    QString pdf = o.pdf;
    // "verses" becomes "verses.PDF", while "verses.pdf" keeps its name.
    if (QFileInfo(pdf).suffix().isEmpty()) pdf += QStringLiteral(".PDF");
    const int rc = runReportToPdf(*config, store, {o.subject}, pdf, &error);
    if (rc == 3) printError(QStringLiteral("There are no records available to process."));
    if (rc == 1) printError(error);
    return rc;
  }
  std::vector<search::DossierEntry> entries;
  if (const Status s = search::dossier(store, ref, books, &entries); !s) {
    printError(s.text());
    return kExitFailed;
  }
  const QStringList names = {QStringLiteral("file"), QStringLiteral("recno"), QStringLiteral("identity"),
                             QStringLiteral("passage")};
  if (o.csv) printLine(names.join(QLatin1Char(',')));
  for (const search::DossierEntry& e : entries)
    line(o.csv, names, {QString::fromLatin1(fileDef(e.file).label), e.recno, e.identity, e.passage});
  return sink.sawFatal() ? kExitFailed : kExitOk;
}

// Runs the store check, then rebuilds the index whatever the check found. A failed rebuild makes
// the result a failure, but a good one does not hide an error from the check.
int runSearchCheck(const QString& folder, const QStringList& args) {
  QStringList storeArgs;
  // The flag is taken out wherever it stands, leaving the command name and the file names for the
  // store command.
  for (const QString& a : args)
    if (a != QLatin1String("--search")) storeArgs << a;
  int rc = runStoreCommand(folder, storeArgs);
  StderrSink sink;
  search::installSearch(sink);
  search::SearchIndex* index = search::indexFor(configOf(folder), &sink);
  TerminalProgress progress;
  // An index that cannot be opened becomes an error status here, so it is reported the same way as
  // a failed rebuild. done counts from zero, hence the + 1: 0 of 5 shows as "file 1 of 5".
  const Status s = index ? index->rebuild([&](FileId file, int done, int files) {
    progress.show(QStringLiteral("search index: reading %1, file %2 of %3")
                      .arg(QLatin1String(fileDef(file).label))
                      .arg(done + 1)
                      .arg(files));
  })
                         : Status::error(Status::IO, QStringLiteral("it cannot be opened"));
  // Takes the progress text away before the result line is printed.
  progress.clear();
  printLine(s ? QStringLiteral("search index: %1 entries").arg(index->entryCount())
              : QStringLiteral("search index: failed (%1)").arg(s.text()));
  if (!s) rc = kExitFailed;
  return rc;
}

}  // namespace vs::cli
