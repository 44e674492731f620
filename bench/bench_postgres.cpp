// The PostgreSQL store against bare libpq doing the same work on the same
// table of the same server in the same run.
//
// The server: a PostgreSQL 15 of this machine, started by this program in
// $VS_BENCH_PG_DIR (default /tmp/vellumstone-pgbench; as nobody when run as
// root), on a Unix socket only, with fsync=off, and stopped at the end. Its
// data folder is kept between runs: one database per size (vsbench_N) with
// a PNotas table of N notes with 2-4 KB RTF memos, made by the store's own
// first open (table, keys, generated key columns) and filled by bare COPY
// with the keys dropped and made again afterwards. Removing the folder makes
// it all again.
//
// Measured, each at 10,000, 100,000 and 1,000,000 notes, round trips
// counted per operation (every send() libpq makes, interposed below):
// - Add: FileManager::prime() then insert(), and insert() of a record never
//   primed, against a bare INSERT ... SELECT max + 1 (one statement), the
//   same inside the advisory-lock transaction the store uses, and that
//   transaction with everything the store's writes do (lock wait bound,
//   change count, NOTIFY) in the fewest round trips. The records added are
//   deleted after each benchmark.
// - Page: readPage of 30 rows in PNO:KeyBoek order From::After a bound (64
//   bounds spread over the file, in turn) against a bare keyset SELECT with
//   a row comparison and LIMIT 30.
// - Fetch: fetchRecord of a record (memos included) against a bare SELECT by
//   primary key, both turning every value into a QVariant.
// - Update: one field changed, update() with its changed check, against a
//   bare UPDATE, and against a checked one (the lock transaction as above,
//   the check folded into the UPDATE's WHERE).
// - First open: a new process (this program with --child=...) opens the
//   store and reads the first page, against a bare connect + SELECT; the
//   child times itself from before the connection to the last row read as
//   QStrings. The server's caches are warm (a new connection, not a cold
//   machine).
// Process benchmarks run one process per repetition (medians over
// processes). Run with --benchmark_enable_random_interleaving so that the
// store and bare sides take turns on a busy machine.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "data/Fields.h"
#include "data/Store.h"

extern char** environ;

using namespace vs;

namespace {
std::atomic<long> gSends{0};
}  // namespace

// Every message libpq sends to the server goes through send(): counted, so
// that an operation's round trips can be read off (a synchronous libpq call
// sends once and waits for the answer).
extern "C" ssize_t send(int fd, const void* buf, size_t n, int flags) {
  using Send = ssize_t (*)(int, const void*, size_t, int);
  static const Send real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
  gSends.fetch_add(1, std::memory_order_relaxed);
  return real(fd, buf, n, flags);
}

namespace {

using Clock = std::chrono::steady_clock;

class QuietSink : public MessageSink {
 public:
  Answer show(const Message& m) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
    return Answer::No;
  }
};

// --- processes -----------------------------------------------------------------

const std::string& self() {
  static const std::string path = [] {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return std::string(buf, n > 0 ? size_t(n) : 0);
  }();
  return path;
}

using vs::bench::ChildRun;
using vs::bench::runChild;

// --- the server ----------------------------------------------------------------

constexpr int kPort = 54391;  // names the socket file only (no TCP)
const char* const kBin = "/usr/lib/postgresql/15/bin/";

class Server {
 public:
  static Server& instance() {
    static Server s;
    made() = true;
    return s;
  }
  // Stops the server if this run started it (and made no server otherwise).
  static void stopIfMade() {
    if (made()) instance().stop();
  }
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  QString uri(const QString& database) const {
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=vs_admin").arg(database, root_).arg(kPort);
  }
  void stop() {
    if (!started_) return;
    started_ = false;
    runChild(asServerUser({std::string(kBin) + "pg_ctl", "-D", data(), "-m", "fast", "-w", "stop"}), toolLog().c_str());
  }

 private:
  Server() {
    const QString given = qEnvironmentVariable("VS_BENCH_PG_DIR");
    root_ = given.isEmpty() ? QStringLiteral("/tmp/vellumstone-pgbench") : given;
    ok_ = start();
  }
  ~Server() { stop(); }
  static bool& made() {
    static bool m = false;
    return m;
  }

  std::string data() const { return (root_ + QStringLiteral("/data")).toStdString(); }
  // The server's own log (written by it) and what initdb and pg_ctl say.
  std::string log() const { return (root_ + QStringLiteral("/server.log")).toStdString(); }
  std::string toolLog() const { return (root_ + QStringLiteral("/tools.log")).toStdString(); }

