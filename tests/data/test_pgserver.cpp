// The tests' private PostgreSQL server: it starts, hands out fresh databases,
// checks the test roles' passwords and rights, stops and starts again, and
// does not outlive a test process that dies.
#include <libpq-fe.h>
#include <signal.h>

#include <QtTest>

#include "support/PgServer.h"

using vs::test::PgServer;

namespace {

// Connects with password in PGPASSWORD (never in the URI); the libpq
// message, empty when the connection was made.
QString connectError(const QString& uri, const QByteArray& password, PGconn** keep = nullptr) {
  qputenv("PGPASSWORD", password);
  PGconn* conn = PQconnectdb(uri.toUtf8().constData());
  qunsetenv("PGPASSWORD");
  const QString error = PQstatus(conn) == CONNECTION_OK ? QString() : QString::fromUtf8(PQerrorMessage(conn));
  if (keep && error.isEmpty())
    *keep = conn;
  else
    PQfinish(conn);
  return error;
}

// The message of one statement on conn, empty when it succeeded.
QString statementError(PGconn* conn, const char* sql) {
  PGresult* res = PQexec(conn, sql);
  const ExecStatusType status = PQresultStatus(res);
  PQclear(res);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? QString() : QString::fromUtf8(PQerrorMessage(conn));
}

}  // namespace

class TestPgServer : public QObject {
  Q_OBJECT

 private:
  PgServer* pg_ = nullptr;

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsSet("VS_PGSERVER_CRASH")) return;  // the child of crashedTestLeavesNoServer
    QString why;
    pg_ = PgServer::instance(&why);
    QVERIFY2(pg_, qPrintable(why));
  }

  void answersAsPostgres15() {
    QVERIFY2(pg_->scalar("postgres", "SELECT version()").startsWith("PostgreSQL 15"), qPrintable(pg_->lastError()));
    QVERIFY(pg_->running());
  }

  void freshDatabasesAreDistinctAndEmpty() {
    const QString a = pg_->freshDatabase();
    const QString b = pg_->freshDatabase(QStringLiteral("vs_clerk"));
    QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(pg_->lastError()));
    QVERIFY(a != b);
    QVERIFY(pg_->exec(a, "CREATE TABLE t (x int)"));
    QCOMPARE(pg_->scalar(a, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "1");
    QCOMPARE(pg_->scalar(b, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
    QCOMPARE(pg_->scalar(b, "SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()"),
             "vs_clerk");
  }

  void passwords_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("clerk") << "vs_clerk" << QByteArray("clerk-pw") << "";
    QTest::newRow("clerk, wrong") << "vs_clerk" << QByteArray("reader-pw") << "password authentication failed";
    QTest::newRow("reader") << "vs_reader" << QByteArray("reader-pw") << "";
    QTest::newRow("reader, wrong") << "vs_reader" << QByteArray("nope") << "password authentication failed";
  }
  void passwords() {
    QFETCH(QString, user);
    QFETCH(QByteArray, password);
    QFETCH(QString, error);
    const QString uri = pg_->uri("postgres", user);
    QVERIFY(!uri.contains("-pw") && !uri.contains("password"));
    const QString got = connectError(uri, password);
    if (error.isEmpty())
      QVERIFY2(got.isEmpty(), qPrintable(got));
    else
      QVERIFY2(got.contains(error), qPrintable(got));
  }

  void clerkBuildsInItsOwnDatabase() {
    const QString db = pg_->freshDatabase("vs_clerk");
    PGconn* clerk = nullptr;
    const QString error = connectError(pg_->uri(db, "vs_clerk"), "clerk-pw", &clerk);
    QVERIFY2(clerk, qPrintable(error));
    QCOMPARE(statementError(clerk, "CREATE TABLE mine (x int); INSERT INTO mine VALUES (7)"), QString());
    PQfinish(clerk);
    QCOMPARE(pg_->scalar(db, "SELECT x FROM mine"), "7");
  }

  void readerOnlyReads() {
    const QString db = pg_->freshDatabase();
    QVERIFY(pg_->exec(db, "CREATE TABLE t (x int); INSERT INTO t VALUES (42)"));
    pg_->grantReadOnly(db, "vs_reader");
    PGconn* reader = nullptr;
    const QString error = connectError(pg_->uri(db, "vs_reader"), "reader-pw", &reader);
    QVERIFY2(reader, qPrintable(error));
    QCOMPARE(statementError(reader, "SELECT x FROM t"), QString());
    QVERIFY(statementError(reader, "INSERT INTO t VALUES (1)").contains("permission denied"));
    QVERIFY(statementError(reader, "CREATE TABLE u (x int)").contains("permission denied"));
    PQfinish(reader);
    QCOMPARE(pg_->scalar(db, "SELECT count(*) FROM t"), "1");
  }

  void stopsAndStartsOnTheSameFolder() {
    const QString db = pg_->freshDatabase();
    QVERIFY(pg_->exec(db, "CREATE TABLE kept (x int); INSERT INTO kept VALUES (5)"));
    QVERIFY2(pg_->stop(), qPrintable(pg_->lastError()));
    QVERIFY(!pg_->running());
    QString error;
    QVERIFY(!pg_->exec(db, "SELECT 1", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(pg_->start(), qPrintable(pg_->lastError()));
    QVERIFY(pg_->running());
    QCOMPARE(pg_->scalar(db, "SELECT x FROM kept"), "5");
  }

  // A test process killed outright runs no clean-up of its own; the watcher
  // stops its server and removes its folder.
  void crashedTestLeavesNoServer() {
    if (qEnvironmentVariableIsSet("VS_PGSERVER_CRASH")) {
      QString why;
      PgServer* server = PgServer::instance(&why);
      if (!server) qFatal("%s", qPrintable(why));
      QFile pidFile(server->socketDir() + "/data/postmaster.pid");
      if (!pidFile.open(QIODevice::ReadOnly)) qFatal("no pid file");
      printf("server %s %s\n", qPrintable(server->socketDir()), pidFile.readLine().trimmed().constData());
      fflush(stdout);
      ::raise(SIGKILL);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VS_PGSERVER_CRASH", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"crashedTestLeavesNoServer"});
    QVERIFY(child.waitForFinished(120'000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    static const QRegularExpression line("^server (\\S*vs-pg-\\S+) (\\d+)$", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    const QString folder = m.captured(1);
    const QString postmaster = "/proc/" + m.captured(2) + "/stat";
    // Gone, or a zombie nobody reaps (the container's first process may not).
    const auto serverGone = [&] {
      QFile stat(postmaster);
      return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    QTRY_VERIFY_WITH_TIMEOUT(serverGone() && !QFileInfo::exists(folder), 30'000);
  }

  void variantKeepsTheTestEnvironment() {
    // Both ctest entries, plain and _pg, get what vs_add_test sets.
    QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), "offscreen");
    QVERIFY(!qEnvironmentVariable("VS_BINARY_DIR").isEmpty());
  }
};

QTEST_MAIN(TestPgServer)
#include "test_pgserver.moc"
