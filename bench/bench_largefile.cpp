// What a user pays on a large PNotas file: 1,000,000 notes with 2-4 KB RTF
// memos (about 4 GB), next to bare SQLite doing the same work in the same
// run.
//
// - First open: a new process (this program with --child=...) opens the
//   file and reads the first 30 rows in PNO:KeyBoek order; the child times
//   that itself, from before the store context or the bare connection is
//   made to the last row read as QStrings, and reports it (process_ms is the
//   whole process, spawn to exit, seen by the parent). Warm: a run just
//   before left what an open reads in the page cache. Cold: every file of
//   the folder fsynced, then dropped with posix_fadvise(POSIX_FADV_DONTNEED),
//   checked with mincore (resident_after_evict_KB). At 10,000, 100,000 and
//   1,000,000 notes. The store's child has the program's settings
//   (background check on).
// - vellumstone-cli add as a new process against a bare one-record add
//   program as a new process (open, BEGIN IMMEDIATE, highest number + 1 from
//   the end of the key, INSERT, COMMIT, synchronous=FULL, WAL, close), both
//   timed from spawn to exit, and what starting each program costs alone
//   (vellumstone-cli --help; this program doing nothing). The records added
//   are deleted after each repetition, so the file stays as built.
// - Thumb drag: FileManager::rowAt to the middle and to the end in KeyBoek
//   order against an index-only OFFSET on the same key and the row read by
//   rowid.
// - The full check (vellumstone-cli check, the program's background check):
//   FileManager::check() warm and cold, against SQLite's quick_check alone.
//
// Process benchmarks run one process per repetition, so their figures are
// medians over processes; run with --benchmark_enable_random_interleaving
// so that the two sides take turns.
//
// The files are built once, through the store (schema, owner password,
// identity) and then by bare bulk insert, in $VS_BENCH_DATA (default
// $TMPDIR/vellumstone-bench-data)/notes-N, and reused; removing a folder
// makes it again. Cold figures need a file system with a page cache (not
// tmpfs).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "data/Fields.h"
#include "data/Sqlite.h"
#include "data/Store.h"

extern char** environ;

using namespace vs;

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 kLarge = 1000000;

class QuietSink : public MessageSink {
 public:
  Answer show(const Message& m) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
    return Answer::No;
  }
};

QString root() {
  const QString given = qEnvironmentVariable("VS_BENCH_DATA");
  return given.isEmpty() ? QDir::temp().filePath(QStringLiteral("vellumstone-bench-data")) : given;
}

QString folderFor(qint64 notes) { return QDir(root()).filePath(QStringLiteral("notes-%1").arg(notes)); }

QString notesFile(const QString& folder) {
  return QDir(folder).filePath(QLatin1String(fileDef(FileId::PNotas).physical) + QStringLiteral(".db"));
}

// --- the files -----------------------------------------------------------------

using vs::bench::kBookCount;
using vs::bench::kBooks;
using vs::bench::rtfMemo;

void execOrDie(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    std::abort();
  }
}