  // The server refuses to run as root: then it runs as nobody.
  static std::vector<std::string> asServerUser(std::vector<std::string> args) {
    if (::geteuid() != 0) return args;
    std::vector<std::string> all = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  bool start() {
    if (!QFileInfo::exists(QString::fromLatin1(kBin) + QStringLiteral("postgres"))) {
      why_ = "no PostgreSQL 15 server in /usr/lib/postgresql/15 (scripts/setup installs it)";
      return false;
    }
    QDir().mkpath(root_);
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::chown(QFile::encodeName(root_).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
        why_ = "cannot give the server's folder to nobody";
        return false;
      }
    }
    if (!QFileInfo::exists(QString::fromStdString(data()) + QStringLiteral("/PG_VERSION"))) {
      QDir(QString::fromStdString(data())).removeRecursively();
      std::fprintf(stderr, "making a PostgreSQL cluster in %s\n", data().c_str());
      if (!runChild(asServerUser({std::string(kBin) + "initdb", "-D", data(), "-U", "vs_admin", "-E", "UTF8",
                                  "--locale=C.UTF-8", "--auth=trust"}),
                    toolLog().c_str())
               .ok) {
        why_ = "initdb failed (see " + toolLog() + ")";
        return false;
      }
    }
    // Left running by an interrupted run: used as it is, stopped at the end.
    if (runChild(asServerUser({std::string(kBin) + "pg_ctl", "-D", data(), "status"})).ok) {
      started_ = true;
      return true;
    }
    const std::string options = "-c listen_addresses='' -c unix_socket_directories=" + root_.toStdString() + " -p " +
                                std::to_string(kPort) + " -c fsync=off -c max_wal_size=4GB";
    if (!runChild(asServerUser({std::string(kBin) + "pg_ctl", "-D", data(), "-l", log(), "-o", options, "-w", "start"}),
                  toolLog().c_str())
             .ok) {
      why_ = "the server did not start (see " + log() + " and " + toolLog() + ")";
      return false;
    }
    started_ = true;
    return true;
  }

  QString root_;
  bool ok_ = false;
  bool started_ = false;
  std::string why_;
};

// A bare connection, as the store makes its own (UTF-8 whatever the locale).
PGconn* connectBare(const QString& uri, bool quiet = false) {
  const QByteArray u = uri.toUtf8();
  const char* keys[] = {"dbname", "client_encoding", "application_name", nullptr};
  const char* values[] = {u.constData(), "UTF8", "vsbench", nullptr};
  PGconn* c = PQconnectdbParams(keys, values, 1);
  if (PQstatus(c) != CONNECTION_OK) {
    if (!quiet) std::fprintf(stderr, "connect: %s\n", PQerrorMessage(c));
    PQfinish(c);
    return nullptr;
  }
  return c;
}

// Runs sql (one or more statements, no values); false with the server's text.
bool execOk(PGconn* c, const char* sql, std::string* why = nullptr) {
  PGresult* r = PQexec(c, sql);
  const ExecStatusType s = PQresultStatus(r);
  const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  if (!ok) {
    if (why) *why = PQresultErrorMessage(r);
    std::fprintf(stderr, "%s: %s\n", sql, PQresultErrorMessage(r));
  }
  PQclear(r);
  return ok;
}

bool prepare(PGconn* c, const char* name, const char* sql) {
  PGresult* r = PQprepare(c, name, sql, 0, nullptr);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) std::fprintf(stderr, "prepare %s: %s\n", sql, PQresultErrorMessage(r));
  PQclear(r);
  return ok;
}

struct Bare {
  PGconn* c = nullptr;
  explicit Bare(const QString& uri, bool quiet = false) : c(connectBare(uri, quiet)) {}
  ~Bare() {
    if (c) PQfinish(c);
  }
  Bare(const Bare&) = delete;
  Bare& operator=(const Bare&) = delete;
};

// --- the records ---------------------------------------------------------------------

using vs::bench::kBookCount;
using vs::bench::kBooks;
using vs::bench::rtfMemo;

// A value in COPY's text format.
void copyText(std::string* out, const std::string& v) {
  for (char ch : v) {
    switch (ch) {
      case '\\':
        *out += "\\\\";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\t':
        *out += "\\t";
        break;
      default:
        *out += ch;
    }
  }
}

QString databaseFor(qint64 notes) { return QStringLiteral("vsbench_%1").arg(notes); }

