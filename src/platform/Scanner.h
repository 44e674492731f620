// Scanner: paper scanned into a PDF file, one page per scanned image.
//
// Windows reach the scanner interface through the current Scanner, never
// SANE itself: the program's is SANE's (SaneScanner.h); a test installs a
// stand-in (tests/support/ScriptedScanner.h) with ScopedScanner, or lets
// SANE use its `test` backend: SANE_CONFIG_DIR names a folder whose
// dll.conf lists `test` (SANE takes the folder once a process, before its
// first use; the backend reads its test.conf there at every scan).
//
// devices() lists the scanners there are now and waits for the answer
// (network scanners can take seconds); listDevices() asks the same without
// waiting. scan() starts a ScanJob and returns at once; progress is called
// as pages are read, done exactly once, later, both on the GUI thread:
//   Ok, with the pages scanned: the PDF is at pdfPath, one page per image,
//     each page the image's size at its resolution. A document feeder that
//     runs out after the first page ends the scan with the pages so far.
//   Cancelled: cancel() was called while the scan ran.
//   NotFound: no scanner of that name, or none at all; Busy: another scan
//   is running, or the device is in use; Invalid: a page count below 0;
//   IO: the scanner or the file failed, the text says how (the scanner's
//   own words where it has them, "Document feeder jammed"; the system's for
//   a full disk).
// The file is written beside pdfPath under another name and put in its
// place only when complete, so a scan that does not succeed leaves whatever
// was at pdfPath as it was. Call from the GUI thread; a done that may
// outlive its window must not touch the window unguarded (QPointer).
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "data/Status.h"

namespace vs::platform {

struct ScanDevice {
  QString name;  // what a ScanJob takes: "test:0", "epson2:net:192.168.1.20"
  QString vendor, model, type;
};

enum class ScanMode { Device, Color, Gray, LineArt };  // Device: as the device is set
enum class ScanSource { Device, Flatbed, Feeder };

struct ScanJob {
  QString device;      // empty: the first scanner there is
  int resolution = 0;  // dots per inch; 0: the device's setting
  ScanMode mode = ScanMode::Device;
  ScanSource source = ScanSource::Device;
  // At most this many images; 0 with the feeder: until it is empty (from
  // any other source 0 scans one).
  int pages = 1;
  QString pdfPath;
};

struct ScanOutcome {
  Status status;
  int pages = 0;  // pages in the PDF when status is Ok
};

// How far a scan is: the page being read (from 1) and its share read.
struct ScanProgress {
  int page = 0;
  int percent = 0;
};

class Scanner {
 public:
  using Done = std::function<void(const ScanOutcome&)>;
  using Progress = std::function<void(const ScanProgress&)>;
  using DevicesDone = std::function<void(const Status&, const QList<ScanDevice>&)>;
  virtual ~Scanner() = default;
  // Busy while a scan runs; IO when the scanner interface cannot start.
  virtual Status devices(QList<ScanDevice>* out) = 0;
  // devices() answered later, on the GUI thread.
  virtual void listDevices(DevicesDone done);
  virtual void scan(const ScanJob& job, Done done, Progress progress = {}) = 0;
  // Stops the scan that is running, if any; its done reports Cancelled.
  virtual void cancel() = 0;
};

// The scanner in use: SANE's unless a ScopedScanner is alive.
Scanner& scanner();

// Installs another scanner for its lifetime (tests).
class ScopedScanner {
 public:
  explicit ScopedScanner(Scanner* replacement);
  ~ScopedScanner();
  ScopedScanner(const ScopedScanner&) = delete;
  ScopedScanner& operator=(const ScopedScanner&) = delete;

 private:
  Scanner* previous_;
};

}  // namespace vs::platform
