// Opening record files: creation, the owner password, damaged keys and their
// repair, creation failures.
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "data/Fields.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "support/DamagedFiles.h"
#include "support/Scripted.h"

using namespace vs;

namespace {

using test::rootPage;

void scribble(const QString& path, qint64 page) { QVERIFY(test::scribble(path, page)); }

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestStoreOpen : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TempWorkdir> dir_;
  test::ScriptedSink sink_;
  StoreConfig config(const QString& password = QString()) const { return StoreConfig{dir_->path(), password, 2000}; }
  QString pnotas() const { return dir_->file(QStringLiteral("PNotas.db")); }

  // Forty notes on four books, written by another process, so that this
  // one opens the file for the first time in its run; closed, or left as a
  // program that ended without closing it leaves it (its log still there).
  void fillNotes(const QString& folder = QString(), bool leaveUnclosed = false) {
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      test::ScriptedSink sink;
      auto* ctx = new StoreContext(folder.isEmpty() ? config() : StoreConfig{folder, QString(), 2000}, sink);
      FileManager& f = ctx->file(FileId::PNotas);
      f.open();
      for (int i = 0; i < 40; ++i) {
        if (!f.prime()) _exit(1);
        f.record().set(PNO::Book, QStringList{"Romans", "Acts", "Job", "Ruth"}[i % 4]);
        f.record().set(PNO::Chap, i);
        if (!f.insert()) _exit(1);
      }
      if (leaveUnclosed) _exit(sink.shown.isEmpty() ? 0 : 1);
      f.close();
      delete ctx;
      _exit(sink.shown.isEmpty() ? 0 : 1);
    }
    int status = -1;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // The records in PNO:KeyBoek order, as "recno:book".
  QStringList byBook(StoreContext& ctx) {
    PageRequest req;
    req.order = keyOrder(PNO::KeyBoek);
    req.limit = 1000;
    req.fields = {PNO::Book.index};
    std::vector<Row> rows;
    if (!ctx.file(FileId::PNotas).readPage(req, &rows)) return {QStringLiteral("read failed")};
    QStringList out;
    for (const Row& r : rows) out << QStringLiteral("%1:%2").arg(r.recno).arg(r.values[0].toString());
    return out;
  }

  QStringList expectedByBook() {
    QStringList out;
    for (const char* book : {"Acts", "Job", "Romans", "Ruth"}) {
      const int first = QStringList{"Romans", "Acts", "Job", "Ruth"}.indexOf(QLatin1String(book));
      for (int n = first + 1; n <= 40; n += 4) out << QStringLiteral("%1:%2").arg(n).arg(QLatin1String(book));
    }
    return out;
  }

  // Points KeyBoek at an empty index: it passes SQLite's quick check.
  void emptyKeyBoek() {
    {
      sql::Connection c;
      QCOMPARE(c.open(pnotas(), SQLITE_OPEN_READWRITE), SQLITE_OK);
      QCOMPARE(c.exec(QStringLiteral("CREATE TABLE spare (x); CREATE INDEX spareKey ON spare (x);")), SQLITE_OK);
      const qint64 bookRoot = rootPage(pnotas(), "KeyBoek"), spareRoot = rootPage(pnotas(), "spareKey");
      QCOMPARE(c.exec(QStringLiteral("PRAGMA writable_schema=ON;"
                                     "UPDATE sqlite_master SET rootpage = %1 WHERE name = 'KeyBoek';"
                                     "UPDATE sqlite_master SET rootpage = %2 WHERE name = 'spareKey';")
                          .arg(spareRoot)
                          .arg(bookRoot)),
               SQLITE_OK);
    }
    sql::Connection c;
    c.open(pnotas(), SQLITE_OPEN_READONLY);
    sql::Statement st = c.prepare(QStringLiteral("PRAGMA quick_check"));
    QCOMPARE(st.step(), SQLITE_ROW);
    QCOMPARE(st.column(0).toString(), QStringLiteral("ok"));
  }

  QStringList damagedFiles() const {
    return QDir(dir_->path()).entryList({QStringLiteral("PNotas.db.damaged-*")}, QDir::Files);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    sink_.clear();
  }

