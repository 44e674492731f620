// What a backup and a restore's check cost on a large working folder
// (1,000,000 contacts and 100,000 notes, about 400 MB of record files),
// next to the plain tools doing the same work in the same run.
//
// - Backup: writeBackup (SQLite's online backup of each of the ten files,
//   their counts and digests, one tar.gz with the manifest) against the
//   sqlite3 shell's ".backup" of each file into a folder and `tar czf` of
//   that folder (gzip's default level, as ours).
// - Restore check: verifyRestore of that backup into an empty folder (read
//   and unpack the archive, SHA-256 of every entry, integrity_check with the
//   program's collation, owner password, counts) against integrity_check
//   alone on the same ten files already unpacked.
//
// The folder is built once, through the store (schema, owner password,
// identity) and then by bare bulk insert, in $VS_BENCH_DATA (default
// $TMPDIR/vellumstone-bench-data)/backup-C-N, and reused. VS_BENCH_CONTACTS
// and VS_BENCH_NOTES give other sizes. Build with -DCMAKE_BUILD_TYPE=Release.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "backup/Backup.h"
#include "backup/Restore.h"
#include "data/Snapshot.h"
#include "data/Sqlite.h"
#include "data/Store.h"

using namespace vs;

namespace {

// Times the store's backup and restore check beside plain tools, over one prepared folder. Each
// benchmark first calls build, which returns at once when the folder is there and otherwise
// creates the files through the store and fills two of them with bulk. The archives go into the
// shared scratch folder, which needs the root that build has made, so build must come first. The
// store's archive also passes from the backup benchmark to the restore check, which writes it
// itself when it is missing. Set-up failures abort the program, and this sink prints messages to
// standard error instead of asking anyone.
class QuietSink : public MessageSink {
 public:
  Answer show(const Message& m) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
    return Answer::No;
  }
};

// An unset or empty variable gives the fallback; text that is not a number gives 0, as toLongLong
// does.
qint64 sizeFromEnv(const char* name, qint64 fallback) {
  const QByteArray v = qgetenv(name);
  return v.isEmpty() ? fallback : v.toLongLong();
}

// Read once at start-up, so the folder name and the row counts agree for the whole run.
const qint64 kContacts = sizeFromEnv("VS_BENCH_CONTACTS", 1000000);
const qint64 kNotes = sizeFromEnv("VS_BENCH_NOTES", 100000);

QString root() {
  const QString given = qEnvironmentVariable("VS_BENCH_DATA");
  return given.isEmpty() ? QDir::temp().filePath(QStringLiteral("vellumstone-bench-data")) : given;
}

// The sizes are part of the name, so a run with other sizes builds its own folder; the defaults
// give backup-1000000-100000.
QString folder() { return QDir(root()).filePath(QStringLiteral("backup-%1-%2").arg(kContacts).arg(kNotes)); }

// The text may hold several statements; sqlite3_exec runs them in turn and stops at the first that
// fails.
void execOrDie(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
    std::abort();
  }
}

// The command goes through the shell; a non-zero result covers both a tool that failed and a shell
// that could not start.
void run(const QString& command) {
  if (std::system(command.toLocal8Bit().constData()) != 0) {
    std::fprintf(stderr, "failed: %s\n", qPrintable(command));
    std::abort();
  }
}

// Length runs from min to max, both included: with 4 and 12 the remainder is taken by 9, giving 0
// to 8 on top of 4. min must be at least 1, since the first letter is written without a check.
std::string word(std::mt19937& rng, int min, int max) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
  std::string s(size_t(min + int(rng() % unsigned(max - min + 1))), 'a');
  for (char& c : s) c = letters[rng() % 26];
  // Upper case lies 32 below lower case in ASCII, so 'a' (97) becomes 'A' (65).
  s[0] = char(s[0] - 32);
  return s;
}

