/*
 * Hands out the replacement installed last, or else a SANE scanner that is built on first use.
 */
#include "platform/Scanner.h"

#include "platform/SaneScanner.h"

namespace vs::platform {

namespace {

Scanner* g_current = nullptr;

Scanner& saneScanner() {
  static SaneScanner sane;
  return sane;
}

}  // namespace

Scanner& scanner() { return g_current ? *g_current : saneScanner(); }

// Keeps the scanner before it, so nested replacements must end in reverse order.
ScopedScanner::ScopedScanner(Scanner* replacement) : previous_(g_current) { g_current = replacement; }
ScopedScanner::~ScopedScanner() { g_current = previous_; }

}  // namespace vs::platform
