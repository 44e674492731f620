// Religious events and Bible studies as iCalendar (RFC 5545) events.
//
// Each dated record becomes one all-day VEVENT: DTSTART and DTEND as dates
// (the day and the next), SUMMARY the occasion (RProgram) or the book,
// chapters and verses (BStudy, "Romans 8:1-11"), DESCRIPTION the memo, UID
// stable per file and record number so that a calendar program updates the
// events it already has when the file is exported again. A record without
// a date has no place in a calendar and is left out.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

#include "data/Dictionary.h"

namespace vs::exchange {

// True for the files that hold dated occasions (RProgram, BStudy).
bool hasCalendarEvents(FileId file);
QString calendarBegin();
QString calendarEnd();
// The VEVENT of one record (its fields in field order); empty when it has
// no date. stamp is DTSTAMP (UTC).
QString calendarEvent(FileId file, const std::vector<QVariant>& record, const QDateTime& stamp);

}  // namespace vs::exchange
