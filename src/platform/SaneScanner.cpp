/*
 * Scans pages from a SANE device into one PDF on a worker thread. scan() starts run() there, which
 * reads each frame, converts it with imageOf() and adds it to a ScanPdf that is committed only
 * after success. The outcome returns as a queued call in the thread of receiver_. The threads
 * share running_, cancelled_ and handle_; handleLock_ guards the handle so that cancel() cannot
 * reach a closed device. A finished thread is joined before the next work starts.
 */
#include "platform/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>
#include <QImage>
#include <cstring>

#include "platform/ScanPdf.h"

namespace vs::platform {

namespace {

// What a page is taken to be scanned at when the device does not say.
constexpr double kUnknownResolution = 150;

// Codes without a case, such as a paper jam, become IO errors; the text keeps SANE's own wording
// after the caller's introduction.
Status fromSane(SANE_Status status, const QString& what) {
  const QString text = what + QStringLiteral(": ") + QString::fromUtf8(sane_strstatus(status));
  switch (status) {
    case SANE_STATUS_GOOD:
      return Status::ok();
    case SANE_STATUS_CANCELLED:
      return Status::error(Status::Cancelled, text);
    case SANE_STATUS_DEVICE_BUSY:
      return Status::error(Status::Busy, text);
    default:
      return Status::error(Status::IO, text);
  }
}

// SANE from sane_init to sane_exit.
class SaneSession {
 public:
  SaneSession() {
    SANE_Int version = 0;
    status_ = sane_init(&version, nullptr);
  }
  ~SaneSession() {
    // sane_exit() belongs only to a successful sane_init(). It also ends open handles, so a
    // session must outlive the handles opened in it.
    if (status_ == SANE_STATUS_GOOD) sane_exit();
  }
  SaneSession(const SaneSession&) = delete;
  SaneSession& operator=(const SaneSession&) = delete;
  Status status() const { return fromSane(status_, QStringLiteral("The scanner interface cannot start")); }

 private:
  SANE_Status status_;
};

double resolutionOf(SANE_Handle h) {
  // Option 0 holds the number of options, itself included, which is why the search below starts at
  // 1.
  SANE_Int count = 0;
  if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return kUnknownResolution;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (!d || !d->name || std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) != 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
      continue;
    // The value is read into a single word, so an option of another type or a larger size must not
    // be read; the fallback resolution serves instead.
    if ((d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word)) break;
    SANE_Word value = 0;
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD) break;
    // Fixed values carry 16 fraction bits: 19660800 / 65536 = 300 dpi.
    const double dpi = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(value) : double(value);
    return dpi >= 1 ? dpi : kUnknownResolution;
  }
  return kUnknownResolution;
}

// The bytes of one frame as an image; a null image for a layout not taken.
QImage imageOf(const SANE_Parameters& p, const QByteArray& data) {
  const int bpl = p.bytes_per_line;
  const int width = p.pixels_per_line;
  if (bpl <= 0 || width <= 0) return {};
  // A device may not know its line count in advance, so the received bytes decide, and an
  // incomplete last row is dropped. With 100 bytes a line and 1050 received, 10 lines result, even
  // if 20 were announced.
  const int lines = p.lines > 0 ? int(qMin<qsizetype>(p.lines, data.size() / bpl)) : int(data.size() / bpl);
  if (lines <= 0) return {};
  const auto* src = reinterpret_cast<const uchar*>(data.constData());
  QImage image;
  if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
    // A set bit is black.
    image = QImage(width, lines, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Rows are copied singly because QImage pads each to four bytes, while SANE's rows have their
    // own length. Ten pixels need (10 + 7) / 8 = 2 bytes.
    for (int y = 0; y < lines; ++y) std::memcpy(image.scanLine(y), src + qsizetype(y) * bpl, (width + 7) / 8);
  } else if (p.format == SANE_FRAME_GRAY && p.depth == 8) {
    image = QImage(width, lines, QImage::Format_Grayscale8);
    for (int y = 0; y < lines; ++y) std::memcpy(image.scanLine(y), src + qsizetype(y) * bpl, width);
  } else if (p.format == SANE_FRAME_GRAY && p.depth == 16) {
    image = QImage(width, lines, QImage::Format_Grayscale16);  // samples in the machine's byte order, as SANE's
    for (int y = 0; y < lines; ++y) std::memcpy(image.scanLine(y), src + qsizetype(y) * bpl, qsizetype(width) * 2);
  } else if (p.format == SANE_FRAME_RGB && p.depth == 8) {
    image = QImage(width, lines, QImage::Format_RGB888);
    for (int y = 0; y < lines; ++y) std::memcpy(image.scanLine(y), src + qsizetype(y) * bpl, qsizetype(width) * 3);
  } else if (p.format == SANE_FRAME_RGB && p.depth == 16) {
    image = QImage(width, lines, QImage::Format_RGB888);
    for (int y = 0; y < lines; ++y) {
      // Samples are in the machine's byte order, so a 16-bit read and a shift keep the high byte
      // on any machine: 0xABCD becomes 0xAB.
      const auto* in = reinterpret_cast<const quint16*>(src + qsizetype(y) * bpl);
      uchar* out = image.scanLine(y);
      for (int i = 0; i < width * 3; ++i) out[i] = uchar(in[i] >> 8);
    }
  }
  // Still null when no format above matched; run() reports that as an error.
  return image;
}

}  // namespace

