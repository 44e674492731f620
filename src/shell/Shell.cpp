#include "shell/Shell.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <cstdio>
#include <memory>

#include "contacts/Contacts.h"
#include "events/Events.h"
#include "experiences/Experiences.h"
#include "notes/Notes.h"
#include "platform/Dialogs.h"
#include "platform/DragOption.h"
#include "platform/Fonts.h"
#include "platform/Restart.h"
#include "platform/Trace.h"
#include "search/FindWindow.h"
#include "search/SearchIndex.h"
#include "search/SearchSetup.h"
#include "sermons/Sermons.h"
#include "shell/Frame.h"
#include "shell/Guide.h"
#include "shell/HelpWindows.h"
#include "shell/Settings.h"
#include "shell/TermSignal.h"
#include "shell/Wallpaper.h"
#include "shell/windows/Context.h"
#include "shell/windows/Procedures.h"
#include "study/Study.h"
#include "textrefs/TextRefs.h"

namespace vs {

namespace {

// User administration is not part of the system: the "&Users" entry only
// says so.
void defineShellProcedures() {
  Procedures::define(QStringLiteral("ChangePassword"), [](ProcedureCall call) {
    MessageArgs args;
    args.message = QStringLiteral("ChangePassword");
    args.procedure = args.message;
    call.context.sink().show(MsgId::ProcedureNotDefined, args);
    call.done();
  });
}

}  // namespace

void registerAllProcedures() {
  defineShellProcedures();
  registerSettingsProcedures();
  registerHelpProcedures();
  notes::registerProcedures();
  study::registerProcedures();
  events::registerProcedures();
  contacts::registerProcedures();
  textrefs::registerProcedures();
  sermons::registerProcedures();
  experiences::registerProcedures();
  search::registerProcedures();
}

QString workingFolder() {
  const QString home = qEnvironmentVariable("VELLUMSTONE_HOME");
  if (!home.isEmpty()) return QDir(home).absolutePath();
  return QDir::home().filePath(QStringLiteral("Vellumstone"));
}

QString iniFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("Vellumstone.INI")); }

int runProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vellumstone"));
  // The desktop matches the windows to the installed launcher entry by it.
  QApplication::setDesktopFileName(QStringLiteral("org.vellumstone.Vellumstone"));
  CloseOnTerminate terminate;
  // Before the working folder becomes the current one: a restart starts this
  // executable again as it was started.
  platform::rememberProgram();
  platform::registerFontSubstitutes();
  registerAllProcedures();

  const QString folder = workingFolder();
  if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
    std::fprintf(stderr, "vellumstone: cannot use the working folder %s\n", qPrintable(folder));
    return 1;
  }
  // "&Read Help File" finds the guide in a fresh working folder too.
  provideGuide(folder);

  // 1. The error manager.
  platform::DialogSink sink(nullptr, platform::endProgramAfterFatal);
  // 2. The settings file.
  auto ini = std::make_unique<QSettings>(iniFile(folder), QSettings::IniFormat);
  // 3. The store of the first context.
  Environment env;
  env.store.folder = folder;
  // Which store, read once: every window of this run works on the same one,
  // also when Vellumstone.INI is edited meanwhile (About names it).
  env.store.database = databaseSetting(folder);
  // Files are checked in full while the user works, not before the first list shows.
  env.store.backgroundCheck = true;
  env.sink = &sink;
  env.ini = ini.get();
  env.backupOnExit = true;
  // Every write of the program goes into the search index beside the files.
  search::installSearch(sink);
  auto first = std::make_unique<StoreContext>(env.store, sink);
  // 4. The networking trace.
  const platform::Trace trace(QApplication::arguments());
  trace.start();
  // 5. The program icon.
  QApplication::setWindowIcon(programIcon());
  // 6. The drag option.
  platform::DragOption drag;
  drag.start();
  // 7. The frame Main until it closes.
  int code = 0;
  {
    Frame frame(env, first.get());
    sink.setParent(&frame);
    terminate.setWindow(&frame);
    frame.show();
    code = app.exec();
    sink.setParent(nullptr);
    terminate.setWindow(nullptr);
  }

  trace.shutdown();
  drag.shutdown();
  env.ini = nullptr;
  ini->sync();
  ini.reset();
  first.reset();
  // The last changes' entries, while the message sink is still there.
  search::closeIndexes();
  setChangeHook({});
  // A restart asked for in the settings: everything above is written and
  // closed, so the new program starts as after a normal end.
  if (!platform::startRequested()) code = 1;
  return code;
}

}  // namespace vs