// Adds rows 1 to n with one prepared insert. The bind callback gets the row number and the
// generator, and has to set every parameter each time, because sqlite3_reset keeps the old values.
void bulk(const QString& building, FileId id, const char* insert, qint64 n,
          const std::function<void(sqlite3_stmt*, qint64, std::mt19937&)>& bind) {
  sql::Connection c;
  if (c.open(QDir(building).filePath(recordFileName(id)), SQLITE_OPEN_READWRITE) != SQLITE_OK) std::abort();
  // Speed over durability: with synchronous off a power cut could damage the file, which is
  // acceptable while it still sits in the building folder. The negative cache size is in KiB, so
  // this is 256 MiB.
  execOrDie(c.db(), "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; BEGIN");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(c.db(), insert, -1, &st, nullptr) != SQLITE_OK) std::abort();
  // The fixed seed makes a rebuilt folder hold the same rows.
  std::mt19937 rng(20270102);
  for (qint64 i = 1; i <= n; ++i) {
    bind(st, i, rng);
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
    // Commits in batches to bound each transaction. When n is a multiple of 100,000 the last BEGIN
    // stays empty, and the COMMIT after the loop closes it.
    if (i % 100000 == 0) execOrDie(c.db(), "COMMIT; BEGIN");
  }
  sqlite3_finalize(st);
  // The switch to WAL must follow the COMMIT, as SQLite cannot make it inside a transaction. The
  // mode is kept in the file, so later connections find it in WAL.
  execOrDie(c.db(), "COMMIT; PRAGMA journal_mode=WAL");
}

// The working folder, made unless it is there.
void build() {
  const QString done = folder();
  // The folder gets its final name only after both bulk fills, so finding Contacts.db here means a
  // finished build.
  if (QFileInfo::exists(QDir(done).filePath(QStringLiteral("Contacts.db")))) return;
  const QString building = done + QStringLiteral(".building");
  // Clears what an interrupted build left behind.
  QDir(building).removeRecursively();
  QDir().mkpath(building);
  {
    // The block ends the store's context before bulk opens the same files with connections of its
    // own.
    QuietSink sink;
    StoreContext ctx(StoreConfig{building, QString(), 2000}, sink);
    for (const FileDef& d : dictionary())
      if (!ctx.file(d.id).ensureOpen()) std::abort();
  }
  std::fprintf(stderr, "building %lld contacts and %lld notes in %s\n", qlonglong(kContacts), qlonglong(kNotes),
               qPrintable(done));
  bulk(building, FileId::Contacts,
       "INSERT INTO Contacts (RecNumber, Surname, Name, Code, TelNumber, FaxNumber, CellNumber, Email, Tag, Memo) "
       "VALUES (?,?,?,?,?,?,?,?,?,?)",
       kContacts, [](sqlite3_stmt* st, qint64 i, std::mt19937& rng) {
         const std::string surname = word(rng, 4, 12), name = word(rng, 3, 9);
         char number[16];
         // Always ten characters: a 0 and nine digits from 100000000 to 899999999.
         std::snprintf(number, sizeof number, "0%u", 100000000u + unsigned(rng() % 800000000u));
         const std::string tel = number;
         const std::string mail = name + "." + surname + "@example.org";
         // Two draws in three leave the memo empty.
         const std::string memo = rng() % 3 ? std::string() : "Met at " + word(rng, 5, 10) + " on a Sunday.";
         // The strings die when this callback returns, before bulk steps the statement, so
         // SQLITE_TRANSIENT has SQLite copy them. The empty literals live on and can be
         // SQLITE_STATIC.
         sqlite3_bind_int64(st, 1, i);
         sqlite3_bind_text(st, 2, surname.data(), int(surname.size()), SQLITE_TRANSIENT);
         sqlite3_bind_text(st, 3, name.data(), int(name.size()), SQLITE_TRANSIENT);
         sqlite3_bind_text(st, 4, surname.substr(0, 3).data(), 3, SQLITE_TRANSIENT);
         sqlite3_bind_text(st, 5, tel.data(), int(tel.size()), SQLITE_TRANSIENT);
         sqlite3_bind_text(st, 6, "", 0, SQLITE_STATIC);
         sqlite3_bind_text(st, 7, tel.data(), int(std::min<size_t>(tel.size(), 10)), SQLITE_TRANSIENT);
         sqlite3_bind_text(st, 8, mail.data(), int(mail.size()), SQLITE_TRANSIENT);
         sqlite3_bind_text(st, 9, "", 0, SQLITE_STATIC);
         sqlite3_bind_text(st, 10, memo.data(), int(memo.size()), SQLITE_TRANSIENT);
       });
  bulk(building, FileId::PNotas,
       "INSERT INTO PNotas (RecNumber, Book, Chap, Verse, Notes, CrossRef) VALUES (?,?,?,?,?,?)", kNotes,
       [](sqlite3_stmt* st, qint64 i, std::mt19937& rng) {
         // Words are added until the memo reaches 1,500 bytes; with the closing \par} it ends
         // between 1,505 and 1,515.
         std::string memo = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
         while (memo.size() < 1500) memo += word(rng, 2, 10) + " ";
         memo += "\\par}";
         const std::string book = word(rng, 4, 10), verse = std::to_string(1 + rng() % 40);
         sqlite3_bind_int64(st, 1, i);
         sqlite3_bind_text(st, 2, book.data(), int(book.size()), SQLITE_TRANSIENT);
         sqlite3_bind_int64(st, 3, 1 + qint64(rng() % 150));
         sqlite3_bind_text(st, 4, verse.data(), int(verse.size()), SQLITE_TRANSIENT);
         sqlite3_bind_text(st, 5, memo.data(), int(memo.size()), SQLITE_TRANSIENT);
         sqlite3_bind_text(st, 6, "", 0, SQLITE_STATIC);
       });
  // Publishes the finished folder in one step.
  if (!QDir().rename(building, done)) std::abort();
}

