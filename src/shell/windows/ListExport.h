// "E&xport..." of a list window's popup menu: the list's whole file written
// to a file the user names, in record order, whatever the list's tab.
//
// The save dialog (through the dialogs seam) offers CSV and JSON Lines, and
// vCard for Contacts and iCalendar for RProgram and BStudy; the format goes
// by the extension the user gives (a name without one gets ".csv"). The file
// is written under a temporary name and renamed (exchange/Exchange.h). A
// notice titled "Export" says how many records were written, or why the file
// could not be; cancelling the dialog does nothing. The list's record buffer
// and position are untouched.
#pragma once

namespace vs {

class ListWindow;

void exportListFile(ListWindow& list);

}  // namespace vs
