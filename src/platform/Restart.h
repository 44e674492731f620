// Restart: starting this program again, as it was started, once it has
// ended.
//
// rememberProgram() is called at start-up, before anything can change the
// current folder or the search path: it keeps the absolute path of the
// running executable (QCoreApplication::applicationFilePath()), its
// arguments and the folder it was started in. A restart never looks a name
// up in the working folder or on the search path, so no other program of
// the same name can be started in its place.
//
// requestRestart() only marks the wish; the program entry calls
// startRequested() after its shutdown (windows closed, INI file written and
// closed, record files closed, the drag option restored), so the new
// program finds everything as a normal start does and never runs beside
// the old one's windows. The start itself is the seam: by default
// QProcess::startDetached with the remembered path, arguments and folder;
// a test installs another starter with ScopedStarter.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vs::platform {

struct ProgramImage {
  QString path;      // absolute path of the executable
  QStringList args;  // the arguments after the program name
  QString folder;    // the folder it was started in
};

using ProgramStarter = std::function<bool(const ProgramImage& program)>;

// Keeps the running program's image (needs a QCoreApplication).
void rememberProgram();
const ProgramImage& rememberedProgram();

void requestRestart();
bool restartRequested();
// Clears the request (tests).
void cancelRestart();

// When a restart was requested: clears the request and starts the
// remembered program through the current starter. True when it started (or
// none was requested); false, with the reason on standard error, when the
// start failed.
bool startRequested();

// The real starter: the executable by its absolute path, detached.
bool startDetached(const ProgramImage& program);

class ScopedStarter {
 public:
  explicit ScopedStarter(ProgramStarter starter);
  ~ScopedStarter();
  ScopedStarter(const ScopedStarter&) = delete;
  ScopedStarter& operator=(const ScopedStarter&) = delete;

 private:
  ProgramStarter previous_;
};

}  // namespace vs::platform
