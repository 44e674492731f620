// Export and import of 100,000 contacts as CSV against bare SQLite doing
// the same work in the same run: for export, a SELECT of every column in
// record order with the same quoting by hand; for import, the lines split
// at their commas and added with one prepared INSERT in one transaction.
// The store's side also parses every value, checks it against its field,
// numbers each record and adds it in a savepoint of its own.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "data/Sqlite.h"
#include "data/Store.h"
#include "exchange/Exchange.h"

using namespace vs;

namespace {

// Times CSV export and import through the store and through bare SQLite on the same data. One
// fixture, built on first use, holds a filled contacts file, an empty one and the CSV that the
// store exported from the filled one. Both exports read the filled file into memory; both imports
// take that CSV and add it to a new copy of the empty file. Each benchmark fetches the fixture
// before its loop, so building it is never timed.
constexpr qint64 kContacts = 100000;

// Prints messages to standard error and answers No, so nothing waits for a user.
class QuietSink : public MessageSink {
 public:
  Answer show(const Message& m) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
    return Answer::No;
  }
};

QString dbPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("Contacts.db")); }

// An empty Contacts file made by the store (schema, owner password).
void makeEmpty(const QString& folder) {
  // The context ends with this function, so the store is done with the file before the fixture
  // fills or copies it.
  QuietSink sink;
  StoreContext ctx(StoreConfig{folder, QString(), 2000}, sink);
  if (!ctx.file(FileId::Contacts).ensureOpen()) std::abort();
}

