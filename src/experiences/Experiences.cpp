/*
 * Passes the subsystem's registration on to the personal experiences procedures.
 */
#include "experiences/Experiences.h"

#include "experiences/PersExp.h"

namespace vs::experiences {

void registerProcedures() { registerPersExp(); }

}  // namespace vs::experiences
