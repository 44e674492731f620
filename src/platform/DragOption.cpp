/*
 * Keeps the option and the count of its settings in globals shared by all DragOption objects,
 * while each object remembers what its own start() found for shutdown() to restore.
 */
#include "platform/DragOption.h"

namespace vs::platform {

namespace {
bool g_on = true;
int g_changes = 0;
}  // namespace

bool DragOption::isOn() { return g_on; }

void DragOption::setOption(bool on) {
  g_on = on;
  ++g_changes;
}

int DragOption::changes() { return g_changes; }

void DragOption::start() {
  if (started_) return;
  started_ = true;
  wasOn_ = isOn();
  if (wasOn_) setOption(false);
}

void DragOption::shutdown() {
  if (!started_ || restored_) return;
  restored_ = true;
  if (wasOn_) setOption(true);
}

}  // namespace vs::platform
