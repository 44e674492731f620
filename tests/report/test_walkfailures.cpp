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
#include "ReportWorld.h"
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

  std::unique_ptr<test::ReportWorld> w_;

  bool run(const QString& procedure, const QVariantList& args = {}) {
    bool done = false;
    Procedures::call(w_->ctx, procedure, nullptr, args, [&done] { done = true; });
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
    w_ = std::make_unique<test::ReportWorld>();
    FileManager& notes = w_->ctx.file(FileId::PNotas);
    notes.open();
    for (int i = 0; i < 150; ++i) {  // more than one batch
      QVERIFY(notes.prime().isOk());
      QVERIFY(notes.insert().isOk());
    }
    notes.close();
    dbPath = w_->dir.file(QStringLiteral("PNotas.db"));
    visited = 0;
  }

  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    w_.reset();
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
    QCOMPARE(w_->dialogs.shown.size(), 1);
    QCOMPARE(w_->dialogs.shown[0].kind, QStringLiteral("notice"));
    QTEST(w_->dialogs.shown[0].title, "caption");
    QVERIFY(!w_->dialogs.shown[0].text.isEmpty());
    QVERIFY(w_->sink.shown.isEmpty());
  }

  void noRecordsIsShownOnce() {
    QVERIFY(run(QStringLiteral("ProcessOfNone")));
    QCOMPARE(w_->sink.titles(), QStringList{QStringLiteral("No Records")});
    QCOMPARE(visited, 0);
    QCOMPARE(w_->ctx.callResponse, Response::Completed);
  }
};

QTEST_MAIN(TestWalkFailures)
#include "test_walkfailures.moc"
