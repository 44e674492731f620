/*
 * Holds which Scanner the program talks to: scanner() gives the SANE one, made on first use,
 * unless a ScopedScanner has put another in its place.
 */
#include "platform/Scanner.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/SaneScanner.h"

namespace vs::platform {

namespace {

Scanner* g_current = nullptr;

Scanner& saneScanner() {
  static SaneScanner sane;
  return sane;
}

}  // namespace

void Scanner::listDevices(DevicesDone done) {
  QList<ScanDevice> list;
  const Status s = devices(&list);
  // Queued although the list is ready, so done never runs inside this call.
  QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), s, list] { done(s, list); });
}

Scanner& scanner() { return g_current ? *g_current : saneScanner(); }

ScopedScanner::ScopedScanner(Scanner* replacement) : previous_(g_current) { g_current = replacement; }
ScopedScanner::~ScopedScanner() { g_current = previous_; }

}  // namespace vs::platform