// Makes the database of n notes unless it is there complete (a marker
// table written last says so).
bool buildNotes(qint64 n, std::string* why) {
  Server& server = Server::instance();
  if (!server.ok()) {
    *why = server.why();
    return false;
  }
  const QString db = databaseFor(n);
  {
    Bare probe(server.uri(db), true);
    if (probe.c) {
      PGresult* r = PQexec(probe.c, "SELECT n FROM vsbench_built");
      const bool built = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                         QByteArray(PQgetvalue(r, 0, 0)).toLongLong() == n;
      PQclear(r);
      if (built) return true;
    }
  }
  std::fprintf(stderr, "building %lld notes in database %s\n", qlonglong(n), qPrintable(db));
  const auto started = Clock::now();
  {
    Bare admin(server.uri(QStringLiteral("postgres")));
    if (!admin.c) {
      *why = "cannot connect to the server";
      return false;
    }
    if (!execOk(admin.c, ("DROP DATABASE IF EXISTS " + db.toStdString()).c_str(), why) ||
        !execOk(admin.c, ("CREATE DATABASE " + db.toStdString()).c_str(), why))
      return false;
  }
  {
    // The store makes the table as it makes it for a new office.
    QuietSink sink;
    StoreConfig config;
    config.folder = QDir::tempPath();
    config.database = server.uri(db);
    StoreContext ctx(config, sink);
    if (!ctx.file(FileId::PNotas).ensureOpen()) {
      *why = "the store could not make its table";
      return false;
    }
  }
  Bare b(server.uri(db));
  if (!b.c) return false;
  // The keys are made again after the load (faster than kept up row by row).
  std::vector<std::string> indexes;
  {
    PGresult* r = PQexec(b.c,
                         "SELECT indexname, indexdef FROM pg_indexes WHERE tablename = 'PNotas' AND indexname NOT IN "
                         "(SELECT conname FROM pg_constraint)");
    for (int i = 0; i < PQntuples(r); ++i) {
      indexes.push_back(PQgetvalue(r, i, 1));
      execOk(b.c, (std::string("DROP INDEX \"") + PQgetvalue(r, i, 0) + "\"").c_str());
    }
    PQclear(r);
  }
  PGresult* r = PQexec(b.c,
                       "COPY \"PNotas\" (\"RecNumber\", \"Book\", \"Chap\", \"Verse\", \"Notes\", \"CrossRef\") "
                       "FROM STDIN");
  const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
  PQclear(r);
  if (!copying) {
    *why = "COPY refused";
    return false;
  }
  std::mt19937 rng(20240601);
  std::string chunk;
  for (qint64 i = 1; i <= n; ++i) {
    const std::string memo = rtfMemo(rng);
    const char* book = kBooks[rng() % kBookCount];
    const std::string verse = std::to_string(1 + rng() % 40) + "-" + std::to_string(1 + rng() % 40);
    const std::string cross = rng() % 3 ? std::string() : std::string("Rom 8:28; Joh 3:16; Ps 23:1");
    chunk += std::to_string(i) + '\t' + book + '\t' + std::to_string(1 + rng() % 99) + '\t' + verse + '\t';
    copyText(&chunk, memo);
    chunk += '\t';
    copyText(&chunk, cross);
    chunk += '\n';
    if (chunk.size() > (1u << 20) || i == n) {
      if (PQputCopyData(b.c, chunk.data(), int(chunk.size())) != 1) {
        *why = PQerrorMessage(b.c);
        return false;
      }
      chunk.clear();
    }
  }
  if (PQputCopyEnd(b.c, nullptr) != 1) return false;
  r = PQgetResult(b.c);
  const bool copied = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!copied) *why = PQresultErrorMessage(r);
  PQclear(r);
  while ((r = PQgetResult(b.c))) PQclear(r);
  if (!copied) return false;
  for (const std::string& sql : indexes)
    if (!execOk(b.c, sql.c_str(), why)) return false;
  if (!execOk(b.c, "VACUUM ANALYZE \"PNotas\"", why)) return false;
  if (!execOk(b.c,
              ("CREATE TABLE vsbench_built (n bigint); INSERT INTO vsbench_built VALUES (" + std::to_string(n) + ")")
                  .c_str(),
              why))
    return false;
  std::fprintf(stderr, "built %lld notes in %.0f s\n", qlonglong(n),
               std::chrono::duration<double>(Clock::now() - started).count());
  return true;
}

// The table as built: the records added by the add benchmarks removed and
// their space given back, Verse of the updated records as loaded.
void restoreNotes(qint64 n) {
  Bare b(Server::instance().uri(databaseFor(n)));
  if (!b.c) return;
  execOk(b.c, ("DELETE FROM \"PNotas\" WHERE \"RecNumber\" > " + std::to_string(n)).c_str());
  execOk(b.c, "VACUUM \"PNotas\"");
}

