// TagAll over 100,000 untagged contacts, each read and written through the
// store inside the run's one transaction behind the progress window, against
// the baseline of one bare SQLite UPDATE ... WHERE Tag = '' in one
// transaction on a copy of the same file, in the same run. The TagAll run
// also reports the longest the event loop went without turning
// (max_stall_ms), which is what keeps the progress window and its Cancel
// button responsive. UntagAll over the same untagged file walks every
// contact and writes none: the reading part of the run.
//
// The contacts file is built once (kept in $TMPDIR/vs-bench-contacts between
// runs); each iteration works on a fresh copy of it, made outside the timing.
//
//   ./bench_contacts --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "Resources.h"
#include "contacts/Contacts.h"
#include "data/Fields.h"
#include "data/Sqlite.h"
#include "shell/windows/Context.h"
#include "shell/windows/Procedures.h"

namespace {

constexpr int kContacts = 100000;

class SilentSink : public vs::MessageSink {
 public:
  vs::Answer show(const vs::Message& m) override {
    std::fprintf(stderr, "message: %s: %s\n", qPrintable(m.title), qPrintable(m.text));
    return m.defaultAnswer;
  }
};

QString folder(const QString& name) {
  const QString dir = QDir::temp().filePath(QStringLiteral("vs-bench-contacts/") + name);
  QDir().mkpath(dir);
  return dir;
}
QString templateFile() { return QDir(folder(QStringLiteral("template"))).filePath(QStringLiteral("Contacts.db")); }
QString runFile() { return QDir(folder(QStringLiteral("run"))).filePath(QStringLiteral("Contacts.db")); }

// Creates the contacts file through the store, then fills it in one
// transaction: surnames, names, numbers, an address and a short memo each.
void buildTemplate() {
  SilentSink sink;
  vs::StoreConfig config;
  config.folder = folder(QStringLiteral("template"));
  {
    vs::StoreContext ctx(config, sink);
    vs::FileManager& f = ctx.file(vs::COT::File);
    f.open();
    qint64 n = 0;
    if (f.ensureOpen() && f.count(nullptr, &n) && n == kContacts) return;
    f.close();
  }
  QFile::remove(templateFile());
  {
    vs::StoreContext ctx(config, sink);
    vs::FileManager& f = ctx.file(vs::COT::File);
    f.open();
    (void)f.ensureOpen();
    f.close();
  }
  std::fprintf(stderr, "building %d contacts in %s ...\n", kContacts, qPrintable(config.folder));
  vs::sql::Connection db;
  db.open(templateFile(), SQLITE_OPEN_READWRITE);
  vs::sql::registerCollation(db.db());
  const char* surnames[] = {"Mokoena", "Botha", "Naidoo", "Smith", "Dlamini", "van der Merwe", "Khumalo", "Pillay"};
  db.exec(QStringLiteral("BEGIN"));
  for (qint64 r = 1; r <= kContacts; ++r) {
    vs::sql::Statement st = db.prepare(
        QStringLiteral("INSERT INTO \"Contacts\" (\"RecNumber\",\"Surname\",\"Name\",\"Code\",\"TelNumber\","
                       "\"FaxNumber\",\"CellNumber\",\"Email\",\"Tag\",\"Memo\") VALUES (?,?,?,?,?,?,?,?,?,?)"));
    st.bind(1, r);
    st.bind(2, QString::fromLatin1(surnames[r % 8]) + QString::number(r));
    st.bind(3, QStringLiteral("Member"));
    st.bind(4, QStringLiteral("M%1").arg(r % 1000));
    st.bind(5, QStringLiteral("011 555 %1").arg(r % 10000, 4, 10, QLatin1Char('0')));
    st.bind(6, QString());
    st.bind(7, QStringLiteral("082%1").arg(r % 10000000, 7, 10, QLatin1Char('0')));
    st.bind(8, QStringLiteral("member%1@example.org").arg(r));
    st.bind(9, QString());
    st.bind(10, QStringLiteral("Joined in %1; visits on Tuesdays.").arg(1990 + r % 35));
    st.step();
  }
  db.exec(QStringLiteral("COMMIT"));
}

// A fresh copy of the template, its log and shared memory gone with the
// old copy (no connection has either file open here).
void freshCopy() {
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(runFile() + QString::fromLatin1(suffix));
  QFile::copy(templateFile(), runFile());
}

struct Fixture {
  Fixture() {
    vs::initResources();
    vs::contacts::registerProcedures();
    buildTemplate();
    env.store.folder = folder(QStringLiteral("run"));
    env.sink = &sink;
    ini = std::make_unique<QSettings>(QDir(env.store.folder).filePath(QStringLiteral("Vellumstone.INI")),
                                      QSettings::IniFormat);
    env.ini = ini.get();
  }
  SilentSink sink;
  vs::Environment env;
  std::unique_ptr<QSettings> ini;
};

Fixture* fixture = nullptr;

// Runs `process` on a fresh copy of the file; the longest event-loop stall
// seen goes into the counters.
void runProcess(benchmark::State& state, const QString& process) {
  double maxStall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshCopy();
    state.ResumeTiming();
    vs::Context ctx(fixture->env, QStringLiteral("Contacts"), 25000);
    bool done = false;
    // A zero timer runs once every time the event loop turns; the longest
    // gap between two runs is the longest the window could not react.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      maxStall = std::max(maxStall, double(now - last) / 1e6);
      last = now;
    });
    probe.start();
    vs::Procedures::call(ctx, process, nullptr, {}, [&] { done = true; });
    last = clock.nsecsElapsed();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
  }
  state.counters["max_stall_ms"] = maxStall;
  state.counters["records"] = kContacts;
}

void BM_TagAll(benchmark::State& state) { runProcess(state, QStringLiteral("TagAll")); }
// The same walk with nothing to write (no contact is tagged): the share of
// the run that is reading.
void BM_UntagAllNoneTagged(benchmark::State& state) { runProcess(state, QStringLiteral("UntagAll")); }

void BM_BareUpdate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    freshCopy();
    state.ResumeTiming();
    vs::sql::Connection db;
    db.open(runFile(), SQLITE_OPEN_READWRITE);
    vs::sql::registerCollation(db.db());
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    db.exec(QStringLiteral("UPDATE \"Contacts\" SET \"Tag\" = '>' WHERE \"Tag\" = ''"));
    db.exec(QStringLiteral("COMMIT"));
    db.close();
  }
  state.counters["records"] = kContacts;
}

BENCHMARK(BM_BareUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TagAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UntagAllNoneTagged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Fixture f;
  fixture = &f;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fixture = nullptr;
  return 0;
}
