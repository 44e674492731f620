/*
 * Takes one report from opening its job to calling the caller back, and saves or prints the built
 * pages. begin() opens the job and page store and shows the output choice, which starts a timer;
 * its ticks read records in short slices while pages stream into the store. When the records run
 * out, walkEnded() opens a preview on the same store, from which savePdfAs() or printPages() is
 * reached. Leaving the preview, or a failure or cancel before it, goes to end().
 */
#include "shell/report/ReportRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSettings>

#include "platform/Dialogs.h"
#include "shell/report/PageStore.h"
#include "shell/report/PdfOutput.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProgressWindow.h"
#include "shell/windows/WindowHost.h"
#include "shell/windows/WindowState.h"

namespace vs::report {

namespace {
const QString kPreviewSection = QStringLiteral("_PreviewWindow_");
}

namespace {
// The pages (1-based numbers; none: every page) painted into a PDF one at a
// time, as the store rebuilds them.
Status writeStoredPdf(const PageStore& pages, const QList<int>& numbers, const QString& procedure,
                      const QString& path) {
  PdfPageWriter writer;
  if (Status s = writer.begin(); !s) return s;
  // Walks the store and not the list, so pages keep report order and a repeated number counts
  // once: {3, 1, 3} writes page 1, then page 3.
  for (int i = 0; i < pages.count(); ++i)
    if (numbers.isEmpty() || numbers.contains(i + 1)) writer.add(*pages.page(i));
  // The store reports a failed page through its status, so this check must come before finish(),
  // the first step given the path.
  if (!pages.status()) return pages.status();
  return writer.finish(procedure, path);
}
}  // namespace

bool savePdfAs(QWidget* parent, const PageStore& pages, const QString& procedure, const QList<int>& numbers) {
  const QString name = platform::dialogs().saveFileName(parent, QStringLiteral("Save PDF File"), QString(),
                                                        QStringLiteral("PDF (*.PDF);;All (*.*)"));
  if (name.isEmpty()) return false;
  const QString path = withPdfExtension(name);
  // The dialog asked about replacing the name typed; the name with ".PDF"
  // appended is another file, which is never replaced unasked.
  if (path != name && QFileInfo::exists(path) &&
      platform::dialogs().question(
          parent, QStringLiteral("Save PDF File"),
          QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
          false) != Answer::Yes)
    return false;
  if (Status s = writeStoredPdf(pages, numbers, procedure, path); !s) {
    platform::dialogs().notice(parent, QStringLiteral("PDF File Not Written"), s.text());
    return false;
  }
  return true;
}

bool printPages(QWidget* parent, const PageStore& pages, const QList<int>& numbers) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
  printer.setFromTo(1, pages.count());
  if (!platform::dialogs().printer(parent, &printer)) return false;
  QList<int> chosen = numbers;
  // A range set in the dialog replaces the numbers passed in. It is cut at the last page: 3 to 9
  // of a 5-page report gives 3, 4 and 5.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    chosen.clear();
    for (int p = printer.fromPage(); p <= qMin(printer.toPage(), pages.count()); ++p) chosen << p;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    platform::dialogs().notice(parent, QStringLiteral("Print"), QStringLiteral("The printer could not be started."));
    return false;
  }
  const double scale = printer.resolution() / kUnitsPerInch;
  bool first = true;
  for (int n : chosen) {
    if (n < 1 || n > pages.count()) continue;
    const auto page = pages.page(n - 1);
    if (!pages.status()) break;  // never a blank page in place of one that cannot be read
    // painter.begin() has already opened the first sheet. A flag tracks this, not the loop
    // position, because skipped numbers print nothing.
    if (!first) printer.newPage();
    first = false;
    painter.save();
    painter.scale(scale, scale);
    paintPage(painter, *page);
    painter.restore();
  }
  if (!pages.status()) {
    // Aborting comes before end(), which would otherwise complete the job with the pages painted
    // so far.
    printer.abort();
    painter.end();
    platform::dialogs().notice(parent, QStringLiteral("Print"),
                               QStringLiteral("The report was not printed. %1").arg(pages.status().text()));
    return false;
  }
  if (!painter.end()) {
    platform::dialogs().notice(parent, QStringLiteral("Print"), QStringLiteral("The report was not printed."));
    return false;
  }
  return true;
}

void ReportRun::start(const ReportConfig& config, ProcedureCall call) {
  auto* run = new ReportRun(config, std::move(call));
  run->begin();
}

// config is kept by reference and must outlive the run. job_ is built from the member call_, as
// the parameter has been moved from, so call_ must stay declared before job_.
ReportRun::ReportRun(const ReportConfig& config, ProcedureCall call)
    : config_(config), call_(std::move(call)), job_(config, call_.context.store()) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &ReportRun::tick);
}

ReportRun::~ReportRun() {
  delete preview_.data();
  delete choice_.data();
  delete progress_.data();
}