  void everyMissingFileIsCreatedSilently() {
    {
      StoreContext ctx(config(), sink_);
      for (const FileDef& d : dictionary()) {
        qint64 n = -1;
        QVERIFY(ctx.file(d.id).count(nullptr, &n));
        QCOMPARE(n, 0);
        QVERIFY2(QFileInfo::exists(dir_->file(QString::fromLatin1(d.physical) + QStringLiteral(".db"))), d.label);
      }
    }
    QCOMPARE(sink_.titles(), QStringList());
    // Nothing but the ten files (and the folder's lock file) is left behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), kFileCount);
  }

  // What failed or killed creations and repairs left beside a file goes at
  // its next open.
  void leftoversOfFailedRepairsAreRemoved() {
    fillNotes();
    const QStringList leftovers{QStringLiteral("PNotas.db.new-77-0badcafe"),
                                QStringLiteral("PNotas.db.rebuild-78-12345678"),
                                QStringLiteral("PNotas.db.rebuild-78-12345678-wal")};
    for (const QString& name : leftovers) {
      QFile f(dir_->file(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("half");
    }
    StoreContext ctx(config(), sink_);
    QCOMPARE(byBook(ctx), expectedByBook());
    for (const QString& name : leftovers) QVERIFY2(!QFileInfo::exists(dir_->file(name)), qPrintable(name));
    QCOMPARE(sink_.titles(), QStringList());
  }

  // A log left by this file's own program, which ended without closing the
  // file, is applied; a log left beside it from another working folder's
  // file of the same name (record files copied or restored, an old log
  // left behind) is not: it is set aside under a name the message gives,
  // and the file stays as it was.
  void onlyTheFilesOwnLogIsApplied() {
    fillNotes(QString(), true);
    QVERIFY(QFileInfo(pnotas() + QStringLiteral("-wal")).size() > 0);
    {
      StoreContext ctx(config(), sink_);
      QCOMPARE(byBook(ctx), expectedByBook());
      QCOMPARE(sink_.titles(), QStringList());
    }
    test::TempWorkdir other;
    fillNotes(other.path(), true);
    // The other folder's log, beside this folder's file.
    QVERIFY(QFile::copy(other.file(QStringLiteral("PNotas.db-wal")), pnotas() + QStringLiteral("-wal")));
    StoreContext ctx(config(), sink_);
    QCOMPARE(byBook(ctx), expectedByBook());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Log Set Aside")});
    const QStringList kept = QDir(dir_->path()).entryList({QStringLiteral("PNotas.db-wal.foreign-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(sink_.shown.front().text.contains(kept.front()));
    QCOMPARE(contents(dir_->file(kept.front())), contents(other.file(QStringLiteral("PNotas.db-wal"))));
    // The file goes on as itself.
    QVERIFY(ctx.file(FileId::PNotas).prime());
    QCOMPARE(ctx.file(FileId::PNotas).reservedNumber(), 41);
  }

  // A file a program left unclosed is checked in full at its first open;
  // one closed cleanly is not (the check costs a read of the whole file),
  // but a program that asks for it checks it in the background, and the
  // damage found there is repaired at the file's next use.
  void fullCheckAfterAnUncleanCloseOrInTheBackground_data() {
    QTest::addColumn<bool>("unclosed");
    QTest::newRow("left unclosed: checked at once") << true;
    QTest::newRow("closed cleanly: checked in the background") << false;
  }
  void fullCheckAfterAnUncleanCloseOrInTheBackground() {
    QFETCH(bool, unclosed);
    fillNotes();
    emptyKeyBoek();
    if (unclosed) {
      // A change of a program that ended without closing the file.
      const pid_t child = fork();
      QVERIFY(child >= 0);
      if (child == 0) {
        test::ScriptedSink sink;
        auto* ctx = new StoreContext(config(), sink);
        FileManager& f = ctx->file(FileId::PNotas);
        if (!f.prime()) _exit(1);
        f.record().set(PNO::Book, QStringLiteral("Acts"));
        const bool ok = f.insert().isOk();
        for (const Message& m : sink.shown)
          std::fprintf(stderr, "child: %s: %s\n", qPrintable(m.title), qPrintable(m.text));
        _exit(ok ? 0 : 1);
      }
      int status = -1;
      QCOMPARE(waitpid(child, &status, 0), child);
      QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    StoreConfig cfg = config();
    cfg.backgroundCheck = true;
    cfg.backgroundCheckDelayMs = 0;
    StoreContext ctx(cfg, sink_);
    if (unclosed) {
      const QStringList rows = byBook(ctx);
      QCOMPARE(rows.size(), 41);
      QVERIFY(rows.contains(QStringLiteral("41:Acts")));
      QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Invalid Key")});
      return;
    }
    // The emptied key finds nothing until the check has run.
    QCOMPARE(byBook(ctx), QStringList());
    QCOMPARE(sink_.titles(), QStringList());
    QVERIFY(waitForBackgroundChecks(60000));
    QCOMPARE(byBook(ctx), expectedByBook());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Invalid Key")});
  }

  void deferredOpen() {
    StoreContext ctx(config(), sink_);
    FileManager& f = ctx.file(FileId::Sermons);
    f.open();
    QVERIFY(!f.isReallyOpen());
    QVERIFY(!QFileInfo::exists(dir_->file(QStringLiteral("SERMONS.db"))));
    QVERIFY(f.prime());
    QVERIFY(f.isReallyOpen());
    f.close();
    QVERIFY(!f.isReallyOpen());
    // The last close gave the reserved number back.
    StoreContext other(config(), sink_);
    qint64 n = -1;
    QVERIFY(other.file(FileId::Sermons).count(nullptr, &n));
    QCOMPARE(n, 0);
  }

  void creationFailureIsFatal() {
    // A working folder below a plain file cannot be made, by anyone.
    QFile plain(dir_->file(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    StoreContext ctx(StoreConfig{dir_->file(QStringLiteral("plain/sub")), QString(), 2000}, sink_);
    QVERIFY(!ctx.file(FileId::PNotas).ensureOpen());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("File Creation Error")});
    QCOMPARE(sink_.shown.front().severity, Severity::Fatal);
    QVERIFY(sink_.shown.front().text.endsWith(QStringLiteral(" creating PNotas.  Press OK to end this application")));
  }

  void otherOwnerPasswordIsRefused() {
    {
      StoreContext ctx(config(QStringLiteral("abc")), sink_);
      QVERIFY(ctx.file(FileId::PNotas).prime());
      QVERIFY(ctx.file(FileId::PNotas).insert());
    }
    StoreContext ctx(config(QStringLiteral("xyz")), sink_);
    QVERIFY(!ctx.file(FileId::PNotas).fetchRecord(1));
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("File Access Error")});
    QVERIFY(sink_.shown.front().text.startsWith(QStringLiteral("File PNotas could not be opened.  Error: ")));
    QVERIFY(!sink_.shown.front().text.contains(QStringLiteral("abc")));
    QVERIFY(!sink_.shown.front().text.contains(QStringLiteral("xyz")));
  }

  void notARecordFileIsRefused() {
    QFile f(pnotas());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    StoreContext ctx(config(), sink_);
    QVERIFY(!ctx.file(FileId::PNotas).ensureOpen());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("File Access Error")});
    QCOMPARE(contents(pnotas()), QByteArray(8192, 'x'));
  }

  // An index that lost its entries passes SQLite's quick check but finds
  // nothing; the full check (of "check", or the background) sees it and
  // rebuilds it.
  void emptiedKeyIsRebuilt() {
    fillNotes();
    emptyKeyBoek();
    StoreContext ctx(config(), sink_);
    QVERIFY(ctx.file(FileId::PNotas).check());
    QCOMPARE(byBook(ctx), expectedByBook());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Invalid Key")});
    QCOMPARE(sink_.shown.front().text, QStringLiteral("PNotas key file is invalid. Key must be rebuilt."));
  }

  // Garbage on an index page: REINDEX cannot mend it; the records are copied
  // into a fresh file and the damaged one is kept beside it.
  void scribbledKeyIsRecoveredByCopy() {
    fillNotes();
    scribble(pnotas(), rootPage(pnotas(), "KeyBoek"));
    const QByteArray damaged = contents(pnotas());
    StoreContext ctx(config(), sink_);
    QVERIFY(ctx.file(FileId::PNotas).check());
    QCOMPARE(byBook(ctx), expectedByBook());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Invalid Key")});
    QCOMPARE(damagedFiles().size(), 1);
    QCOMPARE(contents(dir_->file(damagedFiles().front())), damaged);
    // The rebuilt file is a whole record file: numbering goes on.
    QVERIFY(ctx.file(FileId::PNotas).prime());
    QCOMPARE(ctx.file(FileId::PNotas).reservedNumber(), 41);
  }

  // A window that had the file open while another window repaired it by copy
  // works on the repaired file from then on: its change is not written into
  // the damaged file set aside.
  void otherWindowsFollowAFileRepairedByCopy() {
    fillNotes();
    StoreContext other(config(), sink_);
    QCOMPARE(byBook(other), expectedByBook());
    scribble(pnotas(), rootPage(pnotas(), "KeyBoek"));
    StoreContext ctx(config(), sink_);
    QVERIFY(ctx.file(FileId::PNotas).check());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Invalid Key")});
    QVERIFY(!damagedFiles().isEmpty());

    FileManager& f = other.file(FileId::PNotas);
    QVERIFY(f.fetchRecord(2));
    f.record().set(PNO::Book, QStringLiteral("Mark"));
    QVERIFY(f.update());
    QVERIFY(f.prime());
    QCOMPARE(f.reservedNumber(), 41);
    f.record().set(PNO::Book, QStringLiteral("Luke"));
    QVERIFY(f.insert());

    StoreContext later(config(), sink_);
    FileManager& g = later.file(FileId::PNotas);
    QVERIFY(g.fetchRecord(2));
    QCOMPARE(g.record().text(PNO::Book), QStringLiteral("Mark"));
    QVERIFY(g.fetchRecord(41));
    QCOMPARE(g.record().text(PNO::Book), QStringLiteral("Luke"));
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Invalid Key")});
  }

  // A number reserved before another window repaired the file by copy is
  // released in the repaired file, where the copy took the reserved record.
  void reservationReleasedInTheRepairedFile() {
    fillNotes();
    StoreContext other(config(), sink_);
    FileManager& f = other.file(FileId::PNotas);
    QVERIFY(f.prime());
    QCOMPARE(f.reservedNumber(), 41);
    {
      // The reservation goes from the log into the file, where the damage is made.
      sql::Connection c;
      QCOMPARE(c.open(pnotas(), SQLITE_OPEN_READWRITE), SQLITE_OK);
      QCOMPARE(c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), SQLITE_OK);
    }
    scribble(pnotas(), rootPage(pnotas(), "KeyBoek"));
    StoreContext ctx(config(), sink_);
    QVERIFY(ctx.file(FileId::PNotas).check());
    QVERIFY(!damagedFiles().isEmpty());
    QVERIFY(ctx.file(FileId::PNotas).fetchRecord(41));  // the copy holds it

    f.cancelPrime();
    StoreContext later(config(), sink_);
    QCOMPARE(later.file(FileId::PNotas).fetchRecord(41).code(), Status::NotFound);
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Invalid Key")});
  }

  // A window that had the file open sees changes made to the repaired file
  // as changes (its list reads again), whether it asks before or after its
  // own next use of the file.
  void repairedByCopyCountsAsChanged_data() {
    QTest::addColumn<bool>("usedFirst");
    QTest::newRow("asked before its next use") << false;
    QTest::newRow("asked after its next use") << true;
  }
  void repairedByCopyCountsAsChanged() {
    QFETCH(bool, usedFirst);
    fillNotes();
    StoreContext other(config(), sink_);
    QCOMPARE(byBook(other), expectedByBook());
    FileManager& f = other.file(FileId::PNotas);
    const qint64 before = f.dataVersion();
    scribble(pnotas(), rootPage(pnotas(), "KeyBoek"));
    StoreContext ctx(config(), sink_);
    FileManager& g = ctx.file(FileId::PNotas);
    QVERIFY(g.check());
    QVERIFY(!damagedFiles().isEmpty());
    QVERIFY(g.fetchRecord(2));
    g.record().set(PNO::Book, QStringLiteral("Mark"));
    QVERIFY(g.update());

    if (usedFirst) QVERIFY(f.fetchRecord(3));
    QVERIFY(f.dataVersion() != before);
    QVERIFY(byBook(other).contains(QStringLiteral("2:Mark")));
  }

  // Damage met while working (after this run already checked the file) is
  // repaired on the next use.
  void damageFoundAtWorkIsRepairedOnNextUse() {
    fillNotes();
    {
      StoreContext first(config(), sink_);
      QCOMPARE(byBook(first), expectedByBook());
    }
    scribble(pnotas(), rootPage(pnotas(), "KeyBoek"));
    StoreContext ctx(config(), sink_);
    QCOMPARE(byBook(ctx), QStringList{QStringLiteral("read failed")});
    QCOMPARE(sink_.titles(), QStringList());
    QCOMPARE(byBook(ctx), expectedByBook());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Invalid Key")});
  }

  // Garbage on one page of the records themselves: what can still be read
  // is kept in a fresh file, the damaged one is kept beside it, and the
  // user is told how many records were saved and how many were lost.
  void damagedRecordsAreSalvaged() {
    QStringList written;
    {
      StoreContext fill(config(), sink_);
      FileManager& f = fill.file(FileId::PNotas);
      for (int i = 0; i < 300; ++i) {
        QVERIFY(f.prime());
        f.record().set(PNO::Book, QStringLiteral("Book %1").arg(i % 7));
        f.record().set(PNO::Notes, QString(1500, QChar(u'a' + i % 26)));
        QVERIFY(f.insert());
        written << QStringLiteral("%1:Book %2").arg(i + 1).arg(i % 7);
      }
    }
    // A leaf of the records' table halfway through the file.
    const qint64 pages = QFileInfo(pnotas()).size() / 4096;
    qint64 leaf = 0;
    for (qint64 page = pages / 2; page < pages && !leaf; ++page) {
      QFile f(pnotas());
      QVERIFY(f.open(QIODevice::ReadOnly));
      f.seek((page - 1) * 4096);
      if (f.read(1) == QByteArray(1, '\x0d')) leaf = page;
    }
    QVERIFY(leaf > 0);
    scribble(pnotas(), leaf);
    const QByteArray damaged = contents(pnotas());
    StoreContext ctx(config(), sink_);
    QVERIFY(ctx.file(FileId::PNotas).check());
    QCOMPARE(sink_.titles(), (QStringList{QStringLiteral("Invalid Key"), QStringLiteral("File Repaired")}));
    QCOMPARE(damagedFiles().size(), 1);
    QCOMPARE(contents(dir_->file(damagedFiles().front())), damaged);
    const QString told = sink_.shown.back().text;
    QVERIFY2(told.contains(damagedFiles().front()), qPrintable(told));
    // Every record told as saved is there as it was written; one page's
    // worth is lost.
    PageRequest req;
    req.limit = 1000;
    req.fields = {PNO::Book.index, PNO::Notes.index};
    std::vector<Row> rows;
    QVERIFY(ctx.file(FileId::PNotas).readPage(req, &rows));
    QVERIFY2(rows.size() >= 295 && rows.size() < 300, qPrintable(QString::number(rows.size())));
    for (const Row& r : rows) {
      QVERIFY(written.contains(QStringLiteral("%1:%2").arg(r.recno).arg(r.values[0].toString())));
      QCOMPARE(r.values[1].toString(), QString(1500, QChar(char16_t(u'a' + (r.recno - 1) % 26))));
    }
    QVERIFY2(told.contains(QStringLiteral(": %1 of its records were saved, %2 could not be read.")
                               .arg(rows.size())
                               .arg(300 - rows.size())),
             qPrintable(told));
    // Numbering goes on after the highest saved record.
    QVERIFY(ctx.file(FileId::PNotas).prime());
    QVERIFY(ctx.file(FileId::PNotas).reservedNumber() > rows.back().recno);
  }

  // A damaged header makes the file no database to SQLite: its records are
  // salvaged as well, at the first use.
  void damagedHeaderIsSalvaged() {
    fillNotes();
    {
      QFile f(pnotas());
      QVERIFY(f.open(QIODevice::ReadWrite));
      f.write(QByteArray(100, '\x5a'));
    }
    StoreContext ctx(config(), sink_);
    QCOMPARE(byBook(ctx), expectedByBook());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("File Repaired")});
    QVERIFY(sink_.shown.front().text.contains(QStringLiteral(": 40 of its records were saved, 0 could not be read.")));
    QCOMPARE(damagedFiles().size(), 1);
  }

  // A file SQLite cannot read at all, record file or not, is left as it is.
  void unreadableFileIsLeftAlone() {
    QFile f(pnotas());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3 * 4096, 'x'));
    f.close();
    StoreContext ctx(config(), sink_);
    QVERIFY(!ctx.file(FileId::PNotas).ensureOpen());
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("File Access Error")});
    QCOMPARE(contents(pnotas()), QByteArray(3 * 4096, 'x'));
    QVERIFY(damagedFiles().isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestStoreOpen)
#include "test_storeopen.moc"
