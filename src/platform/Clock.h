// Clock: the program's idea of "now", so tests can set the time (the
// status bar at midnight, report stamps).
#pragma once

#include <QDateTime>

namespace vs::platform {

QDateTime now();
// Tests: a fixed moment, or an offset; an invalid value returns to real time.
void setFixedNow(const QDateTime& moment);

}  // namespace vs::platform
