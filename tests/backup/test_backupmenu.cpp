// The frame's backup items and the automatic backup on exit, on the real
// frame with scripted answers: the question shows the counts and No changes
// nothing, Yes restores and "Undo Restore" puts the files back, a damaged
// backup is refused before any question, open windows hold a restore off,
// and the backups kept by the exit rule.
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>

#include "backup/Backup.h"
#include "backup/Restore.h"
#include "data/Fields.h"
#include "data/Store.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ScansFolder.h"
#include "shell/BackupMenu.h"
#include "shell/Frame.h"
#include "shell/Shell.h"
#include "shell/windows/Context.h"
#include "support/PgServer.h"
#include "support/Scripted.h"

using namespace vs;
using vs::test::ScriptedDialogs;
using vs::test::ScriptedSink;

namespace {

// Writes one note through a store context of its own, so it needs no open frame. The context lives
// only for this call, and the file is closed again before a frame or a backup reads it.
void addNote(const QString& folder, const QString& book) {
  ScriptedSink sink;
  StoreConfig config;
  config.folder = folder;
  StoreContext ctx(config, sink);
  FileManager& f = ctx.file(FileId::PNotas);
  f.open();
  f.record().clear();
  f.record().set(PNO::Book.index, book);
  QVERIFY(f.insert());
  f.close();
}

// Counts through a fresh store context, so the number comes from the store and not from anything
// an open frame remembers.
qint64 notes(const QString& folder) {
  ScriptedSink sink;
  StoreConfig config;
  config.folder = folder;
  StoreContext ctx(config, sink);
  FileManager& f = ctx.file(FileId::PNotas);
  f.open();
  // Stays -1 unless the count fills it in, so a count that gave nothing cannot pass for an empty
  // file, which is 0.
  qint64 n = -1;
  f.count(nullptr, &n);
  f.close();
  return n;
}

QStringList archives(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.tar.gz")}, QDir::Files, QDir::Name);
}

}  // namespace

