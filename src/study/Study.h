// The Bible study subsystem: BibleStudy, UpdateBibleStudy,
// DisplayBibleStudyNotes, GetBibleStudyDateRange, PrintBibleStudy.
#pragma once

namespace vs::study {

// Defines the subsystem's procedures in the starter's table.
void registerProcedures();

}  // namespace vs::study
