/*
 * Scans pages from a SANE device into one PDF on a worker thread and hands the results back
 * through the event loop. scan() and listDevices() queue a job with post(), work() takes the jobs
 * in order, and deliver() sends progress and results to the thread of receiver_. run() carries a
 * scan through: open the device, apply the settings, read each page into a ScanPdf, close the
 * device, then commit. The flags running_ and cancelled_ are atomics shared between threads, while
 * queueLock_ guards the queue and handleLock_ the open handle. Only a scan that ends well commits
 * its file.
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

// Cancelled and busy keep a status of their own so callers can tell them from a broken device; the
// rest become IO. run() handles two results before they get here: an unknown device name on
// opening, and an empty feeder after the first page.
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
    // sane_exit() belongs only to a sane_init() that succeeded, so a failed start is left alone.
    if (status_ == SANE_STATUS_GOOD) sane_exit();
  }
  SaneSession(const SaneSession&) = delete;
  SaneSession& operator=(const SaneSession&) = delete;
  Status status() const { return fromSane(status_, QStringLiteral("The scanner interface cannot start")); }

 private:
  SANE_Status status_;
};

// Works out the dots per inch that set the printed page size. Each way of not finding a usable
// value ends in kUnknownResolution, so the result is at least 1, as ScanPdf::beginPage() demands.
double resolutionOf(SANE_Handle h) {
  SANE_Int count = 0;
  // Option 0 of a SANE device holds the number of options, itself included, so the real ones run
  // from 1 to count - 1.
  if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return kUnknownResolution;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (!d || !d->name || std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) != 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
      continue;
    // The value is read into a single word below, so an option of another type or a larger size
    // must not get that far: the device would write past it.
    if ((d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word)) break;
    SANE_Word value = 0;
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD) break;
    // A FIXED word carries 16 fraction bits: 19660800 / 65536 is 300 dpi.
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
  // Only whole lines count, and never more than the device announced. With 100 bytes a line, 1050
  // bytes give 10 lines and the last 50 bytes are dropped; an unknown length (p.lines below 1)
  // takes all the whole lines there are.
  const int lines = p.lines > 0 ? int(qMin<qsizetype>(p.lines, data.size() / bpl)) : int(data.size() / bpl);
  if (lines <= 0) return {};
  const auto* src = reinterpret_cast<const uchar*>(data.constData());
  QImage image;
  if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
    // A set bit is black.
    image = QImage(width, lines, QImage::Format_Mono);
    // Index 0 is white and index 1 black, which lets the device's bits be copied unchanged. Rows
    // are copied one by one, here and below, because QImage pads its scan lines to 4 bytes and the
    // device's line length may differ.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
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
      const auto* in = reinterpret_cast<const quint16*>(src + qsizetype(y) * bpl);
      uchar* out = image.scanLine(y);
      // Keeps the high byte of each sample, so 65535 becomes 255 and 256 becomes 1.
      for (int i = 0; i < width * 3; ++i) out[i] = uchar(in[i] >> 8);
    }
  }
  return image;
}

// The descriptor of the active option called `name`, and its number.
const SANE_Option_Descriptor* findOption(SANE_Handle h, const char* name, SANE_Int* number) {
  SANE_Int count = 0;
  if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return nullptr;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
      *number = i;
      // The descriptor belongs to SANE and must not be freed. `number` is written only on this
      // path, so callers may use it only when the result is not null.
      return d;
    }
  }
  return nullptr;
}

// The first of the option's listed strings that contains one of `words`
// (any case), or "".
QByteArray pickString(const SANE_Option_Descriptor* d, const QStringList& words) {
  // The order of `words` wins over the order of the device's list: with "Automatic Document
  // Feeder" listed before "ADF Duplex", the word "ADF" tried first picks the second. The device's
  // own spelling is returned, since that is what it expects back.
  if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return {};
  for (const QString& w : words)
    for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
      if (QString::fromUtf8(*s).contains(w, Qt::CaseInsensitive)) return QByteArray(*s);
  return {};
}

SANE_Status setString(SANE_Handle h, SANE_Int number, const SANE_Option_Descriptor* d, const QByteArray& value) {
  QByteArray buffer = value;
  // SANE takes the buffer to be d->size bytes long and may write the accepted value back into it,
  // so it is filled up with zeros. "Color" with a size of 32 gives 32 bytes; with a size of 4 it
  // gives 6, the text and its closing zero.
  buffer.resize(qMax<qsizetype>(d->size, value.size() + 1), '\0');
  return sane_control_option(h, number, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
}

// Sets a numeric option (INT or FIXED, one value); false when it is not there.
bool setNumber(SANE_Handle h, const char* name, double value, SANE_Status* status) {
  // The result says only whether the option could be addressed; whether the device took the value
  // is in `status`, which stays untouched when the result is false. Callers therefore start it at
  // SANE_STATUS_GOOD and look at both.
  SANE_Int number = 0;
  const SANE_Option_Descriptor* d = findOption(h, name, &number);
  if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word)) return false;
  // 300 becomes 300 * 65536 = 19660800 for a FIXED option, and plain 300 for an INT one, where a
  // fraction is cut off.
  SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(value);
  *status = sane_control_option(h, number, SANE_ACTION_SET_VALUE, &word, nullptr);
  return true;
}

// Whether a one-word option lists `value` among its values (or has no list).
bool allows(SANE_Handle h, const char* name, int value) {
  SANE_Int number = 0;
  const SANE_Option_Descriptor* d = findOption(h, name, &number);
  if (!d || d->type != SANE_TYPE_INT) return false;
  // An option limited by a range also passes here, and the device itself answers when the value is
  // set.
  if (d->constraint_type != SANE_CONSTRAINT_WORD_LIST) return true;
  // The first word is the number of values that follow: {2, 8, 16} allows 8 and 16, and 1 is not
  // found.
  const SANE_Word* list = d->constraint.word_list;
  for (SANE_Int i = 1; i <= list[0]; ++i)
    if (list[i] == value) return true;
  return false;
}

// Puts the job's settings on the device; what the job leaves to the device
// stays as the device has it.
Status applySettings(SANE_Handle h, const ScanJob& job, const QString& device) {
  // Source, mode, depth and resolution are set in that order, and each option is looked up just
  // before use. Setting one SANE option can change which others are active, and findOption() sees
  // only active ones, so a lookup made earlier could be out of date. The first refusal ends the
  // work, with the earlier settings already on the device.
  SANE_Int number = 0;
  if (job.source != ScanSource::Device) {
    const bool feeder = job.source == ScanSource::Feeder;
    const SANE_Option_Descriptor* d = findOption(h, SANE_NAME_SCAN_SOURCE, &number);
    const QByteArray value =
        d ? pickString(d, feeder ? QStringList{"ADF", "Feeder", "Automatic"} : QStringList{"Flatbed", "Normal"})
          : QByteArray();
    // A missing feeder is an error, but a device that names no flatbed is left at its own source
    // without a word.
    if (value.isEmpty() && feeder)
      return Status::error(Status::Invalid, QStringLiteral("The scanner %1 has no document feeder").arg(device));
    if (!value.isEmpty())
      if (const SANE_Status st = setString(h, number, d, value); st != SANE_STATUS_GOOD)
        return fromSane(st, QStringLiteral("The scanner %1 cannot scan from %2").arg(device, QString::fromUtf8(value)));
  }
  if (job.mode != ScanMode::Device) {
    const SANE_Option_Descriptor* d = findOption(h, SANE_NAME_SCAN_MODE, &number);
    QByteArray value;
    // The bit depth to ask for after the mode is set: 8 for colour and gray, 1 for line art made
    // from a gray mode, 0 to leave it alone.
    int depth = 8;
    if (d) {
      switch (job.mode) {
        case ScanMode::Color:
          value = pickString(d, {"Color", "Colour", "RGB"});
          break;
        case ScanMode::Gray:
          value = pickString(d, {"Gray", "Grey"});
          break;
        case ScanMode::LineArt:
          value = pickString(d, {"Lineart", "Line art", "Binary", "Black"});
          if (value.isEmpty()) {
            value = pickString(d, {"Gray", "Grey"});
            depth = 1;
          } else {
            depth = 0;  // the mode says it
          }
          break;
        case ScanMode::Device:
          break;
      }
    }
    if (value.isEmpty())
      return Status::error(Status::Invalid,
                           QStringLiteral("The scanner %1 does not scan in that colour mode").arg(device));
    if (const SANE_Status st = setString(h, number, d, value); st != SANE_STATUS_GOOD)
      return fromSane(st, QStringLiteral("The scanner %1 cannot scan in %2").arg(device, QString::fromUtf8(value)));
    SANE_Status st = SANE_STATUS_GOOD;
    // A depth of 8 is a wish: when the device does not list it, say only 1 and 16, its present
    // depth stays. Only a depth that is allowed and then refused is an error.
    if (depth > 0 && allows(h, SANE_NAME_BIT_DEPTH, depth) && setNumber(h, SANE_NAME_BIT_DEPTH, depth, &st) &&
        st != SANE_STATUS_GOOD)
      return fromSane(st, QStringLiteral("The scanner %1 cannot scan at %2 bits").arg(device).arg(depth));
    // One bit is a must for line art made from gray. Without this test the page would come out in
    // gray although the job asked for line art.
    if (depth == 1 && !allows(h, SANE_NAME_BIT_DEPTH, 1))
      return Status::error(Status::Invalid, QStringLiteral("The scanner %1 does not scan line art").arg(device));
  }
  if (job.resolution > 0) {
    SANE_Status st = SANE_STATUS_GOOD;
    // A resolution option that is absent and one that refuses the value end in the same message.
    if (!setNumber(h, SANE_NAME_SCAN_RESOLUTION, job.resolution, &st) || st != SANE_STATUS_GOOD)
      return Status::error(
          Status::Invalid,
          QStringLiteral("The scanner %1 does not scan at %2 dots per inch").arg(device).arg(job.resolution));
  }
  return Status::ok();
}

}  // namespace

SaneScanner::SaneScanner() = default;

SaneScanner::~SaneScanner() {
  // The order counts: the cancel makes a read in progress return, the flag and the emptied queue
  // keep another job from starting, and only then can the join end soon. The thread may never have
  // been started, hence the joinable() test.
  cancel();
  {
    const std::lock_guard<std::mutex> lock(queueLock_);
    // Changed under the lock so that the worker cannot miss it between testing its condition and
    // going to sleep.
    stopping_ = true;
    jobs_.clear();
  }
  queued_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SaneScanner::post(std::function<void()> job) {
  {
    const std::lock_guard<std::mutex> lock(queueLock_);
    jobs_.push_back(std::move(job));
    // The thread starts with the first job, under the lock, so two callers cannot both start one.
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
  }
  queued_.notify_one();
}

void SaneScanner::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(queueLock_);
      queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping is tested before the queue, so jobs still waiting are not run.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs with the lock released, so post() can queue more work during a long scan.
    job();
  }
}

void SaneScanner::deliver(std::function<void()> call) {
  // Queued even when the caller is already on the receiver's thread, so a callback never runs
  // inside the call that asked for it. Calls still waiting when receiver_ is destroyed are dropped
  // by Qt.
  QMetaObject::invokeMethod(&receiver_, std::move(call), Qt::QueuedConnection);
}

namespace {

Status listOf(QList<ScanDevice>* out) {
  SaneSession sane;
  if (Status s = sane.status(); !s) return s;
  const SANE_Device** list = nullptr;
  // SANE_FALSE asks for network scanners as well as local ones. The list belongs to SANE and ends
  // with the session, so its strings are copied below before `sane` goes out of scope.
  if (const SANE_Status st = sane_get_devices(&list, SANE_FALSE); st != SANE_STATUS_GOOD)
    return fromSane(st, QStringLiteral("The scanners cannot be listed"));
  for (const SANE_Device** d = list; d && *d; ++d)
    out->append({QString::fromUtf8((*d)->name), QString::fromUtf8((*d)->vendor), QString::fromUtf8((*d)->model),
                 QString::fromUtf8((*d)->type)});
  return Status::ok();
}

}  // namespace

Status SaneScanner::devices(QList<ScanDevice>* out) {
  out->clear();
  // Refused rather than queued, because the caller would otherwise be blocked until the scan had
  // ended.
  if (running_) return Status::error(Status::Busy, QStringLiteral("A scan is running"));
  std::mutex m;
  std::condition_variable answered;
  bool ready = false;
  Status status;
  // The job refers to this function's locals and to `out`, which holds because the function does
  // not return before `ready` is set. Calling devices() from the scanner's own thread would wait
  // forever, as that thread has to run the job.
  post([&] {
    Status s = listOf(out);
    const std::lock_guard<std::mutex> lock(m);
    status = std::move(s);
    ready = true;
    // Notified while the lock is held: otherwise the waiting caller could see `ready`, return and
    // destroy `answered` during the call.
    answered.notify_one();
  });
  std::unique_lock<std::mutex> lock(m);
  answered.wait(lock, [&] { return ready; });
  return status;
}

void SaneScanner::listDevices(DevicesDone done) {
  if (running_) {
    deliver([done = std::move(done)] { done(Status::error(Status::Busy, QStringLiteral("A scan is running")), {}); });
    return;
  }
  post([this, done = std::move(done)]() mutable {
    QList<ScanDevice> list;
    const Status s = listOf(&list);
    deliver([done = std::move(done), s, list] { done(s, list); });
  });
}

void SaneScanner::scan(const ScanJob& job, Done done, Progress progress) {
  if (running_) {
    deliver([done = std::move(done)] { done({Status::error(Status::Busy, QStringLiteral("A scan is running")), 0}); });
    return;
  }
  if (job.pages < 0) {
    deliver([done = std::move(done)] { done({Status::error(Status::Invalid, QStringLiteral("No page to scan")), 0}); });
    return;
  }
  // Set here and not in the job, so a scan that is still queued already turns a second one away.
  running_ = true;
  // Reset before the job is queued, so a cancel() that comes while the job waits is kept and run()
  // sees it.
  cancelled_ = false;
  post([this, job, done = std::move(done), progress = std::move(progress)]() mutable {
    // Progress is handed over only when it has moved on.
    Progress forward;
    if (progress)
      forward = [this, progress, last = ScanProgress{-1, -1}](const ScanProgress& p) mutable {
        if (p.page == last.page && p.percent == last.percent) return;
        last = p;
        deliver([progress, p] { progress(p); });
      };
    ScanOutcome outcome = run(job, forward);
    // Cleared before the outcome is delivered, so that `done` can start the next scan at once.
    running_ = false;
    deliver([done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
  });
}

void SaneScanner::cancel() {
  cancelled_ = true;
  // The lock is held during sane_cancel(), and run() clears handle_ under the same lock before
  // sane_close(), so the device cannot be closed in the middle of this call.
  const std::lock_guard<std::mutex> lock(handleLock_);
  if (handle_) sane_cancel(static_cast<SANE_Handle>(handle_));
}

ScanOutcome SaneScanner::run(const ScanJob& job, const Progress& progress) {
  const Status cancelled = Status::error(Status::Cancelled, QStringLiteral("The scan was cancelled"));
  SaneSession sane;
  if (Status s = sane.status(); !s) return {s, 0};
  QString device = job.device;
  if (device.isEmpty()) {
    QList<ScanDevice> list;
    if (Status s = listOf(&list); !s) return {s, 0};
    if (list.isEmpty())
      return {Status::error(Status::NotFound, QStringLiteral("No scanner was found: none is connected or set up")), 0};
    device = list.front().name;
  }
  SANE_Handle h = nullptr;
  if (const SANE_Status st = sane_open(device.toUtf8().constData(), &h); st != SANE_STATUS_GOOD) {
    // SANE answers a device name it does not know with INVAL, which is told apart here as a
    // scanner that was not found.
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

  // Zero pages means until the feeder is empty when the job names the feeder, and one page for
  // other sources.
  const bool untilEmpty = job.pages == 0 && job.source == ScanSource::Feeder;
  const int pages = job.pages == 0 ? 1 : job.pages;
  ScanOutcome outcome;
  outcome.status = applySettings(h, job, device);
  ScanPdf pdf;
  // Opened only after the settings are accepted, so a refused job does not touch the output.
  if (outcome.status) outcome.status = pdf.open(job.pdfPath);
  // Read back after the settings, since a device may round the resolution it was asked for, and
  // the page size has to follow the real one.
  const double dpi = outcome.status ? resolutionOf(h) : 0;
  while (outcome.status && (untilEmpty || pdf.pages() < pages)) {
    if (cancelled_) {
      outcome.status = cancelled;
      break;
    }
    const int page = pdf.pages() + 1;
    if (progress) progress({page, 0});
    SANE_Status st = sane_start(h);
    // An empty feeder is a normal end once there is a page, even when more were asked for: a job
    // for 5 with 3 sheets succeeds with 3. On the first page it is an error.
    if (st == SANE_STATUS_NO_DOCS && pdf.pages() > 0) break;  // the feeder has run out
    if (st != SANE_STATUS_GOOD) {
      outcome.status = cancelled_ ? cancelled : fromSane(st, QStringLiteral("The scan did not start"));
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
    // Zero when the line count is unknown, which sends the page down the buffered path further on.
    // The 64-bit product keeps large pages from overflowing.
    const qint64 expected =
        params.lines > 0 && params.bytes_per_line > 0 ? qint64(params.lines) * params.bytes_per_line : 0;
    const bool gray = params.format == SANE_FRAME_GRAY;
    // One-bit colour is not known here; it goes to the buffered path, where imageOf() gives a null
    // image and the scan ends with an error.
    const bool known = params.depth == 1 ? gray : (params.depth == 8 || params.depth == 16);
    if (expected > 0 && known && params.pixels_per_line > 0) {
      // A page of known size goes into the PDF line by line as it is read.
      const ScanPdf::Lines lines = params.depth == 1 ? ScanPdf::Lines::Mono
                                   : gray            ? ScanPdf::Lines::Gray8
                                                     : ScanPdf::Lines::Rgb8;
      outcome.status = pdf.beginPage(params.pixels_per_line, params.lines, lines, dpi);
      const qsizetype bpl = params.bytes_per_line;
      const int samples = params.pixels_per_line * (gray ? 1 : 3);
      QByteArray pending;  // the start of a line the last read ended in
      QByteArray narrowed(params.depth == 16 ? samples : 0, Qt::Uninitialized);
      qint64 read = 0;
      // Whole lines to the PDF; 16-bit samples (the machine's byte order, as
      // SANE's) keep their high byte.
      const auto feed = [&](const uchar* data, qsizetype rows) {
        if (params.depth != 16) return pdf.addLines(data, int(rows), bpl);
        for (qsizetype r = 0; r < rows; ++r) {
          const auto* in = reinterpret_cast<const quint16*>(data + r * bpl);
          auto* out = reinterpret_cast<uchar*>(narrowed.data());
          for (int i = 0; i < samples; ++i) out[i] = uchar(in[i] >> 8);
          if (Status s = pdf.addLines(out, 1, 0); !s) return s;
        }
        return Status::ok();
      };
      // Holds at least one whole line, however wide the page is.
      QByteArray buffer(qMax<qsizetype>(256 * 1024, bpl), Qt::Uninitialized);
      for (;;) {
        SANE_Int got = 0;
        st = sane_read(h, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &got);
        if (st != SANE_STATUS_GOOD) break;
        // After a failed write the data is still drained, and the outer loop ends on the kept
        // status.
        if (!outcome.status) continue;  // read to the end, then stop
        read += got;
        const auto* data = reinterpret_cast<const uchar*>(buffer.constData());
        qsizetype n = got;
        // Reads need not end at a line's end. With 100 bytes a line, a read of 250 passes on 2
        // lines and keeps 50; the next 250 first complete that line with 50 bytes, then pass on 2
        // more.
        if (!pending.isEmpty()) {
          const qsizetype take = qMin(n, bpl - pending.size());
          pending.append(reinterpret_cast<const char*>(data), take);
          data += take;
          n -= take;
          if (pending.size() == bpl) {
            outcome.status = feed(reinterpret_cast<const uchar*>(pending.constData()), 1);
            pending.clear();
          }
        }
        if (outcome.status && n >= bpl) outcome.status = feed(data, n / bpl);
        if (n % bpl) pending.append(reinterpret_cast<const char*>(data + n - n % bpl), n % bpl);
        // Held at 99 while data comes in, since a device may send more than it announced; 100 is
        // reported after the page has ended.
        if (progress) progress({page, int(qMin<qint64>(99, read * 100 / expected))});
      }
      // EOF is the only good end of a page. An incomplete line left in `pending` is dropped, and
      // endPage() fills the missing lines with white.
      if (st != SANE_STATUS_EOF) {
        outcome.status = cancelled_ ? cancelled : fromSane(st, QStringLiteral("The scan failed"));
        break;
      }
      if (outcome.status) outcome.status = pdf.endPage();
      if (progress) progress({page, 100});
      continue;
    }
    // A page whose length the scanner does not know is kept until it ends.
    QByteArray data;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
      SANE_Int got = 0;
      st = sane_read(h, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &got);
      if (st != SANE_STATUS_GOOD) break;
      data.append(buffer.constData(), got);
      // With no known length there is no share to work out, so the middle stands for the whole
      // read.
      if (progress) progress({page, 50});
    }
    if (st != SANE_STATUS_EOF) {
      outcome.status = cancelled_ ? cancelled : fromSane(st, QStringLiteral("The scan failed"));
      break;
    }
    const QImage image = imageOf(params, data);
    // Releases the raw bytes before the page is compressed, so both copies are not held through
    // that step.
    data = QByteArray();
    if (image.isNull()) {
      outcome.status = Status::error(Status::IO, QStringLiteral("The scanner sends images of %1 bits a sample, "
                                                                "which are not taken")
                                                     .arg(params.depth));
      break;
    }
    outcome.status = pdf.add(image, dpi);
    if (progress) progress({page, 100});
  }
  // The scan ends with a cancel, whatever ended it.
  sane_cancel(h);
  {
    const std::lock_guard<std::mutex> lock(handleLock_);
    handle_ = nullptr;
  }
  // Comes after handle_ was cleared, so a late cancel() finds nothing to call.
  sane_close(h);
  // A cancel that arrives after the last page still counts: the commit is skipped and `pdf`
  // discards its file when it goes out of scope.
  if (outcome.status && cancelled_) outcome.status = cancelled;
  if (outcome.status) outcome.status = pdf.commit();
  outcome.pages = outcome.status ? pdf.pages() : 0;
  return outcome;
}

}  // namespace vs::platform
