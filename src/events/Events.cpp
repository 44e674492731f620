/*
 * Passes the registration of the subsystem's procedures on to registerRProgram().
 */
#include "events/Events.h"

#include "events/RProgram.h"

namespace vs::events {

void registerProcedures() { registerRProgram(); }

}  // namespace vs::events
