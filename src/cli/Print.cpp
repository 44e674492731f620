#include "cli/Print.h"

#include <QDir>
#include <QFileInfo>

#include "cli/CliStore.h"
#include "data/Messages.h"
#include "data/Store.h"
#include "platform/Fonts.h"
#include "shell/Shell.h"
#include "shell/report/PdfOutput.h"
#include "shell/report/ReportProcedure.h"

namespace {

constexpr int kExitNoRecords = 3;

int printUsage(const QString& why) {
  vs::cli::printError(why);
  std::fputs("usage: vellumstone-cli print PROCEDURE [ARG...] --pdf FILE [--dir DIR]\n", stderr);
  return vs::cli::kExitUsage;
}

// A file this user may not write, or one nobody may write (root may write
// anything, but the file is still marked read-only).
bool isReadOnlyFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || info.isDir()) return false;
  constexpr QFile::Permissions kWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  return !info.isWritable() || !(info.permissions() & kWrite);
}

}  // namespace

int runPrint(const QStringList& args) {
  QString procedure, pdf, folder = QDir::currentPath();
  QVariantList params;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--pdf") || a == QLatin1String("--dir")) {
      if (i + 1 >= args.size()) return printUsage(QStringLiteral("%1 needs a value").arg(a));
      (a == QLatin1String("--pdf") ? pdf : folder) = args[++i];
    } else if (procedure.isEmpty()) {
      procedure = a;
    } else {
      params << a;
    }
  }
  if (procedure.isEmpty()) return printUsage(QStringLiteral("no procedure named"));
  if (pdf.isEmpty()) return printUsage(QStringLiteral("no --pdf FILE given"));
  if (!QFileInfo(folder).isDir()) return printUsage(QStringLiteral("no folder %1").arg(folder));

  // The fonts stand in for the layouts' fonts as they do in the program, so
  // that the pages are the program's pages whatever this system would pick.
  vs::platform::registerFontSubstitutes();
  if (!vs::findReport(procedure)) vs::registerAllProcedures();
  const vs::ReportConfig* config = vs::findReport(procedure);
  if (!config) {
    const QStringList known = vs::reportNames();
    return printUsage(
        QStringLiteral("%1 is not a report procedure%2")
            .arg(procedure, known.isEmpty() ? QString() : QStringLiteral(" (reports: %1)").arg(known.join(u' '))));
  }
  // Every parameter is given and is a value of its kind: a missing date or
  // record number would otherwise run the report on a blank one.
  auto kind = [](const vs::ReportParam& p) {
    return p.type == vs::ReportParam::Type::Date ? QStringLiteral("a date (YYYY/MM/DD)") : QStringLiteral("a number");
  };
  QStringList wanted;
  for (const vs::ReportParam& p : config->params) wanted << QStringLiteral("%1, %2").arg(p.local, kind(p));
  if (params.size() != qsizetype(config->params.size()))
    return printUsage(
        QStringLiteral("%1 takes %2 argument(s)%3")
            .arg(config->procedure)
            .arg(config->params.size())
            .arg(wanted.isEmpty() ? QString() : QStringLiteral(": ") + wanted.join(QStringLiteral("; "))));
  for (size_t i = 0; i < config->params.size(); ++i) {
    qint64 value = 0;
    if (!vs::reportArgument(config->params[i], params[qsizetype(i)], &value))
      return printUsage(QStringLiteral("\"%1\" is not %2 for %3")
                            .arg(params[qsizetype(i)].toString(), kind(config->params[i]), config->params[i].local));
  }

  // The program's save dialog asks before it replaces a read-only file;
  // nobody can be asked here, so such a file is left as it is.
  const QString target = vs::report::withPdfExtension(pdf);
  if (isReadOnlyFile(target)) {
    vs::cli::printError(QStringLiteral("%1 is read-only; it was not replaced").arg(target));
    return vs::cli::kExitFailed;
  }

  vs::cli::StderrSink sink;
  vs::StoreConfig store;
  store.folder = folder;
  vs::StoreContext context(store, sink);
  QString error;
  const int rc = vs::runReportToPdf(*config, context, params, target, &error);
  if (rc == 3) {
    std::fprintf(stderr, "%s\n", qPrintable(vs::messageTemplate(vs::MsgId::NoRecords)));
    return kExitNoRecords;
  }
  if (rc != 0) {
    if (!error.isEmpty()) vs::cli::printError(error);
    return vs::cli::kExitFailed;
  }
  return vs::cli::kExitOk;
}
