// The personal experiences subsystem: PersonalExperienceNotes, UpdPersExp,
// the scan window WnScan2PDF with its profiles, PrintPersonalExperience.
#pragma once

namespace vs::experiences {

// Defines the subsystem's procedures in the starter's table.
void registerProcedures();

}  // namespace vs::experiences
