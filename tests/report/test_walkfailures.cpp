// A process procedure whose walk meets a store failure half way: the person
// is told, rather than the progress window just going away with part of the
// records done.
#include <sqlite3.h>

#include <QApplication>
#include <QSettings>
#include <QTest>

#include "data/Fields.h"
#include "shell/report/ProcessProcedure.h"
#include "shell/windows/Procedures.h"
#include "support/Scripted.h"

using namespace vs;

class TestProcessProcedure : public QObject {
  Q_OBJECT

 private slots:
  void storeFailureUnderTheWalkIsTold() {
    test::TempWorkdir dir;
    test::ScriptedSink sink;
    test::ScriptedDialogs dialogs;
    QSettings ini(dir.file(QStringLiteral("Vellumstone.INI")), QSettings::IniFormat);
    Environment env;
    env.store.folder = dir.path();
    env.sink = &sink;
    env.ini = &ini;
    Context ctx(env, QStringLiteral("BrowsePNotas"), 50000);
    FileManager& notes = ctx.file(FileId::PNotas);
    notes.open();
    for (int i = 0; i < 150; ++i) {  // more than one batch
      QVERIFY(notes.prime().isOk());
      QVERIFY(notes.insert().isOk());
    }
    notes.close();

    static int visited;
    static QString path;
    visited = 0;
    path = dir.file(QStringLiteral("PNotas.db"));
    ProcessConfig p;
    p.procedure = QStringLiteral("FailingProcess");
    p.file = FileId::PNotas;
    p.caption = QStringLiteral("Processing Records");
    p.perRecord = [](Context&, FileManager&) {
      if (visited++ > 0) return;
      // Another program drops the file's table while the walk runs.
      sqlite3* db = nullptr;
      QCOMPARE(sqlite3_open(qPrintable(path), &db), SQLITE_OK);
      char* why = nullptr;
      const int rc = sqlite3_exec(db, "DROP TABLE \"PNotas\"", nullptr, nullptr, &why);
      QVERIFY2(rc == SQLITE_OK, why);
      sqlite3_close(db);
    };
    defineProcess(p);
    bool done = false;
    Procedures::call(ctx, QStringLiteral("FailingProcess"), nullptr, {}, [&done] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QVERIFY(visited > 0 && visited < 150);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, QStringLiteral("notice"));
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Processing Records"));
    QVERIFY(!dialogs.shown[0].text.isEmpty());
    QCOMPARE(ctx.callResponse, Response::Cancelled);
    QVERIFY(sink.shown.isEmpty());
  }
};

QTEST_MAIN(TestProcessProcedure)
#include "test_processprocedure.moc"