SaneScanner::SaneScanner() = default;

SaneScanner::~SaneScanner() {
  // The cancel shortens the wait for the join, which is needed because destroying a joinable
  // std::thread terminates the program. A result still queued for receiver_ is dropped with it.
  cancel();
  if (thread_.joinable()) thread_.join();
}

Status SaneScanner::devices(QList<ScanDevice>* out) {
  out->clear();
  // A second session must not overlap the worker's: its sane_exit() would close the scanner in
  // use.
  if (running_) return Status::error(Status::Busy, QStringLiteral("A scan is running"));
  if (thread_.joinable()) thread_.join();
  SaneSession sane;
  if (Status s = sane.status(); !s) return s;
  const SANE_Device** list = nullptr;
  if (const SANE_Status st = sane_get_devices(&list, SANE_FALSE); st != SANE_STATUS_GOOD)
    return fromSane(st, QStringLiteral("The scanners cannot be listed"));
  // The list ends with a null pointer and belongs to SANE, so its texts are copied before the
  // session closes.
  for (const SANE_Device** d = list; d && *d; ++d)
    out->append({QString::fromUtf8((*d)->name), QString::fromUtf8((*d)->vendor), QString::fromUtf8((*d)->model),
                 QString::fromUtf8((*d)->type)});
  return Status::ok();
}

void SaneScanner::scan(const QString& device, int pages, const QString& pdfPath, Done done) {
  // Refusals are queued too, so done never runs inside scan() itself.
  if (running_) return deliver(std::move(done), {Status::error(Status::Busy, QStringLiteral("A scan is running")), 0});
  if (pages < 1)
    return deliver(std::move(done), {Status::error(Status::Invalid, QStringLiteral("No page to scan")), 0});
  if (thread_.joinable()) thread_.join();
  // Set before the thread starts, so a second call is refused at once; clearing cancelled_ keeps
  // an earlier cancel from stopping this scan.
  running_ = true;
  cancelled_ = false;
  thread_ = std::thread([this, device, pages, pdfPath, done = std::move(done)]() mutable {
    ScanOutcome outcome = run(device, pages, pdfPath);
    // Cleared before the delivery, so that done may start the next scan.
    running_ = false;
    deliver(std::move(done), std::move(outcome));
  });
}

void SaneScanner::cancel() {
  // The flag comes first: if the handle is not yet published, run() finds the flag right after
  // publishing it. Holding the lock during sane_cancel() keeps run() from closing the device
  // meanwhile.
  cancelled_ = true;
  const std::lock_guard<std::mutex> lock(handleLock_);
  if (handle_) sane_cancel(static_cast<SANE_Handle>(handle_));
}

void SaneScanner::deliver(Done done, ScanOutcome outcome) {
  QMetaObject::invokeMethod(
      &receiver_, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); }, Qt::QueuedConnection);
}

