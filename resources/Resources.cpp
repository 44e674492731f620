/*
 * Registers the built-in resources from outside any namespace, as Q_INIT_RESOURCE requires.
 */
#include "Resources.h"

#include <QtGlobal>

static void initVsResources() { Q_INIT_RESOURCE(resources); }

namespace vs {

void initResources() { initVsResources(); }

}  // namespace vs
