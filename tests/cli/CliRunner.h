// Runs vellumstone-cli from the build tree for tests, optionally as an
// unprivileged user: when the tests run as root (which ignores file
// permissions) the command runs under setpriv as nobody/nogroup.
#pragma once

#include <unistd.h>

#include <QByteArrayList>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

#include "support/Unprivileged.h"

namespace vs::test {

struct CliResult {
  int exitCode = -1;
  QString out;
  QString err;
};

inline QString cliPath() { return qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli"); }

inline bool runningAsRoot() { return geteuid() == 0; }

// The program and arguments that run the CLI with args, unprivileged if asked.
inline QStringList cliCommand(const QStringList& args, bool unprivileged) {
  QStringList cmd;
  if (unprivileged && runningAsRoot()) {
    cmd << QStringLiteral("setpriv") << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup")
        << QStringLiteral("--clear-groups") << runnableByEveryone(cliPath());
  } else {
    cmd << cliPath();
  }
  cmd << args;
  return cmd;
}

inline void startCli(QProcess& p, const QStringList& args, bool unprivileged = false) {
  QStringList cmd = cliCommand(args, unprivileged);
  const QString program = cmd.takeFirst();
  p.start(program, cmd);
}

inline CliResult finishCli(QProcess& p) {
  CliResult r;
  if (!p.waitForFinished(120000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

inline CliResult runCli(const QStringList& args, bool unprivileged = false) {
  QProcess p;
  startCli(p, args, unprivileged);
  return finishCli(p);
}

// The CLI with arguments as bytes, handed to it as they are: QProcess would
// pass every argument as UTF-8, so the child executes the CLI itself.
inline CliResult runCliBytes(const QByteArrayList& args) {
  QByteArrayList owned = QByteArrayList{QFile::encodeName(cliPath())} + args;
  std::vector<char*> argv;
  for (QByteArray& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  QProcess p;
  p.setChildProcessModifier([&argv] {
    execv(argv[0], argv.data());
    _exit(127);
  });
  p.start(cliPath(), {});
  return finishCli(p);
}

}  // namespace vs::test