// Sets up the database of the benchmark's size; false (the benchmark
// skipped with the reason) when it cannot be had.
bool ready(benchmark::State& state) {
  std::string why;
  if (!buildNotes(state.range(0), &why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  return true;
}

StoreConfig storeConfig(qint64 n) {
  StoreConfig config;
  config.folder = QDir::tempPath();
  config.database = Server::instance().uri(databaseFor(n));
  return config;
}

void countRoundTrips(benchmark::State& state, long sendsBefore) {
  state.counters["round_trips"] =
      benchmark::Counter(double(gSends.load() - sendsBefore), benchmark::Counter::kAvgIterations);
}

// The note every add writes.
struct NewNote {
  QString book = QStringLiteral("Romans");
  qint64 chap = 8;
  QString verse = QStringLiteral("28-30");
  QString notes;
  QString crossRef = QStringLiteral("Rom 8:28");
  NewNote() {
    std::mt19937 rng(99);
    notes = QString::fromStdString(rtfMemo(rng));
  }
};

const NewNote& newNote() {
  static const NewNote note;
  return note;
}

void fillBuffer(RecordBuffer& r) {
  const NewNote& n = newNote();
  r.set(PNO::Book, n.book);
  r.set(PNO::Chap, n.chap);
  r.set(PNO::Verse, n.verse);
  r.set(PNO::Notes, n.notes);
  r.set(PNO::CrossRef, n.crossRef);
}

// --- adding ------------------------------------------------------------------------------

void BM_Add_Store_PrimeInsert(benchmark::State& state) {
  if (!ready(state)) return;
  {
    QuietSink sink;
    const StoreConfig config = storeConfig(state.range(0));
    StoreContext ctx(config, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    f.open();
    if (!f.ensureOpen()) state.SkipWithError("open failed");
    const long before = gSends.load();
    for (auto _ : state) {
      if (!f.prime()) state.SkipWithError("prime failed");
      fillBuffer(f.record());
      if (!f.insert()) state.SkipWithError("insert failed");
    }
    countRoundTrips(state, before);
    f.close();
  }
  restoreNotes(state.range(0));
}

void BM_Add_Store_Insert(benchmark::State& state) {
  if (!ready(state)) return;
  {
    QuietSink sink;
    const StoreConfig config = storeConfig(state.range(0));
    StoreContext ctx(config, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    f.open();
    if (!f.ensureOpen()) state.SkipWithError("open failed");
    const long before = gSends.load();
    for (auto _ : state) {
      f.record().clear();
      fillBuffer(f.record());
      if (!f.insert()) state.SkipWithError("insert failed");
    }
    countRoundTrips(state, before);
    f.close();
  }
  restoreNotes(state.range(0));
}

// 0: the INSERT alone (autocommit); 1: inside BEGIN + the file's advisory
// lock; 2: that transaction doing all the store's writes do besides (lock
// wait bound, change count, NOTIFY), sent as one message.
void addBare(benchmark::State& state, int framing) {
  if (!ready(state)) return;
  {
    Bare b(Server::instance().uri(databaseFor(state.range(0))));
    if (!b.c || !prepare(b.c, "add",
                         "INSERT INTO \"PNotas\" (\"RecNumber\", \"Book\", \"Chap\", \"Verse\", \"Notes\", "
                         "\"CrossRef\") SELECT coalesce(max(\"RecNumber\"), 0) + 1, $1, $2, $3, $4, $5 FROM \"PNotas\" "
                         "RETURNING \"RecNumber\"")) {
      state.SkipWithError("prepare failed");
      return;
    }
    const char* begin = framing == 1
                            ? "BEGIN; SELECT pg_advisory_xact_lock(1448280065, 0)"
                            : "BEGIN; SET LOCAL lock_timeout = 2000; SELECT "
                              "pg_advisory_xact_lock(1448280065, 0); UPDATE _vs_files SET generation = "
                              "generation + 1 WHERE file = 'PNotas'; SELECT pg_notify('vellumstone', 'PNotas')";
    const NewNote& n = newNote();
    const long before = gSends.load();
    for (auto _ : state) {
      if (framing && !execOk(b.c, begin)) state.SkipWithError("begin failed");
      // The values as a Qt program holds them.
      const QByteArray v[] = {n.book.toUtf8(), QByteArray::number(n.chap), n.verse.toUtf8(), n.notes.toUtf8(),
                              n.crossRef.toUtf8()};
      const char* values[] = {v[0].constData(), v[1].constData(), v[2].constData(), v[3].constData(), v[4].constData()};
      PGresult* r = PQexecPrepared(b.c, "add", 5, values, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) state.SkipWithError("insert failed");
      benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, 0, 0)).toLongLong());
      PQclear(r);
      if (framing && !execOk(b.c, "COMMIT")) state.SkipWithError("commit failed");
    }
    countRoundTrips(state, before);
  }
  restoreNotes(state.range(0));
}

void BM_Add_Bare(benchmark::State& state) { addBare(state, 0); }
void BM_Add_Bare_Locked(benchmark::State& state) { addBare(state, 1); }
void BM_Add_Bare_LockedCounted(benchmark::State& state) { addBare(state, 2); }

// --- a page in key order ----------------------------------------------------------------

struct Bound {
  QString book;
  qint64 recno;
};

// 64 rows spread evenly over the file in PNO:KeyBoek order.
std::vector<Bound> pageBounds(qint64 n) {
  std::vector<Bound> bounds;
  Bare b(Server::instance().uri(databaseFor(n)));
  if (!b.c) return bounds;
  const std::string sql =
      "SELECT \"Book\", \"RecNumber\" FROM (SELECT \"Book\", \"RecNumber\", row_number() OVER (ORDER BY \"k_Book\", "
      "\"RecNumber\") AS at FROM \"PNotas\") o WHERE at % " +
      std::to_string(n / 64) + " = 1 ORDER BY at LIMIT 64";
  PGresult* r = PQexec(b.c, sql.c_str());
  for (int i = 0; i < PQntuples(r); ++i)
    bounds.push_back({QString::fromUtf8(PQgetvalue(r, i, 0)), QByteArray(PQgetvalue(r, i, 1)).toLongLong()});
  PQclear(r);
  return bounds;
}

// The store's pages after and before each bound hold the records a bare
// row comparison gives, in the same order (what is timed is right).
bool pagesAgree(FileManager& f, qint64 n, const std::vector<Bound>& bounds) {
  Bare b(Server::instance().uri(databaseFor(n)));
  if (!b.c) return false;
  for (const bool after : {true, false}) {
    const char* sql = after ? "SELECT \"RecNumber\" FROM \"PNotas\" WHERE (\"k_Book\", \"RecNumber\") > (vs_fold($1), "
                              "$2) ORDER BY \"k_Book\", \"RecNumber\" LIMIT 30"
                            : "SELECT \"RecNumber\" FROM \"PNotas\" WHERE (\"k_Book\", \"RecNumber\") < (vs_fold($1), "
                              "$2) ORDER BY \"k_Book\" DESC, \"RecNumber\" DESC LIMIT 30";
    for (const Bound& at : bounds) {
      PageRequest req;
      req.order = keyOrder(PNO::KeyBoek);
      req.from = after ? PageRequest::From::After : PageRequest::From::Before;
      req.bound = {at.book};
      req.boundRecno = at.recno;
      std::vector<Row> rows;
      if (!f.readPage(req, &rows)) return false;
      const QByteArray book = at.book.toUtf8(), recno = QByteArray::number(at.recno);
      const char* values[] = {book.constData(), recno.constData()};
      PGresult* r = PQexecParams(b.c, sql, 2, nullptr, values, nullptr, nullptr, 0);
      std::vector<qint64> expected;
      for (int i = 0; i < PQntuples(r); ++i) expected.push_back(QByteArray(PQgetvalue(r, i, 0)).toLongLong());
      PQclear(r);
      if (!after) std::reverse(expected.begin(), expected.end());
      if (expected.size() != rows.size()) return false;
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].recno != expected[i]) return false;
    }
  }
  return true;
}

