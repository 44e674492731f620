/*
 * Answers with the moment held in g_fixed while valid, otherwise the real time.
 */
#include "platform/Clock.h"

namespace vs::platform {

namespace {
QDateTime g_fixed;
}

QDateTime now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }

void setFixedNow(const QDateTime& moment) { g_fixed = moment; }

}  // namespace vs::platform
