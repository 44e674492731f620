// Two processes numbering records in one file at the same moment.
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <set>

#include "data/Fields.h"
#include "data/Store.h"
#include "support/Scripted.h"

using namespace vs;

class TestStoreProcesses : public QObject {
  Q_OBJECT

 private slots:
  void twoProcessesGetDistinctNumbers() {
    test::TempWorkdir dir;
    const StoreConfig config{dir.path(), QString(), 2000};
    constexpr int kEach = 1000;
    std::vector<pid_t> children;
    for (int who = 0; who < 2; ++who) {
      const pid_t child = fork();
      QVERIFY(child >= 0);
      if (child == 0) {
        test::ScriptedSink sink;
        int failures = 0;
        {
          StoreContext ctx(config, sink);
          FileManager& f = ctx.file(FileId::PNotas);
          f.open();
          for (int i = 0; i < kEach; ++i) {
            if (!f.prime()) ++failures;
            f.record().set(PNO::Verse, QStringLiteral("%1-%2").arg(who).arg(i));
            if (!f.insert()) ++failures;
          }
          f.close();
        }
        for (const Message& m : sink.shown)  // what went wrong, should it
          std::fprintf(stderr, "child %d: %s: %s\n", who, qPrintable(m.title), qPrintable(m.text));
        _exit(failures == 0 && sink.shown.isEmpty() ? 0 : 1);
      }
      children.push_back(child);
    }
    for (pid_t child : children) {
      int status = -1;
      QCOMPARE(waitpid(child, &status, 0), child);
      QVERIFY(WIFEXITED(status));
      QCOMPARE(WEXITSTATUS(status), 0);
    }
    test::ScriptedSink sink;
    StoreContext ctx(config, sink);
    PageRequest req;
    req.limit = 3 * kEach;
    req.fields = {PNO::RecNumber.index, PNO::Verse.index};
    std::vector<Row> rows;
    QVERIFY(ctx.file(FileId::PNotas).readPage(req, &rows));
    QCOMPARE(int(rows.size()), 2 * kEach);
    std::set<QString> verses;
    for (size_t i = 0; i < rows.size(); ++i) {
      QCOMPARE(rows[i].values[0].toLongLong(), qint64(i + 1));  // 1..2000, none lost or doubled
      verses.insert(rows[i].values[1].toString());
    }
    QCOMPARE(int(verses.size()), 2 * kEach);  // every record written over its own reservation
  }
};

QTEST_GUILESS_MAIN(TestStoreProcesses)
#include "test_storeprocesses.moc"
