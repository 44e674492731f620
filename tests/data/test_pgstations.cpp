// Several stations on one PostgreSQL database, and the faults an office
// meets: the server stopped while working or at start, a wrong password, a
// role that may only read, a password written into the connection, another
// station holding the file's lock; and the setting that chooses the store.
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSettings>
#include <QtTest>
#include <set>

#include "cli/CliRunner.h"
#include "data/Fields.h"
#include "data/Store.h"
#include "search/SearchIndex.h"
#include "shell/windows/BrowseModel.h"
#include "support/PgServer.h"
#include "support/Scripted.h"

using namespace vs;
using test::PgServer;

namespace {

StoreConfig serverConfig(const QString& folder, const QString& uri, int busyMs = 2000) {
  StoreConfig c{folder, QString(), busyMs};
  c.database = uri;
  return c;
}

// Libpq's password for the connections made while it lives.
class Password {
 public:
  explicit Password(const QByteArray& password) { qputenv("PGPASSWORD", password); }
  ~Password() { qunsetenv("PGPASSWORD"); }
};

// Adds a note "book verse" through f and says whether the store took it.
// One value of a query on a server, as text; empty when it fails.
QString scalarAt(const QString& uri, const QString& sql) {
  PGconn* c = PQconnectdb(uri.toUtf8().constData());
  QString value;
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  PQfinish(c);
  return value;
}

bool addNote(FileManager& f, const QString& book, const QString& verse) {
  if (!f.prime()) return false;
  f.record().set(PNO::Book, book);
  f.record().set(PNO::Verse, verse);
  return bool(f.insert());
}

// The books of the notes in record-number order, read by a context of its own.
QStringList booksIn(const StoreConfig& config) {
  test::ScriptedSink sink;
  StoreContext ctx(config, sink);
  PageRequest req;
  req.limit = 100;
  req.fields = {PNO::Book.index};
  std::vector<Row> rows;
  if (!ctx.file(FileId::PNotas).readPage(req, &rows)) return {QStringLiteral("(unreadable)")};
  QStringList books;
  for (const Row& r : rows) books << r.values[0].toString();
  return books;
}

}  // namespace

class TestPgStations : public QObject {
  Q_OBJECT

  PgServer* pg_ = nullptr;
  std::unique_ptr<test::TempWorkdir> dir_;
  QString db_;
  QString uri(const QString& user = QStringLiteral("vs_admin")) const { return pg_->uri(db_, user); }

