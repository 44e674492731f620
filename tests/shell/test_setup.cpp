// The settings list and form: the one record made blank once, the requests
// the form refuses, and the restart offered on "&Close" (by the program's
// own executable, called off by a form that keeps its changes).
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>

#include "data/Fields.h"
#include "platform/Restart.h"
#include "shell/Frame.h"
#include "shell/Settings.h"
#include "shell/Shell.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/WindowHost.h"
#include "support/ContextFixture.h"

using namespace vs;
using vs::test::ContextFixture;

namespace {

// Opens and closes the file itself, so a caller need not hold it open. The result of count is not
// looked at; n starts at -1, so a count that leaves it untouched cannot pass for the one record
// the tests expect.
qint64 setupRecords(StoreContext& ctx) {
  qint64 n = -1;
  FileManager& f = ctx.file(SET::File);
  f.open();
  f.count(nullptr, &n);
  f.close();
  return n;
}

QPushButton* buttonOf(QWidget* w, const QString& name) { return w->findChild<QPushButton*>(name); }

}  // namespace

// Each test works on a fixture and a frame of its own, made in init and dropped in cleanup.
// Windows are started through the procedure table and driven by their buttons, triggers and
// controls. Answers to questions are queued beforehand, and what reached the file is read back
// through the fixture's other context, not from the windows.
class TestSetup : public QObject {
  Q_OBJECT

  std::unique_ptr<ContextFixture> f;
  // Declared after the fixture, so it is also destroyed before it when the members go in reverse
  // order.
  std::unique_ptr<Frame> frame;

