/*
 * Runs a throwaway PostgreSQL server for the tests, one per process, started on first request and
 * reached only through a socket in its own temporary folder. The first instance() call goes
 * through setUp(), which starts a watcher, creates the data folder, writes the configuration,
 * starts the server and adds the test roles. Tests then take a database from freshDatabase() and
 * connect with uri(). Server programs go through run() and SQL through short libpq connections,
 * and both leave the reason for a failure in lastError_. The destructor stops the servers on a
 * normal exit, and the watcher does so after a crash.
 */
#include "support/PgServer.h"

#include <libpq-fe.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <memory>

namespace vs::test {

namespace {

// run() puts this folder before every program name, so initdb, pg_ctl and pg_basebackup come from
// the same installation and need not be on the PATH.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// The server refuses to run as root; as root its programs run as nobody.
bool asRoot() { return ::geteuid() == 0; }

// Doubles inner quotes and wraps the name, so a"b becomes "a""b" and upper case survives in SQL.
QString quoteIdent(const QString& name) {
  QString q = name;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// The postmaster's pid from the first line of its pid file, 0 when none.
pid_t postmasterPid(const QString& dataDir) {
  // A first line that is no number also gives 0, because toLongLong() returns 0 on failure.
  QFile f(QDir(dataDir).filePath(QStringLiteral("postmaster.pid")));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return static_cast<pid_t>(f.readLine().trimmed().toLongLong());
}

// Signals the postmaster and waits for it to remove its pid file, as pg_ctl
// stop does (the postmaster is not our child, and the container's first
// process may not reap it, so the pid file is the sign it is gone). SIGINT
// is a fast shutdown; if that hangs, SIGQUIT (immediate), then SIGKILL.
// Plain system calls: this also runs at process exit, after the application.
bool shutDown(const QString& dataDir) {
  const QString pidFile = QDir(dataDir).filePath(QStringLiteral("postmaster.pid"));
  const pid_t pid = postmasterPid(dataDir);
  // Without a usable pid, a missing pid file means the server is already down, which counts as
  // success. The test also keeps 0 and negative numbers away from kill(), where they would address
  // whole process groups.
  if (pid <= 0) return !QFile::exists(pidFile);
  // Each signal gets up to 300 waits of 50 ms, 15 seconds, before the next harsher one, so the
  // worst case is about 45 seconds.
  for (int sig : {SIGINT, SIGQUIT, SIGKILL}) {
    // A signal that cannot be delivered, for example because the process no longer exists, ends
    // the attempts and leaves only the pid file to remove.
    if (::kill(pid, sig) != 0) break;
    for (int i = 0; i < 300 && QFile::exists(pidFile); ++i) ::usleep(50'000);
    if (!QFile::exists(pidFile)) return true;
  }
  // Killed outright, the postmaster leaves its pid file behind.
  QFile::remove(pidFile);
  // False tells stop() that the server did not end by its own shutdown, even though the pid file
  // is now gone.
  return false;
}

}  // namespace

// The start is tried once per process. After a failure every later call returns null at once with
// the same reason. The static pointer is destroyed at process exit, which is when the server is
// stopped.
PgServer* PgServer::instance(QString* why) {
  static std::unique_ptr<PgServer> server;
  static QString failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::unique_ptr<PgServer> s(new PgServer);
    if (s->setUp())
      server = std::move(s);
    else
      failure = s->lastError();
  }
  if (!server && why) *why = QStringLiteral("The PostgreSQL test server did not start: ") + failure;
  return server.get();
}

PgServer::PgServer() : dir_(QDir::temp().filePath(QStringLiteral("vs-pg-XXXXXX"))) {}

// The standby goes first because it replicates from the main server. Both must be down before the
// folder that holds their data is removed.
PgServer::~PgServer() {
  if (dir_.isValid()) {
    if (standbyPort_) shutDown(QDir(dir_.path()).filePath(QStringLiteral("standby")));
    shutDown(dataDir());
  }
}

QString PgServer::dataDir() const { return QDir(dir_.path()).filePath(QStringLiteral("data")); }
QString PgServer::logFile() const { return QDir(dir_.path()).filePath(QStringLiteral("server.log")); }

QString PgServer::logTail() const {
  QFile f(logFile());
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(no server log)");
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  // With fewer than 15 pieces the start position is negative and mid() returns the whole list.
  return QStringLiteral("last lines of ") + logFile() + QStringLiteral(":\n") + lines.mid(lines.size() - 15).join('\n');
}

bool PgServer::run(const QString& program, const QStringList& args, int timeoutMs) {
  QProcess p;
  QStringList all = args;
  if (asRoot()) {
    // As root, setpriv switches user and group and drops the extra groups before it starts the
    // program. The "--" ends setpriv's own options, so that a following -D reaches the server
    // program.
    all = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                      QStringLiteral("--clear-groups"), QStringLiteral("--"), kBin + program} +
          args;
    p.setProgram(QStringLiteral("setpriv"));
  } else {
    p.setProgram(kBin + program);
  }
  p.setArguments(all);
  // The test's own libpq settings (PGPASSWORD, ...) are not the server's.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // LC_ variables would override the LANG set below. keys() returns a separate list, so removing
  // entries inside the loop is fine.
  for (const QString& key : env.keys())
    if (key.startsWith(QLatin1String("PG")) || key.startsWith(QLatin1String("LC_"))) env.remove(key);
  env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(dir_.path());  // nobody may not enter the test's folder
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start();
  const bool finished = p.waitForFinished(timeoutMs);
  // The process is killed and waited for, so the QProcess is not destroyed while its program still
  // runs.
  if (!finished) {
    p.kill();
    p.waitForFinished(2000);
  }
  if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  lastError_ = program + QStringLiteral(" failed") + (finished ? QString() : QStringLiteral(" (timed out)")) +
               QStringLiteral(": ") + p.errorString() + QLatin1Char('\n') + QString::fromLocal8Bit(p.readAll());
  return false;
}

// A watcher outliving this process: once the process is gone it stops the
// server (immediate shutdown) and removes the folder. It runs as the test's
// user, who may see the test's pid and remove the folder; after a clean exit
// it finds nothing left to do.
void PgServer::watchForCrash() {
  // $1 is the test's pid and $2 the folder. kill -0 only asks whether the process exists, once a
  // second. The standby is stopped before the main server, and each gets up to 100 waits of 0.1
  // seconds before the folder is removed.
  static const QString script = QStringLiteral(
      "while kill -0 \"$1\" 2>/dev/null; do sleep 1; done\n"
      "for f in \"$2/standby/postmaster.pid\" \"$2/data/postmaster.pid\"; do\n"
      "  if [ -f \"$f\" ]; then\n"
      "    kill -QUIT \"$(head -n 1 \"$f\")\" 2>/dev/null\n"
      "    n=0; while [ -f \"$f\" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n+1)); done\n"
      "  fi\n"
      "done\n"
      "rm -rf \"$2\"\n");
  QProcess p;
  p.setProgram(QStringLiteral("/bin/sh"));
  p.setArguments({QStringLiteral("-c"), script, QStringLiteral("vs-pg-watch"),
                  QString::number(QCoreApplication::applicationPid()), dir_.path()});
  // With null devices the watcher does not hold the test's output pipes open. Otherwise a runner
  // that reads until the end of output would wait for the watcher as well.
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.startDetached();
}

bool PgServer::setUp() {
  if (!dir_.isValid()) {
    lastError_ = QStringLiteral("no temporary folder: ") + dir_.errorString();
    return false;
  }
  // The server's programs run as nobody in this case and must be able to enter and write the
  // folder, so its owner changes before initdb runs.
  if (asRoot() && ::chown(QFile::encodeName(dir_.path()).constData(), 65534, 65534) != 0) {
    lastError_ = QStringLiteral("cannot give ") + dir_.path() + QStringLiteral(" to nobody");
    return false;
  }
  // Started before initdb, so a crash at any later step of the setup is covered too.
  watchForCrash();
  if (!run(QStringLiteral("initdb"),
           {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("vs_admin"),
            QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
            QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
           120'000))
    return false;

  // Files written by the test's user keep nobody as their owner (rewritten, not replaced).
  QFile conf(QDir(dataDir()).filePath(QStringLiteral("postgresql.conf")));
  QFile hba(QDir(dataDir()).filePath(QStringLiteral("pg_hba.conf")));
  // The main configuration is appended to, and the last setting of a name wins there. The access
  // rules are truncated, so none of initdb's own rules remain.
  if (!conf.open(QIODevice::Append | QIODevice::Text) ||
      !hba.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    lastError_ = QStringLiteral("cannot write the server's configuration in ") + dataDir();
    return false;
  }
  // The empty listen_addresses turns TCP off and leaves only the socket in the private folder.
  // Turning off fsync and its companions gives up durability for speed, which costs nothing for
  // data that is thrown away.
  conf.write(QStringLiteral("\nlisten_addresses = ''\n"
                            "unix_socket_directories = '%1'\n"
                            "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                            "shared_buffers = 16MB\nmax_connections = 50\n"
                            "password_encryption = 'scram-sha-256'\n")
                 .arg(dir_.path())
                 .toUtf8());
  // The first matching line decides, so the administrator's line must stand before the general one
  // that asks for a password. A database of "all" does not cover replication, so pg_basebackup in
  // startStandby() needs the second line.
  hba.write("local all vs_admin trust\nlocal replication vs_admin trust\nlocal all all scram-sha-256\n");
  conf.close();
  hba.close();

  // Any port number works for a socket in a private folder; still, one at
  // random, and another if the server will not start on it.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    // The upper bound is exclusive, so the port lies from 20000 to 60000 and the standby's port,
    // one higher, is still valid.
    port_ = QRandomGenerator::global()->bounded(20000, 60001);
    started = start();
  }
  if (!started) return false;

  const QString postgres = QStringLiteral("postgres");
  QString error;
  // Needs the running server. The roles belong to the whole server, so they are made once here and
  // exist for every database that freshDatabase() adds.
  if (!exec(postgres,
            QStringLiteral("CREATE ROLE vs_clerk LOGIN PASSWORD 'clerk-pw';"
                           "CREATE ROLE vs_reader LOGIN PASSWORD 'reader-pw';"),
            &error)) {
    lastError_ = QStringLiteral("cannot make the test roles: ") + error;
    return false;
  }
  return true;
}

// A host that begins with a slash is taken by libpq as a socket folder, and the port then selects
// the socket file inside it.
QString PgServer::uri(const QString& database, const QString& user) const {
  return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4").arg(database, dir_.path()).arg(port_).arg(user);
}

// The counter rises even when the creation fails, so names run vs_test_1, vs_test_2 and are not
// reused. An empty result means failure. CREATE DATABASE cannot run in a transaction block, so it
// must stay the only statement in its exec() call.
QString PgServer::freshDatabase(const QString& owner) {
  const QString name = QStringLiteral("vs_test_%1").arg(++databases_);
  QString error;
  if (!exec(QStringLiteral("postgres"),
            QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(quoteIdent(name), quoteIdent(owner)), &error)) {
    lastError_ = error;
    return {};
  }
  return name;
}

// Opens and closes a connection of its own, so no session stays behind on the database. Several
// statements in one string run as one transaction unless they contain transaction commands. The
// message is copied before PQfinish() frees it, and an empty message means success.
bool PgServer::exec(const QString& database, const QString& sql, QString* error) {
  PGconn* conn = PQconnectdb(uri(database, QStringLiteral("vs_admin")).toUtf8().constData());
  QString message;
  if (PQstatus(conn) != CONNECTION_OK) {
    message = QString::fromUtf8(PQerrorMessage(conn));
  } else {
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) message = QString::fromUtf8(PQerrorMessage(conn));
    PQclear(res);
  }
  PQfinish(conn);
  if (!message.isEmpty()) {
    lastError_ = message;
    if (error) *error = message;
  }
  return message.isEmpty();
}

// A failure, an empty result and an SQL NULL all give an empty string. Only the failure writes
// lastError_, and a success does not clear an older text there.
QString PgServer::scalar(const QString& database, const QString& sql) {
  PGconn* conn = PQconnectdb(uri(database, QStringLiteral("vs_admin")).toUtf8().constData());
  QString value;
  if (PQstatus(conn) != CONNECTION_OK) {
    lastError_ = QString::fromUtf8(PQerrorMessage(conn));
  } else {
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
      lastError_ = QString::fromUtf8(PQerrorMessage(conn));
    else if (PQntuples(res) > 0 && PQnfields(res) > 0)
      value = QString::fromUtf8(PQgetvalue(res, 0, 0));
    PQclear(res);
  }
  PQfinish(conn);
  return value;
}

// The grant covers the tables that exist at this moment, so it has to come after they are created;
// tables added later stay closed to the role.
void PgServer::grantReadOnly(const QString& database, const QString& role) {
  const QString r = quoteIdent(role);
  exec(database, QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2;"
                                "GRANT USAGE ON SCHEMA public TO %2;"
                                "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %2;")
                     .arg(quoteIdent(database), r));
}

// The data folder and port_ are kept, so start() can bring the same server back under the same
// uri().
bool PgServer::stop() {
  if (shutDown(dataDir())) return true;
  lastError_ = QStringLiteral("the server did not stop cleanly; ") + logTail();
  return false;
}

bool PgServer::start() {
  // With -w, pg_ctl waits until the server is ready, for at most 60 seconds. The 90 seconds given
  // to run() are longer, so pg_ctl can report its own timeout first. -l sends the server's output
  // to the file that logTail() reads.
  if (run(QStringLiteral("pg_ctl"),
          {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
           QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), logFile(), QStringLiteral("-o"),
           QStringLiteral("-p %1").arg(port_)},
          90'000))
    return true;
  lastError_ += QLatin1Char('\n') + logTail();
  return false;
}

int PgServer::startStandby() {
  if (standbyPort_) return standbyPort_;
  const QString standby = QDir(dir_.path()).filePath(QStringLiteral("standby"));
  // -R writes the settings that make the copy follow the main server, and a fast checkpoint saves
  // waiting for a spread one.
  if (!run(QStringLiteral("pg_basebackup"),
           {QStringLiteral("-D"), standby, QStringLiteral("-R"), QStringLiteral("-X"), QStringLiteral("stream"),
            QStringLiteral("-c"), QStringLiteral("fast"), QStringLiteral("-h"), dir_.path(), QStringLiteral("-p"),
            QString::number(port_), QStringLiteral("-U"), QStringLiteral("vs_admin")},
           120'000))
    return 0;
  // The copied configuration names the same socket folder, so the standby needs another port:
  // 20000 for the main server gives 20001 here.
  const int port = port_ + 1;
  if (!run(QStringLiteral("pg_ctl"),
           {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
            QStringLiteral("-D"), standby, QStringLiteral("-l"),
            QDir(dir_.path()).filePath(QStringLiteral("standby.log")), QStringLiteral("-o"),
            QStringLiteral("-p %1").arg(port)},
           90'000))
    return 0;
  // Set only after a successful start; from then on further calls return this port and the
  // destructor stops the standby as well.
  standbyPort_ = port;
  return port;
}

// True only while the server accepts connections; one that is still starting or shutting down
// counts as not running.
bool PgServer::running() const {
  return PQping(uri(QStringLiteral("postgres"), QStringLiteral("vs_admin")).toUtf8().constData()) == PQPING_OK;
}

bool testingOnPostgres() { return qEnvironmentVariable("VS_TEST_BACKEND") == QLatin1String("postgresql"); }

}  // namespace vs::test
