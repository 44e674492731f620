// The Bible study schedule over the BStudy file: the list BibleStudy, the
// form UpdateBibleStudy, the notes card DisplayBibleStudyNotes, the
// date-range dialog GetBibleStudyDateRange and the period report
// PrintBibleStudy.
//
// The list shows the studies newest first (a blank date last) and offers
// "&Display Notes" only while the highlighted study has notes, as its notes
// flag says. The form keeps the weekday in step with the date (it is never
// typed), sets the notes flag when OK is pressed (1 when the notes hold
// anything but blanks) and picks the book from the Old or New Testament
// book lists, handing them what was typed. The card shows the highlighted
// study's notes under a heading line and closes at the first click or when
// another window takes the focus. The report prints the studies of a
// period, both ends included, newest first. The configurations are plain
// values, so a test or the command line can read them; registerBStudy()
// defines the five procedures.
#pragma once

#include <QString>

#include "data/RecordBuffer.h"
#include "shell/report/ReportProcedure.h"
#include "shell/windows/DialogConfig.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"

namespace vs::study {

ListConfig bibleStudyConfig();
FormConfig updateBibleStudyConfig();
CardConfig displayBibleStudyNotesConfig();
DialogConfig getBibleStudyDateRangeConfig();
ReportConfig printBibleStudyConfig();

// The notes flag of a study's notes: 1 when they hold any character other
// than a blank (spaces, tabs and line ends are blanks), else 0.
int notesFlag(const QString& notes);
// The card's heading line, "Bible Study Notes on John  Chapter/s: 3  Verse/s:
// 16-18", cut to 80 characters.
QString notesHeading(const RecordBuffer& study);

// Object names of the list's own buttons.
inline constexpr char kPrintButton[] = "printBibleStudy";
inline constexpr char kDisplayNotesButton[] = "displayNotes";

void registerBStudy();

}  // namespace vs::study
