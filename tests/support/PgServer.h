// A private PostgreSQL 15 server for the tests of one process.
//
// The first call to instance() runs initdb into a fresh folder under the
// temporary folder and starts the server with pg_ctl -w: a Unix socket in that
// folder only (no TCP listener), a random port number for the socket's name,
// fsync off and small buffers. As root (CI) the server programs run as
// `nobody`, who owns the folder. The server is stopped and its folder removed
// when the process ends; a watcher started with the folder does the same
// within a second or two if the process dies without cleaning up (crash,
// abort, kill), so no server outlives its test.
//
// Roles made at start: the superuser "vs_admin" (trusted on the socket), and
// "vs_clerk" (password "clerk-pw") and "vs_reader" (password "reader-pw"),
// both checked with scram-sha-256. Connection URIs never carry a password: a
// test that logs in as vs_clerk or vs_reader sets PGPASSWORD itself.
//
// When the server cannot start, instance() returns nullptr and says why
// (with the last lines of the server's log); tests QFAIL with that text.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vs::test {

class PgServer {
 public:
  static PgServer* instance(QString* why = nullptr);
  ~PgServer();

  QString socketDir() const { return dir_.path(); }
  int port() const { return port_; }

  // A new empty database owned by owner, with a name not used before in this
  // process; its name, or empty (see lastError()) on failure.
  QString freshDatabase(const QString& owner = QStringLiteral("vs_admin"));
  // postgresql:///DATABASE?host=SOCKETDIR&port=PORT&user=USER
  QString uri(const QString& database, const QString& user) const;

  // Runs SQL as vs_admin in database; false with *error on failure.
  bool exec(const QString& database, const QString& sql, QString* error = nullptr);
  // First column of the first row as text; empty when there is none or the
  // query fails (lastError() then says why).
  QString scalar(const QString& database, const QString& sql);
  // CONNECT on the database, USAGE on schema public, SELECT on its tables.
  void grantReadOnly(const QString& database, const QString& role);

  // Fast shutdown (as pg_ctl stop -m fast) and start again on the same folder
  // and port, for fault tests. false with lastError() on failure.
  bool stop();
  bool start();
  // The server answers on its socket.
  bool running() const;
  // A hot standby of this server (streaming from it, read-only), started on
  // the same socket folder; its port, or 0 (see lastError()). One per
  // process; stopped with the server.
  int startStandby();

  QString lastError() const { return lastError_; }

 private:
  PgServer();
  bool setUp();
  bool run(const QString& program, const QStringList& args, int timeoutMs);
  QString dataDir() const;
  QString logFile() const;
  QString logTail() const;
  void watchForCrash();

  QTemporaryDir dir_;
  int port_ = 0;
  int standbyPort_ = 0;
  int databases_ = 0;
  QString lastError_;
};

// The store's tests run twice under ctest (see vs_add_pg_variant): once
// plain, once with VS_TEST_BACKEND=postgresql.
bool testingOnPostgres();

}  // namespace vs::test
