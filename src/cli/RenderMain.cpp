// vellumstone-cli-render: the commands of vellumstone-cli that build
// documents (convert, print, export --memos, guide), scan paper (scan) or
// read rich text (search, dossier, check --search), started by
// vellumstone-cli with its own arguments. They run under the offscreen
// platform unless one is chosen.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "cli/CliStore.h"
#include "cli/Convert.h"
#include "cli/MemoExport.h"
#include "cli/Print.h"
#include "cli/Scan.h"
#include "cli/Search.h"
#include "platform/Fonts.h"
#include "shell/Guide.h"
#include "shell/Shell.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vs::cli::keepQtNoticesOffStderr();
  QApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  QString folder;
  while (args.size() >= 2 && args.front() == QLatin1String("--dir")) {
    folder = args[1];
    args = args.mid(2);
  }
  if (args.isEmpty()) return vs::cli::kExitUsage;
  const QString cmd = args.takeFirst();
  if (cmd == QLatin1String("convert")) return runConvert(args);
  if (cmd == QLatin1String("scan")) {
    if (!folder.isEmpty() && !args.contains(QLatin1String("--dir"))) args << QStringLiteral("--dir") << folder;
    return runScan(args);
  }
  if (cmd == QLatin1String("search") || cmd == QLatin1String("dossier") || cmd == QLatin1String("check")) {
    const QString here = folder.isEmpty() ? QDir::currentPath() : folder;
    if (!QFileInfo(here).isDir()) {
      vs::cli::printError(QStringLiteral("no folder %1").arg(here));
      return vs::cli::kExitUsage;
    }
    if (cmd == QLatin1String("search")) return vs::cli::runSearch(here, QStringList{cmd} + args);
    if (cmd == QLatin1String("dossier")) return vs::cli::runDossier(here, QStringList{cmd} + args);
    return vs::cli::runSearchCheck(here, QStringList{cmd} + args);
  }
  if (cmd == QLatin1String("print")) {
    // In front, so that an option left without its value at the end is
    // not handed "--dir" as the value.
    if (!folder.isEmpty() && !args.contains(QLatin1String("--dir")))
      args = QStringList{QStringLiteral("--dir"), folder} + args;
    return runPrint(args);
  }
  if (cmd == QLatin1String("export")) return runMemoExport(folder, QStringList{cmd} + args);
  if (cmd == QLatin1String("guide")) {
    if (args.size() != 1) {
      std::fputs("usage: vellumstone-cli guide OUT.pdf\n", stderr);
      return vs::cli::kExitUsage;
    }
    vs::platform::registerFontSubstitutes();
    vs::registerAllProcedures();
    if (const vs::Status s = vs::writeGuide(args[0]); !s) {
      vs::cli::printError(s.text());
      return vs::cli::kExitFailed;
    }
    return vs::cli::kExitOk;
  }
  vs::cli::printError(QStringLiteral("unknown command %1").arg(cmd));
  return vs::cli::kExitUsage;
}
