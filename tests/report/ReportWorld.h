// What a report test runs in: a fresh working folder, scripted answers to
// messages and dialogs, the INI file, and a context on them as a list window
// would have it; and the page store's scratch file, which has no name, found
// through the process's open files.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "shell/windows/Context.h"
#include "support/Scripted.h"

namespace vs::test {

struct ReportWorld {
  TempWorkdir dir;
  ScriptedSink sink;
  ScriptedDialogs dialogs;
  QSettings ini;
  Environment env;
  Context ctx;

  ReportWorld()
      : ini(dir.file(QStringLiteral("Vellumstone.INI")), QSettings::IniFormat),
        env(environment()),
        ctx(env, QStringLiteral("BrowsePNotas"), 50000) {}
  ReportWorld(const ReportWorld&) = delete;
  ReportWorld& operator=(const ReportWorld&) = delete;

 private:
  Environment environment() {
    Environment e;
    e.store.folder = dir.path();
    e.sink = &sink;
    e.ini = &ini;
    return e;
  }
};

// The /proc/self/fd entry of the file this process holds open in `folder`
// (the last one listed, if several), or an empty string.
inline QString openFileIn(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  const QDir fds(QStringLiteral("/proc/self/fd"));
  QString held;
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(canonical + u'/')) held = fds.filePath(fd);
  return held;
}

}  // namespace vs::test
