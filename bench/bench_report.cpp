// The report engine against bare Qt: a 1,000-page period report (40,000
// rows of the Bible study layout) written as a PDF, against QPdfWriter
// drawing the same texts at the same places; the QPDF step against the
// render; the preview's first page against painting one page; and the
// memory the window flow holds for its pages, 10 pages against 1,000.
//
//   ./bench_report --benchmark_counters_tabular=true
//
// Run without QT_QPA_PLATFORM, it uses the offscreen platform with a
// 1920 x 1080 screen.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTemporaryDir>
#include <qpdf/QPDF.hh>

#include "data/Fields.h"
#include "platform/Fonts.h"
#include "shell/report/PageStore.h"
#include "shell/report/PdfOutput.h"
#include "shell/report/PreRenderer.h"
#include "shell/report/PreviewWindow.h"

using namespace vs;
using namespace vs::report;

namespace {

constexpr int kRows = 40000;

PageLayout periodLayout() {
  PageLayout l;
  l.name = QStringLiteral("BStudy Report");
  l.font = {QStringLiteral("Verdana"), 10};
  l.bodyLeft = 0.240;
  l.bodyTop = 1.208;
  l.bodyWidth = 8.031;
  l.bodyHeight = 9.823;
  const FontSpec title{QStringLiteral("Verdana"), 12, true};
  l.header = {0.240, 0.250, 8.021, 0.927, FontSpec{QStringLiteral("MS Sans Serif"), 8}, {}};
  l.header.items = {
      Item::label(0.031, 0.031, 8.0, 0.2, QStringLiteral("BIBLE STUDY FOR THE PERIOD")).withFont(title).centred(),
      Item::label(1.865, 0.281, 4.427, 0.2, QStringLiteral("2026/01/01 TO 2026/12/31")).withFont(title).centred(),
      Item::label(0.042, 0.698, 0.667, 0.15, QStringLiteral("Date")),
      Item::label(1.083, 0.698, 0.635, 0.15, QStringLiteral("Weekday")),
      Item::label(2.0, 0.698, 0.521, 0.15, QStringLiteral("Book")),
      Item::label(4.156, 0.698, 0.667, 0.15, QStringLiteral("Chapter/s")),
      Item::label(6.021, 0.708, 0.531, 0.15, QStringLiteral("Verse/s")),
      Item::hline(0.063, 0.885, 7.771)};
  l.detail = {0, 0, 8.0, 0.240, std::nullopt, {}};
  l.detail.items = {Item::value(0.042, 0.010, 1.063, 0.167, BST::Date, QStringLiteral("@D10")),
                    Item::value(1.083, 0.010, 0.927, 0.167, BST::Weekday, QStringLiteral("@S10")),
                    Item::value(2.0, 0.010, 2.177, 0.167, BST::Book, QStringLiteral("@S25")),
                    Item::value(4.156, 0.010, 1.823, 0.167, BST::Chapt, QStringLiteral("@S20")),
                    Item::value(6.021, 0.010, 1.896, 0.167, BST::Verses, QStringLiteral("@S20")),
                    Item::hline(0.104, 0.219, 7.708)};
  const FontSpec arial{QStringLiteral("Arial"), 8};
  l.footer = {0.250, 11.094, 7.979, 0.385, arial, {}};
  l.footer.items = {
      Item::label(0.115, 0.177, 0.344, 0.135, QStringLiteral("Date:")), Item::dateStamp(0.490, 0.177, 0.927, 0.135),
      Item::label(1.625, 0.177, 0.271, 0.135, QStringLiteral("Time:")), Item::timeStamp(1.927, 0.177, 0.927, 0.135),
      Item::pageNumber(7.208, 0.177, 0.698, 0.135, QStringLiteral("Page"))};
  return l;
}

std::vector<RecordBuffer> studies() {
  static const char* weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::vector<RecordBuffer> out;
  out.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    RecordBuffer r(FileId::BStudy);
    r.set(BST::RecNumber, i + 1);
    r.set(BST::Date, 82000 + kRows - i);
    r.set(BST::Weekday, QString::fromLatin1(weekdays[(kRows - i) % 7]));
    r.set(BST::Book, QStringLiteral("Deuteronomy %1").arg(i % 50));
    r.set(BST::Chapt, QString::number(1 + i % 34));
    r.set(BST::Verses, QStringLiteral("%1-%2").arg(1 + i % 20).arg(5 + i % 20));
    out.push_back(std::move(r));
  }
  return out;
}

PageSet build(const PageLayout& layout, const std::vector<RecordBuffer>& rows) {
  PreRenderer pre(layout, Stamps{QStringLiteral("2026/12/18"), QStringLiteral("09:05")});
  Locals locals;
  for (const RecordBuffer& r : rows) pre.addDetail(r, locals);
  return pre.finish();
}

