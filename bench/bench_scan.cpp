// Scanning a 300 dpi colour page from SANE's test backend into a PDF file
// (the program's scanner: its own thread, JPEG pages), against `scanimage`
// writing the same page to a file, in the same run.
//
// The page is the largest the test backend scans, 200 x 200 mm (2362 x 2362
// pixels, 16.7 MB of samples; an A4 sheet at 300 dpi is 2480 x 3508), its
// colour test pattern rather than a solid fill, so that compression has
// something to do. The baseline starts scanimage once per iteration, as a
// script would, writing the page as a JPEG file (as compressed as ours; its
// raw PNM output takes about as long, but started from here scanimage now
// and then waits for ever while writing it, so it is not measured). The
// scan also reports gui_gap_ms, the longest the main (GUI) thread waited
// between two ticks of a 1 ms timer while the scan ran: how long a window
// would be unresponsive.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "platform/Scanner.h"

namespace {

const QStringList kPage{"mode Color", "depth 8",    "resolution 300.0", "tl_x 0.0",
                        "tl_y 0.0",   "br_x 200.0", "br_y 200.0",       "test-picture \"Color pattern\""};

struct Fixture {
  QTemporaryDir sane, out;
  Fixture() {
    QFile dll(sane.filePath("dll.conf"));
    if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
    QFile test(sane.filePath("test.conf"));
    if (test.open(QIODevice::WriteOnly)) test.write(kPage.join(u'\n').toUtf8() + '\n');
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(sane.path()));
  }
};
Fixture* fixture = nullptr;

void BM_Scanimage(benchmark::State& state, const char* format) {
  const QString file = fixture->out.filePath(QStringLiteral("scan.") + QLatin1String(format));
  for (auto _ : state) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("scanimage"),
            {"-d", "test:0", QStringLiteral("--format=") + QLatin1String(format), "-o", file});
    // scanimage with the test backend now and then waits for ever on a
    // loaded machine; such a run is reported, not timed.
    if (!p.waitForFinished(10000)) {
      p.kill();
      p.waitForFinished();
      state.SkipWithError("scanimage hung");
      break;
    }
    if (p.exitCode() != 0) {
      state.SkipWithError("scanimage failed");
      break;
    }
  }
  state.counters["file_kB"] = double(QFile(file).size()) / 1024;
}
BENCHMARK_CAPTURE(BM_Scanimage, jpeg, "jpeg")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanToPdf(benchmark::State& state) {
  vs::platform::ScanJob job;
  job.device = QStringLiteral("test:0");
  job.resolution = 300;
  job.mode = vs::platform::ScanMode::Color;
  job.source = vs::platform::ScanSource::Flatbed;
  job.pdfPath = fixture->out.filePath("scan.pdf");
  qint64 worstGap = 0;
  for (auto _ : state) {
    QEventLoop loop;
    bool ok = false;
    QElapsedTimer tick;
    tick.start();
    qint64 gap = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { gap = qMax(gap, tick.restart()); });
    timer.start(1);
    vs::platform::scanner().scan(job, [&](const vs::platform::ScanOutcome& o) {
      ok = bool(o.status);
      if (!ok) state.SkipWithError(qPrintable(o.status.text()));
      loop.quit();
    });
    loop.exec();
    gap = qMax(gap, tick.elapsed());
    worstGap = qMax(worstGap, gap);
    if (!ok) break;
  }
  state.counters["gui_gap_ms"] = double(worstGap);
  state.counters["pdf_kB"] = double(QFile(job.pdfPath).size()) / 1024;
}
BENCHMARK(BM_ScanToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Fixture f;
  fixture = &f;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fixture = nullptr;
  return 0;
}
