#include "shell/report/ProcessProcedure.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>

#include "data/FilterExpression.h"
#include "platform/Dialogs.h"
#include "shell/report/ProgressWindow.h"
#include "shell/report/RecordWalk.h"
#include "shell/report/ReportRun.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/WindowHost.h"

namespace vs {

namespace {

class ProcessRun : public QObject {
 public:
  ProcessRun(const ProcessConfig& config, ProcedureCall call) : config_(config), call_(std::move(call)) {
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  }
  // The window is held by a QPointer because its parent may destroy it first; deleting the null
  // pointer is then harmless.
  ~ProcessRun() override { delete window_.data(); }

  void begin() {
    Context& ctx = call_.context;
    ctx.pushProcedure(config_.procedure);
    FileManager& file = ctx.file(config_.file);
    file.open();
    opened_ = true;
    if (Status s = file.ensureOpen(); !s) return end(true);
    Condition condition;
    std::optional<int> progressField;
    Status s = filter::compile(config_.filter, config_.file, Locals{}, &condition);
    if (s) s = report::progressFieldIndex(config_.procedure, config_.file, config_.progressField, &progressField);
    if (!s) {
      qCritical("%s: %s", qPrintable(config_.procedure), qPrintable(s.text()));
      platform::dialogs().notice(report::windowOwner(call_.context), QStringLiteral("Process Error"),
                                 config_.procedure + QStringLiteral(": ") + s.text());
      return end(true);
    }
    // Without the transaction the changes are written one by one, as the
    // file's update() writes them anywhere else.
    if (config_.transactionWaitMs) inTransaction_ = file.beginTransaction(*config_.transactionWaitMs).isOk();
    walk_ = std::make_unique<report::RecordWalk>(file, config_.key ? keyOrder(*config_.key) : SortOrder{},
                                                 std::move(condition), progressField);
    if (Status s = walk_->start(); !s) return failed(s);
    if (config_.onStart) config_.onStart(ctx);
    started_ = true;
    window_ = new report::ProgressWindow(config_.caption, report::windowOwner(call_.context));
    window_->setUserText(config_.userText);
    window_->setPercentSuffix(config_.percentSuffix);
    window_->setCancelTip(config_.cancelTip);
    window_->restoreFrom(ctx.ini(), config_.procedure);
    // The window belongs to the caller's context, so closing the caller (the
    // frame's E&xit) closes it first. A cancel between two batches ends the
    // run at once, keeping what was done, so the caller never closes under a
    // running process; during a batch it ends the run when the batch is done.
    WindowHost::registerWindow(window_, &call_.context);
    connect(window_, &report::ProgressWindow::cancelled, this, [this] {
      cancelled_ = true;
      if (!inTick_) end(true);
    });
    window_->show();
    timer_.start();
  }

 private:
  void tick() {
    if (cancelled_) return end(true);
    inTick_ = true;
    struct Leave {
      bool& flag;
      ~Leave() { flag = false; }
    } leave{inTick_};
    QElapsedTimer clock;
    clock.start();
    bool atEnd = false;
    FileManager& file = call_.context.file(config_.file);
    do {
      const Status s = walk_->step(
          100,
          [&](RecordBuffer&) {
            ++passed_;
            if (config_.perRecord) config_.perRecord(call_.context, file);
          },
          &atEnd);
      if (!s) return failed(s);
    } while (!atEnd && !cancelled_ && clock.elapsed() < config_.tickBudgetMs);
    window_->setPercent(walk_->percent());
    if (!atEnd) {
      if (config_.followAtOnce) timer_.setInterval(0);
      return;
    }
    if (passed_ == 0) {
      MessageArgs args;
      args.procedure = config_.procedure;
      call_.context.sink().show(MsgId::NoRecords, args);
    }
    end(false);
  }

  // The store failed under the walk: the records after the failure were
  // not visited, which the person is told instead of the process seeming
  // to have ended.
  void failed(const Status& s) {
    platform::dialogs().notice(window_ ? static_cast<QWidget*>(window_.data()) : report::windowOwner(call_.context),
                               config_.caption, s.text());
    end(true);
  }

  void end(bool cancelled) {
    // The clean-up must happen once: a second call would close the file, pop the procedure and
    // call done() again.
    if (ended_) return;
    ended_ = true;
    timer_.stop();
    Context& ctx = call_.context;
    if (started_ && config_.onEnd) config_.onEnd(ctx, cancelled);
    if (window_) {
      // The position is saved while the window is still open, and finish() closes it without
      // reporting a cancel.
      window_->saveTo(ctx.ini(), config_.procedure);
      window_->finish();
    }
    if (inTransaction_) {
      // Whatever ended the run, what it changed so far stays changed.
      if (Status s = ctx.file(config_.file).commitTransaction(); !s)
        platform::dialogs().notice(report::windowOwner(ctx), config_.caption, s.text());
    }
    if (opened_) ctx.file(config_.file).close();
    ctx.popProcedure();
    // Set before done() is called, so that the caller can read the response there.
    ctx.callResponse = cancelled ? Response::Cancelled : Response::Completed;
    // Copied so that the callback does not depend on this object, whose deletion has been
    // scheduled by the time it runs.
    auto done = call_.done;
    deleteLater();
    if (done) done();
  }

  const ProcessConfig& config_;
  ProcedureCall call_;
  QTimer timer_;
  std::unique_ptr<report::RecordWalk> walk_;
  QPointer<report::ProgressWindow> window_;
  qint64 passed_ = 0;
  bool opened_ = false, started_ = false, cancelled_ = false, ended_ = false, inTransaction_ = false;
  bool inTick_ = false;  // a batch is being walked
};

std::map<QString, ProcessConfig>& processes() {
  static std::map<QString, ProcessConfig> p;
  return p;
}

}  // namespace

void defineProcess(ProcessConfig config) {
  const QString key = config.procedure.toUpper();
  // Key and name are taken before the config is moved from. The registered procedure keeps only
  // the key and looks the config up at each call, so defining the same name again, in whatever
  // case, replaces the config used.
  const QString name = config.procedure;
  processes()[key] = std::move(config);
  Procedures::define(name, [key](ProcedureCall call) {
    auto* run = new ProcessRun(processes().at(key), std::move(call));
    run->begin();
  });
}

}  // namespace vs