ScanOutcome SaneScanner::run(const QString& device, int pages, const QString& pdfPath) {
  const Status cancelled = Status::error(Status::Cancelled, QStringLiteral("The scan was cancelled"));
  SaneSession sane;
  if (Status s = sane.status(); !s) return {s, 0};
  SANE_Handle h = nullptr;
  if (const SANE_Status st = sane_open(device.toUtf8().constData(), &h); st != SANE_STATUS_GOOD) {
    if (st == SANE_STATUS_INVAL)
      return {Status::error(Status::NotFound, QStringLiteral("There is no scanner %1").arg(device)), 0};
    return {fromSane(st, QStringLiteral("The scanner %1 cannot be opened").arg(device)), 0};
  }
  {
    const std::lock_guard<std::mutex> lock(handleLock_);
    handle_ = h;
  }
  // From here on cancel() reaches the device; a cancel before it counts too.
  if (cancelled_) sane_cancel(h);

  ScanOutcome outcome;
  ScanPdf pdf;
  // The PDF is opened before any paper moves; if that fails, the loop is skipped and only the
  // clean-up runs.
  outcome.status = pdf.open(pdfPath);
  const double dpi = outcome.status ? resolutionOf(h) : 0;
  while (outcome.status && pdf.pages() < pages) {
    if (cancelled_) {
      outcome.status = cancelled;
      break;
    }
    SANE_Status st = sane_start(h);
    // Running out after at least one page is a success: 10 pages asked with 4 in the feeder give a
    // PDF of 4. An empty feeder at the first page is an error.
    if (st == SANE_STATUS_NO_DOCS && pdf.pages() > 0) break;  // the feeder has run out
    if (st != SANE_STATUS_GOOD) {
      outcome.status = fromSane(st, QStringLiteral("The scan did not start"));
      break;
    }
    SANE_Parameters params;
    st = sane_get_parameters(h, &params);
    if (st != SANE_STATUS_GOOD) {
      outcome.status = fromSane(st, QStringLiteral("The scanner did not describe its image"));
      break;
    }
    if (!params.last_frame || (params.format != SANE_FRAME_GRAY && params.format != SANE_FRAME_RGB)) {
      outcome.status = Status::error(Status::IO, QStringLiteral("The scanner sends its images in a form that is "
                                                                "not taken (colour in three passes)"));
      break;
    }
    QByteArray data;
    if (params.lines > 0 && params.bytes_per_line > 0) data.reserve(qsizetype(params.lines) * params.bytes_per_line);
    SANE_Byte buffer[64 * 1024];
    for (;;) {
      SANE_Int got = 0;
      st = sane_read(h, buffer, sizeof buffer, &got);
      if (st != SANE_STATUS_GOOD) break;
      data.append(reinterpret_cast<const char*>(buffer), got);
    }
    // EOF is the normal end of a frame. After a cancel, the user's cancel is reported rather than
    // whatever status the device gave.
    if (st != SANE_STATUS_EOF) {
      outcome.status = cancelled_ ? cancelled : fromSane(st, QStringLiteral("The scan failed"));
      break;
    }
    const QImage image = imageOf(params, data);
    if (image.isNull()) {
      outcome.status = Status::error(Status::IO, QStringLiteral("The scanner sends images of %1 bits a sample, "
                                                                "which are not taken")
                                                     .arg(params.depth));
      break;
    }
    outcome.status = pdf.add(image, dpi);
  }
  // The scan ends with a cancel, whatever ended it.
  sane_cancel(h);
  {
    // The handle is withdrawn under the lock before sane_close(), so a late cancel() finds null.
    const std::lock_guard<std::mutex> lock(handleLock_);
    handle_ = nullptr;
  }
  sane_close(h);
  // A cancel that came during the last page still prevents the commit; one arriving after this
  // check is too late. Pages are counted only for a committed file.
  if (outcome.status && cancelled_) outcome.status = cancelled;
  if (outcome.status) outcome.status = pdf.commit();
  outcome.pages = outcome.status ? pdf.pages() : 0;
  return outcome;
}

}  // namespace vs::platform