// Makes folderFor(n) with a PNotas file of n notes unless it is there. Built
// under another name and renamed when complete, so an interrupted build
// leaves nothing that looks finished.
void buildNotes(qint64 n) {
  const QString folder = folderFor(n);
  if (QFileInfo::exists(notesFile(folder))) return;
  const QString building = folder + QStringLiteral(".building");
  QDir(building).removeRecursively();
  QDir().mkpath(building);
  {
    QuietSink sink;
    StoreContext ctx(StoreConfig{building, QString(), 2000}, sink);
    if (!ctx.file(FileId::PNotas).ensureOpen()) std::abort();
  }
  std::fprintf(stderr, "building %lld notes in %s\n", qlonglong(n), qPrintable(folder));
  sql::Connection c;
  if (c.open(notesFile(building), SQLITE_OPEN_READWRITE) != SQLITE_OK) std::abort();
  sqlite3* db = c.db();
  // A rollback journal records only pages that already were in the file:
  // appending costs no second write, as the log would.
  execOrDie(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144");
  execOrDie(db, "BEGIN; DROP INDEX KeyBoek; DROP INDEX KeyHst; COMMIT");
  sqlite3_stmt* ins = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO PNotas (RecNumber, Book, Chap, Verse, Notes, CrossRef) VALUES (?,?,?,?,?,?)",
                         -1, &ins, nullptr) != SQLITE_OK)
    std::abort();
  std::mt19937 rng(20240601);
  execOrDie(db, "BEGIN");
  for (qint64 i = 1; i <= n; ++i) {
    const std::string memo = rtfMemo(rng);
    const char* book = kBooks[rng() % kBookCount];
    const std::string verse = std::to_string(1 + rng() % 40) + "-" + std::to_string(1 + rng() % 40);
    const std::string cross = rng() % 3 ? std::string() : std::string("Rom 8:28; Joh 3:16; Ps 23:1");
    sqlite3_bind_int64(ins, 1, i);
    sqlite3_bind_text(ins, 2, book, -1, SQLITE_STATIC);
    sqlite3_bind_int64(ins, 3, 1 + qint64(rng() % 99));
    sqlite3_bind_text(ins, 4, verse.data(), int(verse.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 5, memo.data(), int(memo.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 6, cross.data(), int(cross.size()), SQLITE_STATIC);
    if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
    sqlite3_reset(ins);
    if (i % 50000 == 0) execOrDie(db, "COMMIT; BEGIN");
  }
  execOrDie(db, "COMMIT");
  sqlite3_finalize(ins);
  // The keys as the store makes them (its open adds missing ones the same way).
  execOrDie(db,
            "BEGIN; CREATE INDEX KeyBoek ON PNotas (Book); CREATE INDEX KeyHst ON PNotas (Chap); COMMIT; "
            "PRAGMA journal_mode=WAL");
  c.close();
  {
    // The store opens it once, so that whatever its open would add is there.
    QuietSink sink;
    StoreContext ctx(StoreConfig{building, QString(), 2000}, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    if (!f.check()) std::abort();
  }
  if (!QDir().rename(building, folder)) std::abort();
}

// The file as built: the records added by the add benchmarks removed.
void restoreNotes(qint64 n) {
  sql::Connection c;
  if (c.open(notesFile(folderFor(n)), SQLITE_OPEN_READWRITE) != SQLITE_OK) return;
  c.setBusyTimeout(2000);
  c.exec(QStringLiteral("DELETE FROM PNotas WHERE RecNumber > %1").arg(n));
}

// --- the page cache ------------------------------------------------------------------

// The bytes of the folder's files in the page cache (mincore).
qint64 residentBytes(const QString& folder, qint64* total = nullptr) {
  qint64 resident = 0;
  if (total) *total = 0;
  const long page = sysconf(_SC_PAGESIZE);
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // removed meanwhile (a log)
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      if (total) *total += st.st_size;
      void* m = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
      if (m != MAP_FAILED) {
        std::vector<unsigned char> in(size_t((st.st_size + page - 1) / page));
        if (::mincore(m, size_t(st.st_size), in.data()) == 0)
          for (unsigned char b : in) resident += (b & 1) ? page : 0;
        ::munmap(m, size_t(st.st_size));
      }
    }
    ::close(fd);
  }
  return resident;
}

// Writes out and drops from the page cache every file of the folder; returns
// the bytes of them still resident afterwards, -1 on failure.
qint64 evictFolder(const QString& folder) {
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const bool ok = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    if (!ok) return -1;
  }
  return residentBytes(folder);
}