// The window flow's way: each page written to the page store as built.
std::shared_ptr<PageStore> store(const PageLayout& layout, const std::vector<RecordBuffer>& rows, size_t n) {
  auto pages = std::make_shared<PageStore>(QSizeF(units(kPaperWidth), units(kPaperHeight)));
  pages->begin();
  PreRenderer pre(layout, Stamps{QStringLiteral("2026/12/18"), QStringLiteral("09:05")});
  pre.setPageSink([&pages](const Page& page) { pages->add(page); });
  Locals locals;
  for (size_t i = 0; i < n && i < rows.size(); ++i) pre.addDetail(rows[i], locals);
  pre.finish();
  return pages;
}

struct Fixture {
  PageLayout layout = periodLayout();
  std::vector<RecordBuffer> rows = studies();
  PageSet pages = build(layout, rows);
  std::shared_ptr<PageStore> stored = store(layout, rows, rows.size());
  QTemporaryDir dir;
  QString file(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Baseline: QPdfWriter drawing the texts and lines of the built pages
// straight away, without the engine's primitives, at the same resolution.
void BM_BareQPdfWriter(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    QPdfWriter writer(f.file("bare.pdf"));
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    for (int page = 0; page < f.pages.count(); ++page) {
      if (page) writer.newPage();
      for (const Primitive& prim : f.pages.pages[size_t(page)].prims) {
        if (prim.kind == Primitive::Kind::Line)
          p.drawLine(prim.line);
        else if (p.setFont(prim.font); true)
          p.drawText(prim.rect, Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, prim.text);
      }
    }
  }
  state.counters["pages"] = f.pages.count();
}

// The command line's way: each page painted into the PDF as soon as it is
// built, nothing kept.
void BM_ReportToPdfStreamed(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    PdfPageWriter writer;
    writer.begin();
    PreRenderer pre(f.layout, Stamps{QStringLiteral("2026/12/18"), QStringLiteral("09:05")});
    pre.setPageSink([&writer](const Page& page) { writer.add(page); });
    Locals locals;
    for (const RecordBuffer& r : f.rows) pre.addDetail(r, locals);
    pre.finish();
    const Status s = writer.finish(QStringLiteral("PrintBibleStudy"), f.file("streamed.pdf"));
    if (!s) state.SkipWithError(qPrintable(s.text()));
  }
}

// The whole report: pre-render the 40,000 rows, render, set the document
// information with QPDF and rename into place.
void BM_ReportToPdf(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    const PageSet pages = build(f.layout, f.rows);
    const Status s = writePdf(pages, QStringLiteral("PrintBibleStudy"), f.file("report.pdf"));
    if (!s) state.SkipWithError(qPrintable(s.text()));
  }
  state.counters["pages"] = f.pages.count();
}

void BM_PreRender(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(build(f.layout, f.rows).count());
}

void BM_RenderOnly(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) renderPdf(f.pages, f.file("rendered.pdf"));
}

void BM_QpdfStep(benchmark::State& state) {
  Fixture& f = fixture();
  renderPdf(f.pages, f.file("rendered.pdf"));
  for (auto _ : state) setPdfInfo(f.file("rendered.pdf"), QStringLiteral("PrintBibleStudy"), f.file("final.pdf"));
}

// Baseline for the preview: one page painted at 100% on a screen image.
void BM_PaintOnePage(benchmark::State& state) {
  Fixture& f = fixture();
  const double dpi = 96;
  const double scale = dpi / kUnitsPerInch;
  for (auto _ : state) {
    QImage image(int(f.pages.paper.width() * scale), int(f.pages.paper.height() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(scale, scale);
    paintPage(p, f.pages.pages[0]);
  }
}

// One page rebuilt from the page store (never from its cache: each
// iteration takes the next page), as the preview does for a page not seen
// recently.
void BM_StoreRebuildPage(benchmark::State& state) {
  Fixture& f = fixture();
  int next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.stored->page(next)->prims.size());
    next = (next + 1) % f.stored->count();
  }
}

// The preview opened on the 1,000 pages as the report opens it, built and
// shown maximized, until the event loop has painted its first page. That
// page is first put out of the page store's cache, so it is rebuilt from
// the scratch file as after the walk.
void BM_PreviewFirstPage(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= int(PageStore::kCachedPages); ++i) f.stored->page(i);
    state.ResumeTiming();
    auto preview = std::make_unique<PreviewWindow>(f.stored, QStringLiteral("Save As PDF"));
    preview->showMaximized();
    const QDeadlineTimer deadline(30000);
    while (preview->paintedPages() == 0 && !deadline.hasExpired()) QCoreApplication::processEvents();
    state.PauseTiming();  // closing the preview is not part of showing its first page
    if (preview->paintedPages() != 1) state.SkipWithError("the preview did not paint exactly its first page");
    preview.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}

