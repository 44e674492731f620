// A scripted scanner for tests: it answers scans from a queue the test
// fills, records what it was asked, and writes the PDF a successful scan
// makes (blank pages through the program's own ScanPdf), so a window
// behind the scanner seam sees what a real scan would leave.
//
// With nothing queued a scan succeeds with the pages asked for (three for
// "until the feeder is empty"), reporting each page as progress. Like the
// real one, every done comes later, from the event loop, never inside
// scan(); a second scan while one runs is Busy. With hold set, a scan keeps
// running until the test calls finish() or the program calls cancel().
#pragma once

#include <QList>
#include <QObject>
#include <QQueue>
#include <optional>

#include "platform/Scanner.h"

namespace vs::test {

class ScriptedScanner : public platform::Scanner {
 public:
  ScriptedScanner();
  ~ScriptedScanner() override;

  Status devices(QList<platform::ScanDevice>* out) override;
  void scan(const platform::ScanJob& job, Done done, Progress progress = {}) override;
  void cancel() override;

  // Ends a held scan with its outcome; false when none is running.
  bool finish();
  bool scanning() const { return pending_.has_value(); }

  QList<platform::ScanDevice> deviceList{{QStringLiteral("stand-in:0"), QStringLiteral("Vellumstone"),
                                          QStringLiteral("Stand-in"), QStringLiteral("virtual device")}};
  Status devicesStatus;                    // what devices() answers
  QQueue<platform::ScanOutcome> outcomes;  // for the next scans; Ok writes its pages
  bool hold = false;
  QList<platform::ScanJob> requests;
  int cancels = 0;

 private:
  struct Pending {
    platform::ScanJob request;
    platform::ScanOutcome outcome;
    Done done;
    Progress progress;
  };
  void complete(Pending pending);
  // Ends the scan started as `scan`, if it still runs (a finish queued for
  // an earlier one never ends a later one).
  void finishLater(int scan);

  std::optional<Pending> pending_;
  int started_ = 0;
  QObject receiver_;
  platform::ScopedScanner scope_;
};

}  // namespace vs::test