// Reads every file of the folder unless all of it is in the page cache:
// twice, since Linux keeps pages read only once first in line for reclaim.
void warmFolder(const QString& folder) {
  qint64 total = 0;
  if (residentBytes(folder, &total) >= total) return;
  std::vector<char> buf(size_t(1) << 20);
  for (int pass = 0; pass < 2; ++pass) {
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      const int fd = ::open(QFile::encodeName(QDir(folder).filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      while (::read(fd, buf.data(), buf.size()) > 0) {
      }
      ::close(fd);
    }
  }
}

// --- child processes -------------------------------------------------------------------

const std::string& self() {
  static const std::string path = [] {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return std::string(buf, n > 0 ? size_t(n) : 0);
  }();
  return path;
}

std::string cliPath() {
  const QByteArray given = qgetenv("VS_CLI");
  return given.isEmpty() ? std::string(VS_CLI_PATH) : given.toStdString();
}

using vs::bench::ChildRun;
using vs::bench::runChild;

// The child's own report of its work: "ns=<nanoseconds>".
double reportedSeconds(const std::string& out) {
  const size_t at = out.find("ns=");
  return at == std::string::npos ? -1 : std::strtod(out.c_str() + at + 3, nullptr) / 1e9;
}

void report(Clock::time_point start) {
  std::printf("ns=%lld\n",
              qlonglong(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()));
}

// The program's first open of the file and its first list page.
int childOpenStore(const QString& folder) {
  const auto start = Clock::now();
  QuietSink sink;
  StoreConfig config{folder, QString(), 2000};
  config.backgroundCheck = true;  // as the program has it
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

// The same with bare SQLite: its own connection and statement, the same
// columns (the list's fixed fields), text made QString.
int childOpenBare(const QString& folder) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(notesFile(folder)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK)
    return 1;
  sql::registerCollation(db);  // the key's collation, which any program reading it needs
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT rowid, RecNumber, Book, Chap, Verse FROM PNotas ORDER BY Book, rowid LIMIT 30", -1,
                         &st, nullptr) != SQLITE_OK)
    return 1;
  std::vector<Row> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Row r;
    r.recno = sqlite3_column_int64(st, 0);
    r.values.push_back(qint64(sqlite3_column_int64(st, 1)));
    r.values.push_back(
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2)));
    r.values.push_back(qint64(sqlite3_column_int64(st, 3)));
    r.values.push_back(
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)), sqlite3_column_bytes(st, 4)));
    rows.push_back(std::move(r));
  }
  if (rows.size() != 30) return 1;
  report(start);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return 0;
}

// One durable add of a whole record, as a one-shot program would do it.
int childAddBare(const QString& folder, char** values) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(notesFile(folder)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK)
    return 1;
  sql::registerCollation(db);
  sqlite3_busy_timeout(db, 2000);
  execOrDie(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; BEGIN IMMEDIATE");
  sqlite3_stmt* maxSt = nullptr;
  sqlite3_stmt* ins = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT RecNumber FROM PNotas ORDER BY RecNumber DESC LIMIT 1", -1, &maxSt, nullptr) !=
          SQLITE_OK ||
      sqlite3_prepare_v2(db, "INSERT INTO PNotas (RecNumber, Book, Chap, Verse, Notes, CrossRef) VALUES (?,?,?,?,?,?)",
                         -1, &ins, nullptr) != SQLITE_OK)
    return 1;
  const qint64 next = sqlite3_step(maxSt) == SQLITE_ROW ? sqlite3_column_int64(maxSt, 0) + 1 : 1;
  sqlite3_finalize(maxSt);
  sqlite3_bind_int64(ins, 1, next);
  for (int i = 0; i < 5; ++i) {
    // The arguments as text, as a Qt program gets them.
    const QByteArray utf8 = QString::fromLocal8Bit(values[i]).toUtf8();
    if (i == 1)
      sqlite3_bind_int64(ins, 3, utf8.toLongLong());
    else
      sqlite3_bind_text(ins, i + 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  }
  if (sqlite3_step(ins) != SQLITE_DONE) return 1;
  sqlite3_finalize(ins);
  execOrDie(db, "COMMIT");
  sqlite3_close(db);
  std::printf("%lld\n", qlonglong(next));
  return 0;
}

// --- first open ------------------------------------------------------------------------

constexpr int kProcesses = 25;  // repetitions of a process benchmark

