// The record store against bare SQLite doing the same work with prepared
// statements, in the same run: numbered adds (one durable transaction per
// record), fetch by record number, and 30-row key pages (first, next, from a
// key in the middle) on a 1,000,000-record Contacts file and a PNotas file
// whose memos include 64000-character texts.
//
// The fixture is built once, by bulk insert through bare SQLite with the
// store's own schema, in $VS_BENCH_DATA (default
// $TMPDIR/vellumstone-bench-data), and reused.
// Bare reads turn text into QString, as any Qt program must.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QRandomGenerator>
#include <functional>
#include <memory>
#include <random>

#include "data/Fields.h"
#include "data/Sqlite.h"
#include "data/Store.h"

using namespace vs;

namespace {

// BM_Fetch_Store and BM_Fetch_Bare draw record numbers from 1 to this count, so the fixture must
// hold them all without a gap. build accepts any file that reaches the count: lowering it keeps a
// larger file, raising it makes a new one.
constexpr qint64 kContacts = 1000000;
constexpr qint64 kNotes = 2000;

class QuietSink : public MessageSink {
 public:
  // Messages go to stderr and every question gets No, so a run never waits for someone to answer.
  Answer show(const Message& m) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
    return Answer::No;
  }
};

// $VS_BENCH_DATA, else vellumstone-bench-data in the temporary folder.
QString folder() {
  // A variable that is set but empty counts as not set.
  const QString given = qEnvironmentVariable("VS_BENCH_DATA");
  return given.isEmpty() ? QDir::temp().filePath(QStringLiteral("vellumstone-bench-data")) : given;
}

QString surname(std::mt19937& rng) {
  static const char* kParts[] = {"van", "der",  "berg", "mer", "we",  "du",  "plessis", "ko", "tze",  "bo",
                                 "tha", "smit", "jan",  "se",  "ven", "ter", "ro",      "us", "kamp", "dal"};
  QString s;
  // Gives 2, 3 or 4 pieces. That is at most 400 + 8,000 + 160,000 = 168,400 combinations for a
  // million contacts, so many rows share a surname and key order needs the rowid to settle ties.
  const int n = 2 + int(rng() % 3);
  for (int i = 0; i < n; ++i) s += QLatin1String(kParts[rng() % 20]);
  s[0] = s[0].toUpper();
  return s;
}

qint64 rows(sql::Connection& c, const char* table) {
  // The highest rowid is found at the end of the table without counting rows, and equals the count
  // only because build numbers from 1 without gaps. A table name cannot be a bound parameter, so
  // it is joined into the text.
  sql::Statement st = c.prepare(QStringLiteral("SELECT max(rowid) FROM ") + QLatin1String(table));
  // A failed prepare, as on a file without the table, gives 0, which build takes as too few rows.
  return st && st.step() == SQLITE_ROW ? st.columnInt(0) : 0;
}