void BM_Page_Store(benchmark::State& state) {
  if (!ready(state)) return;
  const std::vector<Bound> bounds = pageBounds(state.range(0));
  QuietSink sink;
  const StoreConfig config = storeConfig(state.range(0));
  StoreContext ctx(config, sink);
  FileManager& f = ctx.file(FileId::PNotas);
  f.open();
  if (!pagesAgree(f, state.range(0), bounds)) {
    state.SkipWithError("the store's pages differ from the bare keyset's");
    return;
  }
  PageRequest req;
  req.order = keyOrder(PNO::KeyBoek);
  req.from = PageRequest::From::After;
  req.limit = 30;
  std::vector<Row> rows;
  size_t next = 0;
  const long before = gSends.load();
  for (auto _ : state) {
    const Bound& at = bounds[next++ % bounds.size()];
    req.bound = {at.book};
    req.boundRecno = at.recno;
    if (!f.readPage(req, &rows) || rows.size() != 30) state.SkipWithError("readPage failed");
  }
  countRoundTrips(state, before);
  f.close();
}

void BM_Page_Bare(benchmark::State& state) {
  if (!ready(state)) return;
  const std::vector<Bound> bounds = pageBounds(state.range(0));
  Bare b(Server::instance().uri(databaseFor(state.range(0))));
  if (!b.c || !prepare(b.c, "page",
                       "SELECT \"RecNumber\", \"RecNumber\", \"Book\", \"Chap\", \"Verse\" FROM \"PNotas\" WHERE "
                       "(\"k_Book\", \"RecNumber\") > (vs_fold($1), $2) ORDER BY \"k_Book\", \"RecNumber\" LIMIT 30")) {
    state.SkipWithError("prepare failed");
    return;
  }
  std::vector<Row> rows;
  size_t next = 0;
  const long before = gSends.load();
  for (auto _ : state) {
    const Bound& at = bounds[next++ % bounds.size()];
    const QByteArray book = at.book.toUtf8();
    const QByteArray recno = QByteArray::number(at.recno);
    const char* values[] = {book.constData(), recno.constData()};
    PGresult* r = PQexecPrepared(b.c, "page", 2, values, nullptr, nullptr, 0);
    rows.clear();
    for (int i = 0; i < PQntuples(r); ++i) {
      Row row;
      row.recno = QByteArray(PQgetvalue(r, i, 0)).toLongLong();
      row.values.push_back(QByteArray(PQgetvalue(r, i, 1)).toLongLong());
      row.values.push_back(QString::fromUtf8(PQgetvalue(r, i, 2), PQgetlength(r, i, 2)));
      row.values.push_back(QByteArray(PQgetvalue(r, i, 3)).toLongLong());
      row.values.push_back(QString::fromUtf8(PQgetvalue(r, i, 4), PQgetlength(r, i, 4)));
      rows.push_back(std::move(row));
    }
    PQclear(r);
    if (rows.size() != 30) state.SkipWithError("page failed");
  }
  countRoundTrips(state, before);
}

