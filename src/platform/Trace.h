// Trace: the networking component's trace switches of the command line.
//
// The switches are "/netnolog", "/nettalklog", "/nettalklogerrors",
// "/neterrors" and "/netall" (letter case ignored); nothing else on the
// command line is read. Unless "/netnolog" is given, any of the other four
// turns tracing on: four lines naming the networking component and its
// version 5.00 at start-up, two at shutdown, written to standard error.
#pragma once

#include <QStringList>

namespace vs::platform {

class Trace {
 public:
  // `arguments` as QCoreApplication::arguments(): the first is the program.
  explicit Trace(const QStringList& arguments);

  bool enabled() const { return enabled_; }
  QStringList startLines() const;
  QStringList shutdownLines() const;

  // Writes the lines to standard error when enabled.
  void start() const;
  void shutdown() const;

 private:
  bool enabled_ = false;
  QStringList switches_;
};

}  // namespace vs::platform
