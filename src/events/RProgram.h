// The programme of religious events over the RProgram file: the list
// ReligiousProgram, the form UpdReligiousWindow, the date-range dialog
// GetReligiousEventsDateRange and the period report PrintReligiousEvents.
//
// The list shows the events newest first (a blank date last) with the
// highlighted event's memo beside it in a read-only box: what is shown there
// is the stored memo, and nothing can be typed where nothing would be kept.
// The form keeps the weekday in step with the date (never typed). The report
// prints date, weekday and occasion of the events of a period, both ends
// included, newest first; the memo is never printed. The dialog is the
// date-range dialog of the Bible study report with a picture of its own.
// registerRProgram() defines the four procedures.
#pragma once

#include "shell/report/ReportProcedure.h"
#include "shell/windows/DialogConfig.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"

namespace vs::events {

ListConfig religiousProgramConfig();
FormConfig updReligiousWindowConfig();
DialogConfig getReligiousEventsDateRangeConfig();
ReportConfig printReligiousEventsConfig();

// Object name of the list's print button.
inline constexpr char kPrintButton[] = "printReligiousEvents";

void registerRProgram();

}  // namespace vs::events