// Created on first use and removed with its contents at program exit.
QTemporaryDir& scratch() {
  static QTemporaryDir dir(QDir(root()).filePath(QStringLiteral("backup-scratch-XXXXXX")));
  return dir;
}

QString ourArchive() { return QDir(scratch().path()).filePath(QStringLiteral("ours.tar.gz")); }

void BM_Backup_Store(benchmark::State& state) {
  build();
  backup::Source source;
  source.folder = folder();
  QuietSink sink;
  for (auto _ : state) {
    // Each round writes a new archive; the removal is inside the timing.
    QFile::remove(ourArchive());
    const Status s = backup::writeBackup(source, ourArchive(), sink, {}, nullptr);
    if (!s) state.SkipWithError(qPrintable(s.text()));
  }
  state.counters["archive_MB"] = double(QFileInfo(ourArchive()).size()) / 1e6;
}

void BM_Backup_Sqlite3AndTar(benchmark::State& state) {
  build();
  const QString staging = QDir(scratch().path()).filePath(QStringLiteral("plain"));
  const QString archive = QDir(scratch().path()).filePath(QStringLiteral("plain.tar.gz"));
  for (auto _ : state) {
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    QFile::remove(archive);
    // The shell strips the double quotes, and sqlite3 then reads .backup with the target path in
    // single quotes.
    for (const FileDef& d : dictionary())
      run(QStringLiteral("sqlite3 '%1' \".backup '%2'\"")
              .arg(QDir(folder()).filePath(recordFileName(d.id)), QDir(staging).filePath(recordFileName(d.id))));
    // With -C the archive holds paths relative to the staging folder.
    run(QStringLiteral("tar czf '%1' -C '%2' .").arg(archive, staging));
  }
  state.counters["archive_MB"] = double(QFileInfo(archive).size()) / 1e6;
}

void BM_RestoreCheck_Store(benchmark::State& state) {
  build();
  // Lets this benchmark run alone under a filter; the archive is written before the timing starts.
  if (!QFileInfo::exists(ourArchive())) {
    backup::Source source;
    source.folder = folder();
    QuietSink sink;
    if (!backup::writeBackup(source, ourArchive(), sink, {}, nullptr)) std::abort();
  }
  for (auto _ : state) {
    // Every round needs an empty target. Making and removing it count towards the time.
    QTemporaryDir into(QDir(scratch().path()).filePath(QStringLiteral("into-XXXXXX")));
    backup::Target target;
    target.folder = into.path();
    backup::RestorePlan plan;
    const Status s = backup::verifyRestore(ourArchive(), target, {}, &plan);
    if (!s) state.SkipWithError(qPrintable(s.text()));
  }
}

void BM_RestoreCheck_IntegrityCheckOnly(benchmark::State& state) {
  build();
  for (auto _ : state) {
    for (const FileDef& d : dictionary()) {
      sql::Connection c;
      if (c.open(QDir(folder()).filePath(recordFileName(d.id)), SQLITE_OPEN_READONLY) != SQLITE_OK) std::abort();
      sql::Statement st = c.prepare(QStringLiteral("PRAGMA integrity_check"));
      // A sound file gives the single row ok; otherwise the rows describe the problems.
      if (st.step() != SQLITE_ROW || st.column(0).toString() != QLatin1String("ok")) std::abort();
    }
  }
}

}  // namespace

// Wall time is what compares here, since the CPU time of this process leaves out the work done by
// the sqlite3 and tar children.
BENCHMARK(BM_Backup_Store)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Backup_Sqlite3AndTar)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RestoreCheck_Store)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RestoreCheck_IntegrityCheckOnly)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