// Creates the empty file through the store (schema, owner password), then
// fills it by bare bulk insert with the key built afterwards.
void build(FileId file, qint64 n, const std::function<void(sql::Statement&, qint64, std::mt19937&)>& bindRow) {
  const FileDef& d = fileDef(file);
  const QString path = QDir(folder()).filePath(QLatin1String(d.physical) + QStringLiteral(".db"));
  {
    sql::Connection c;
    // All rows are committed in one transaction at the end, so an interrupted build shows fewer
    // than n rows here and is made again.
    if (QFileInfo::exists(path) && c.open(path, SQLITE_OPEN_READONLY) == SQLITE_OK && rows(c, d.label) >= n) return;
  }
  // The log and shared-memory files go too, since a log left from the old database must not be
  // applied to the new one.
  for (const char* side : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(side));
  {
    // The store context ends with this block, before the bare connection starts changing the file.
    QuietSink sink;
    StoreContext ctx(StoreConfig{folder(), QString(), 2000}, sink);
    if (!ctx.file(file).ensureOpen()) std::abort();
  }
  sql::Connection c;
  c.open(path, SQLITE_OPEN_READWRITE);
  // The CREATE INDEX texts must be read before the drops below, because dropping an index also
  // removes its row from sqlite_master.
  QStringList keys;
  {
    sql::Statement st =
        c.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"));
    st.bind(1, QString::fromLatin1(d.label));
    while (st.step() == SQLITE_ROW) keys << st.column(0).toString();
  }
  c.exec(QStringLiteral("PRAGMA synchronous=OFF; BEGIN"));
  // Surnames arrive in random order, so keeping the index up to date row by row would cost far
  // more than one sorted build at the end. The auto-number key is left in place.
  for (const KeyDef& k : d.keys)
    if (!k.autoNumber) c.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QLatin1String(k.name)));
  QString marks;
  // One mark per field, so three fields give ?,?,? in the statement. The INSERT names no columns,
  // so bindRow must bind in the table's column order.
  for (size_t i = 0; i < d.fields.size(); ++i) marks += i ? QStringLiteral(",?") : QStringLiteral("?");
  sql::Statement ins = c.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(QLatin1String(d.label), marks));
  // The fixed seed makes each build produce the same rows. The generator runs on from row to row,
  // so adding or moving a draw in bindRow changes all the data after it.
  std::mt19937 rng(42);
  for (qint64 i = 1; i <= n; ++i) {
    // A statement that has been stepped must be reset before SQLite accepts new bindings.
    ins.reset();
    bindRow(ins, i, rng);
    if (ins.step() != SQLITE_DONE) std::abort();
  }
  // Lets go of the insert statement before the indexes are created and the transaction ends.
  ins = sql::Statement();
  for (const QString& k : keys) c.exec(k);
  c.exec(QStringLiteral("COMMIT"));
}

void buildFixtures() {
  static bool built = false;
  // Each benchmark calls this before its timed loop, and the library may run a benchmark function
  // several times to settle its iteration count. The flag keeps later calls from checking the
  // files again.
  if (built) return;
  built = true;
  QDir().mkpath(folder());
  build(FileId::Contacts, kContacts, [](sql::Statement& st, qint64 i, std::mt19937& rng) {
    // The loop counter is the record number, which gives the unbroken range 1 to n that the
    // fetches rely on.
    st.bind(1, i);
    st.bind(2, surname(rng));
    st.bind(3, QStringLiteral("Name%1").arg(rng() % 5000));
    st.bind(4, QStringLiteral("C%1").arg(i % 1000));
    st.bind(5, QStringLiteral("021 555 %1").arg(i % 10000));
    st.bind(6, QString());
    st.bind(7, QStringLiteral("082%1").arg(i % 10000000));
    st.bind(8, QStringLiteral("someone%1@example.org").arg(i));
    st.bind(9, QString());
    st.bind(10, i % 100 == 0 ? QStringLiteral("A longer note on this contact.") : QString());
  });
  build(FileId::PNotas, kNotes, [](sql::Statement& st, qint64 i, std::mt19937& rng) {
    st.bind(1, i);
    st.bind(2, surname(rng));
    st.bind(3, qint64(rng() % 150));
    st.bind(4, QStringLiteral("%1").arg(rng() % 40));
    // Every fourth note is long, 500 of the 2,000, and every eighth also has a long text in the
    // next field. Record 4 carries 64,000 characters, record 8 carries 128,000 and record 5 only
    // the short note.
    st.bind(5, i % 4 == 0 ? QString(64000, QLatin1Char('n')) : QStringLiteral("A short note."));
    st.bind(6, i % 8 == 0 ? QString(64000, QLatin1Char('x')) : QString());
  });
}

// --- the store ---------------------------------------------------------------

struct StoreSide {
  // Must stay above ctx, which is constructed from it: members are built in the order they are
  // declared and destroyed in reverse.
  QuietSink sink;
  StoreContext ctx{StoreConfig{folder(), QString(), 2000}, sink};
  FileManager& file(FileId id) {
    FileManager& f = ctx.file(id);
    // Opening happens here, ahead of the timed loop, so its cost is not in the figures.
    if (!f.ensureOpen()) std::abort();
    return f;
  }
};

