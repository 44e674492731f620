// The Scanner on SANE, the scanner interface of Linux desktops.
//
// SANE is not thread-safe, so one thread of the scanner's own makes every
// SANE call: listing devices, opening the device, setting its options,
// reading the images, closing it. The one call made from elsewhere is
// sane_cancel(), which SANE allows at any time, from any thread, while the
// device is open: cancel() uses it so that a read waiting for the device
// stops at once. Jobs run one after another on that thread; devices() waits
// for its job, listDevices() and scan() do not.
//
// Each job starts SANE and ends it again, so nothing of SANE stays open
// between jobs (and a scanner plugged in meanwhile is found). A scan opens
// the job's device (or the first SANE lists), sets what the job asks
// (resolution, colour mode, source; what the job leaves to the device is
// the device's), and reads one image per page. A mode the device does not
// name is looked for by its usual names ("Color", "Gray", "Lineart"); line
// art on a device without it is grey at one bit. Gray images of 1, 8 or 16
// bits and colour images of 8 or 16 bits a sample are taken; a device that
// sends colour in three passes is refused. Progress and the outcome reach
// the GUI thread through the scanner's receiver. The destructor cancels a
// scan that is running and waits for the thread; no done is called after.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Scanner.h"

namespace vs::platform {

class SaneScanner final : public Scanner {
 public:
  SaneScanner();
  ~SaneScanner() override;

  Status devices(QList<ScanDevice>* out) override;
  void listDevices(DevicesDone done) override;
  void scan(const ScanJob& job, Done done, Progress progress = {}) override;
  void cancel() override;

 private:
  // On the scanner's thread.
  void work();
  void post(std::function<void()> job);
  ScanOutcome run(const ScanJob& job, const Progress& progress);
  void deliver(std::function<void()> call);

  QObject receiver_;  // lives on the GUI thread: done and progress are called there
  std::thread thread_;
  std::mutex queueLock_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  std::mutex handleLock_;   // guards handle_ between the scanner's thread and cancel()
  void* handle_ = nullptr;  // the open device while a scan runs
};

}  // namespace vs::platform