// Each test gets new folders and a new environment from init. env_ holds plain pointers to sink_
// and ini_, and frame_ is built on a reference to env_, so the members are declared in an order
// that destroys the frame before what it uses.
class TestBackupMenu : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkdir> dir_;
  // Kept apart from dir_, so a backup made here, or a restore into a folder below it, never
  // touches the notes of the frame under test.
  std::unique_ptr<QTemporaryDir> other_;
  std::unique_ptr<ScriptedSink> sink_;
  std::unique_ptr<QSettings> ini_;
  std::unique_ptr<Environment> env_;
  std::unique_ptr<Frame> frame_;

  // Tests add their first notes before this call. The scans folder is set after the frame is
  // built, so the value given here replaces whatever was in force until then.
  void openFrame() {
    frame_ = std::make_unique<Frame>(*env_, nullptr);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    platform::setScansFolder(QDir(dir_->path()).filePath(QStringLiteral("scans")));
  }
  // A backup of another folder holding one note.
  QString otherBackup() {
    addNote(other_->path(), QStringLiteral("Titus"));
    backup::Source source;
    source.folder = other_->path();
    const QString out = QDir(other_->path()).filePath(QStringLiteral("other.tar.gz"));
    ScriptedSink sink;
    const Status s = backup::writeBackup(source, out, sink, {}, nullptr);
    // An empty path tells the caller that no backup was written.
    return s ? out : QString();
  }

 private slots:
  void initTestCase() { registerAllProcedures(); }
  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    other_ = std::make_unique<QTemporaryDir>();
    sink_ = std::make_unique<ScriptedSink>();
    ini_ = std::make_unique<QSettings>(iniFile(dir_->path()), QSettings::IniFormat);
    env_ = std::make_unique<Environment>();
    env_->store.folder = dir_->path();
    // The environment gets plain pointers, so sink_ and ini_ keep the ownership and must outlive
    // its use.
    env_->sink = sink_.get();
    env_->ini = ini_.get();
    if (test::testingOnPostgres()) {
      // The records on a server (every store context of the test follows
      // the setting); a restore there is refused, so only backups are tried.
      QString why;
      test::PgServer* server = test::PgServer::instance(&why);
      QVERIFY2(server, qPrintable(why));
      // Each test gets a fresh database, so its counts start from nothing. As init runs before
      // each test, this also puts the variable back after a test that unset it.
      qputenv("VELLUMSTONE_DATABASE", server->uri(server->freshDatabase(), QStringLiteral("vs_admin")).toUtf8());
    }
  }
  // Restores are tried on the files only.
  static bool onServer() { return test::testingOnPostgres(); }
  void cleanup() {
    // The frame goes first because it still refers to env_ and so to the settings. Destroying
    // QSettings writes out pending changes, which needs the folder in dir_ to exist still. The
    // invalid time then replaces the one exitAt fixed, so it does not reach the next test.
    frame_.reset();
    ini_.reset();
    platform::setFixedNow(QDateTime());
  }

  void backUpWritesTheChosenArchive() {
    addNote(dir_->path(), QStringLiteral("Romans"));
    openFrame();
    ScriptedDialogs dialogs;
    const QString out = dir_->file(QStringLiteral("mine"));
    dialogs.fileNames.enqueue(out);
    frame_->item(QStringLiteral("&File"), QStringLiteral("Back &Up..."))->trigger();
    // The first dialog asks for the file name and the second reports the result, both under the
    // same title.
    QCOMPARE(dialogs.titles(), (QStringList{QStringLiteral("Back Up"), QStringLiteral("Back Up")}));
    QVERIFY2(dialogs.shown.last().text.startsWith(QStringLiteral("The backup was written to")),
             qPrintable(dialogs.shown.last().text));
    // The name gets its kind; the archive restores into an empty folder.
    QVERIFY(QFileInfo::exists(out + QStringLiteral(".tar.gz")));
    if (onServer()) qunsetenv("VELLUMSTONE_DATABASE");  // the copy goes into files of a folder of its own
    backup::Target t;
    // Nothing here creates this folder. verifyRestore fills the plan, and applyRestore then
    // carries that plan out.
    t.folder = other_->path() + QStringLiteral("/empty");
    backup::RestorePlan plan;
    QVERIFY(backup::verifyRestore(out + QStringLiteral(".tar.gz"), t, {}, &plan));
    QVERIFY(backup::applyRestore(plan, nullptr));
    QCOMPARE(notes(t.folder), 1);
  }

  // The three blocks build on each other in one frame: 2 notes stay 2 after No, become 1 after
  // Yes, and are 2 again after the undo. Each block has its own ScriptedDialogs, so its list of
  // shown dialogs starts empty.
  void restoreAsksWithCountsThenUndoes() {
    if (onServer()) QSKIP("a restore into a server store is refused (test_migrate)");
    addNote(dir_->path(), QStringLiteral("Romans"));
    addNote(dir_->path(), QStringLiteral("Jude"));
    const QString archive = otherBackup();
    QVERIFY(!archive.isEmpty());
    openFrame();
    QAction* restore = frame_->item(QStringLiteral("&File"), QStringLiteral("&Restore..."));
    {
      ScriptedDialogs dialogs;
      dialogs.fileNames.enqueue(archive);
      dialogs.answers.enqueue(Answer::No);
      restore->trigger();
      // Entry 0 is the file dialog and entry 1 the question.
      QCOMPARE(dialogs.shown.size(), 2);
      QCOMPARE(dialogs.shown[1].kind, QStringLiteral("question"));
      QVERIFY2(dialogs.shown[1].text.contains(QStringLiteral("PNotas: 2 records now, 1 in the backup")),
               qPrintable(dialogs.shown[1].text));
      QCOMPARE(notes(dir_->path()), 2);
    }
    {
      ScriptedDialogs dialogs;
      dialogs.fileNames.enqueue(archive);
      dialogs.answers.enqueue(Answer::Yes);
      restore->trigger();
      QCOMPARE(dialogs.shown.last().text, QStringLiteral("The backup was restored."));
      QCOMPARE(notes(dir_->path()), 1);
    }
    {
      ScriptedDialogs dialogs;
      // The undo asks for confirmation too, but needs no file name.
      dialogs.answers.enqueue(Answer::Yes);
      frame_->item(QStringLiteral("&File"), QStringLiteral("U&ndo Restore"))->trigger();
      QCOMPARE(dialogs.shown.last().text, QStringLiteral("The files the restore replaced are back."));
      QCOMPARE(notes(dir_->path()), 2);
    }
  }

  void damagedBackupIsRefusedBeforeAnyQuestion() {
    if (onServer()) QSKIP("a restore into a server store is refused (test_migrate)");
    addNote(dir_->path(), QStringLiteral("Romans"));
    const QString archive = otherBackup();
    QFile f(archive);
    // Half the file is gone, so the compressed stream breaks off before its end.
    QVERIFY(f.resize(f.size() / 2));
    openFrame();
    ScriptedDialogs dialogs;
    dialogs.fileNames.enqueue(archive);
    frame_->item(QStringLiteral("&File"), QStringLiteral("&Restore..."))->trigger();
    // The file dialog comes first, then a notice in place of the question; that is why no answer
    // is queued.
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[1].kind, QStringLiteral("notice"));
    QVERIFY2(dialogs.shown[1].text.contains(QStringLiteral("Nothing was changed.")), qPrintable(dialogs.shown[1].text));
    QCOMPARE(notes(dir_->path()), 1);
  }

  void openWindowsHoldARestoreOff() {
    if (onServer()) QSKIP("a restore into a server store is refused (test_migrate)");
    openFrame();
    // A bare widget is enough, as what it shows does not matter to the check.
    auto* sub = frame_->area()->addSubWindow(new QWidget);
    sub->show();
    ScriptedDialogs dialogs;
    frame_->item(QStringLiteral("&File"), QStringLiteral("&Restore..."))->trigger();
    // The refusal is the only dialog, so it comes even before the file dialog; no file name is
    // queued for that reason.
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown[0].text.startsWith(QStringLiteral("Close every window")));
  }

  void exitBacksUpWhatChanged() {
    env_->backupOnExit = true;
    addNote(dir_->path(), QStringLiteral("Romans"));
    const QString folder = backupsFolder(*env_);
    auto exitAt = [&](int minute) {
      // The archive takes its name from this clock: minute 1 gives 10:01:00 and so 100100. A
      // different minute for each exit keeps a second archive from landing on the name of the
      // first.
      platform::setFixedNow(QDateTime(QDate(2026, 3, 4), QTime(10, minute, 0)));
      openFrame();
      ScriptedDialogs dialogs;
      QVERIFY(frame_->close());
      // The backup on exit must be silent: no dialog may appear while the frame closes.
      QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.titles().join(',')));
      frame_.reset();
    };
    exitAt(1);
    QCOMPARE(archives(folder), QStringList{QStringLiteral("Vellumstone-20260304-100100.tar.gz")});
    exitAt(2);  // nothing changed
    QCOMPARE(archives(folder).size(), 1);
    addNote(dir_->path(), QStringLiteral("Jude"));
    exitAt(3);
    QCOMPARE(archives(folder).size(), 2);
  }

  void keptBackups_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("removed");
    // Pads month and day to two digits, so day(5, 1) gives Vellumstone-20260501-120000.tar.gz and
    // the order of names is the order of dates.
    auto day = [](int month, int day) {
      return QStringLiteral("Vellumstone-2026%1%2-120000.tar.gz")
          .arg(month, 2, 10, QLatin1Char('0'))
          .arg(day, 2, 10, QLatin1Char('0'));
    };
    QStringList twelve;
    for (int d = 1; d <= 12; ++d) twelve << day(5, d);
    // mid(2) drops 1 and 2 May and leaves 3 to 12 May, exactly ten.
    QTest::newRow("ten kept") << twelve.mid(2) << QStringList{};
    // The ten newest, 3 to 12 May, stay. May's newest is among them, so the month rule saves
    // neither 1 nor 2 May. The expected list runs from newest to oldest, and the comparison checks
    // that order.
    QTest::newRow("oldest two of one month go") << twelve << QStringList{day(5, 2), day(5, 1)};
    QStringList months = twelve;
    months << day(3, 7) << day(3, 9) << day(4, 30) << QStringLiteral("mine.tar.gz")
           << QStringLiteral("Vellumstone-notes.tar.gz");
    // 9 March stays as the newest of its month, so 7 March goes; 30 April is alone in its month
    // and stays. The last two names carry no date and time, so they are never listed for removal.
    QTest::newRow("newest of each older month stays") << months << QStringList{day(5, 2), day(5, 1), day(3, 7)};
  }
  void keptBackups() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, removed);
    // The rule works on names alone, so no files are needed.
    QCOMPARE(automaticBackupsToRemove(names), removed);
  }
};

// The frame is made of widgets, so the tests need a full application object.
QTEST_MAIN(TestBackupMenu)
#include "test_backupmenu.moc"
