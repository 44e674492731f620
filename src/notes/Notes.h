// The Bible notes subsystem: BrowsePNotas, UpdatePNotas, the book lists and
// lookups, PrintPersonalBibleNotes.
#pragma once

namespace vs::notes {

// Defines the subsystem's procedures in the starter's table.
void registerProcedures();

}  // namespace vs::notes
