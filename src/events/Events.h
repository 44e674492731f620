// The religious events subsystem: ReligiousProgram, UpdReligiousWindow,
// GetReligiousEventsDateRange, PrintReligiousEvents.
#pragma once

namespace vs::events {

// Defines the subsystem's procedures in the starter's table.
void registerProcedures();

}  // namespace vs::events
