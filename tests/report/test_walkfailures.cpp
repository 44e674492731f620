// The timer-driven walk of reports and processes over a file that fails
// under it (another program drops the table): the person is told once, with
// the window's caption, rather than the windows just going away with part
// of the records done.
#include <sqlite3.h>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "FixtureReport.h"
#include "data/Fields.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/ProcessProcedure.h"
#include "shell/report/ReportRun.h"
#include "shell/windows/Procedures.h"
#include "support/Scripted.h"

using namespace vs;

namespace {

QString dbPath;
int visited = 0;

// Another program drops the notes file's table.
void dropTable() {
  sqlite3* db = nullptr;
  if (sqlite3_open(qPrintable(dbPath), &db) != SQLITE_OK) qFatal("cannot open %s", qPrintable(dbPath));
  char* why = nullptr;
  if (sqlite3_exec(db, "DROP TABLE \"PNotas\"", nullptr, nullptr, &why) != SQLITE_OK) qFatal("drop: %s", why);
  sqlite3_close(db);
}

// Drops the table at the first record visited.
void visit() {
  if (visited++ == 0) dropTable();
}

}  // namespace

class TestWalkFailures : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkdir> dir_;
  std::unique_ptr<test::ScriptedSink> sink_;
  std::unique_ptr<test::ScriptedDialogs> dialogs_;
  std::unique_ptr<QSettings> ini_;
  Environment env_;
  std::unique_ptr<Context> ctx_;

  bool run(const QString& procedure, const QVariantList& args = {}) {
    bool done = false;
    Procedures::call(*ctx_, procedure, nullptr, args, [&done] { done = true; });
    for (QWidget* w : QApplication::topLevelWidgets())  // a report's output choice: "Print"
      if (auto* c = qobject_cast<report::OutputChoice*>(w); c && c->isVisible()) c->okButton()->click();
    return QTest::qWaitFor([&done] { return done; }, 30000);
  }

 private slots:
  void initTestCase() {
    ProcessConfig p;
    p.procedure = QStringLiteral("FailingProcess");
    p.file = FileId::PNotas;
    p.caption = QStringLiteral("Processing Records");
    p.perRecord = [](Context&, FileManager&) { visit(); };
    defineProcess(p);
    ProcessConfig none = p;
    none.procedure = QStringLiteral("ProcessOfNone");
    none.filter = QStringLiteral("PNO:Chap > 10");
    none.perRecord = [](Context&, FileManager&) { ++visited; };
    defineProcess(none);
    static ReportConfig failing = [] {
      ReportConfig c = test::fixtureConfig();
      c.procedure = QStringLiteral("PrintFailingNotes");
      c.perRecord = [](const RecordBuffer& r, Locals& l) {
        visit();
        test::fixtureHeading(r, l);
      };
      return c;
    }();
    Procedures::define(QStringLiteral("PrintFailingNotes"),
                       [](ProcedureCall call) { report::ReportRun::start(failing, std::move(call)); });
  }

  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    sink_ = std::make_unique<test::ScriptedSink>();
    dialogs_ = std::make_unique<test::ScriptedDialogs>();
    ini_ = std::make_unique<QSettings>(dir_->file(QStringLiteral("Vellumstone.INI")), QSettings::IniFormat);
    env_ = Environment{};
    env_.store.folder = dir_->path();
    env_.sink = sink_.get();
    env_.ini = ini_.get();
    ctx_ = std::make_unique<Context>(env_, QStringLiteral("BrowsePNotas"), 50000);
    FileManager& notes = ctx_->file(FileId::PNotas);
    notes.open();
    for (int i = 0; i < 150; ++i) {  // more than one batch
      QVERIFY(notes.prime().isOk());
      QVERIFY(notes.insert().isOk());
    }
    notes.close();
    dbPath = dir_->file(QStringLiteral("PNotas.db"));
    visited = 0;
  }

  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    ctx_.reset();
    dialogs_.reset();
  }

  // The file fails under the walk: the person is told once, with the
  // caption of the window, instead of the window just going away with part
  // of the records done.
  void failureUnderTheWalkIsToldOnce_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("caption");
    QTest::newRow("process") << "FailingProcess"
                             << "Processing Records";
    QTest::newRow("report") << "PrintFailingNotes"
                            << "Report PNotas";
  }
  void failureUnderTheWalkIsToldOnce() {
    QFETCH(QString, procedure);
    QVERIFY(run(procedure, {1}));
    QVERIFY(visited > 0 && visited < 150);
    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown[0].kind, QStringLiteral("notice"));
    QTEST(dialogs_->shown[0].title, "caption");
    QVERIFY(!dialogs_->shown[0].text.isEmpty());
    QVERIFY(sink_->shown.isEmpty());
  }

  void noRecordsIsShownOnce() {
    QVERIFY(run(QStringLiteral("ProcessOfNone")));
    QCOMPARE(sink_->titles(), QStringList{QStringLiteral("No Records")});
    QCOMPARE(visited, 0);
    QCOMPARE(ctx_->callResponse, Response::Completed);
  }
};

QTEST_MAIN(TestWalkFailures)
#include "test_walkfailures.moc"
