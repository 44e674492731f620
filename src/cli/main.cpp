// vellumstone-cli: the scripting interface over the same store and reports.
//
//   vellumstone-cli [--dir DIR] COMMAND ...
//
// Store commands (files, add, get, set, delete, list, check), the
// exchange commands (export, import) and backup and restore run here under
// a QCoreApplication, with the data libraries alone, so a script's every
// call starts quickly. convert, print, export --memos and guide build
// documents with the report and rich-text machinery: for them this program
// becomes vellumstone-cli-render (beside it), which loads the window
// libraries; so does scan, which drives the scanner.
// search, dossier and check --search read RTF memos and go there too. The
// store, exchange and restore commands here do not write the search index;
// every record file counts its changes, and the index catches up with those
// it did not see the next time it is read.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cli/CliBackup.h"
#include "cli/CliMigrate.h"
#include "cli/CliStore.h"
#include "cli/CliValues.h"
#include "cli/ExchangeCommands.h"
#include "cli/Help.h"

namespace {

int usage() {
  std::fputs(vs::cli::usageText().toUtf8().constData(), stderr);
  return vs::cli::kExitUsage;
}

bool needsGui(const QString& command, int argc, char** argv) {
  if (command == QLatin1String("check")) {
    // check --search reads RTF memos for the search index.
    for (int i = 1; i < argc; ++i)
      if (qstrcmp(argv[i], "--search") == 0) return true;
    return false;
  }
  return command == QLatin1String("convert") || command == QLatin1String("print") ||
         command == QLatin1String("guide") || command == QLatin1String("scan") || command == QLatin1String("search") ||
         command == QLatin1String("dossier");
}

// Runs vellumstone-cli-render with the same arguments: the one beside this
// program (a build tree), else the installed one in the package's libexec
// folder; returns only when it cannot be started.
int becomeRender(char** argv) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    vs::cli::printError(QStringLiteral("cannot find this program's folder"));
    return vs::cli::kExitFailed;
  }
  self[n] = '\0';
  const QByteArray bin = QByteArray(self).left(QByteArray(self).lastIndexOf('/') + 1);
  QByteArray render = bin + "vellumstone-cli-render";
  if (::access(render.constData(), X_OK) != 0) render = bin + VS_RENDER_DIR_FROM_BIN "/vellumstone-cli-render";
  argv[0] = render.data();
  ::execv(render.constData(), argv);
  vs::cli::printError(QStringLiteral("cannot start %1: %2").arg(QFile::decodeName(render), qt_error_string(errno)));
  return vs::cli::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt would read bytes that are not UTF-8 as replacement characters, and
  // the value stored would not be the one given.
  for (int i = 1; i < argc; ++i) {
    if (!vs::cli::isUtf8(argv[i])) {
      vs::cli::printError(QStringLiteral("argument %1 (%2) is not UTF-8 text").arg(i).arg(QString::fromUtf8(argv[i])));
      return vs::cli::kExitUsage;
    }
  }
  // The arguments after the leading --dir options: the command and its own.
  QStringList rest;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromUtf8(argv[i]);
    if (rest.isEmpty() && a == QLatin1String("--dir")) {
      ++i;
      continue;
    }
    rest << a;
  }
  const QString command = rest.value(0);
  // Help and version need no application object; a command without an
  // entry in the documentation's table does not run.
  if (const int rc = vs::cli::runHelpCommand(rest); rc >= 0) return rc;
  if (!command.isEmpty() && !vs::cli::findCommandDoc(command)) {
    vs::cli::printError(QStringLiteral("unknown command %1").arg(command));
    return usage();
  }
  const bool memoExport = command == QLatin1String("export") && rest.contains(QLatin1String("--memos"));
  if (needsGui(command, argc, argv) || memoExport) return becomeRender(argv);
  vs::cli::keepQtNoticesOffStderr();
  // Past a file size limit a write fails with a reason instead of ending the
  // program, so what it was writing is removed again.
  ::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  QString folder = QDir::currentPath();
  while (!args.isEmpty() && args.front() == QLatin1String("--dir")) {
    if (args.size() < 2) return usage();
    folder = args[1];
    args = args.mid(2);
  }
  if (args.isEmpty()) return usage();
  const QString& cmd = args.front();
  if (vs::cli::isStoreCommand(cmd)) {
    if (!QFileInfo(folder).isDir()) {
      vs::cli::printError(QStringLiteral("no folder %1").arg(folder));
      return vs::cli::kExitUsage;
    }
    return vs::cli::runStoreCommand(folder, args);
  }
  if (vs::cli::isExchangeCommand(cmd)) {
    if (!QFileInfo(folder).isDir()) {
      vs::cli::printError(QStringLiteral("no folder %1").arg(folder));
      return vs::cli::kExitUsage;
    }
    return vs::cli::runExchangeCommand(folder, args);
  }
  if (vs::cli::isBackupCommand(cmd)) {
    if (!QFileInfo(folder).isDir()) {
      vs::cli::printError(QStringLiteral("no folder %1").arg(folder));
      return vs::cli::kExitUsage;
    }
    return vs::cli::runBackupCommand(folder, args);
  }
  if (vs::cli::isMigrateCommand(cmd)) {
    if (!QFileInfo(folder).isDir()) {
      vs::cli::printError(QStringLiteral("no folder %1").arg(folder));
      return vs::cli::kExitUsage;
    }
    return vs::cli::runMigrateCommand(folder, args);
  }
  vs::cli::printError(QStringLiteral("unknown command %1").arg(cmd));
  return usage();
}
