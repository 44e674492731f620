// The record walk of reports and processes over a real PNotas file: the
// record it puts in the buffer is the one the store writes back.
#include <QtTest>

#include "data/Fields.h"
#include "data/Store.h"
#include "shell/report/RecordWalk.h"
#include "support/Scripted.h"

using namespace vs;

class TestRecordWalk : public QObject {
  Q_OBJECT

 private slots:
  // A process that changes each record it walks (as tagging does) after the
  // buffer held another record: every change is written to its own record.
  void changesOfWalkedRecordsAreWritten() {
    test::TempWorkdir dir;
    test::ScriptedSink sink;
    StoreContext ctx(StoreConfig{dir.path(), QString(), 2000}, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    for (const char* book : {"Genesis", "Exodus", "Leviticus"}) {
      f.record().clear();
      f.record().set(PNO::Book, QString::fromLatin1(book));
      QVERIFY(f.insert());
    }
    QVERIFY(f.fetchRecord(1));  // a form or list read a record before

    report::RecordWalk walk(f, SortOrder{}, Condition{});
    QVERIFY(walk.start());
    bool atEnd = false;
    QStringList failures;
    QVERIFY(walk.step(
        10,
        [&](RecordBuffer& r) {
          r.set(PNO::Chap, 7);
          if (Status s = f.update(); !s) failures << s.text();
        },
        &atEnd));
    QVERIFY(atEnd);
    QCOMPARE(failures, QStringList());
    for (qint64 recno : {1, 2, 3}) {
      QVERIFY(f.fetchRecord(recno));
      QCOMPARE(f.record().number(PNO::Chap), qint64(7));
    }
  }
};

QTEST_GUILESS_MAIN(TestRecordWalk)
#include "test_recordwalk.moc"
