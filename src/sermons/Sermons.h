// The sermons: the list Sermons, the form UpdSermons and the one-sermon
// report PrintSermons, all over the Sermons file.
//
// The list shows the sermons newest first by date, with the highlighted
// sermon's readings, hymns and text beside it in three read-only panes (the
// text rendered with its formatting, never as markup); "&Print Sermon"
// prints the highlighted sermon. The form edits one sermon: the date with
// its calendar, the theme, the readings and hymns as plain text and the
// sermon in the rich-text editor with its toolbar. The report prints the
// sermon it is given under a header of its date and theme, readings and
// hymns: whole on the first page, and on every later page as much as the
// header holds with a mark that the text goes on. The configurations are
// plain values, so a test or the command line can read them;
// registerProcedures() defines the three procedures.
#pragma once

#include <QString>

#include "data/RecordBuffer.h"
#include "shell/report/ReportProcedure.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"

namespace vs::sermons {

ListConfig sermonsConfig();
FormConfig updSermonsConfig();
ReportConfig printSermonsConfig();

// The report's heading line: "Date: 2008/03/16 - Theme: Grace", cut to 65
// characters.
QString dateAndTheme(const RecordBuffer& sermon);

// What a header's readings or hymns end with where the page cuts them.
inline constexpr char16_t kContinued[] = u" \u2026 (continued)";

// Object name of the list's print button.
inline constexpr char kPrintButton[] = "printSermon";

// Defines the three procedures in the starter's table.
void registerProcedures();

}  // namespace vs::sermons