 private slots:
  void initTestCase() {
    QString why;
    pg_ = PgServer::instance(&why);
    QVERIFY2(pg_, qPrintable(why));
  }
  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    db_ = pg_->freshDatabase();
    QVERIFY2(!db_.isEmpty(), qPrintable(pg_->lastError()));
  }
  void cleanup() {
    qunsetenv("PGPASSWORD");
    qunsetenv("VELLUMSTONE_DATABASE");
    if (!pg_->running()) QVERIFY2(pg_->start(), qPrintable(pg_->lastError()));
  }

  // Two stations adding 1,000 notes each at the same moment get the numbers
  // 1..2000, each once, without "Auto Increment Error"; a list on a third
  // station hears of their changes and reads again until it shows all.
  void twoStationsNumberAtOnceAndAListFollows() {
    constexpr int kEach = 1000;
    const StoreConfig config = serverConfig(dir_->path(), uri());
    test::ScriptedSink listSink;
    StoreContext listCtx(config, listSink);
    FileManager& listed = listCtx.file(FileId::PNotas);
    listed.open();
    BrowseModel list(listed);
    list.setColumns({BrowseColumn{PNO::Verse, QString(), QString()}});
    list.setOrder({}, std::nullopt);
    list.setPageSize(3 * kEach);
    list.toStart();  // makes the table; nothing in it yet
    QCOMPARE(list.rows(), 0);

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
          for (int i = 0; i < kEach; ++i)
            if (!addNote(f, QStringLiteral("Acts"), QStringLiteral("%1-%2").arg(who).arg(i))) ++failures;
          f.close();
        }
        for (const Message& m : sink.shown)
          std::fprintf(stderr, "station %d: %s: %s\n", who, qPrintable(m.title), qPrintable(m.text));
        _exit(failures == 0 && sink.shown.isEmpty() ? 0 : 1);
      }
      children.push_back(child);
    }
    // The list polls as a user's moves in the window do, while the stations
    // work; it reads only when its data version moved. (A station that hangs
    // is ended by the test's own time limit.)
    int running = 2;
    while (running > 0) {
      list.rereadIfStale();
      for (pid_t& child : children) {
        int status = -1;
        if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
          QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "a station failed to add its notes");
          child = 0;
          --running;
        }
      }
      QTest::qWait(20);
    }
    // The stations' last notifications arrive a moment after their commits.
    QTRY_COMPARE((list.rereadIfStale(), list.rows()), 2 * kEach);
    std::set<QString> verses;
    for (int i = 0; i < list.rows(); ++i) {
      QCOMPARE(list.recnoAt(i), qint64(i + 1));  // 1..2000, none doubled or skipped
      verses.insert(list.value(i, PNO::Verse).toString());
    }
    QCOMPARE(int(verses.size()), 2 * kEach);  // every note written over its own number
    QVERIFY(listSink.shown.isEmpty());
  }

  // The server stops while the program works: the next save fails with its
  // own message and the server's text; what was saved before stays; once
  // the server is back the next save reconnects and works.
  void serverStoppedWhileWorking() {
    const StoreConfig config = serverConfig(dir_->path(), uri());
    test::ScriptedSink sink;
    StoreContext ctx(config, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(addNote(f, QStringLiteral("Romans"), QStringLiteral("8:28")));
    QVERIFY(addNote(f, QStringLiteral("Job"), QStringLiteral("19:25")));
    QVERIFY(f.prime());
    f.record().set(PNO::Book, QStringLiteral("Acts"));

    QVERIFY2(pg_->stop(), qPrintable(pg_->lastError()));
    QVERIFY(!f.insert());
    QCOMPARE(sink.titles(), QStringList{QStringLiteral("Record Insert Error")});
    QVERIFY2(!sink.shown[0].text.contains(QLatin1String("Error: .")), qPrintable(sink.shown[0].text));
    // Nothing fatal while the server is away: the next save fails as well.
    QVERIFY(!f.insert());
    QCOMPARE(sink.titles().last(), QStringLiteral("Record Insert Error"));
    QVERIFY2(sink.shown.last().text.contains(QLatin1String("no connection to the database server")),
             qPrintable(sink.shown.last().text));
    sink.clear();

    QVERIFY2(pg_->start(), qPrintable(pg_->lastError()));
    QVERIFY(f.insert());
    QCOMPARE(f.record().number(PNO::RecNumber), 3);
    QCOMPARE(sink.titles(), QStringList());
    QCOMPARE(booksIn(config), (QStringList{"Romans", "Job", "Acts"}));
  }

  // A list whose server went away keeps the page it showed (it is not an
  // empty file), and reads again once the server is back.
  void listKeepsItsPageWhileTheServerIsAway() {
    const StoreConfig config = serverConfig(dir_->path(), uri());
    test::ScriptedSink sink;
    StoreContext ctx(config, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    f.open();
    QVERIFY(addNote(f, QStringLiteral("Romans"), QStringLiteral("8:28")));
    QVERIFY(addNote(f, QStringLiteral("Job"), QStringLiteral("19:25")));
    BrowseModel list(f);
    list.setColumns({BrowseColumn{PNO::Verse, QString(), QString()}});
    list.setOrder({}, std::nullopt);
    list.setPageSize(10);
    list.toStart();
    QCOMPARE(list.rows(), 2);
    QVERIFY2(pg_->stop(), qPrintable(pg_->lastError()));
    list.rereadIfStale();
    list.reread();
    QCOMPARE(list.rows(), 2);
    QVERIFY2(pg_->start(), qPrintable(pg_->lastError()));
    QVERIFY(addNote(f, QStringLiteral("Acts"), QStringLiteral("1:8")));
    QVERIFY(list.rereadIfStale());
    QCOMPARE(list.rows(), 3);
    f.close();
  }

  // Each station keeps its own search index; it finds what another station
  // wrote on the server.
  void searchFindsOtherStationsRecords() {
    test::TempWorkdir other;
    const StoreConfig mine = serverConfig(dir_->path(), uri()), theirs = serverConfig(other.path(), uri());
    test::ScriptedSink sink;
    StoreContext station(theirs, sink);
    FileManager& f = station.file(FileId::PNotas);
    auto note = [&](const char* book, const char* text) {
      QVERIFY(f.prime());
      f.record().set(PNO::Book, QString::fromLatin1(book));
      f.record().setRaw(PNO::Notes.index, QString::fromLatin1(text));
      QVERIFY(f.insert());
    };
    note("Romans", "grace abounding");
    std::vector<search::Hit> hits;
    QVERIFY(search::indexFor(mine, &sink)->search(QStringLiteral("grace"), 10, &hits));
    QCOMPARE(hits.size(), size_t(1));
    note("Ephesians", "saved by grace");
    QVERIFY(search::indexFor(mine, &sink)->search(QStringLiteral("grace"), 10, &hits));
    QCOMPARE(hits.size(), size_t(2));
    QVERIFY(sink.shown.isEmpty());
    search::closeIndexes();
  }

  // A server restarted between two operations: the connection it dropped is
  // made again on the way, and neither a read nor a save notices.
  void serverRestartedBetweenOperations() {
    const StoreConfig config = serverConfig(dir_->path(), uri());
    test::ScriptedSink sink;
    StoreContext ctx(config, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(addNote(f, QStringLiteral("Romans"), QStringLiteral("8:28")));
    QVERIFY(pg_->stop() && pg_->start());
    QVERIFY(f.fetchRecord(1));
    f.record().set(PNO::Book, QStringLiteral("Ruth"));
    QVERIFY(pg_->stop() && pg_->start());
    QVERIFY(f.update());
    QCOMPARE(sink.titles(), QStringList());
    QCOMPARE(booksIn(config), QStringList{QStringLiteral("Ruth")});
  }

  // Opening with the server down, a wrong password, or a password in the
  // connection: "File Access Error" with the reason, and nothing more.
  void openingRefused_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("server down") << "down"
                                 << "No such file or directory";
    QTest::newRow("wrong password") << "password"
                                    << "password authentication failed for user \"vs_clerk\"";
    QTest::newRow("password in the connection") << "uri"
                                                << "keep it in ~/.pgpass, PGPASSWORD or a service file";
  }
  void openingRefused() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QString target = uri();
    std::unique_ptr<Password> password;
    if (fault == QLatin1String("down")) QVERIFY(pg_->stop());
    if (fault == QLatin1String("password")) {
      target = uri(QStringLiteral("vs_clerk"));
      password = std::make_unique<Password>("not-the-clerks");
    }
    if (fault == QLatin1String("uri"))
      target = QStringLiteral("postgresql://vs_clerk:clerk-pw@/%1?host=%2&port=%3")
                   .arg(db_, pg_->socketDir())
                   .arg(pg_->port());
    test::ScriptedSink sink;
    StoreContext ctx(serverConfig(dir_->path(), target), sink);
    QVERIFY(!ctx.file(FileId::PNotas).ensureOpen());
    QCOMPARE(sink.titles(), QStringList{QStringLiteral("File Access Error")});
    QVERIFY2(sink.shown[0].text.startsWith(QLatin1String("File PNotas could not be opened.  Error: ")),
             qPrintable(sink.shown[0].text));
    QVERIFY2(sink.shown[0].text.contains(reason), qPrintable(sink.shown[0].text));
    QVERIFY(!sink.shown[0].text.contains(QLatin1String("clerk-pw")));
  }

  // A server that takes the connection and never answers (a station cut
  // off halfway) holds the opening for the connect timeout, not for ever.
  void silentServerTimesOut() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
    QVERIFY(listen(listener, 4) == 0);
    QVERIFY(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const QString target = QStringLiteral("postgresql://127.0.0.1:%1/%2?user=vs_admin&sslmode=disable")
                               .arg(ntohs(address.sin_port))
                               .arg(db_);
    qunsetenv("PGCONNECT_TIMEOUT");
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      test::ScriptedSink sink;
      auto* ctx = new StoreContext(serverConfig(dir_->path(), target), sink);
      const bool refused = !ctx->file(FileId::PNotas).ensureOpen() && sink.shown.size() == 1 &&
                           sink.shown[0].text.contains(QLatin1String("timeout expired"));
      if (!refused)
        for (const Message& m : sink.shown) std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
      _exit(refused ? 0 : 1);
    }
    // A guard far above the timeout, only so that a hang fails the test.
    int status = -1;
    for (int i = 0; i < 600 && waitpid(child, &status, WNOHANG) == 0; ++i) QTest::qWait(100);
    close(listener);
    if (kill(child, 0) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      QFAIL("the opening waited for a silent server without end");
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
  }

  // A role that may only read: "Access Denied" once, then the records read
  // as ever and every write fails with its own message, changing nothing.
  void readOnlyRole() {
    const StoreConfig admin = serverConfig(dir_->path(), uri());
    {
      test::ScriptedSink sink;
      StoreContext ctx(admin, sink);
      QVERIFY(addNote(ctx.file(FileId::PNotas), QStringLiteral("Romans"), QStringLiteral("8:28")));
      QVERIFY(addNote(ctx.file(FileId::PNotas), QStringLiteral("Job"), QStringLiteral("19:25")));
    }
    pg_->grantReadOnly(db_, QStringLiteral("vs_reader"));
    const Password password("reader-pw");
    test::ScriptedSink sink;
    StoreContext ctx(serverConfig(dir_->path(), uri(QStringLiteral("vs_reader"))), sink);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(f.fetchRecord(1));
    QCOMPARE(f.record().text(PNO::Book), QStringLiteral("Romans"));
    QVERIFY(f.isReadOnly());
    QCOMPARE(sink.titles(), QStringList{QStringLiteral("Access Denied")});
    QCOMPARE(sink.shown[0].text, QStringLiteral("Could not get write access to PNotas so trying read-only."));
    sink.clear();

    f.record().set(PNO::Book, QStringLiteral("Ruth"));
    QVERIFY(!f.update());
    QVERIFY(f.fetchRecord(2));
    QVERIFY(!f.remove());
    f.record().clear();
    f.record().set(PNO::RecNumber, 50);
    f.record().set(PNO::Book, QStringLiteral("Acts"));
    QVERIFY(!f.insert());
    sink.answers.enqueue(Answer::No);  // not again
    QVERIFY(!f.prime());
    QCOMPARE(sink.titles(), (QStringList{"Record was not updated", "Record was not deleted", "Record Insert Error",
                                         "Auto Increment Error"}));
    for (const Message& m : sink.shown)
      QVERIFY2(m.text.contains(QLatin1String("the database lets this station only read PNotas")), qPrintable(m.text));
    QCOMPARE(booksIn(admin), (QStringList{"Romans", "Job"}));
  }

  // A station on a hot standby (a server that only reads, and cannot
  // listen for notifications): "Access Denied" once, then it reads, and a
  // save fails with its own message.
  void standbyOpensReadOnly() {
    const StoreConfig primary = serverConfig(dir_->path(), uri());
    {
      test::ScriptedSink sink;
      StoreContext ctx(primary, sink);
      QVERIFY(addNote(ctx.file(FileId::PNotas), QStringLiteral("Romans"), QStringLiteral("8:28")));
    }
    const int port = pg_->startStandby();
    QVERIFY2(port, qPrintable(pg_->lastError()));
    const QString standbyUri =
        QStringLiteral("postgresql:///%1?host=%2&port=%3&user=vs_admin").arg(db_, pg_->socketDir()).arg(port);
    // The standby replays the primary's changes a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(scalarAt(standbyUri, QStringLiteral("SELECT count(*) FROM \"PNotas\"")),
                              QStringLiteral("1"), 20000);
    test::ScriptedSink sink;
    StoreContext ctx(serverConfig(dir_->path(), standbyUri), sink);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(f.fetchRecord(1));
    QCOMPARE(f.record().text(PNO::Book), QStringLiteral("Romans"));
    QVERIFY(f.isReadOnly());
    QCOMPARE(sink.titles(), QStringList{QStringLiteral("Access Denied")});
    f.record().set(PNO::Book, QStringLiteral("Ruth"));
    QVERIFY(!f.update());
    QCOMPARE(sink.titles().last(), QStringLiteral("Record was not updated"));
  }

  // The rights the README gives a user, once the tables are made: every
  // file opens for writing and takes a new record, without a message.
  void readmeRightsAreEnoughToWork() {
    {
      test::ScriptedSink sink;
      StoreContext ctx(serverConfig(dir_->path(), uri()), sink);
      for (const FileDef& d : dictionary()) QVERIFY(ctx.file(d.id).ensureOpen());
    }
    QString error;
    QVERIFY2(
        pg_->exec(db_,
                  QStringLiteral("GRANT USAGE ON SCHEMA public TO vs_clerk;"
                                 "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO vs_clerk;"),
                  &error),
        qPrintable(error));
    const Password password("clerk-pw");
    test::ScriptedSink sink;
    StoreContext ctx(serverConfig(dir_->path(), uri(QStringLiteral("vs_clerk"))), sink);
    for (const FileDef& d : dictionary()) {
      FileManager& f = ctx.file(d.id);
      f.record().clear();
      QVERIFY2(f.insert(), d.label);
      QVERIFY(!f.isReadOnly());
    }
    QCOMPARE(sink.titles(), QStringList());
  }

  // Another station holding the file's lock: a change waits the busy wait,
  // then ends with "Transaction cancelled", and works once it is let go.
  void lockHeldElsewhereCancelsTheChange() {
    const StoreConfig config = serverConfig(dir_->path(), uri(), 300);
    test::ScriptedSink sink;
    StoreContext ctx(config, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(addNote(f, QStringLiteral("Romans"), QStringLiteral("8:28")));
    PGconn* other = PQconnectdb(uri().toUtf8().constData());
    QCOMPARE(PQstatus(other), CONNECTION_OK);
    const QByteArray lock = "SELECT pg_advisory_lock(1448280065, " + QByteArray::number(int(FileId::PNotas)) + ")";
    PGresult* held = PQexec(other, lock.constData());
    QCOMPARE(PQresultStatus(held), PGRES_TUPLES_OK);
    PQclear(held);

    f.record().set(PNO::Book, QStringLiteral("Ruth"));
    const Status s = f.update();
    QCOMPARE(s.code(), Status::Busy);
    QCOMPARE(sink.titles(), QStringList{QStringLiteral("Transaction cancelled")});
    QCOMPARE(sink.shown[0].text, QStringLiteral("Error: (the file is being changed by another station) attempting to "
                                                "frame the transaction on PNotas."));
    PQfinish(other);
    QVERIFY(f.update());
    QCOMPARE(booksIn(config), QStringList{QStringLiteral("Ruth")});
  }

  // [Database] Connection= in the folder's Vellumstone.INI chooses the
  // server, for the program's contexts and for the command line;
  // VELLUMSTONE_DATABASE overrides it, "files" too.
  void settingChoosesTheStore_data() {
    QTest::addColumn<QString>("environment");  // "": unset; "other": another database
    QTest::addColumn<QString>("where");        // "ini", "other" or "files"
    QTest::newRow("INI") << ""
                         << "ini";
    QTest::newRow("environment over INI") << "other"
                                          << "other";
    QTest::newRow("environment files over INI") << "files"
                                                << "files";
  }
  void settingChoosesTheStore() {
    QFETCH(QString, environment);
    QFETCH(QString, where);
    const QString other = pg_->freshDatabase();
    {
      QSettings ini(dir_->file(QStringLiteral("Vellumstone.INI")), QSettings::IniFormat);
      ini.setValue(QStringLiteral("Database/Connection"), uri());
    }
    if (environment == QLatin1String("other"))
      qputenv("VELLUMSTONE_DATABASE", pg_->uri(other, QStringLiteral("vs_admin")).toUtf8());
    else if (!environment.isEmpty())
      qputenv("VELLUMSTONE_DATABASE", environment.toUtf8());
    test::ScriptedSink sink;
    StoreContext ctx(StoreConfig{dir_->path(), QString(), 2000}, sink);
    const QString expected = where == QLatin1String("ini")     ? uri()
                             : where == QLatin1String("other") ? pg_->uri(other, QStringLiteral("vs_admin"))
                                                               : QStringLiteral("files");
    QCOMPARE(ctx.config().database, expected);
    QVERIFY(addNote(ctx.file(FileId::PNotas), QStringLiteral("Romans"), QStringLiteral("8:28")));
    const test::CliResult r = test::runCli({QStringLiteral("--dir"), dir_->path(), QStringLiteral("add"),
                                            QStringLiteral("PNotas"), QStringLiteral("PNO:Book=Acts")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    auto notesIn = [&](const QString& db) {
      return pg_->scalar(db, QStringLiteral("SELECT string_agg(\"Book\", ' ' ORDER BY \"RecNumber\") FROM \"PNotas\""));
    };
    QCOMPARE(notesIn(db_), where == QLatin1String("ini") ? QStringLiteral("Romans Acts") : QString());
    QCOMPARE(notesIn(other), where == QLatin1String("other") ? QStringLiteral("Romans Acts") : QString());
    QCOMPARE(QFileInfo::exists(dir_->file(QStringLiteral("PNotas.db"))), where == QLatin1String("files"));
    QCOMPARE(storeDescription(ctx.config()),
             where == QLatin1String("files")
                 ? QStringLiteral("Records: the files in ") + QDir::toNativeSeparators(dir_->path())
                 : QStringLiteral("Records: database %1 on this computer (PostgreSQL)")
                       .arg(where == QLatin1String("ini") ? db_ : other));
  }

  // A mistyped connection is refused when the files open, never taken for
  // the folder's files; libpq's keyword form works as a URI does.
  void connectionIsTakenAsWritten() {
    const QString ini = dir_->file(QStringLiteral("Vellumstone.INI"));
    QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("Database/Connection"), "postgresq:///" + db_);
    test::ScriptedSink sink;
    {
      StoreContext ctx(StoreConfig{dir_->path(), QString(), 2000}, sink);
      QVERIFY(!ctx.file(FileId::PNotas).ensureOpen());
    }
    QCOMPARE(sink.titles(), QStringList{QStringLiteral("File Access Error")});
    QVERIFY(!QFileInfo::exists(dir_->file(QStringLiteral("PNotas.db"))));
    sink.clear();

    QSettings(ini, QSettings::IniFormat)
        .setValue(
            QStringLiteral("Database/Connection"),
            QStringLiteral("host=%1 port=%2 dbname=%3 user=vs_admin").arg(pg_->socketDir()).arg(pg_->port()).arg(db_));
    StoreContext ctx(StoreConfig{dir_->path(), QString(), 2000}, sink);
    QVERIFY(addNote(ctx.file(FileId::PNotas), QStringLiteral("Romans"), QStringLiteral("8:28")));
    QCOMPARE(sink.titles(), QStringList());
    QCOMPARE(pg_->scalar(db_, QStringLiteral("SELECT \"Book\" FROM \"PNotas\"")), QStringLiteral("Romans"));
    QCOMPARE(storeDescription(ctx.config()),
             QStringLiteral("Records: database %1 on this computer (PostgreSQL)").arg(db_));
  }

  // What the program says of the store never shows a password.
  void descriptionNamesNoPassword_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("description");
    QTest::newRow("user and password") << "postgresql://clerk:s3cret@office.example/church?sslmode=verify-full"
                                       << "Records: database church on office.example (PostgreSQL)";
    QTest::newRow("password parameter") << "postgres://office.example:5433/church?password=s3cret"
                                        << "Records: database church on office.example (PostgreSQL)";
  }
  void descriptionNamesNoPassword() {
    QFETCH(QString, database);
    QFETCH(QString, description);
    StoreConfig c{dir_->path(), QString(), 2000};
    c.database = database;
    QCOMPARE(storeDescription(c), description);
  }
};

QTEST_MAIN(TestPgStations)
#include "test_pgstations.moc"