  // Starts the list as a procedure and then looks for it among all widgets. Lists opened earlier
  // have the same object name, so the one with the highest vsOpened is taken. Null when no such
  // list is visible, hence the check after each call.
  ListWindow* startList() {
    Procedures::start(f->env, QStringLiteral("Setup"), 25000);
    QList<ListWindow*> lists;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* l = qobject_cast<ListWindow*>(w); l && l->objectName() == QLatin1String("Setup") && l->isVisible())
        lists << l;
    ListWindow* newest = nullptr;
    // A list without the property counts as 0, and on a tie the one found first stays.
    for (ListWindow* l : lists)
      if (!newest || l->property("vsOpened").toLongLong() > newest->property("vsOpened").toLongLong()) newest = l;
    return newest;
  }

 private slots:
  void initTestCase() {
    registerAllProcedures();
    // Done once, before a test changes the current folder or PATH; closeAsksToRestart expects this
    // process's own path and arguments.
    platform::rememberProgram();
  }
  void init() {
    f = std::make_unique<ContextFixture>();
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    // A restart request outlives the frame and the fixture, so one left by an earlier test would
    // otherwise be read as this test's.
    platform::cancelRestart();
  }
  void cleanup() {
    // The frame was built on the fixture's environment, so it has to go first.
    frame.reset();
    f.reset();
    platform::cancelRestart();
  }

  // Processes opening the list at the same moment leave one blank record.
  void blankRecordMadeOnce() {
    // Four rounds, each in an empty folder, since a race between the processes need not show in a
    // single one.
    for (int round = 0; round < 4; ++round) {
      test::TempWorkdir dir;
      // The pipe is a starting gate: each child blocks in read until the last write end is closed,
      // which the parent does after the sixth fork.
      int go[2];
      QVERIFY(::pipe(go) == 0);
      std::vector<pid_t> children;
      for (int i = 0; i < 6; ++i) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // A child closes its inherited write end before it reads. While any process holds one
        // open, read sees no end of file, and the children would wait for ever.
        if (child == 0) {
          ::close(go[1]);
          char c;
          (void)!::read(go[0], &c, 1);  // all start when the pipe closes
          test::ScriptedSink sink;
          bool ok;
          {
            // The inner scope destroys the context before _exit, which runs no destructors. _exit
            // also keeps the child from running the exit handlers it inherited from the test
            // program.
            StoreContext ctx(StoreConfig{dir.path(), QString(), 2000}, sink);
            ok = ensureSetupRecord(ctx.file(SET::File));
          }
          ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
      }
      ::close(go[0]);
      ::close(go[1]);
      for (pid_t child : children) {
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child ended by a signal fails here too, not only one whose ensureSetupRecord returned
        // false and so exited with 1.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      test::ScriptedSink sink;
      // Opened only after all six children have ended, so the count is final.
      StoreContext ctx(StoreConfig{dir.path(), QString(), 2000}, sink);
      QCOMPARE(setupRecords(ctx), qint64(1));
    }
  }

  // Two lists opened one after the other in the program: one record, shown
  // by both, blank but for its number.
  void twoListsShowTheOneRecord() {
    ListWindow* a = startList();
    ListWindow* b = startList();
    QVERIFY(a && b && a != b);
    QCOMPARE(setupRecords(*f->other), qint64(1));
    for (ListWindow* l : {a, b}) {
      QCOMPARE(l->view()->model()->rowCount(), 1);
      QCOMPARE(ContextFixture::shown(l, 0), QStringList{"1"});
      // Column 2 is the surname, the same column in which changeWritesTheRecord finds "Dlamini".
      QCOMPARE(ContextFixture::shown(l, 2), QStringList{""});
    }
    QCOMPARE(a->windowTitle(), QStringLiteral("System Setup"));
    QCOMPARE(a->tabBar()->tabText(0), QStringLiteral("&1) KeyRecNumber"));
    QCOMPARE(a->view()->statusTip(), QStringLiteral("Browsing the Setup file"));
    QStringList labels;
    for (QLabel* l : a->findChildren<QLabel*>()) labels << l->text();
    QVERIFY(labels.contains(QStringLiteral(
        "This system is dependant on the System Setup. First enter the system setup before you use this system!")));
  }

  // The list's Insert and Delete reach only the form's notice; nothing is
  // written.
  void insertAndDeleteAreRefused_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("insert") << int(ListWindow::Action::Insert) << "This form cannot be used to insert a record";
    QTest::newRow("delete") << int(ListWindow::Action::Delete) << "This form cannot be used to delete a record";
  }
  void insertAndDeleteAreRefused() {
    QFETCH(int, action);
    QFETCH(QString, text);
    ListWindow* list = startList();
    QVERIFY(list);
    FileManager& file = f->other->file(SET::File);
    file.open();
    QVERIFY(file.fetchRecord(1));
    // A surname tells the old record from a new blank one: if the record were deleted and made
    // again, the count would still be 1, but the name would be gone.
    file.record().set(SET::Surname, QStringLiteral("Mokoena"));
    QVERIFY(file.update(false));
    list->reread();
    // Drops earlier messages, so that titles() holds just what the action below brings up.
    f->sink.clear();
    f->dialogs.answers.enqueue(Answer::Yes);  // a "Confirm Delete", should one come
    list->trigger(ListWindow::Action(action));
    QCOMPARE(f->sink.titles(), QStringList{"Invalid Request"});
    QCOMPARE(f->sink.shown[0].text, text);
    QVERIFY(!ContextFixture::visible<FormWindow>());
    QCOMPARE(setupRecords(*f->other), qint64(1));
    QVERIFY(file.fetchRecord(1));
    QCOMPARE(file.record().text(SET::Surname), QStringLiteral("Mokoena"));
    file.close();
  }

  // Change writes the record; the caption is the request's.
  void changeWritesTheRecord() {
    ListWindow* list = startList();
    QVERIFY(list);
    list->trigger(ListWindow::Action::Change);
    auto* form = ContextFixture::window<FormWindow>(QStringLiteral("UpdateSetup"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Edit Selected Record"));
    qobject_cast<QLineEdit*>(form->control(SET::Surname))->setText(QStringLiteral("Dlamini"));
    qobject_cast<QLineEdit*>(form->control(SET::Name))->setText(QStringLiteral("Thandi"));
    qobject_cast<QLineEdit*>(form->control(SET::EmailAddress))->setText(QStringLiteral("thandi@example.org"));
    form->accept();
    FileManager& file = f->other->file(SET::File);
    file.open();
    QVERIFY(file.fetchRecord(1));
    QCOMPARE(file.record().text(SET::Surname), QStringLiteral("Dlamini"));
    QCOMPARE(file.record().text(SET::EmailAddress), QStringLiteral("thandi@example.org"));
    file.close();
    // The test calls no reread here, so the list must have taken up the change by itself.
    QCOMPARE(ContextFixture::shown(list, 2), QStringList{"Dlamini"});
  }

  // "&Close" asks; No closes the list only, Yes closes the frame and asks
  // for the program's own executable by its absolute path with the same
  // arguments and folder.
  void closeAsksToRestart_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
  }
  void closeAsksToRestart() {
    QFETCH(bool, yes);
    ListWindow* list = startList();
    QVERIFY(list);
    // Becomes null when the list is deleted, which the plain pointer would not show.
    QPointer<ListWindow> guard(list);
    // Queued before the click, because the question is asked and answered within it.
    f->dialogs.answers.enqueue(yes ? Answer::Yes : Answer::No);
    buttonOf(list, QStringLiteral("close"))->click();
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(f->dialogs.shown[0].title, QStringLiteral("Restart System"));
    QCOMPARE(f->dialogs.shown[0].text,
             QStringLiteral("After you have updated the Settings you have to exit and restart \nthe system before the "
                            "new Settings will take effect. \nDo you wish to exit and restart the system now?"));
    QTRY_VERIFY(!guard);
    // Time for a late close of the frame: after No, a check made at once could pass too early.
    QTest::qWait(20);
    QCOMPARE(frame->isVisible(), !yes);
    QCOMPARE(platform::restartRequested(), yes);

    QList<platform::ProgramImage> started;
    // Stands in for the real starter during this test, so Yes records the program instead of
    // running the test again.
    platform::ScopedStarter starter([&](const platform::ProgramImage& p) {
      started << p;
      return true;
    });
    // True also when nothing was requested; after No it succeeds with no program started.
    QVERIFY(platform::startRequested());
    QCOMPARE(started.size(), yes ? 1 : 0);
    if (!yes) return;
    QVERIFY(QFileInfo(started[0].path).isAbsolute());
    QCOMPARE(started[0].path, QCoreApplication::applicationFilePath());
    // mid(1) leaves out the program name: of "test", "-v1" only "-v1" is expected.
    QCOMPARE(started[0].args, QCoreApplication::arguments().mid(1));
    // Starting uses the request up, so it cannot start the program twice.
    QVERIFY(!platform::restartRequested());
    // The frame's state was written before the new program could read it.
    QSettings written(f->dir.file(QStringLiteral("Vellumstone.INI")), QSettings::IniFormat);
    QVERIFY(written.childGroups().contains(QStringLiteral("Main")));
  }

  // The list's close box asks nothing.
  void closeBoxAsksNothing() {
    ListWindow* list = startList();
    QVERIFY(list);
    QPointer<ListWindow> guard(list);
    // Closes the window around the list, not through the "close" button, which is what asks.
    WindowHost::frameOf(list)->close();
    QTRY_VERIFY(!guard);
    QVERIFY(f->dialogs.shown.isEmpty());
    QVERIFY(!platform::restartRequested());
    QVERIFY(frame->isVisible());
  }

  // A changed form elsewhere that stays open (No to "Changes will be
  // lost!") keeps the frame and the program; nothing is restarted.
  void changedFormCallsTheRestartOff() {
    ListWindow* other = startList();
    QVERIFY(other);
    other->trigger(ListWindow::Action::Change);
    auto* form = ContextFixture::window<FormWindow>(QStringLiteral("UpdateSetup"));
    QVERIFY(form);
    qobject_cast<QLineEdit*>(form->control(SET::Town))->setText(QStringLiteral("Polokwane"));
    ListWindow* list = startList();
    QVERIFY(list && list != other);
    // Two queues: the restart question is answered from the dialogs, the form's question about its
    // changes from the sink.
    f->dialogs.answers.enqueue(Answer::Yes);  // restart
    f->sink.answers.enqueue(Answer::No);      // keep the changed form
    buttonOf(list, QStringLiteral("close"))->click();
    QTRY_VERIFY(f->sink.titles().contains(QStringLiteral("Changes will be lost!")));
    QTest::qWait(20);
    QVERIFY(frame->isVisible());
    QVERIFY(form->isVisible());
    QCOMPARE(qobject_cast<QLineEdit*>(form->control(SET::Town))->text(), QStringLiteral("Polokwane"));
    // The request made by Yes must be withdrawn, or the program would start again whenever it
    // ended later.
    QVERIFY(!platform::restartRequested());
  }

  // The real starter runs the executable at its absolute path, never one of
  // the same name in the working folder or on the search path.
  void realStarterRunsTheAbsolutePath() {
    test::TempWorkdir dir;
    const QString out = dir.file(QStringLiteral("ran.txt"));
    // Writes a script that appends its own word, its folder and its arguments to ran.txt. Since it
    // appends, a second script run by mistake would add a line and fail the comparison at the end.
    auto script = [&](const QString& path, const QString& who) {
      QFile s(path);
      QVERIFY(s.open(QIODevice::WriteOnly));
      s.write(QStringLiteral("#!/bin/sh\necho \"%1 $PWD $*\" >> '%2'\n").arg(who, out).toUtf8());
      s.close();
      s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    QDir(dir.path()).mkpath(QStringLiteral("work"));
    QDir(dir.path()).mkpath(QStringLiteral("path"));
    script(dir.file(QStringLiteral("bin/vellumstone")), QStringLiteral("own"));
    script(dir.file(QStringLiteral("work/vellumstone")), QStringLiteral("folder"));
    script(dir.file(QStringLiteral("path/vellumstone")), QStringLiteral("path"));
    const QByteArray oldPath = qgetenv("PATH");
    // Put in front, so a search for the bare name would find the "path" script first.
    qputenv("PATH", QFile::encodeName(dir.file(QStringLiteral("path"))) + ":" + oldPath);
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(dir.file(QStringLiteral("work")));
    const bool started = platform::startDetached(
        {dir.file(QStringLiteral("bin/vellumstone")), {QStringLiteral("/netall")}, dir.file(QStringLiteral("work"))});
    // A bare name is refused, although both the current folder and PATH hold a script it would
    // fit.
    QVERIFY(!platform::startDetached({QStringLiteral("vellumstone"), {}, dir.file(QStringLiteral("work"))}));
    // Folder and PATH belong to the whole process. They are put back before started is checked, as
    // a failed QVERIFY leaves the test at once.
    QDir::setCurrent(oldCwd);
    qputenv("PATH", oldPath);
    QVERIFY(started);
    // The script runs detached, so its output may come after startDetached has returned.
    QTRY_VERIFY(QFileInfo(out).size() > 0);
    QFile ran(out);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // One line is expected: "own", the work folder with symbolic links resolved, and "/netall".
    // "folder" or "path" in its place would mean that a namesake ran.
    QCOMPARE(QString::fromUtf8(ran.readAll()).trimmed(),
             QStringLiteral("own %1 /netall").arg(QFileInfo(dir.file(QStringLiteral("work"))).canonicalFilePath()));
  }
};

QTEST_MAIN(TestSetup)
#include "test_setup.moc"
