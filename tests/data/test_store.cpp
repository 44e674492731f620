// The record store: numbering, keys, cuts, transactions, opening. The same
// tests run on the SQLite files and (test_store_pg) on a PostgreSQL server.
#include <QtTest>

#include "data/Fields.h"
#include "data/FilterExpression.h"
#include "data/Postgres.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "support/PgServer.h"
#include "support/Scripted.h"

using namespace vs;

// Exercises the record store through StoreContext, FileManager and RecordBuffer, on SQLite files
// or on a PostgreSQL server as test::testingOnPostgres() says. init() gives the running test a new
// folder or server database; contexts built from config() within that test share it, so they see
// and block one another as separate stations would. Tests usually write through one context and
// read back through another, which proves what was stored and not what a buffer still holds.
// Messages and scripted answers pass through the one sink_, whose contents the tests compare.
// FieldRef is made a metatype so that the rows of cuts_data() can carry it.
Q_DECLARE_METATYPE(vs::FieldRef)

class TestStore : public QObject {
  Q_OBJECT

 private:
  // Replaced by init(), and read by config() for the folder, so a context belongs to the folder
  // that was current when its configuration was made.
  std::unique_ptr<test::TempWorkdir> dir_;
  // Shared by the contexts of a test: titles() therefore gives the messages of all of them
  // together, and a test that expects one title also shows that no other context complained.
  test::ScriptedSink sink_;
  // Filled by init() on PostgreSQL only; on SQLite both stay empty and config() names
  // kFilesDatabase instead.
  QString databaseName_, database_;  // the server's database of this test and its URI (on PostgreSQL)
  // busyMs is how long a context waits for another writer's lock. Tests that mean to run into a
  // lock repeatedly pass 50 so that they fail fast; the others keep the 2 s default.
  StoreConfig config(int busyMs = 2000) const {
    StoreConfig c{dir_->path(), QString(), busyMs};
    c.database = test::testingOnPostgres() ? database_ : QString::fromLatin1(kFilesDatabase);
    return c;
  }

  // Another station holding the write lock of PNotas, as another window
  // or program would, until it goes away.
  struct WriteLock {
    // One of the two connections is opened, according to the store under test; release() tells
    // which by asking whether server is open.
    sql::Connection c;
    pg::Connection server;
    // The QVERIFY macros return from this constructor, not from the test that builds the lock: a
    // failed check is recorded as a failure, but the caller's next lines still run.
    explicit WriteLock(const StoreConfig& config) {
      if (usesServer(config)) {
        QString error;
        QVERIFY2(server.open(config.database, &error), qPrintable(error));
        // The lock a writer of PNotas (file 0) holds while it writes.
        QVERIFY(server.exec(QStringLiteral("SELECT pg_advisory_lock(1448280065, 0)")).ok());
      } else {
        // Opened without SQLITE_OPEN_CREATE, so PNotas.db must exist already. Tests make sure of
        // that by opening, priming or adding through a context before they build the lock.
        c.open(QDir(config.folder).filePath(QStringLiteral("PNotas.db")), SQLITE_OPEN_READWRITE);
        // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first
        // write, and nothing would be blocked.
        QCOMPARE(c.exec(QStringLiteral("BEGIN IMMEDIATE")), SQLITE_OK);
      }
    }
    // An advisory lock taken with pg_advisory_lock belongs to the session, so closing the
    // connection frees it; on SQLite the rollback ends a transaction that wrote nothing. Some
    // tests never call this and let the end of the scope, which destroys the connections, free the
    // lock.
    void release() {
      if (server.isOpen())
        server.close();
      else
        c.exec(QStringLiteral("ROLLBACK"));
    }
  };
  // The store's text for a file another writer keeps locked.
  static QString lockedText() {
    // This wording ends up inside the store's own messages, which the tests compare word for word,
    // so a changed text has to be changed here too.
    return test::testingOnPostgres() ? QStringLiteral("the file is being changed by another station")
                                     : QStringLiteral("database is locked");
  }
  // A change of PNotas refused by the store itself (a trigger), or that
  // refusal taken away again.
  void refuse(const char* what, bool on) {
    // what is the SQL event, UPDATE or DELETE. It matters only when the trigger is made; taking
    // the trigger away goes by its name alone, so one refusal can stand at a time.
    if (test::testingOnPostgres()) {
      const QString& db = databaseName_;
      QString error;
      // PostgreSQL triggers call a function, so two objects are made. They are dropped in the
      // reverse order, because the function cannot be dropped while the trigger depends on it.
      const QString sql =
          on ? QStringLiteral(
                   "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$BEGIN RAISE EXCEPTION 'refused'; END$$; "
                   "CREATE TRIGGER refuse BEFORE %1 ON \"PNotas\" FOR EACH ROW EXECUTE FUNCTION refuse()")
                   .arg(QLatin1String(what))
             : QStringLiteral("DROP TRIGGER refuse ON \"PNotas\"; DROP FUNCTION refuse()");
      QVERIFY2(test::PgServer::instance()->exec(db, sql, &error), qPrintable(error));
      return;
    }
    sql::Connection guard;
    guard.open(dir_->file(QStringLiteral("PNotas.db")), SQLITE_OPEN_READWRITE);
    // RAISE(ABORT) undoes the refused statement and hands 'refused' to the writer as its error
    // text, which is the word changeAndDeleteFailures() looks for in the message.
    const QString sql =
        on ? QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON PNotas BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(QLatin1String(what))
           : QStringLiteral("DROP TRIGGER refuse");
    QCOMPARE(guard.exec(sql), SQLITE_OK);
  }