// The order matters: both files are made first, the rows are committed next, and only then does
// the store export them. The import benchmarks thus read what the store itself writes.
struct Fixture {
  QTemporaryDir data, empty;
  QByteArray csv;
  Fixture() {
    makeEmpty(data.path());
    makeEmpty(empty.path());
    sql::Connection c;
    c.open(dbPath(data.path()), SQLITE_OPEN_READWRITE);
    c.exec(QStringLiteral("BEGIN"));
    // No columns are named, so the ten values must follow the table's own column order.
    sql::Statement ins = c.prepare(QStringLiteral("INSERT INTO Contacts VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (qint64 i = 1; i <= kContacts; ++i) {
      // SQLite refuses new bindings on a statement that has been stepped until it is reset.
      ins.reset();
      ins.bind(1, i);
      // The remainders make values repeat: record 7919 gets Surname0 and record 7920 Surname1
      // again. No value holds a comma, a quote or a line break, which BM_ImportBare relies on.
      ins.bind(2, QStringLiteral("Surname%1").arg(i % 7919));
      ins.bind(3, QStringLiteral("Name%1").arg(i % 5000));
      ins.bind(4, QStringLiteral("C%1").arg(i % 1000));
      ins.bind(5, QStringLiteral("021 555 %1").arg(i % 10000));
      ins.bind(6, QString());
      ins.bind(7, QStringLiteral("082%1").arg(i % 10000000));
      ins.bind(8, QStringLiteral("someone%1@example.org").arg(i));
      ins.bind(9, i % 3 == 0 ? QStringLiteral(">") : QString());
      ins.bind(10, i % 100 == 0 ? QStringLiteral("A longer note on this contact.") : QString());
      if (ins.step() != SQLITE_DONE) std::abort();
    }
    // Lets go of the insert before the transaction is committed.
    ins = sql::Statement();
    c.exec(QStringLiteral("COMMIT"));
    QuietSink sink;
    StoreContext ctx(StoreConfig{data.path(), QString(), 2000}, sink);
    QBuffer out(&csv);
    out.open(QIODevice::WriteOnly);
    if (!exchange::exportRecords(ctx.file(FileId::Contacts), exchange::Format::Csv, {}, out).error.isEmpty())
      std::abort();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Text with a comma, quote or line break is wrapped in quotes and its own quotes are doubled, so
// a,"b" becomes "a,""b""". Other text passes unchanged.
QString quoted(const QString& s) {
  if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r')) return s;
  QString q = s;
  q.replace(u'"', QLatin1String("\"\""));
  return u'"' + q + u'"';
}

void BM_ExportStore(benchmark::State& state) {
  Fixture& f = fixture();
  QuietSink sink;
  StoreContext ctx(StoreConfig{f.data.path(), QString(), 2000}, sink);
  for (auto _ : state) {
    // A new buffer each round, so no round gains from memory the one before had grown.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const exchange::ExportResult r =
        exchange::exportRecords(ctx.file(FileId::Contacts), exchange::Format::Csv, {}, out);
    // Fewer records than the fixture holds would make the time meaningless.
    if (r.written != kContacts) state.SkipWithError("export failed");
    benchmark::DoNotOptimize(bytes.size());
  }
}

void BM_ExportBare(benchmark::State& state) {
  Fixture& f = fixture();
  sql::Connection c;
  // The connection is opened once outside the loop, while the SELECT is prepared anew each round.
  c.open(dbPath(f.data.path()), SQLITE_OPEN_READONLY);
  for (auto _ : state) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    out.write(
        "COT:RecNumber,COT:Surname,COT:Name,COT:Code,COT:TelNumber,COT:FaxNumber,COT:CellNumber,COT:Email,"
        "COT:Tag,COT:Memo\r\n");
    sql::Statement st = c.prepare(QStringLiteral("SELECT * FROM Contacts ORDER BY rowid"));
    QString text;
    while (st.step() == SQLITE_ROW) {
      // Column 0 is the record number and needs no quoting; the other nine are read as text.
      QString line = QString::number(st.columnInt(0));
      for (int i = 1; i < 10; ++i) {
        st.columnText(i, &text);
        line += u',' + quoted(text);
      }
      line += QLatin1String("\r\n");
      out.write(line.toUtf8());
    }
    benchmark::DoNotOptimize(bytes.size());
  }
}

// A fresh empty file for each round, copied outside the timing.
void freshTarget(QTemporaryDir* target) { QFile::copy(dbPath(fixture().empty.path()), dbPath(target->path())); }

void BM_ImportStore(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    // Held by pointer so that the folder can be deleted at a chosen point, while the timing is
    // paused.
    auto target = std::make_unique<QTemporaryDir>();
    freshTarget(target.get());
    state.ResumeTiming();
    QuietSink sink;
    const exchange::ImportResult r = exchange::importBytes(StoreConfig{target->path(), QString(), 2000}, sink,
                                                           FileId::Contacts, exchange::Format::Csv, f.csv, {});
    if (r.added != kContacts) state.SkipWithError("import failed");
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
}

void BM_ImportBare(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<QTemporaryDir>();
    freshTarget(target.get());
    state.ResumeTiming();
    {
      // The inner block ends the connection while the clock still runs and before the folder is
      // removed.
      sql::Connection c;
      c.open(dbPath(target->path()), SQLITE_OPEN_READWRITE);
      c.exec(QStringLiteral("BEGIN IMMEDIATE"));
      sql::Statement ins = c.prepare(QStringLiteral("INSERT INTO Contacts VALUES (?,?,?,?,?,?,?,?,?,?)"));
      // Splitting at every CRLF works because no value contains one; the empty part after the last
      // line is dropped.
      const QStringList lines = QString::fromUtf8(f.csv).split(QLatin1String("\r\n"), Qt::SkipEmptyParts);
      for (qsizetype l = 1; l < lines.size(); ++l) {
        const QStringList cells = lines[l].split(u',');
        ins.reset();
        ins.bind(1, l);
        // Cell i goes to parameter i + 1, as SQLite counts parameters from 1; value gives an empty
        // string if a cell is missing.
        for (int i = 1; i < 10; ++i) ins.bind(i + 1, cells.value(i));
        if (ins.step() != SQLITE_DONE) state.SkipWithError("insert failed");
      }
      ins = sql::Statement();
      c.exec(QStringLiteral("COMMIT"));
    }
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
}

}  // namespace

// The round counts are fixed here instead of being left to the library to choose.
BENCHMARK(BM_ExportStore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportBare)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportStore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportBare)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