// --- one record by number ---------------------------------------------------------------

// Record numbers spread over the file, in no order.
std::vector<qint64> someRecords(qint64 n) {
  std::mt19937 rng(7);
  std::vector<qint64> v(1024);
  for (qint64& x : v) x = 1 + qint64(rng() % quint64(n));
  return v;
}

void BM_Fetch_Store(benchmark::State& state) {
  if (!ready(state)) return;
  const std::vector<qint64> records = someRecords(state.range(0));
  QuietSink sink;
  const StoreConfig config = storeConfig(state.range(0));
  StoreContext ctx(config, sink);
  FileManager& f = ctx.file(FileId::PNotas);
  f.open();
  size_t next = 0;
  const long before = gSends.load();
  for (auto _ : state)
    if (!f.fetchRecord(records[next++ % records.size()])) state.SkipWithError("fetchRecord failed");
  countRoundTrips(state, before);
  f.close();
}

void BM_Fetch_Bare(benchmark::State& state) {
  if (!ready(state)) return;
  const std::vector<qint64> records = someRecords(state.range(0));
  Bare b(Server::instance().uri(databaseFor(state.range(0))));
  if (!b.c || !prepare(b.c, "fetch",
                       "SELECT \"RecNumber\", \"RecNumber\", \"Book\", \"Chap\", \"Verse\", \"Notes\", \"CrossRef\" "
                       "FROM \"PNotas\" WHERE \"RecNumber\" = $1")) {
    state.SkipWithError("prepare failed");
    return;
  }
  std::vector<QVariant> values(6);
  size_t next = 0;
  const long before = gSends.load();
  for (auto _ : state) {
    const QByteArray recno = QByteArray::number(records[next++ % records.size()]);
    const char* params[] = {recno.constData()};
    PGresult* r = PQexecPrepared(b.c, "fetch", 1, params, nullptr, nullptr, 0);
    if (PQntuples(r) != 1) state.SkipWithError("fetch failed");
    for (int i = 0; i < 6; ++i) {
      if (i == 0 || i == 2)
        values[size_t(i)] = QByteArray(PQgetvalue(r, 0, i + 1)).toLongLong();
      else
        values[size_t(i)] = QString::fromUtf8(PQgetvalue(r, 0, i + 1), PQgetlength(r, 0, i + 1));
    }
    PQclear(r);
  }
  countRoundTrips(state, before);
}

// --- changing one field -----------------------------------------------------------------

QString verseFor(size_t iteration) { return iteration % 2 ? QStringLiteral("1-2") : QStringLiteral("1-1"); }

