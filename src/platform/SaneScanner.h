// The Scanner on SANE, the scanner interface of Linux desktops.
//
// devices() asks SANE for every scanner it can reach (network scanners
// included, which can take a few seconds). A scan runs on a thread of its
// own: SANE is started, the device opened and each image read with the
// device's own settings (mode, resolution, source: what its set-up holds),
// one image per page, then the device is closed and SANE ended again, so
// nothing of SANE stays open between scans. Gray images of 1, 8 or 16 bits
// and colour images of 8 or 16 bits a sample are taken; a device that sends
// colour in three passes is refused. cancel() uses SANE's own cancel, which
// may be called while a read waits for the device. The outcome reaches done
// on the GUI thread. The destructor cancels a scan that is running and waits
// for its thread; its done is then never called.
#pragma once

#include <QObject>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/Scanner.h"

namespace vs::platform {

class SaneScanner final : public Scanner {
 public:
  SaneScanner();
  ~SaneScanner() override;

  Status devices(QList<ScanDevice>* out) override;
  void scan(const QString& device, int pages, const QString& pdfPath, Done done) override;
  void cancel() override;

 private:
  // The scan itself, on the scan thread.
  ScanOutcome run(const QString& device, int pages, const QString& pdfPath);
  void deliver(Done done, ScanOutcome outcome);

  QObject receiver_;  // lives on the GUI thread: done is called there
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  std::mutex handleLock_;   // guards handle_ between the scan thread and cancel()
  void* handle_ = nullptr;  // the open device while a scan runs
};

}  // namespace vs::platform
