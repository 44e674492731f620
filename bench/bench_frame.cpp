// Start-up to the first paint: the frame Main against a bare QMainWindow
// with a QMdiArea, the same menus and a status bar, measured in the same run.
//
// Each iteration starts a fresh process (this program with --child=VARIANT)
// under the offscreen platform; the child builds its window, shows it and
// exits as soon as the MDI area has painted once. The time is the parent's
// wall time from spawn to exit; peak_MiB is the child's peak resident set.
// The frame's working folder is made by the parent before each child and
// removed after it (the child ends without cleaning up), outside the time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <optional>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "shell/Frame.h"
#include "shell/Shell.h"
#include "shell/Wallpaper.h"
#include "shell/windows/Context.h"

extern char** environ;

namespace {

// Ends the process once the watched widget has painted.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [] { std::_Exit(0); });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

int runBare(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("Vellumstone");
  auto* area = new QMdiArea;
  w.setCentralWidget(area);
  QMenu* menu = nullptr;
  for (const vs::MenuEntry& e : vs::frameMenu()) {
    if (e.action == vs::MenuAction::Submenu) {
      menu = w.menuBar()->addMenu(e.text);
    } else if (e.onBar) {
      w.menuBar()->addAction(e.text)->setStatusTip(e.statusText);
    } else if (e.action == vs::MenuAction::Separator) {
      menu->addSeparator();
    } else if (e.action != vs::MenuAction::WindowList) {
      menu->addAction(e.text)->setStatusTip(e.statusText);
    }
  }
  w.statusBar()->showMessage("Vellumstone");
  w.resize(1024, 720);
  FirstPaint watch;
  area->viewport()->installEventFilter(&watch);
  w.show();
  return app.exec();
}

int runFrame(int argc, char** argv, const QString& folder) {
  QApplication app(argc, argv);
  vs::platform::registerFontSubstitutes();
  vs::registerAllProcedures();
  vs::platform::DialogSink sink;
  QSettings ini(vs::iniFile(folder), QSettings::IniFormat);
  vs::Environment env;
  env.store.folder = folder;
  env.sink = &sink;
  env.ini = &ini;
  vs::StoreContext first(env.store, sink);
  QApplication::setWindowIcon(vs::programIcon());
  vs::Frame frame(env, &first);
  FirstPaint watch;
  frame.area()->viewport()->installEventFilter(&watch);
  frame.show();
  return app.exec();
}

// Runs this program as a child for one variant (with a working folder for
// the frame); returns its peak RSS in KiB.
long spawnChild(const char* variant, const QString& folder) {
  static const std::string self = [] {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return std::string(buf, n > 0 ? size_t(n) : 0);
  }();
  std::string arg = std::string("--child=") + variant;
  std::string dir = folder.toStdString();
  char* argv[] = {const_cast<char*>(self.c_str()), arg.data(), dir.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void startToFirstPaint(benchmark::State& state, const char* variant) {
  double peakKiB = 0;
  const bool frame = std::strcmp(variant, "frame") == 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<QTemporaryDir> dir;
    if (frame) dir.emplace(QDir::temp().filePath(QStringLiteral("vs-bench-frame-XXXXXX")));
    state.ResumeTiming();
    const long kib = spawnChild(variant, dir ? dir->path() : QString());
    state.PauseTiming();
    dir.reset();  // removes the folder and whatever the child left in it
    state.ResumeTiming();
    if (kib < 0) {
      state.SkipWithError("child failed");
      return;
    }
    peakKiB += double(kib);
  }
  state.counters["peak_MiB"] = benchmark::Counter(peakKiB / 1024.0, benchmark::Counter::kAvgIterations);
}

void BM_BareMainWindow(benchmark::State& state) { startToFirstPaint(state, "bare"); }
void BM_FrameMain(benchmark::State& state) { startToFirstPaint(state, "frame"); }

BENCHMARK(BM_BareMainWindow)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FrameMain)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "--child=", 8) == 0) {
    const std::string variant = argv[1] + 8;
    int childArgc = 1;
    if (variant == "frame") return argc > 2 ? runFrame(childArgc, argv, QString::fromLocal8Bit(argv[2])) : 2;
    return runBare(childArgc, argv);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
