// What the dated record subsystems share: the weekday rule applied to a
// record, the date-range dialog of the period reports and their period line.
//
// applyWeekday() stores the weekday name of the record's date in its weekday
// field (a blank date is day 0 and gives "Sunday"); the forms call it on the
// date entry's field events, before their copy of the record is kept (so a
// form opened and left untouched counts as unchanged) and before they save
// (so the stored weekday always matches the stored date).
//
// dateRangeDialogConfig() is the one date-range dialog: blank start and end
// dates, each with its calendar, the instruction lines, OK handing both
// dates to `report` and closing when it returns, Cancel, and closing without
// printing when another window of the frame takes the focus. The dialogs of
// the two period reports differ only in their procedure, the report they
// call and their picture.
#pragma once

#include <QString>

#include "data/Dictionary.h"
#include "data/RecordBuffer.h"
#include "shell/windows/DialogConfig.h"
#include "shell/windows/FormConfig.h"

namespace vs::study {

void applyWeekday(RecordBuffer& record, FieldRef date, FieldRef weekday);

// The form hook that applies the rule on every field event of `date` (the
// entry and its "..." button: selected, accepted, calendar closed).
std::function<void(FormWindow&, FieldRef, FieldEvent)> weekdayFollows(FieldRef date, FieldRef weekday);

// The locals of the dialog and of the reports.
inline constexpr char kStartDate[] = "Loc:StartDate";
inline constexpr char kEndDate[] = "Loc:EndDate";
inline constexpr char kSDate[] = "Loc:SDate";
inline constexpr char kEDate[] = "Loc:EDate";
inline constexpr char kDateRange[] = "Loc:DateRange";

DialogConfig dateRangeDialogConfig(const QString& procedure, const QString& report, const QString& picture);

// "2015/12/01 TO 2015/12/31" (a blank date shows as nothing), cut to `width`.
QString periodLine(qint64 start, qint64 end, int width);

// The small light-green "..." button beside a date entry.
ButtonConfig calendarButton(QString tip, DluRect rect);

}  // namespace vs::study
