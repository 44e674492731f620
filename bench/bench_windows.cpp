// The list window over 100 and 1,000,000 records: open to the first page
// painted, Page Down, End, Home, a locator jump to the middle and a thumb
// drag to the middle, each measured end to end (event in, page painted) next
// to the same view's repaint alone and a bare OFFSET page query to the
// middle, in the same run. Movements end in a synchronous repaint of the
// list, which paints whatever else in the window is dirty with it (the
// position bar, the header). Opening ends when the window has been shown and
// painted with its first page (checked); closing it is not timed. Counter
// "listKB" is the resident memory a list adds over its file (open, End, a
// thumb drag, a locator jump).
//
// The 1,000,000-record file is built once in $TMPDIR/vs-bench-windows and
// kept for later runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <map>
#include <optional>

#include "Resources.h"
#include "data/Fields.h"
#include "data/Sqlite.h"
#include "notes/BookLists.h"
#include "platform/Fonts.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

using namespace vs;

namespace {

class QuietSink : public MessageSink {
 public:
  Answer show(const Message& m) override { return m.defaultAnswer; }
};

QuietSink sink;

QString folderFor(int rows) {
  const QString dir = QDir::temp().filePath(QStringLiteral("vs-bench-windows/%1").arg(rows));
  QDir().mkpath(dir);
  return dir;
}

// A random book name of capitals, so the locator's letters spread evenly.
QString randomName(QRandomGenerator& rng) {
  QString s;
  for (int i = 0; i < 12; ++i) s += QChar('A' + rng.bounded(26));
  return s;
}

// The folder holding an NTBooks file of `rows` records.
QString folder(int rows) {
  static std::map<int, QString> made;
  if (auto it = made.find(rows); it != made.end()) return it->second;
  const QString dir = folderFor(rows);
  StoreConfig cfg;
  cfg.folder = dir;
  {
    StoreContext store(cfg, sink);
    FileManager& f = store.file(FileId::NTBooks);
    f.ensureOpen();
    qint64 n = 0;
    f.count(nullptr, &n);
    if (n != rows) {
      sqlite3* db = nullptr;
      sqlite3_open(qPrintable(QDir(dir).filePath(QStringLiteral("NTBooks.db"))), &db);
      sql::registerCollation(db);
      sqlite3_exec(db, "DELETE FROM NTBooks; BEGIN", nullptr, nullptr, nullptr);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO NTBooks (RecNo, Book) VALUES (?, ?)", -1, &st, nullptr);
      QRandomGenerator rng(42);
      for (int i = 1; i <= rows; ++i) {
        const QByteArray name = randomName(rng).toUtf8();
        sqlite3_bind_int64(st, 1, i);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
      sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
  }
  made[rows] = dir;
  return dir;
}

// The NTBooks list in book-name order, sized to show about 30 rows.
ListConfig benchList() {
  ListConfig c = notes::ntBooksConfig();
  c.procedure = QStringLiteral("BenchBooks");
  c.tabs = {TabConfig{QStringLiteral("&1) KeyBook"), BOO2::KeyBook, std::nullopt, nullptr}};
  c.size = {224, 420};
  c.list = {8, 30, 208, 346};
  c.buttons.view.rect.y = c.buttons.insert.rect.y = c.buttons.change.rect.y = c.buttons.remove.rect.y = 380;
  c.buttons.close.rect.y = c.buttons.help.rect.y = 400;
  return c;
}

struct Open {
  explicit Open(int rows) : ctx(env(rows), QStringLiteral("bench"), 25000) {
    list = ListWindow::open(benchList(), ProcedureCall{ctx, {}, nullptr, [] {}});
    QCoreApplication::processEvents();
  }
  ~Open() {
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static Environment& env(int rows) {
    static std::map<int, Environment> envs;
    Environment& e = envs[rows];
    e.store.folder = folder(rows);
    e.sink = &sink;
    return e;
  }
  void repaint() { list->view()->viewport()->repaint(); }
  void key(int k, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(list->view(), &press);
    repaint();
  }
  Context ctx;
  ListWindow* list;
};

qint64 residentKB() {
  QFile f(QStringLiteral("/proc/self/status"));
  f.open(QIODevice::ReadOnly);
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return 0;
}

void BM_Repaint(benchmark::State& state) {
  Open o(int(state.range(0)));
  for (auto _ : state) o.repaint();
  state.counters["rows"] = o.list->model().rows();
}

// Counts the paintings of a list's rows: paint events of a list view's
// viewport while its model holds a page.
class PagePaints : public QObject {
 public:
  PagePaints() { qApp->installEventFilter(this); }
  ~PagePaints() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint)
      if (auto* v = qobject_cast<BrowseView*>(o->parent());
          v && o == v->viewport() && v->browseModel() && !v->browseModel()->isEmpty())
        ++count;
    return false;
  }
};

void BM_OpenToFirstPage(benchmark::State& state) {
  const int rows = int(state.range(0));
  { Open warm(rows); }
  const qint64 before = residentKB();
  qint64 added = 0;
  PagePaints paints;
  for (auto _ : state) {
    paints.count = 0;
    std::optional<Open> o(std::in_place, rows);  // opened, shown, events delivered
    state.PauseTiming();
    if (paints.count == 0) {
      state.SkipWithError("the first page was not painted while opening");
      break;
    }
    o->key(Qt::Key_End);
    o->list->model().toPosition(o->list->model().estimatedTotal() / 2);
    o->key(0, QStringLiteral("M"));
    added = std::max(added, residentKB() - before);
    o.reset();
    state.ResumeTiming();
  }
  state.counters["listKB"] = double(added);
}

void BM_PageDown(benchmark::State& state) {
  Open o(int(state.range(0)));
  for (auto _ : state) {
    o.key(Qt::Key_PageDown);
    state.PauseTiming();
    BrowseModel& m = o.list->model();
    if (m.estimatedPosition() + 2 * m.pageSize() >= m.estimatedTotal()) m.toStart();
    state.ResumeTiming();
  }
}

void BM_End(benchmark::State& state) {
  Open o(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    o.list->model().toStart();
    state.ResumeTiming();
    o.key(Qt::Key_End);
  }
}

void BM_Home(benchmark::State& state) {
  Open o(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    o.list->model().toEnd();
    state.ResumeTiming();
    o.key(Qt::Key_Home);
  }
}

void BM_LocatorToMiddle(benchmark::State& state) {
  Open o(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    o.list->model().toStart();
    state.ResumeTiming();
    o.key(0, QStringLiteral("M"));
  }
}

void BM_ThumbToMiddle(benchmark::State& state) {
  Open o(int(state.range(0)));
  QScrollBar* bar = o.list->view()->positionBar();
  for (auto _ : state) {
    state.PauseTiming();
    o.list->model().toStart();
    state.ResumeTiming();
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum() / 2);
    bar->setSliderDown(false);  // released: the list reads by position
    o.repaint();
  }
}

// Baseline: a bare page query at OFFSET n/2 in the same order.
void BM_BareOffsetPage(benchmark::State& state) {
  const int rows = int(state.range(0));
  sqlite3* db = nullptr;
  sqlite3_open_v2(qPrintable(QDir(folder(rows)).filePath(QStringLiteral("NTBooks.db"))), &db, SQLITE_OPEN_READONLY,
                  nullptr);
  sql::registerCollation(db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid, RecNo, Book FROM NTBooks ORDER BY Book, rowid LIMIT 30 OFFSET ?", -1, &st,
                     nullptr);
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, rows / 2);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++n;
    sqlite3_reset(st);
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(100)->Arg(1000000)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_Repaint)->Apply(sizes);
BENCHMARK(BM_OpenToFirstPage)->Apply(sizes);
BENCHMARK(BM_PageDown)->Apply(sizes);
BENCHMARK(BM_End)->Apply(sizes);
BENCHMARK(BM_Home)->Apply(sizes);
BENCHMARK(BM_LocatorToMiddle)->Apply(sizes);
BENCHMARK(BM_ThumbToMiddle)->Apply(sizes);
BENCHMARK(BM_BareOffsetPage)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  initResources();
  platform::registerFontSubstitutes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