void BM_Update_Store(benchmark::State& state) {
  if (!ready(state)) return;
  {
    QuietSink sink;
    const StoreConfig config = storeConfig(state.range(0));
    StoreContext ctx(config, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    f.open();
    if (!f.fetchRecord(state.range(0) / 2)) state.SkipWithError("fetchRecord failed");
    size_t i = 0;
    const long before = gSends.load();
    for (auto _ : state) {
      f.record().set(PNO::Verse, verseFor(i++));
      if (!f.update(true)) state.SkipWithError("update failed");
    }
    countRoundTrips(state, before);
    f.close();
  }
}

// 0: a bare UPDATE (autocommit); 1: the store's transaction as for adds,
// and the changed check folded into the UPDATE: it changes the record only
// if every field is still as read (the memos sent back for it).
void updateBare(benchmark::State& state, bool checked) {
  if (!ready(state)) return;
  Bare b(Server::instance().uri(databaseFor(state.range(0))));
  if (!b.c || !prepare(b.c, "update", "UPDATE \"PNotas\" SET \"Verse\" = $1 WHERE \"RecNumber\" = $2") ||
      !prepare(b.c, "checked",
               "UPDATE \"PNotas\" SET \"Verse\" = $1 WHERE \"RecNumber\" = $2 AND \"Book\" = $3 AND \"Chap\" = $4 AND "
               "\"Verse\" = $5 AND \"Notes\" = $6 AND \"CrossRef\" = $7") ||
      !prepare(b.c, "read",
               "SELECT \"Book\", \"Chap\", \"Verse\", \"Notes\", \"CrossRef\" FROM \"PNotas\" WHERE \"RecNumber\" = "
               "$1")) {
    state.SkipWithError("prepare failed");
    return;
  }
  const QByteArray recno = QByteArray::number(state.range(0) / 2);
  // The record as read, kept up to date as the program's buffer is.
  QString asRead[5];
  {
    const char* params[] = {recno.constData()};
    PGresult* r = PQexecPrepared(b.c, "read", 1, params, nullptr, nullptr, 0);
    if (PQntuples(r) != 1) {
      PQclear(r);
      state.SkipWithError("read failed");
      return;
    }
    for (int i = 0; i < 5; ++i) asRead[i] = QString::fromUtf8(PQgetvalue(r, 0, i), PQgetlength(r, 0, i));
    PQclear(r);
  }
  const char* begin =
      "BEGIN; SET LOCAL lock_timeout = 2000; SELECT pg_advisory_xact_lock(1448280065, 0); UPDATE _vs_files SET "
      "generation = generation + 1 WHERE file = 'PNotas'; SELECT pg_notify('vellumstone', 'PNotas')";
  size_t i = 0;
  const long before = gSends.load();
  for (auto _ : state) {
    const QString verse = verseFor(i++);
    const QByteArray v = verse.toUtf8();
    PGresult* r = nullptr;
    if (!checked) {
      const char* params[] = {v.constData(), recno.constData()};
      r = PQexecPrepared(b.c, "update", 2, params, nullptr, nullptr, 0);
    } else {
      if (!execOk(b.c, begin)) state.SkipWithError("begin failed");
      const QByteArray was[] = {asRead[0].toUtf8(), asRead[1].toUtf8(), asRead[2].toUtf8(), asRead[3].toUtf8(),
                                asRead[4].toUtf8()};
      const char* params[] = {v.constData(),      recno.constData(),  was[0].constData(), was[1].constData(),
                              was[2].constData(), was[3].constData(), was[4].constData()};
      r = PQexecPrepared(b.c, "checked", 7, params, nullptr, nullptr, 0);
    }
    if (PQresultStatus(r) != PGRES_COMMAND_OK || QByteArray(PQcmdTuples(r)) != "1")
      state.SkipWithError("update failed");
    PQclear(r);
    if (checked && !execOk(b.c, "COMMIT")) state.SkipWithError("commit failed");
    asRead[2] = verse;
  }
  countRoundTrips(state, before);
}

void BM_Update_Bare(benchmark::State& state) { updateBare(state, false); }
void BM_Update_Bare_Checked(benchmark::State& state) { updateBare(state, true); }

// --- a new process's first page ---------------------------------------------------------

void report(Clock::time_point start) {
  std::printf("ns=%lld rt=%ld\n",
              qlonglong(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()),
              gSends.load());
}

// The program's first open of the file and its first list page.
int childOpenStore(const QString& uri) {
  const auto start = Clock::now();
  QuietSink sink;
  StoreConfig config;
  config.folder = QDir::tempPath();
  config.database = uri;
  StoreContext ctx(config, sink);
  FileManager& f = ctx.file(FileId::PNotas);
  f.open();
  PageRequest req;
  req.order = keyOrder(PNO::KeyBoek);
  req.limit = 30;
  std::vector<Row> rows;
  if (!f.readPage(req, &rows) || rows.size() != 30) return 1;
  report(start);
  f.close();
  return 0;
}

// The same bare: a connection and one query, the list's fixed fields made
// QVariants.
int childOpenBare(const QString& uri) {
  const auto start = Clock::now();
  PGconn* c = connectBare(uri);
  if (!c) return 1;
  PGresult* r = PQexecParams(c,
                             "SELECT \"RecNumber\", \"RecNumber\", \"Book\", \"Chap\", \"Verse\" FROM \"PNotas\" "
                             "ORDER BY \"k_Book\", \"RecNumber\" LIMIT 30",
                             0, nullptr, nullptr, nullptr, nullptr, 0);
  std::vector<Row> rows;
  for (int i = 0; i < PQntuples(r); ++i) {
    Row row;
    row.recno = QByteArray(PQgetvalue(r, i, 0)).toLongLong();
    row.values.push_back(QByteArray(PQgetvalue(r, i, 1)).toLongLong());
    row.values.push_back(QString::fromUtf8(PQgetvalue(r, i, 2), PQgetlength(r, i, 2)));
    row.values.push_back(QByteArray(PQgetvalue(r, i, 3)).toLongLong());
    row.values.push_back(QString::fromUtf8(PQgetvalue(r, i, 4), PQgetlength(r, i, 4)));
    rows.push_back(std::move(row));
  }
  PQclear(r);
  if (rows.size() != 30) return 1;
  report(start);
  PQfinish(c);
  return 0;
}

void firstOpen(benchmark::State& state, const char* child) {
  if (!ready(state)) return;
  const std::vector<std::string> args = {self(), std::string("--child=") + child,
                                         Server::instance().uri(databaseFor(state.range(0))).toStdString()};
  double wall = 0, trips = 0;
  for (auto _ : state) {
    const ChildRun r = runChild(args);
    const size_t ns = r.out.find("ns="), rt = r.out.find("rt=");
    if (!r.ok || ns == std::string::npos || rt == std::string::npos) {
      state.SkipWithError("child failed");
      return;
    }
    state.SetIterationTime(std::strtod(r.out.c_str() + ns + 3, nullptr) / 1e9);
    trips += std::strtod(r.out.c_str() + rt + 3, nullptr);
    wall += r.wallSeconds;
  }
  state.counters["process_ms"] = benchmark::Counter(wall * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["round_trips"] = benchmark::Counter(trips, benchmark::Counter::kAvgIterations);
}

void BM_FirstOpen_Store(benchmark::State& state) { firstOpen(state, "open-store"); }
void BM_FirstOpen_Bare(benchmark::State& state) { firstOpen(state, "open-bare"); }

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("notes")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

void processes(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Iterations(1)->Repetitions(25)->ReportAggregatesOnly();
}

BENCHMARK(BM_Add_Store_PrimeInsert)->Apply(sizes);
BENCHMARK(BM_Add_Store_Insert)->Apply(sizes);
BENCHMARK(BM_Add_Bare)->Apply(sizes);
BENCHMARK(BM_Add_Bare_Locked)->Apply(sizes);
BENCHMARK(BM_Add_Bare_LockedCounted)->Apply(sizes);
BENCHMARK(BM_Page_Store)->Apply(sizes);
BENCHMARK(BM_Page_Bare)->Apply(sizes);
BENCHMARK(BM_Fetch_Store)->Apply(sizes);
BENCHMARK(BM_Fetch_Bare)->Apply(sizes);
BENCHMARK(BM_Update_Store)->Apply(sizes);
BENCHMARK(BM_Update_Bare)->Apply(sizes);
BENCHMARK(BM_Update_Bare_Checked)->Apply(sizes);
BENCHMARK(BM_FirstOpen_Store)->Apply(sizes)->Apply(processes);
BENCHMARK(BM_FirstOpen_Bare)->Apply(sizes)->Apply(processes);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strncmp(argv[1], "--child=", 8) == 0) {
    const std::string mode = argv[1] + 8;
    const QString uri = QString::fromLocal8Bit(argv[2]);
    if (mode == "open-store") return childOpenStore(uri);
    if (mode == "open-bare") return childOpenBare(uri);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Server::stopIfMade();
  return 0;
}