// Where the preview's time goes: the window built and laid out at the
// maximized size without being shown ...
void BM_PreviewBuildOnly(benchmark::State& state) {
  Fixture& f = fixture();
  const QSize size = QGuiApplication::primaryScreen()->availableSize();
  for (auto _ : state) {
    PreviewWindow preview(f.stored, QStringLiteral("Save As PDF"));
    preview.resize(size);
    preview.ensurePolished();
    if (QLayout* l = preview.layout()) l->activate();
  }
}

// ... and the shown window painted again, its page from the cache.
void BM_PreviewRepaint(benchmark::State& state) {
  Fixture& f = fixture();
  PreviewWindow preview(f.stored, QStringLiteral("Save As PDF"));
  preview.showMaximized();
  const QDeadlineTimer deadline(30000);
  while (preview.paintedPages() == 0 && !deadline.hasExpired()) QCoreApplication::processEvents();
  for (auto _ : state) preview.repaint();
}

// QPDF reading every object of the rendered file, mapped as the QPDF step
// maps it, without writing.
void BM_QpdfParseOnly(benchmark::State& state) {
  Fixture& f = fixture();
  renderPdf(f.pages, f.file("rendered.pdf"));
  QFile file(f.file("rendered.pdf"));
  file.open(QIODevice::ReadOnly);
  const char* bytes = reinterpret_cast<const char*>(file.map(0, file.size()));
  for (auto _ : state) {
    QPDF pdf;
    pdf.processMemoryFile("rendered.pdf", bytes, size_t(file.size()));
    benchmark::DoNotOptimize(pdf.getAllObjects().size());
  }
}

// Peak resident memory, in kB, that `build` adds (the allocator's free
// memory is returned to the system first and the peak mark reset).
template <typename Build>
double peakGrowthKb(Build build) {
  auto statusKb = [](const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1.0;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith(key)) return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toDouble();
    return -1.0;
  };
  malloc_trim(0);
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");  // resets VmHWM to the current VmRSS
  refs.close();
  const double before = statusKb("VmRSS:");
  build();
  return statusKb("VmHWM:") - before;
}

// Bytes the kept pages hold in primitives and their texts (documents not
// counted), as PageStore::memoryBytes() counts its cached pages.
qint64 keptBytes(const PageSet& set) {
  qint64 bytes = qint64(set.pages.capacity() * sizeof(Page));
  for (const Page& page : set.pages) {
    bytes += qint64(page.prims.capacity() * sizeof(Primitive));
    for (const Primitive& p : page.prims) bytes += p.text.capacity() * qint64(sizeof(QChar));
  }
  return bytes;
}

// Memory for the window flow's pages of a report of range(0) pages (40 rows
// a page): the page store as the window flow now keeps it, with its first
// page rebuilt as the preview does, against all pages kept in memory.
void BM_WindowFlowPageMemory(benchmark::State& state) {
  Fixture& f = fixture();
  const size_t rows = size_t(state.range(0)) * 40;
  qint64 held = 0, file = 0;
  int count = 0;
  double peak = 0;
  for (auto _ : state) {
    std::shared_ptr<PageStore> pages;
    peak = peakGrowthKb([&] {
      pages = store(f.layout, f.rows, rows);
      pages->page(0);
    });
    held = pages->memoryBytes();
    count = pages->count();
    file = pages->fileBytes();
  }
  state.counters["pages"] = count;
  state.counters["peak_kB"] = peak;
  state.counters["held_B"] = double(held);
  state.counters["file_kB"] = double(file / 1024);
}

void BM_KeptPagesMemory(benchmark::State& state) {
  Fixture& f = fixture();
  const std::vector<RecordBuffer> rows(f.rows.begin(), f.rows.begin() + state.range(0) * 40);
  qint64 held = 0;
  int count = 0;
  double peak = 0;
  for (auto _ : state) {
    PageSet pages;
    peak = peakGrowthKb([&] { pages = build(f.layout, rows); });
    held = keptBytes(pages);
    count = pages.count();
  }
  state.counters["pages"] = count;
  state.counters["peak_kB"] = peak;
  state.counters["held_B"] = double(held);
}

}  // namespace

BENCHMARK(BM_WindowFlowPageMemory)->Arg(10)->Arg(1000)->Iterations(1);
BENCHMARK(BM_KeptPagesMemory)->Arg(10)->Arg(1000)->Iterations(1);
BENCHMARK(BM_BareQPdfWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportToPdfStreamed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreRender)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QpdfStep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintOnePage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StoreRebuildPage)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PreviewBuildOnly)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PreviewRepaint)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QpdfParseOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  // Unless a platform is named, the offscreen one with a desktop's screen,
  // 1920 x 1080 at 96 dpi, so that the maximized preview is as large as on
  // a desktop (Qt's offscreen screen is 800 x 800 otherwise).
  QTemporaryDir screenDir;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    QFile config(QDir(screenDir.path()).filePath(QStringLiteral("screen.json")));
    if (config.open(QIODevice::WriteOnly)) {
      config.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
      config.close();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    } else {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }
  QApplication app(argc, argv);
  platform::registerFontSubstitutes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
