/*
 * Holds one scan at a time in pending_, its outcome chosen at the start and replaced by cancel().
 * A zero-delay timer or the test ends it through finish(), which has complete() write the PDF and
 * call done. Timers are tied to receiver_, so none fires once the scanner is destroyed.
 */
#include "support/ScriptedScanner.h"

#include <QImage>
#include <QTimer>

#include "platform/ScanPdf.h"

namespace vs::test {

ScriptedScanner::ScriptedScanner() : scope_(this) {}
ScriptedScanner::~ScriptedScanner() = default;

Status ScriptedScanner::devices(QList<platform::ScanDevice>* out) {
  out->clear();
  if (pending_) return Status::error(Status::Busy, QStringLiteral("A scan is running"));
  if (devicesStatus) *out = deviceList;
  return devicesStatus;
}

void ScriptedScanner::scan(const platform::ScanJob& job, Done done, Progress progress) {
  requests.append(job);
  Pending p{job, {}, std::move(done), std::move(progress)};
  const int pages = job.pages == 0 ? (job.source == platform::ScanSource::Feeder ? 3 : 1) : job.pages;
  // A refused scan is recorded in requests but takes no queued outcome and leaves started_ alone,
  // so the running scan's timer still matches.
  if (pending_) {
    p.outcome.status = Status::error(Status::Busy, QStringLiteral("A scan is running"));
    QTimer::singleShot(0, &receiver_, [p = std::move(p)] { p.done(p.outcome); });
    return;
  }
  p.outcome = outcomes.isEmpty() ? platform::ScanOutcome{Status::ok(), pages} : outcomes.dequeue();
  pending_ = std::move(p);
  ++started_;
  if (!hold) finishLater(started_);
}

void ScriptedScanner::finishLater(int scan) {
  QTimer::singleShot(0, &receiver_, [this, scan] {
    // With scan 1 ended by hand and scan 2 started, 1 differs from 2 and nothing happens.
    if (scan == started_) finish();
  });
}

void ScriptedScanner::cancel() {
  ++cancels;
  if (!pending_) return;
  pending_->outcome = {Status::error(Status::Cancelled, QStringLiteral("The scan was cancelled")), 0};
  finishLater(started_);
}

bool ScriptedScanner::finish() {
  if (!pending_) return false;
  Pending p = std::move(*pending_);
  // Emptied before done runs, so done can start another scan without getting Busy.
  pending_.reset();
  complete(std::move(p));
  return true;
}

void ScriptedScanner::complete(Pending p) {
  if (p.outcome.status) {
    platform::ScanPdf pdf;
    Status s = pdf.open(p.request.pdfPath);
    QImage page(85, 117, QImage::Format_Grayscale8);  // a sheet of A4 at 10 dots per inch
    page.fill(Qt::white);
    for (int i = 0; s && i < p.outcome.pages; ++i) {
      if (p.progress) p.progress({i + 1, 100});
      s = pdf.add(page, 10);
    }
    if (s) s = pdf.commit();
    if (!s) p.outcome = {s, 0};
  }
  p.done(p.outcome);
}

}  // namespace vs::test