// The procedure pushed here is popped in end(), so the early exits below call end() before
// returning.
void ReportRun::begin() {
  call_.context.pushProcedure(config_.procedure);
  if (Status s = job_.open(call_.args); !s) {
    if (s.code() == Status::Invalid) {
      qCritical("%s", qPrintable(s.text()));
      platform::dialogs().notice(windowOwner(call_.context), QStringLiteral("Report Error"), s.text());
    }
    end();
    return;
  }
  pages_ = std::make_shared<PageStore>(QSizeF(units(kPaperWidth), units(kPaperHeight)));
  if (Status s = pages_->begin(); !s) {
    platform::dialogs().notice(windowOwner(call_.context), config_.progressCaption, s.text());
    end();
    return;
  }
  // The callback holds its own share of the store and no pointer to the run.
  job_.streamPages([pages = pages_](const Page& page) { pages->add(page); });
  progress_ = new ProgressWindow(config_.progressCaption, windowOwner(call_.context));
  // The report's windows belong to the calling window's context, so closing
  // that window (the frame's E&xit) closes them first and ends the report.
  WindowHost::registerWindow(progress_, &call_.context);
  progress_->restoreFrom(call_.context.ini(), config_.procedure);
  connect(progress_, &ProgressWindow::cancelled, this, &ReportRun::end);
  progress_->show();
  choice_ = new OutputChoice(progress_);
  WindowHost::registerWindow(choice_, &call_.context);
  connect(choice_, &OutputChoice::chosen, this, &ReportRun::walk);
  connect(choice_, &OutputChoice::cancelled, this, &ReportRun::end);
  choice_->show();
}

void ReportRun::walk(Output output) {
  output_ = output;
  progress_->setUserText(config_.progressText);
  progress_->setPercent(0);
  timer_.start();
}

// Reads whole batches until kBudgetMs has passed, checking the clock after each, so at least one
// is tried per tick. If a batch takes 25 ms, the checks see 25, 50 and 75, so three batches, up to
// 300 records, are read before the event loop gets its turn.
void ReportRun::tick() {
  QElapsedTimer clock;
  clock.start();
  bool atEnd = false;
  do {
    if (Status s = job_.step(kBatch, &atEnd); !s) {
      platform::dialogs().notice(progress_, config_.progressCaption, s.text());
      end();
      return;
    }
  } while (!atEnd && clock.elapsed() < kBudgetMs);
  progress_->setPercent(job_.percent());
  if (atEnd) walkEnded();
}

void ReportRun::walkEnded() {
  // Stopped before any message is shown, so no further tick can step a job that is at its end.
  timer_.stop();
  if (job_.records() == 0) {
    MessageArgs args;
    args.procedure = config_.procedure;
    call_.context.sink().show(MsgId::NoRecords, args);
    end();
    return;
  }
  job_.finish();
  job_.close();
  if (!pages_->status()) {
    platform::dialogs().notice(progress_, config_.progressCaption, pages_->status().text());
    end();
    return;
  }
  progress_->saveTo(call_.context.ini(), config_.procedure);
  progress_->finish();
  preview_ = new PreviewWindow(pages_, QStringLiteral("Save As PDF"), windowOwner(call_.context));
  WindowHost::registerWindow(preview_, &call_.context);
  WindowState::restore(call_.context.ini(), kPreviewSection, preview_, true);
  connect(preview_, &PreviewWindow::printRequested, this, &ReportRun::print);
  connect(preview_, &PreviewWindow::saveRequested, this, &ReportRun::save);
  connect(preview_, &PreviewWindow::exitRequested, this, &ReportRun::end);
  preview_->showMaximized();
}

void ReportRun::print() {
  // "&Print" sends the pages chosen with "Pages to Print" to the output chosen.
  const QList<int> chosen = preview_->pagesToPrint();
  const bool done = output_ == Output::Pdf ? savePdfAs(preview_, *pages_, config_.procedure, chosen)
                                           : printPages(preview_, *pages_, chosen);
  // Only finished output closes the preview; after a cancelled dialog or a failed write it stays
  // open for another try.
  if (done) preview_->close();
}

void ReportRun::save() {
  if (savePdfAs(preview_, *pages_, config_.procedure)) preview_->close();
}

// Several signals and failures lead here, and ended_ lets only the first call through. Windows are
// just hidden and deletion is deferred, because the call can come from a signal of a window that
// the destructor deletes.
void ReportRun::end() {
  if (ended_) return;
  ended_ = true;
  timer_.stop();
  if (preview_) {
    WindowState::save(call_.context.ini(), kPreviewSection, preview_, true);
    preview_->hide();
  }
  if (choice_) choice_->hide();
  if (progress_ && progress_->isVisible()) {
    progress_->saveTo(call_.context.ini(), config_.procedure);
    progress_->finish();
  }
  job_.close();
  call_.context.popProcedure();
  // A copy, so the callable stays alive even if the run is deleted while it executes. It is called
  // last, with the job closed and the procedure popped.
  auto done = call_.done;
  deleteLater();
  if (done) done();
}

}  // namespace vs::report
