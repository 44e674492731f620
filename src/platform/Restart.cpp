/*
 * Keeps three pieces of process-wide state, the program's image, the starter and the request flag,
 * and joins them in startRequested(). rememberProgram() has to run first, because an empty or
 * relative path makes the restart fail with a line on standard error.
 */
#include "platform/Restart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

namespace vs::platform {

namespace {

ProgramImage& image() {
  static ProgramImage program;
  return program;
}

ProgramStarter& starter() {
  static ProgramStarter current = startDetached;
  return current;
}

bool& requested() {
  static bool flag = false;
  return flag;
}

}  // namespace

void rememberProgram() {
  ProgramImage& p = image();
  p.path = QCoreApplication::applicationFilePath();
  p.args = QCoreApplication::arguments().mid(1);
  p.folder = QDir::currentPath();
}

const ProgramImage& rememberedProgram() { return image(); }

void requestRestart() { requested() = true; }
bool restartRequested() { return requested(); }
void cancelRestart() { requested() = false; }

bool startRequested() {
  if (!requested()) return true;
  // Cleared before the start is tried, so a failed start is not tried again by a later call, which
  // then returns true.
  requested() = false;
  const ProgramImage& p = image();
  if (p.path.isEmpty() || !QFileInfo(p.path).isAbsolute()) {
    std::fprintf(stderr, "vellumstone: cannot restart: the program's own path is not known\n");
    return false;
  }
  if (!starter()(p)) {
    std::fprintf(stderr, "vellumstone: cannot start %s again\n", qPrintable(QDir::toNativeSeparators(p.path)));
    return false;
  }
  return true;
}

bool startDetached(const ProgramImage& program) {
  // An absolute path is started as it is; QProcess looks nothing up for it.
  if (!QFileInfo(program.path).isAbsolute()) return false;
  return QProcess::startDetached(program.path, program.args, program.folder);
}

// The old starter is moved out here before the body installs the new one, so nested scopes must
// end in reverse order to put the right one back.
ScopedStarter::ScopedStarter(ProgramStarter replacement) : previous_(std::move(starter())) {
  starter() = std::move(replacement);
}

ScopedStarter::~ScopedStarter() { starter() = std::move(previous_); }

}  // namespace vs::platform
