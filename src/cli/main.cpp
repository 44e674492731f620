// vellumstone-cli: the scripting interface over the same store and reports.
//
//   vellumstone-cli [--dir DIR] COMMAND ...
//
// Store commands (files, add, get, set, delete, list, check) run under a
// QCoreApplication and need no display. convert and print build documents
// with the report machinery; they run under the offscreen platform unless
// one is chosen.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "cli/CliStore.h"
#include "cli/CliValues.h"

#if __has_include("cli/Convert.h")
#include "cli/Convert.h"
#define VS_CLI_HAS_CONVERT 1
#endif
#if __has_include("cli/Print.h")
#include "cli/Print.h"
#define VS_CLI_HAS_PRINT 1
#endif

namespace {

const char kUsage[] =
    "usage: vellumstone-cli [--dir DIR] COMMAND ...\n"
    "  files\n"
    "  add FILE FIELD=VALUE...          prints the new record number\n"
    "  get FILE RECNO                   one JSON object keyed by prefixed field name\n"
    "  set FILE RECNO FIELD=VALUE...\n"
    "  delete FILE RECNO\n"
    "  list FILE [--key KEY|none] [--from VALUE] [--limit N] [--format jsonl|csv]\n"
    "  check [FILE...]                  opens as the program does: creates, recovers, rebuilds keys\n"
#ifdef VS_CLI_HAS_CONVERT
    "  convert IN OUT                   rich text between .rtf, .html and .txt\n"
#endif
#ifdef VS_CLI_HAS_PRINT
    "  print PROCEDURE [ARG...] --pdf FILE   a report written to a PDF file\n"
#endif
    "FILE is a label, FIELD a prefixed name (PNO:Book), both in any case; dates are YYYY/MM/DD\n"
    "(blank for none); VALUE @path reads the value from a file, @@text is the value @text. A value\n"
    "the field cannot hold as it is (out of range, too long, not UTF-8) is refused, never cut.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return vs::cli::kExitUsage;
}

bool needsGui(const QString& command) {
  return command == QLatin1String("convert") || command == QLatin1String("print");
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
  QString command;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == QLatin1String("--dir")) {
      ++i;
      continue;
    }
    command = a;
    break;
  }
  std::unique_ptr<QCoreApplication> app;
  if (needsGui(command)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QStringList args = QCoreApplication::arguments().mid(1);
  QString folder = QDir::currentPath();
  bool folderGiven = false;
  while (!args.isEmpty() && args.front() == QLatin1String("--dir")) {
    if (args.size() < 2) return usage();
    folder = args[1];
    folderGiven = true;
    args = args.mid(2);
  }
  if (args.isEmpty()) return usage();
  const QString& cmd = args.front();
  if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h") || cmd == QLatin1String("help")) {
    std::fputs(kUsage, stdout);
    return vs::cli::kExitOk;
  }
  if (vs::cli::isStoreCommand(cmd)) {
    if (!QFileInfo(folder).isDir()) {
      vs::cli::printError(QStringLiteral("no folder %1").arg(folder));
      return vs::cli::kExitUsage;
    }
    return vs::cli::runStoreCommand(folder, args);
  }
#ifdef VS_CLI_HAS_CONVERT
  if (cmd == QLatin1String("convert")) return runConvert(args.mid(1));
#endif
#ifdef VS_CLI_HAS_PRINT
  if (cmd == QLatin1String("print")) {
    QStringList printArgs = args.mid(1);
    // In front, so that an option left without its value at the end is
    // not handed "--dir" as the value.
    if (folderGiven && !printArgs.contains(QLatin1String("--dir")))
      printArgs = QStringList{QStringLiteral("--dir"), folder} + printArgs;
    return runPrint(printArgs);
  }
#endif
  vs::cli::printError(QStringLiteral("unknown command %1").arg(cmd));
  return usage();
}