// --- bare SQLite -------------------------------------------------------------

struct BareSide {
  sql::Connection c;
  explicit BareSide(FileId id) {
    const FileDef& d = fileDef(id);
    c.open(QDir(folder()).filePath(QLatin1String(d.physical) + QStringLiteral(".db")), SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(c.db(), 2000);
    // In WAL mode, FULL syncs the log at every commit; with NORMAL a commit could be lost on power
    // failure and the adds would no longer be durable.
    c.exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL"));
  }
  // The caller owns the statement and must finalize it before the BareSide goes. The persistent
  // flag tells SQLite that it will be kept and reused many times.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(c.db(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) std::abort();
    return s;
  }
};

void bindText(sqlite3_stmt* s, int i, const QString& v) {
  const QByteArray u = v.toUtf8();
  // SQLite has to take its own copy, because the UTF-8 buffer is gone when this function returns.
  sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Every column of the current row as the program would hold it.
void readRow(sqlite3_stmt* s, std::vector<QVariant>* out) {
  const int n = sqlite3_column_count(s);
  // A vector passed in again keeps its storage, so repeated fetches do not allocate it anew.
  out->resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    // Whatever is not an integer is read as text, and NULL becomes an empty string. The values are
    // copies and outlive the reset of the statement.
    if (sqlite3_column_type(s, i) == SQLITE_INTEGER)
      (*out)[size_t(i)] = qint64(sqlite3_column_int64(s, i));
    else
      (*out)[size_t(i)] =
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
  }
}

// --- adds --------------------------------------------------------------------

void fillContact(RecordBuffer& r, qint64 i) {
  // The record number is not set here, and the remaining fields stay as clear() left them.
  r.set(COT::Surname, QStringLiteral("Benchmark"));
  r.set(COT::Name, QStringLiteral("Name%1").arg(i));
  r.set(COT::Email, QStringLiteral("bench%1@example.org").arg(i));
}