  // Reads through a context of its own, so it sees what is committed and neither another context's
  // buffer nor its open transaction. Any failed fetch gives "(none)", not just a missing record.
  QString bookOf(qint64 recno) {
    StoreContext ctx(config(), sink_);
    if (!ctx.file(FileId::PNotas).fetchRecord(recno)) return QStringLiteral("(none)");
    return ctx.buffer(FileId::PNotas).text(PNO::Book);
  }

  // Reserves a number with prime(), fills in the values and completes the reservation with
  // insert(). Returns the record number, 0 for a file that has no record number field, or -1 when
  // either step fails.
  qint64 add(StoreContext& ctx, FileId file, const std::vector<std::pair<FieldRef, QVariant>>& values) {
    FileManager& f = ctx.file(file);
    if (!f.prime()) return -1;
    for (const auto& [field, v] : values) f.record().set(field, v);
    if (!f.insert()) return -1;
    const int rec = f.def().recordNumberField();
    return rec >= 0 ? f.record().number(rec) : 0;
  }

  // Lists the Book of the first 100 records in the order of key. A failed read returns the single
  // entry "error", so that it cannot pass for an empty file.
  QStringList books(StoreContext& ctx, KeyRef key) {
    PageRequest req;
    req.order = keyOrder(key);
    req.limit = 100;
    // Book is the one field asked for, hence values[0] below.
    req.fields = {PNO::Book.index};
    std::vector<Row> rows;
    if (!ctx.file(FileId::PNotas).readPage(req, &rows)) return {QStringLiteral("error")};
    QStringList out;
    for (const Row& r : rows) out << r.values[0].toString();
    return out;
  }

