// Processes numbering records in one file at the same moment, creating it
// at the same moment, repairing it at the same moment, and killed at any
// moment: no record a process was told it added is lost, and no number is
// given twice.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <set>

#include "data/Fields.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "support/DamagedFiles.h"
#include "support/Scripted.h"

using namespace vs;

namespace {

// A child process that adds `count` records (-1: until it is killed), after
// a full check of the file when asked, and writes "number verse" for every
// add the store acknowledged to its own file, before the next add.
pid_t startAdder(const QString& folder, int who, int count, bool checkFirst) {
  const pid_t child = fork();
  if (child != 0) return child;
  test::ScriptedSink sink;  // answers every question with its default (try again)
  QFile ack(QDir(folder).filePath(QStringLiteral("ack-%1-%2").arg(who).arg(getpid())));
  if (!ack.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) _exit(2);
  auto* ctx = new StoreContext(StoreConfig{folder, QString(), 2000}, sink);
  FileManager& f = ctx->file(FileId::PNotas);
  f.open();
  if (checkFirst) f.check();
  int failures = 0;
  for (int i = 0; (count < 0 || i < count) && failures < 50; ++i) {
    const QString verse = QStringLiteral("%1.%2.%3").arg(who).arg(getpid()).arg(i);
    if (f.prime()) {
      f.record().set(PNO::Book, QStringLiteral("Acts"));
      f.record().set(PNO::Verse, verse);
      if (f.insert()) {
        ack.write(QStringLiteral("%1 %2\n").arg(f.record().number(PNO::RecNumber)).arg(verse).toUtf8());
        continue;
      }
    }
    ++failures;
    --i;
  }
  f.close();
  delete ctx;
  _exit(failures < 50 ? 0 : 1);
}

bool finished(pid_t child) {
  int status = -1;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every acknowledged add of every child is in the file under its number;
// no number is there twice (it is the key). Returns the number of records.
int expectAcknowledged(const QString& folder) {
  std::map<qint64, QString> acked;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("ack-*")}, QDir::Files)) {
    QFile f(QDir(folder).filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() != 2) continue;
      const auto [it, added] = acked.emplace(parts[0].toLongLong(), QString::fromUtf8(parts[1]));
      if (!added) {
        qWarning("number %lld acknowledged twice", parts[0].toLongLong());
        return -1;
      }
    }
  }
  test::ScriptedSink sink;
  StoreContext ctx(StoreConfig{folder, QString(), 2000}, sink);
  FileManager& f = ctx.file(FileId::PNotas);
  // A repair the killing left unfinished is done now (and a log a killed
  // repair left beside the new file is set aside: its changes are in it).
  if (const Status s = f.check(); !s) {
    qWarning("checking the file: %s", qPrintable(s.text()));
    return -1;
  }
  for (const Message& m : sink.shown) {
    if (m.title != QLatin1String("Invalid Key") && m.title != QLatin1String("Log Set Aside")) {
      qWarning("%s: %s", qPrintable(m.title), qPrintable(m.text));
      return -1;
    }
  }
  sink.clear();
  PageRequest req;
  req.limit = 1000000;
  req.fields = {PNO::Verse.index};
  std::vector<Row> rows;
  if (const Status s = f.readPage(req, &rows); !s) {
    qWarning("reading the file: %s", qPrintable(s.text()));
    for (const Message& m : sink.shown) qWarning("%s: %s", qPrintable(m.title), qPrintable(m.text));
    return -1;
  }
  std::map<qint64, QString> stored;
  for (const Row& r : rows) stored.emplace(r.recno, r.values[0].toString());
  for (const auto& [number, verse] : acked) {
    const auto it = stored.find(number);
    if (it == stored.end() || it->second != verse) {
      qWarning("acknowledged %lld %s is %s", number, qPrintable(verse),
               it == stored.end() ? "missing" : qPrintable(QStringLiteral("now ") + it->second));
      return -1;
    }
  }
  // The file is whole: its full check finds nothing to repair.
  const Status checked = f.check();
  for (const Message& m : sink.shown) qWarning("%s: %s", qPrintable(m.title), qPrintable(m.text));
  if (!checked || !sink.shown.isEmpty()) return -1;
  return int(rows.size());
}

}  // namespace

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

  // Eight processes that find the file missing at once: one file is made,
  // and every record each of them added is in it.
  void eightProcessesCreateTheFileOnce() {
    for (int round = 0; round < 10; ++round) {
      test::TempWorkdir dir;
      std::vector<pid_t> children;
      for (int who = 0; who < 8; ++who) children.push_back(startAdder(dir.path(), who, 5, false));
      for (pid_t child : children) QVERIFY(finished(child));
      QCOMPARE(expectAcknowledged(dir.path()), 40);
    }
  }

  // Eight processes meeting one damaged key at once: one repairs it while
  // the others wait, then all work on the repaired file.
  void eightProcessesRepairOneDamagedKey() {
    test::TempWorkdir dir;
    QVERIFY(finished(startAdder(dir.path(), 99, 40, false)));
    const QString file = dir.file(QStringLiteral("PNotas.db"));
    QVERIFY(test::scribble(file, test::rootPage(file, "KeyBoek")));
    std::vector<pid_t> children;
    for (int who = 0; who < 8; ++who) children.push_back(startAdder(dir.path(), who, 10, true));
    for (pid_t child : children) QVERIFY(finished(child));
    QCOMPARE(expectAcknowledged(dir.path()), 120);
  }

  // Killed at any moment while creating, adding and repairing: restarted,
  // the processes go on, and no acknowledged record is lost.
  void killedAtAnyMomentLosesNoAcknowledgedRecord() {
    test::TempWorkdir dir;
    const QString file = dir.file(QStringLiteral("PNotas.db"));
    auto storm = [&](bool checkFirst, int ms) {
      std::vector<pid_t> children;
      for (int who = 0; who < 8; ++who) children.push_back(startAdder(dir.path(), who, -1, checkFirst));
      // For a while, and for some kills however busy the machine is.
      QElapsedTimer t;
      t.start();
      int kills = 0;
      while (t.elapsed() < ms || kills < 40) {
        QTest::qSleep(5 + int(QRandomGenerator::global()->bounded(30)));
        const int who = int(QRandomGenerator::global()->bounded(8));
        kill(children[size_t(who)], SIGKILL);
        waitpid(children[size_t(who)], nullptr, 0);
        children[size_t(who)] = startAdder(dir.path(), who, -1, checkFirst);
        ++kills;
      }
      for (pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
      }
      return kills;
    };
    storm(false, 2500);  // the file made and filled
    {
      // Everything folded into the file, then a key damaged there.
      sql::Connection c;
      QCOMPARE(c.open(file, SQLITE_OPEN_READWRITE), SQLITE_OK);
      QCOMPARE(c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), SQLITE_OK);
    }
    QVERIFY(test::scribble(file, test::rootPage(file, "KeyBoek")));
    storm(true, 2500);  // repaired, by one of them at a time, while being killed
    QVERIFY(expectAcknowledged(dir.path()) > 0);
  }
};

QTEST_GUILESS_MAIN(TestStoreProcesses)
#include "test_storeprocesses.moc"