void BM_Add_Store(benchmark::State& state) {
  buildFixtures();
  StoreSide s;
  FileManager& f = s.file(FileId::Contacts);
  qint64 i = 0;
  for (auto _ : state) {
    f.record().clear();
    fillContact(f.record(), ++i);
    if (!f.insert()) state.SkipWithError("insert failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Add_Bare(benchmark::State& state) {
  buildFixtures();
  BareSide b(FileId::Contacts);
  sqlite3_stmt* maxSt = b.prepare("SELECT RecNumber FROM Contacts ORDER BY RecNumber DESC LIMIT 1");
  sqlite3_stmt* ins = b.prepare(
      "INSERT INTO Contacts (RecNumber, Surname, Name, Code, TelNumber, FaxNumber, CellNumber, Email, Tag, Memo) "
      "VALUES (?, ?, ?, '', '', '', '', ?, '', '')");
  qint64 i = 0;
  for (auto _ : state) {
    ++i;
    // Takes the write lock before the highest number is read, so no other writer can pick the same
    // number between the read and the insert.
    sqlite3_exec(b.c.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_step(maxSt);
    // With 1,000,000 as the highest number the new record gets 1,000,001. The fixture is never
    // empty, so there is a row to read.
    const qint64 next = sqlite3_column_int64(maxSt, 0) + 1;
    // Ends the read; without it the next iteration's step would go on from this row instead of
    // looking up the new highest number.
    sqlite3_reset(maxSt);
    sqlite3_bind_int64(ins, 1, next);
    bindText(ins, 2, QStringLiteral("Benchmark"));
    bindText(ins, 3, QStringLiteral("Name%1").arg(i));
    bindText(ins, 4, QStringLiteral("bench%1@example.org").arg(i));
    if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(ins);
    sqlite3_exec(b.c.db(), "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(maxSt);
  sqlite3_finalize(ins);
  state.SetItemsProcessed(state.iterations());
}

// A form's insert: the number reserved first (added at once), the record
// written over it when the form saves.
void BM_AddReserved_Store(benchmark::State& state) {
  buildFixtures();
  StoreSide s;
  FileManager& f = s.file(FileId::PNotas);
  for (auto _ : state) {
    if (!f.prime()) state.SkipWithError("prime failed");
    f.record().set(PNO::Book, QStringLiteral("Romans"));
    f.record().set(PNO::Notes, QStringLiteral("A note written in the benchmark."));
    if (!f.insert()) state.SkipWithError("insert failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AddReserved_Bare(benchmark::State& state) {
  buildFixtures();
  BareSide b(FileId::PNotas);
  sqlite3_stmt* maxSt = b.prepare("SELECT RecNumber FROM PNotas ORDER BY RecNumber DESC LIMIT 1");
  sqlite3_stmt* ins = b.prepare("INSERT INTO PNotas (RecNumber) VALUES (?)");
  sqlite3_stmt* upd = b.prepare(
      "UPDATE PNotas SET RecNumber = ?, Book = ?, Chap = 0, Verse = '', Notes = ?, CrossRef = '' WHERE rowid = ?");
  for (auto _ : state) {
    sqlite3_exec(b.c.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_step(maxSt);
    const qint64 next = sqlite3_column_int64(maxSt, 0) + 1;
    sqlite3_reset(maxSt);
    sqlite3_bind_int64(ins, 1, next);
    if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(ins);
    sqlite3_exec(b.c.db(), "COMMIT", nullptr, nullptr, nullptr);
    // The reservation is already committed, and the update runs outside BEGIN, so it commits by
    // itself. Each iteration therefore pays for two durable commits. The row is found by rowid,
    // which relies on rowid and RecNumber being equal.
    sqlite3_bind_int64(upd, 1, next);
    bindText(upd, 2, QStringLiteral("Romans"));
    bindText(upd, 3, QStringLiteral("A note written in the benchmark."));
    sqlite3_bind_int64(upd, 4, next);
    if (sqlite3_step(upd) != SQLITE_DONE) state.SkipWithError("update failed");
    sqlite3_reset(upd);
  }
  sqlite3_finalize(maxSt);
  sqlite3_finalize(ins);
  sqlite3_finalize(upd);
  state.SetItemsProcessed(state.iterations());
}

// --- fetch by record number --------------------------------------------------

void BM_Fetch_Store(benchmark::State& state) {
  buildFixtures();
  const FileId id = state.range(0) ? FileId::PNotas : FileId::Contacts;
  const qint64 n = state.range(0) ? kNotes : kContacts;
  StoreSide s;
  FileManager& f = s.file(id);
  // The bare side uses the same seed, so both draw the same sequence of record numbers.
  std::mt19937 rng(7);
  for (auto _ : state)
    if (!f.fetchRecord(1 + qint64(rng() % n))) state.SkipWithError("fetch failed");
}

void BM_Fetch_Bare(benchmark::State& state) {
  buildFixtures();
  const FileId id = state.range(0) ? FileId::PNotas : FileId::Contacts;
  const qint64 n = state.range(0) ? kNotes : kContacts;
  BareSide b(id);
  sqlite3_stmt* st =
      b.prepare(state.range(0) ? "SELECT * FROM PNotas WHERE rowid = ?" : "SELECT * FROM Contacts WHERE rowid = ?");
  std::mt19937 rng(7);
  std::vector<QVariant> row;
  for (auto _ : state) {
    // The remainder runs from 0 to n - 1, so with 2,000 notes the numbers are 1 to 2,000. Records
    // added by other benchmarks lie above n and are not drawn.
    sqlite3_bind_int64(st, 1, 1 + qint64(rng() % n));
    if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("fetch failed");
    readRow(st, &row);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

// --- key pages -----------------------------------------------------------------

enum Page { First, Next, Middle };

// The surname and record number of the row at a position in KeySurname order.
std::pair<QString, qint64> rowAt(qint64 offset) {
  BareSide b(FileId::Contacts);
  // OFFSET steps over every skipped entry, which is slow for the middle of the file, so callers
  // look the row up before their timed loop.
  sqlite3_stmt* st = b.prepare("SELECT Surname, rowid FROM Contacts ORDER BY Surname, rowid LIMIT 1 OFFSET ?");
  sqlite3_bind_int64(st, 1, offset);
  sqlite3_step(st);
  std::pair<QString, qint64> r{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                               sqlite3_column_int64(st, 1)};
  sqlite3_finalize(st);
  return r;
}

void BM_Page_Store(benchmark::State& state) {
  buildFixtures();
  const Page page = Page(state.range(0));
  // Offsets count from 0, so 29 is the 30th row, the last of the first page, and the next page
  // starts at the 31st. The row is looked up on each call because the add benchmarks put more rows
  // into this table.
  const auto bound = rowAt(page == Next ? 29 : kContacts / 2);
  StoreSide s;
  FileManager& f = s.file(FileId::Contacts);
  PageRequest req;
  req.order = keyOrder(COT::KeySurname);
  req.limit = 30;
  if (page == Next) {
    req.from = PageRequest::From::After;
    req.bound = {bound.first};
    // The surname alone does not mark a place among rows that share it; the record number does.
    req.boundRecno = bound.second;
  } else if (page == Middle) {
    req.from = PageRequest::From::AtOrAfter;
    req.bound = {bound.first};
  }
  std::vector<Row> rows;
  for (auto _ : state) {
    if (!f.readPage(req, &rows) || rows.size() != 30) state.SkipWithError("page failed");
  }
}

void BM_Page_Bare(benchmark::State& state) {
  buildFixtures();
  const Page page = Page(state.range(0));
  const auto bound = rowAt(page == Next ? 29 : kContacts / 2);
  BareSide b(FileId::Contacts);
  const char* cols =
      "SELECT rowid, RecNumber, Surname, Name, Code, TelNumber, FaxNumber, CellNumber, Email, Tag FROM Contacts ";
  // The plain Surname >= ?1 gives the index one starting point, which the OR part alone would not.
  // The OR part then drops rows up to the bound: after Bo with rowid 40, Bo 40 is left out and Bo
  // 41 is kept. The middle page has no rowid test, so it starts at the first row with that
  // surname.
  const std::string sql =
      std::string(cols) + (page == First  ? "ORDER BY Surname, rowid LIMIT 30"
                           : page == Next ? "WHERE Surname >= ?1 AND (Surname > ?1 OR (Surname = ?1 AND rowid > ?2)) "
                                            "ORDER BY Surname, rowid LIMIT 30"
                                          : "WHERE Surname >= ?1 ORDER BY Surname, rowid LIMIT 30");
  sqlite3_stmt* st = b.prepare(sql.c_str());
  std::vector<std::vector<QVariant>> rows;
  for (auto _ : state) {
    // The first page's statement has no parameters to bind.
    if (page != First) bindText(st, 1, bound.first);
    if (page == Next) sqlite3_bind_int64(st, 2, bound.second);
    rows.clear();
    while (sqlite3_step(st) == SQLITE_ROW) {
      rows.emplace_back();
      readRow(st, &rows.back());
    }
    sqlite3_reset(st);
    if (rows.size() != 30) state.SkipWithError("page failed");
  }
  sqlite3_finalize(st);
}

}  // namespace

// Adds spend much of their time waiting for the disk, which CPU time would not show, so they are
// measured by the wall clock.
BENCHMARK(BM_Add_Bare)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Add_Store)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AddReserved_Bare)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AddReserved_Store)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
// Argument 0 fetches from Contacts, 1 from PNotas with its long memos.
BENCHMARK(BM_Fetch_Bare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fetch_Store)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page_Bare)->Arg(First)->Arg(Next)->Arg(Middle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page_Store)->Arg(First)->Arg(Next)->Arg(Middle)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