 private slots:
  // Qt Test calls this before each test function and again before each data row, so record numbers
  // start at 1 in every row.
  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    if (test::testingOnPostgres()) {
      QString why;
      test::PgServer* server = test::PgServer::instance(&why);
      QVERIFY2(server, qPrintable(why));
      databaseName_ = server->freshDatabase();
      QVERIFY2(!databaseName_.isEmpty(), qPrintable(server->lastError()));
      database_ = server->uri(databaseName_, QStringLiteral("vs_admin"));
    }
    sink_.clear();
    // An answer left over from one test would otherwise be given to the first question of the
    // next.
    sink_.answers.clear();
  }

  void numbering() {
    StoreContext ctx(config(), sink_);
    QCOMPARE(add(ctx, FileId::PNotas, {}), 1);
    QCOMPARE(add(ctx, FileId::PNotas, {}), 2);
    // 1, 2, 5 -> 6; delete 6 -> 6 again
    FileManager& f = ctx.file(FileId::PNotas);
    // The reservation is given back before a number is set by hand, so the insert adds a record
    // numbered 5 and does not complete a reserved one. The next number is the highest plus one:
    // after 1, 2, 5 comes 6, and the gap at 3 and 4 is not filled.
    QVERIFY(f.prime());
    f.cancelPrime();
    f.record().clear();
    f.record().set(PNO::RecNumber, 5);
    QVERIFY(f.insert());
    QCOMPARE(add(ctx, FileId::PNotas, {}), 6);
    QVERIFY(f.fetchRecord(6));
    QVERIFY(f.remove());
    // With 6 removed the highest number is 5 again, so 6 is given out a second time.
    QCOMPARE(add(ctx, FileId::PNotas, {}), 6);
    QVERIFY(sink_.shown.isEmpty());
  }

  void cancelledInsertFreesNumber() {
    StoreContext ctx(config(), sink_);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(f.prime());
    QCOMPARE(f.reservedNumber(), 1);
    f.cancelPrime();
    // Starting at -1 makes a count that was never written differ from a true count of 0.
    qint64 n = -1;
    QVERIFY(f.count(nullptr, &n));
    QCOMPARE(n, 0);
    QCOMPARE(add(ctx, FileId::PNotas, {}), 1);
  }

  // A reserved number is taken as far as other contexts are concerned, even before its record is
  // inserted: b gets 2 while a still holds 1.
  void twoContextsPrimeDifferentNumbers() {
    StoreContext a(config(), sink_), b(config(), sink_);
    QVERIFY(a.file(FileId::PNotas).prime());
    QVERIFY(b.file(FileId::PNotas).prime());
    QCOMPARE(a.file(FileId::PNotas).reservedNumber(), 1);
    QCOMPARE(b.file(FileId::PNotas).reservedNumber(), 2);
  }

  void duplicateNumberNamesTheKey() {
    StoreContext ctx(config(), sink_);
    QCOMPARE(add(ctx, FileId::PNotas, {}), 1);
    FileManager& f = ctx.file(FileId::PNotas);
    // No prime() here: the number 1 is put in by hand, so the clash comes from the insert itself.
    // The message names the key by its label, PNO:KeyNommer, and not by a database index name.
    f.record().clear();
    f.record().set(PNO::RecNumber, 1);
    QCOMPARE(f.insert().code(), Status::Duplicate);
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Duplicate Key Error")});
    QCOMPARE(sink_.shown.front().text,
             QStringLiteral("Adding this record creates a duplicate entry for the key: PNO:KeyNommer"));
  }

  // Three failed adds in a row ask "Auto Increment Error"; Yes tries three
  // more times, No gives the insert up with nothing added.
  void autoIncrementQuestion() {
    // prime() makes six attempts in this test, three before each question, and each can wait for
    // the lock; 50 ms keeps the total short.
    StoreContext ctx(config(50), sink_);
    FileManager& f = ctx.file(FileId::PNotas);
    // The file is opened before the lock is taken, since the SQLite lock needs an existing
    // PNotas.db and the test is about numbering, not about a blocked open.
    QVERIFY(f.ensureOpen());
    WriteLock lock(config());
    // Yes is used up by the first question and buys three more attempts; these fail too, and No
    // answers the second question. Hence two equal titles and the status Cancelled.
    sink_.answers << Answer::Yes << Answer::No;
    QCOMPARE(f.prime().code(), Status::Cancelled);
    QCOMPARE(sink_.titles(),
             (QStringList{QStringLiteral("Auto Increment Error"), QStringLiteral("Auto Increment Error")}));
    QCOMPARE(sink_.shown.front().text, QStringLiteral("Attempts to automatically number this record have failed.\n"
                                                      "File: PNotas\nKey: PNO:KeyNommer\nError: ") +
                                           lockedText() + QStringLiteral(".\nTry Again?"));
    QVERIFY(!f.hasReservation());
    lock.release();
    qint64 n = -1;
    QVERIFY(f.count(nullptr, &n));
    QCOMPARE(n, 0);
  }

  void insertOverReservationFails() {
    StoreContext ctx(config(50), sink_);
    FileManager& f = ctx.file(FileId::PNotas);
    // The number is reserved while the file is still free, so the lock below meets insert() and
    // not prime().
    QVERIFY(f.prime());
    {
      WriteLock lock(config());
      f.record().set(PNO::Book, "Acts");
      QCOMPARE(f.insert().code(), Status::Busy);
    }
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Record Insert Error")});
    QCOMPARE(sink_.shown.front().text, QStringLiteral("An error was experienced during the creation of a record.\n"
                                                      "File: PNotas\nError: ") +
                                           lockedText() + QStringLiteral("."));
    // The reservation stands: saving again writes the record.
    QVERIFY(f.hasReservation());
    // The block has ended and the lock with it. The buffer still holds "Acts", so a second
    // insert() is enough, with no new prime().
    QVERIFY(f.insert());
    QCOMPARE(bookOf(1), QStringLiteral("Acts"));
  }

  // A change or delete that cannot frame its transaction, or whose write
  // fails, writes nothing and says so.
  void changeAndDeleteFailures_data() {
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("locked");  // else a trigger refuses the write
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Both locked rows share this text, because a change and a delete fail at the same point,
    // before anything is written. The refused rows get further and carry the trigger's word in
    // their message.
    const QString locked = "Error: (" + lockedText() + ") attempting to frame the transaction on PNotas.";
    QTest::newRow("change, locked") << false << true << "Transaction cancelled" << locked;
    QTest::newRow("delete, locked") << true << true << "Transaction cancelled" << locked;
    QTest::newRow("change refused") << false << false << "Record was not updated"
                                    << "An error (refused) was experienced when making changes to the PNotas file.";
    QTest::newRow("delete refused") << true << false << "Record was not deleted"
                                    << "An error (refused) was experienced when deleting a record from the PNotas "
                                       "file.";
  }
  void changeAndDeleteFailures() {
    QFETCH(bool, remove);
    QFETCH(bool, locked);
    QFETCH(QString, title);
    QFETCH(QString, text);
    StoreContext ctx(config(), sink_);
    QCOMPARE(add(ctx, FileId::PNotas, {{PNO::Book, "Romans"}}), 1);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(f.fetchRecord(1));
    f.record().set(PNO::Book, "Acts");
    {
      // Either the lock or the trigger stands in the way, never both. A lock goes at the end of
      // this block, a trigger by the second refuse(), so the checks after the block meet a free
      // file.
      std::unique_ptr<WriteLock> lock;
      if (locked)
        lock = std::make_unique<WriteLock>(config());  // held past the 2 s wait
      else
        refuse(remove ? "DELETE" : "UPDATE", true);
      QVERIFY(!(remove ? f.remove() : f.update()));
      if (!locked) refuse(remove ? "DELETE" : "UPDATE", false);
    }
    QCOMPARE(sink_.titles(), QStringList{title});
    QCOMPARE(sink_.shown.front().text, text);
    QCOMPARE(bookOf(1), QStringLiteral("Romans"));
    // The file is usable again at once: nothing was left half-done.
    QVERIFY(remove ? f.remove() : f.update());
    QCOMPARE(bookOf(1), remove ? QStringLiteral("(none)") : QStringLiteral("Acts"));
  }

  void keysIgnoreCaseAccentsIncluded() {
    StoreContext ctx(config(), sink_);
    // The order of this list sets the record numbers: romans is 1, ÉPHÉSIENS 2, éphésiens 4,
    // ROMANS 5, псалтирь 9, ПСАЛТИРЬ 11.
    for (const char* b : {"romans", "ÉPHÉSIENS", "Acts", "éphésiens", "ROMANS", "Zechariah", "", "ΨΑΛΜΟΊ", "псалтирь",
                          "ψαλμοί", "ПСАЛТИРЬ"})
      add(ctx, FileId::PNotas, {{PNO::Book, QString::fromUtf8(b)}});
    const QStringList got = books(ctx, PNO::KeyBoek);
    // Equal names in record-number order; Latin before Greek before Cyrillic.
    QCOMPARE(got, (QStringList{"", "Acts", "romans", "ROMANS", "Zechariah", QString::fromUtf8("ÉPHÉSIENS"),
                               QString::fromUtf8("éphésiens"), QString::fromUtf8("ΨΑΛΜΟΊ"), QString::fromUtf8("ψαλμοί"),
                               QString::fromUtf8("псалтирь"), QString::fromUtf8("ПСАЛТИРЬ")}));
    // The mixed-case spelling matches records 9 and 11, and the fetch stops at the lower number.
    // Éphésiens below likewise matches 2 and 4 and finds 2.
    ctx.buffer(FileId::PNotas).set(PNO::Book, QString::fromUtf8("Псалтирь"));
    QVERIFY(ctx.file(FileId::PNotas).fetch(PNO::KeyBoek));
    QCOMPARE(ctx.buffer(FileId::PNotas).number(PNO::RecNumber), 9);
    ctx.buffer(FileId::PNotas).set(PNO::Book, QString::fromUtf8("Éphésiens"));
    QVERIFY(ctx.file(FileId::PNotas).fetch(PNO::KeyBoek));
    QCOMPARE(ctx.buffer(FileId::PNotas).number(PNO::RecNumber), 2);
  }

  // Every key of every file orders the same records alike on both stores:
  // accents, other scripts, case, blanks, equal values (record number
  // last), descending components.
  void bothStoresOrderAlike() {
    if (!test::testingOnPostgres()) QSKIP("compares the SQLite files with a server: test_store_pg");
    const QStringList corpus = {QString(),
                                QStringLiteral(" "),
                                QStringLiteral("  lead"),
                                QStringLiteral("a"),
                                QStringLiteral("A"),
                                QStringLiteral("ab"),
                                QStringLiteral("Ab "),
                                QStringLiteral("é"),
                                QStringLiteral("É"),
                                QStringLiteral("e"),
                                QStringLiteral("ÉPHÉSIENS"),
                                QStringLiteral("éphésiens"),
                                QStringLiteral("Ñu"),
                                QStringLiteral("ñandú"),
                                QStringLiteral("ß"),
                                QStringLiteral("SS"),
                                QStringLiteral("ǅ"),
                                QStringLiteral("ǆ"),
                                QStringLiteral("ΨΑΛΜΟΊ"),
                                QStringLiteral("ψαλμοί"),
                                QStringLiteral("ς"),
                                QStringLiteral("σ"),
                                QStringLiteral("псалтирь"),
                                QStringLiteral("ПСАЛТИРЬ"),
                                QStringLiteral("İ"),
                                QStringLiteral("ı"),
                                QStringLiteral("i"),
                                QStringLiteral("创世记"),
                                QStringLiteral("Z"),
                                QStringLiteral("z9"),
                                QStringLiteral("[x]"),
                                QStringLiteral("_"),
                                QStringLiteral("😀"),
                                QStringLiteral("ﬀ"),
                                QStringLiteral("Ⅻ"),
                                QStringLiteral("ⅻ")};
    // A copy of the server's configuration pointed back at the files, so that one process can hold
    // both stores side by side.
    StoreConfig files = config();
    files.database = QString::fromLatin1(kFilesDatabase);
    StoreContext lite(files, sink_), server(config(), sink_);
    // The fixed seed draws the same records on every run, so a difference between the stores can
    // be reproduced.
    QRandomGenerator random(19);
    for (const FileDef& d : dictionary()) {
      // With 36 texts and four numbers to draw from, 80 records are bound to repeat values, which
      // brings the tie-break by record number into play.
      for (int n = 0; n < 80; ++n) {
        // The same record, built once, added to both stores.
        RecordBuffer r(d.id);
        for (int i = 0; i < int(d.fields.size()); ++i) {
          const FieldDef& f = d.fields[size_t(i)];
          if (i == d.recordNumberField()) continue;
          if (f.isText())
            r.set(i, corpus[int(random.bounded(corpus.size()))]);
          else
            r.set(i, qint64(random.bounded(4)));
        }
        for (StoreContext* ctx : {&lite, &server}) {
          FileManager& fm = ctx->file(d.id);
          fm.record() = r;
          fm.insert();  // a second equal value of a unique key is refused by both
        }
      }
      for (int k = 0; k < int(d.keys.size()); ++k) {
        // Reads a whole file in one page, 1000 being far above the 80 records tried. A failed read
        // gives an empty list, which the check on a catches; otherwise two failures would compare
        // as equal.
        auto order = [&](StoreContext& ctx, bool backward) {
          PageRequest req;
          req.order = keyOrder(KeyRef{d.id, k});
          req.from = backward ? PageRequest::From::End : PageRequest::From::Start;
          req.limit = 1000;
          std::vector<Row> rows;
          ctx.file(d.id).readPage(req, &rows);
          QList<QVariantList> out;
          for (const Row& row : rows) out << QVariantList(row.values.begin(), row.values.end());
          return out;
        };
        const QList<QVariantList> a = order(lite, false), b = order(server, false);
        QVERIFY2(!a.isEmpty(), d.label);
        QVERIFY2(a == b, qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(d.label),
                                                                QLatin1String(d.keys[size_t(k)].name))));
        // A page read from the end still lists its rows in key order, so the backward read must
        // equal the forward one without being reversed.
        QCOMPARE(order(server, true), b);
      }
    }
  }

  // A filter compares text as the keys do, whatever the store.
  void filtersCompareAsKeys_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<qint64>("count");
    QTest::newRow("equal, other case") << "PNO:Book = 'ROMANS'" << qint64(2);
    QTest::newRow("equal, accents") << "PNO:Book = 'éPHÉSIENS'" << qint64(1);
    // Romans, romans and also Éphésiens lie at or after 'r', and Chap = 2 leaves romans alone.
    // Acts has the right Chap but sorts too early.
    QTest::newRow("range and number") << "PNO:Book >= 'r' AND PNO:Chap = 2" << qint64(1);
    QTest::newRow("not") << "NOT (PNO:Book <> 'acts')" << qint64(1);
    // The stored memo is "X". Unlike Book, a memo is compared with its case, so 'x' finds nothing.
    QTest::newRow("memo keeps case") << "PNO:Notes = 'x'" << qint64(0);
  }
  void filtersCompareAsKeys() {
    QFETCH(QString, filter);
    QFETCH(qint64, count);
    StoreContext ctx(config(), sink_);
    add(ctx, FileId::PNotas, {{PNO::Book, "Romans"}, {PNO::Chap, 1}, {PNO::Notes, "X"}});
    add(ctx, FileId::PNotas, {{PNO::Book, "romans"}, {PNO::Chap, 2}});
    add(ctx, FileId::PNotas, {{PNO::Book, "Acts"}, {PNO::Chap, 2}});
    add(ctx, FileId::PNotas, {{PNO::Book, QStringLiteral("Éphésiens")}});
    Condition c;
    // compile() turns the filter into SQL with its parameters kept apart, which is what count()
    // takes.
    QVERIFY(filter::compile(filter, FileId::PNotas, Locals{}, &c));
    qint64 n = -1;
    QVERIFY(ctx.file(FileId::PNotas).count(&c, &n));
    QCOMPARE(n, count);
    // The record's own identity in a condition, as a list asks for it.
    Condition one{QStringLiteral("(") + c.sql + QStringLiteral(") AND rowid = ?"), c.params};
    // The parameter is appended last because its question mark stands last in the SQL.
    one.params << qint64(2);
    QVERIFY(ctx.file(FileId::PNotas).count(&one, &n));
    // Record 2 is romans. The 'ROMANS' and the range filters include it and count 1; the others
    // select record 4, record 3 or nothing, so adding rowid = 2 leaves 0.
    QCOMPARE(n, qint64(filter.contains(QLatin1String("ROMANS")) || filter.contains(QLatin1String(">=")) ? 1 : 0));
  }

  // A blank date is stored as 0 and sorts as that number: last under the descending key of
  // Sermons, first under the ascending key of PersExp.
  void descendingKeyAndBlankDates() {
    StoreContext ctx(config(), sink_);
    for (int d : {100, 0, 300, 200}) add(ctx, FileId::Sermons, {{SER::Date, d}});
    for (int d : {100, 0, 300}) add(ctx, FileId::PersExp, {{PER::Date, d}});
    auto dates = [&](FileId file, KeyRef key, FieldRef field) {
      PageRequest req;
      req.order = keyOrder(key);
      req.fields = {field.index};
      std::vector<Row> rows;
      ctx.file(file).readPage(req, &rows);
      QList<qint64> out;
      for (const Row& r : rows) out << r.values[0].toLongLong();
      return out;
    };
    QCOMPARE(dates(FileId::Sermons, SER::KeyDate, SER::Date), (QList<qint64>{300, 200, 100, 0}));
    QCOMPARE(dates(FileId::PersExp, PER::KeyDate, PER::Date), (QList<qint64>{0, 100, 300}));
  }

  void pagingByKeyset() {
    StoreContext ctx(config(), sink_);
    // Odd record numbers get "A" and even ones "B", so each name has five equal entries and a page
    // of three has to break off among them.
    for (int i = 0; i < 10; ++i) add(ctx, FileId::PNotas, {{PNO::Book, i % 2 ? "B" : "A"}});
    FileManager& f = ctx.file(FileId::PNotas);
    PageRequest req;
    req.order = keyOrder(PNO::KeyBoek);
    req.limit = 3;
    req.fields = {PNO::Book.index};
    std::vector<Row> page, all;
    QVERIFY(f.readPage(req, &page));
    // Goes on until a page comes back empty. Ten records give pages of 3, 3, 3 and 1, and then the
    // empty one.
    while (!page.empty()) {
      all.insert(all.end(), page.begin(), page.end());
      req.from = PageRequest::From::After;
      // The last row's key value and record number together mark the place. After the first page,
      // 1, 3, 5, the bound is (A, 5) and the next page starts at 7; the name alone could not tell
      // equal entries apart.
      req.bound = page.back().values;
      req.boundRecno = page.back().recno;
      QVERIFY(f.readPage(req, &page));
    }
    QList<qint64> recnos;
    for (const Row& r : all) recnos << r.recno;
    QCOMPARE(recnos, (QList<qint64>{1, 3, 5, 7, 9, 2, 4, 6, 8, 10}));
    // Backward from the end.
    req.from = PageRequest::From::End;
    // The last three records, listed forward: 6, 8, 10.
    QVERIFY(f.readPage(req, &page));
    QCOMPARE(page.front().recno, 6);
    QCOMPARE(page.back().recno, 10);
    req.from = PageRequest::From::Before;
    req.bound = page.front().values;
    req.boundRecno = page.front().recno;
    // The three records before (B, 6) are 9, 2 and 4. They too are listed forward, so the nearest
    // one is at the back.
    QVERIFY(f.readPage(req, &page));
    QCOMPARE(page.back().recno, 4);
    // Locator: at or after "b".
    req.from = PageRequest::From::AtOrAfter;
    // "b" finds "B" because the key ignores case. Record number 0 lies below all real ones, so the
    // page starts at the first B, record 2.
    req.bound = {QStringLiteral("b")};
    req.boundRecno = 0;
    QVERIFY(f.readPage(req, &page));
    QCOMPARE(page.front().recno, 2);
    // Positioned on one known record: at or after (B, 6).
    req.boundRecno = 6;
    QVERIFY(f.readPage(req, &page));
    QCOMPARE(page.front().recno, 6);
  }

  void cuts_data() {
    QTest::addColumn<FieldRef>("field");
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<QVariant>("stored");
    const QString s26 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two UTF-16 units
    // Each row sets a value one step or far beyond what its field holds and names what must come
    // back.
    QTest::newRow("STRING 25 cuts the 26th") << PNO::Book << QVariant(s26) << QVariant(s26.left(25));
    QTest::newRow("STRING counts characters")
        << PNO::Verse << QVariant(clef.repeated(21)) << QVariant(clef.repeated(20));
    QTest::newRow("trailing blanks dropped") << PNO::Verse << QVariant("28-30   ") << QVariant("28-30");
    QTest::newRow("PSTRING 46 keeps 45") << SER::Theme << QVariant(QString(50, 'x')) << QVariant(QString(45, 'x'));
    QTest::newRow("memo cut at its maximum")
        << SER::Readings << QVariant(QString(50001, 'r')) << QVariant(QString(50000, 'r'));
    QTest::newRow("memo maximum in characters")
        << SER::Hymns << QVariant(clef.repeated(50001)) << QVariant(clef.repeated(50000));
    QTest::newRow("DECIMAL 2 holds 999") << PNO::Chap << QVariant(150) << QVariant(qint64(150));
    // A number too large becomes the field's largest value and is not stripped of digits: 100000
    // gives 999, and 12 in the one-digit field below gives 9.
    QTest::newRow("DECIMAL 2 clamps") << PNO::Chap << QVariant(100000) << QVariant(qint64(999));
    QTest::newRow("DECIMAL 1 clamps") << SET::RecNumber << QVariant(12) << QVariant(qint64(9));
    QTest::newRow("BYTE clamps high") << BST::NoieCounter << QVariant(300) << QVariant(qint64(255));
    QTest::newRow("BYTE clamps low") << BST::NoieCounter << QVariant(-1) << QVariant(qint64(0));
    QTest::newRow("DECIMAL clamps a huge real") << TER::Chapt << QVariant(1e12) << QVariant(qint64(999));
  }
  void cuts() {
    QFETCH(FieldRef, field);
    QFETCH(QVariant, in);
    QFETCH(QVariant, stored);
    StoreContext ctx(config(), sink_);
    FileManager& f = ctx.file(field.file);
    QVERIFY(f.prime());
    f.record().set(field, in);
    // Copied after the value is set and before the insert, as the measure for the neighbouring
    // fields at the end.
    const RecordBuffer before = f.record();
    QVERIFY(f.insert());
    StoreContext other(config(), sink_);
    FileManager& g = other.file(field.file);
    // Here the field under test is the record number itself: 12 is stored as 9, so asking for
    // record 1 would miss it.
    if (field.file == FileId::Setup) {
      g.record().set(SET::RecNumber, stored);  // Setup is found by the cut value
      QVERIFY(g.fetch(SET::KeyRecNumber));
    } else {
      QVERIFY(g.fetchRecord(1));
    }
    // Read through the second context, so the cut value comes from the store and not from the
    // buffer it was set in.
    QCOMPARE(g.record().value(field), stored);
    // Nothing spilled into the neighbouring fields.
    for (int i = 0; i < int(f.def().fields.size()); ++i)
      if (i != field.index) QCOMPARE(g.record().value(i), before.value(i));
  }

  void rtfMemosAreNeverCut() {
    StoreContext ctx(config(), sink_);
    FileManager& f = ctx.file(FileId::Sermons);
    // The text is 64018 characters long, well past the 50000 at which cuts_data() shows other
    // memos being cut.
    const QString rtf = QStringLiteral("{\\rtf1 ") + QString(64010, 'a') + QStringLiteral("}");
    QVERIFY(f.prime());
    f.record().setRaw(SER::Sermon.index, rtf);
    QVERIFY(f.insert());
    StoreContext other(config(), sink_);
    QVERIFY(other.file(FileId::Sermons).fetchRecord(1));
    QCOMPARE(other.buffer(FileId::Sermons).text(SER::Sermon), rtf);
  }

  void changedByAnotherContext() {
    StoreContext a(config(), sink_), b(config(), sink_);
    const qint64 n = add(a, FileId::PNotas, {{PNO::Book, "Romans"}});
    QVERIFY(a.file(FileId::PNotas).fetchRecord(n));
    QVERIFY(b.file(FileId::PNotas).fetchRecord(n));
    b.buffer(FileId::PNotas).set(PNO::Book, "Acts");
    QVERIFY(b.file(FileId::PNotas).update());
    // a changes Verse while b changed Book. The check goes by the record and not by the field, so
    // a is refused all the same and has to fetch again.
    a.buffer(FileId::PNotas).set(PNO::Verse, "1");
    QCOMPARE(a.file(FileId::PNotas).update().code(), Status::Changed);
    QVERIFY(a.file(FileId::PNotas).fetchRecord(n));
    QCOMPARE(a.buffer(FileId::PNotas).text(PNO::Book), QStringLiteral("Acts"));
  }

  // A change writes the fields it changed and no others: another window's
  // change to other fields of the record stays (where the change is made
  // without the check). A record read before a held transaction began is
  // still checked inside it; one read inside it is as read.
  void updateWritesWhatItChanged() {
    StoreContext a(config(), sink_), b(config(), sink_);
    const qint64 n = add(a, FileId::PNotas, {{PNO::Book, "Romans"}, {PNO::Verse, "1"}});
    FileManager& fa = a.file(FileId::PNotas);
    QVERIFY(fa.fetchRecord(n));
    QVERIFY(b.file(FileId::PNotas).fetchRecord(n));
    b.buffer(FileId::PNotas).set(PNO::Verse, "28");
    QVERIFY(b.file(FileId::PNotas).update());
    fa.record().set(PNO::Book, "Acts");
    // false leaves out the check for changes made elsewhere. The buffer still holds the old Verse
    // "1", but only Book is written, so b's "28" survives.
    QVERIFY(fa.update(false));
    QVERIFY(b.file(FileId::PNotas).fetchRecord(n));
    QCOMPARE(b.buffer(FileId::PNotas).text(PNO::Book), QStringLiteral("Acts"));
    QCOMPARE(b.buffer(FileId::PNotas).text(PNO::Verse), QStringLiteral("28"));

    // Read outside the transaction, changed elsewhere, written inside it.
    QVERIFY(fa.fetchRecord(n));
    // b fetched the record after a's change, so its own checked update passes here, and it makes
    // a's latest read out of date.
    b.buffer(FileId::PNotas).set(PNO::Verse, "29");
    QVERIFY(b.file(FileId::PNotas).update());
    QVERIFY(fa.beginTransaction(1000));
    fa.record().set(PNO::Book, "Ruth");
    QCOMPARE(fa.update().code(), Status::Changed);
    // The refusal did not end the transaction. This fetch brings in Verse "29" and makes the
    // second update a change of a current record.
    QVERIFY(fa.fetchRecord(n));  // read again inside it
    fa.record().set(PNO::Book, "Ruth");
    QVERIFY(fa.update());
    QVERIFY(fa.commitTransaction());
    QCOMPARE(bookOf(n), QStringLiteral("Ruth"));
    QVERIFY(b.file(FileId::PNotas).fetchRecord(n));
    QCOMPARE(b.buffer(FileId::PNotas).text(PNO::Verse), QStringLiteral("29"));
  }

  // One transaction around many changes, as a process holds it for its run:
  // a change that fails undoes only itself; other connections see none of
  // the changes and cannot write until the commit, which keeps them all.
  void heldTransactionCommitsItsChangesTogether() {
    StoreContext ctx(config(), sink_);
    for (const char* book : {"Genesis", "Exodus", "Leviticus"}) add(ctx, FileId::PNotas, {{PNO::Book, book}});
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(f.beginTransaction(1000));
    QVERIFY(f.inTransaction());
    QVERIFY(f.fetchRecord(1));
    f.record().set(PNO::Book, "Numbers");
    QVERIFY(f.update());
    QVERIFY(f.fetchRecord(2));
    QVERIFY(f.remove());
    // The refused update leaves the transaction open, and the changes before and after it are
    // still committed.
    QCOMPARE(f.update().code(), Status::NotFound);  // the record it held is gone
    QVERIFY(f.fetchRecord(3));
    f.record().set(PNO::Book, "Deuteronomy");
    QVERIFY(f.update());

    // bookOf() reads through another connection and so still finds the old name.
    QCOMPARE(bookOf(1), QStringLiteral("Genesis"));
    {
      // Reading is not blocked, and record 2 is still there for this context although ctx has
      // removed it. Its update waits 50 ms for the write lock and then gives up.
      StoreContext other(config(50), sink_);
      QVERIFY(other.file(FileId::PNotas).fetchRecord(2));
      other.buffer(FileId::PNotas).set(PNO::Book, "Ruth");
      QCOMPARE(other.file(FileId::PNotas).update().code(), Status::Busy);
    }
    // The one message is that of the blocked update; the NotFound above was returned without a
    // message.
    QCOMPARE(sink_.titles(), QStringList{QStringLiteral("Transaction cancelled")});

    QVERIFY(f.commitTransaction());
    QVERIFY(!f.inTransaction());
    QCOMPARE(bookOf(1), QStringLiteral("Numbers"));
    QCOMPARE(bookOf(2), QStringLiteral("(none)"));
    QCOMPARE(bookOf(3), QStringLiteral("Deuteronomy"));
  }

  // A transaction that another writer keeps from beginning holds nothing:
  // the changes commit one by one. One that the file's closing ends is
  // undone, and its commit says so.
  void heldTransactionNotBegunOrUndone() {
    StoreContext ctx(config(), sink_);
    add(ctx, FileId::PNotas, {{PNO::Book, "Genesis"}});
    FileManager& f = ctx.file(FileId::PNotas);
    {
      WriteLock lock(config());
      // The wait is the 100 ms passed here, not the 2 s of the configuration.
      QCOMPARE(f.beginTransaction(100).code(), Status::Busy);
    }
    QVERIFY(!f.inTransaction());
    QVERIFY(f.fetchRecord(1));
    f.record().set(PNO::Book, "Exodus");
    // Outside a held transaction the change is committed by itself, which the separate context of
    // bookOf() confirms.
    QVERIFY(f.update());
    QCOMPARE(bookOf(1), QStringLiteral("Exodus"));

    f.open();
    QVERIFY(f.beginTransaction(1000));
    QVERIFY(f.fetchRecord(1));
    f.record().set(PNO::Book, "Numbers");
    QVERIFY(f.update());
    QVERIFY(f.check());  // a full check closes the connection
    QVERIFY(!f.inTransaction());
    // The transaction went when the check closed the connection, so there is nothing left to
    // commit. The error tells the caller that the changes were lost: "Numbers" is gone and
    // "Exodus" stands.
    QCOMPARE(f.commitTransaction().code(), Status::IO);
    QCOMPARE(bookOf(1), QStringLiteral("Exodus"));
    f.close();
    // Neither the failed begin nor the failed commit shows a message; both report by their status
    // alone.
    QVERIFY(sink_.shown.isEmpty());
  }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