void firstOpen(benchmark::State& state, const char* child) {
  const qint64 notes = state.range(0);
  const bool cold = state.range(1) != 0;
  buildNotes(notes);
  const QString folder = folderFor(notes);
  const std::vector<std::string> args = {self(), std::string("--child=") + child, folder.toStdString()};
  double wall = 0, resident = 0;
  for (auto _ : state) {
    // Warm: a run just before brought what an open reads into the page cache.
    if (!cold && !runChild(args).ok) {
      state.SkipWithError("child failed");
      return;
    }
    if (cold) {
      const qint64 left = evictFolder(folder);
      if (left < 0) {
        state.SkipWithError("the files could not be evicted");
        return;
      }
      resident += double(left);
    }
    const ChildRun r = runChild(args);
    const double t = reportedSeconds(r.out);
    if (!r.ok || t < 0) {
      state.SkipWithError("child failed");
      return;
    }
    state.SetIterationTime(t);
    wall += r.wallSeconds;
  }
  state.counters["process_ms"] = benchmark::Counter(wall * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["file_MB"] = double(QFileInfo(notesFile(folder)).size()) / 1e6;
  if (cold)
    state.counters["resident_after_evict_KB"] = benchmark::Counter(resident / 1e3, benchmark::Counter::kAvgIterations);
}

void BM_FirstOpen_Bare(benchmark::State& state) { firstOpen(state, "open-bare"); }
void BM_FirstOpen_Store(benchmark::State& state) { firstOpen(state, "open-store"); }

void openArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"notes", "cold"});
  for (int cold : {0, 1})
    for (qint64 n : {qint64(10000), qint64(100000), kLarge}) b->Args({n, cold});
}

// --- adds as new processes ---------------------------------------------------------------

const std::string& memoArgument() {
  static const std::string memo = [] {
    std::mt19937 rng(99);
    return rtfMemo(rng);
  }();
  return memo;
}

void timeProcesses(benchmark::State& state, const std::vector<std::string>& args) {
  buildNotes(kLarge);
  restoreNotes(kLarge);
  for (auto _ : state) {
    const ChildRun r = runChild(args);
    if (!r.ok) {
      state.SkipWithError("child failed");
      break;
    }
    state.SetIterationTime(r.wallSeconds);
  }
  restoreNotes(kLarge);
}

// What starting a program costs before it does anything.
void BM_StartOnly_Bare(benchmark::State& state) { timeProcesses(state, {self(), "--child=start", "-"}); }

void BM_AddProcess_Bare(benchmark::State& state) {
  timeProcesses(state, {self(), "--child=add-bare", folderFor(kLarge).toStdString(), "Romans", "8", "28-30",
                        memoArgument(), "Rom 8:28"});
}

void BM_AddProcess_Cli(benchmark::State& state) {
  timeProcesses(state, {cliPath(), "--dir", folderFor(kLarge).toStdString(), "add", "PNotas", "PNO:Book=Romans",
                        "PNO:Chap=8", "PNO:Verse=28-30", "PNO:Notes=" + memoArgument(), "PNO:CrossRef=Rom 8:28"});
}

void BM_CliStartOnly(benchmark::State& state) { timeProcesses(state, {cliPath(), "--help"}); }

// --- thumb drag --------------------------------------------------------------------------

qint64 thumbOffset(const benchmark::State& state) { return state.range(0) ? kLarge - 1 : kLarge / 2; }

void BM_Thumb_Store(benchmark::State& state) {
  buildNotes(kLarge);
  QuietSink sink;
  StoreContext ctx(StoreConfig{folderFor(kLarge), QString(), 2000}, sink);
  FileManager& f = ctx.file(FileId::PNotas);
  f.open();
  const SortOrder order = keyOrder(PNO::KeyBoek);
  Row row;
  for (auto _ : state)
    if (!f.rowAt(order, nullptr, thumbOffset(state), {}, &row)) state.SkipWithError("rowAt failed");
  f.close();
}

void BM_Thumb_Bare(benchmark::State& state) {
  buildNotes(kLarge);
  sql::Connection c;
  c.open(notesFile(folderFor(kLarge)), SQLITE_OPEN_READWRITE);
  sqlite3_stmt* pos = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(c.db(), "SELECT rowid FROM PNotas INDEXED BY KeyBoek ORDER BY Book, rowid LIMIT 1 OFFSET ?", -1,
                     &pos, nullptr);
  sqlite3_prepare_v2(c.db(), "SELECT rowid, RecNumber, Book, Chap, Verse FROM PNotas WHERE rowid = ?", -1, &get,
                     nullptr);
  std::vector<QVariant> values;
  for (auto _ : state) {
    sqlite3_bind_int64(pos, 1, thumbOffset(state));
    if (sqlite3_step(pos) != SQLITE_ROW) state.SkipWithError("offset failed");
    sqlite3_bind_int64(get, 1, sqlite3_column_int64(pos, 0));
    sqlite3_reset(pos);
    if (sqlite3_step(get) != SQLITE_ROW) state.SkipWithError("row failed");
    values.clear();
    values.push_back(qint64(sqlite3_column_int64(get, 1)));
    values.push_back(
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(get, 2)), sqlite3_column_bytes(get, 2)));
    values.push_back(qint64(sqlite3_column_int64(get, 3)));
    values.push_back(
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(get, 4)), sqlite3_column_bytes(get, 4)));
    sqlite3_reset(get);
  }
  sqlite3_finalize(pos);
  sqlite3_finalize(get);
}

// --- the full check ----------------------------------------------------------------------

void BM_FullCheck_Store(benchmark::State& state) {
  buildNotes(kLarge);
  const QString folder = folderFor(kLarge);
  QuietSink sink;
  StoreContext ctx(StoreConfig{folder, QString(), 2000}, sink);
  FileManager& f = ctx.file(FileId::PNotas);
  f.open();
  double resident = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0)) {
      f.close();
      if (evictFolder(folder) < 0) state.SkipWithError("the files could not be evicted");
      f.open();
    } else {
      warmFolder(folder);
    }
    resident += double(residentBytes(folder));
    state.ResumeTiming();
    if (!f.check()) state.SkipWithError("check failed");
  }
  f.close();
  state.counters["resident_before_MB"] = benchmark::Counter(resident / 1e6, benchmark::Counter::kAvgIterations);
}

void BM_QuickCheck_Bare(benchmark::State& state) {
  buildNotes(kLarge);
  const QString folder = folderFor(kLarge);
  sql::Connection c;
  double resident = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0)) {
      c.close();
      if (evictFolder(folder) < 0) state.SkipWithError("the files could not be evicted");
    } else {
      warmFolder(folder);
    }
    resident += double(residentBytes(folder));
    state.ResumeTiming();
    if (!c.isOpen()) c.open(notesFile(folder), SQLITE_OPEN_READONLY);
    sql::Statement st = c.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!st || st.step() != SQLITE_ROW || st.column(0).toString() != QLatin1String("ok"))
      state.SkipWithError("quick_check failed");
  }
  state.counters["resident_before_MB"] = benchmark::Counter(resident / 1e6, benchmark::Counter::kAvgIterations);
}

void processes(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kProcesses)->ReportAggregatesOnly();
}

BENCHMARK(BM_FirstOpen_Bare)->Apply(openArgs)->Apply(processes);
BENCHMARK(BM_FirstOpen_Store)->Apply(openArgs)->Apply(processes);
BENCHMARK(BM_AddProcess_Bare)->Apply(processes);
BENCHMARK(BM_AddProcess_Cli)->Apply(processes);
BENCHMARK(BM_StartOnly_Bare)->Apply(processes);
BENCHMARK(BM_CliStartOnly)->Apply(processes);
BENCHMARK(BM_Thumb_Bare)->ArgName("end")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumb_Store)->ArgName("end")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCheck_Bare)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FullCheck_Store)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strncmp(argv[1], "--child=", 8) == 0) {
    const std::string mode = argv[1] + 8;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (mode == "open-store") return childOpenStore(folder);
    if (mode == "open-bare") return childOpenBare(folder);
    if (mode == "add-bare" && argc == 8) return childAddBare(folder, argv + 3);
    if (mode == "start") return 0;
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
