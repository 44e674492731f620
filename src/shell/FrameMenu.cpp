/*
 * Holds the menu bar as one flat table, built once and handed out by reference. Nesting is carried
 * by row order alone, so moving a row can move it into another menu. Rows that start a procedure
 * carry its name and a stack figure; the other rows leave those fields at their defaults.
 */
#include "shell/FrameMenu.h"

namespace vs {

// The table is a function-local static, so it is built on the first call and references to its
// entries stay valid until the program ends.
const std::vector<MenuEntry>& frameMenu() {
  using A = MenuAction;
  // A row with a true first field sits on the bar, and the false rows after it belong to that menu
  // until the next true row. "&Find in All Records..." is thus the last item of "&Edit", because
  // "&Bible Notes" follows with true.
  static const std::vector<MenuEntry> kMenu = {
      {true, "&File", "", A::Submenu},
      {false, "&Print Setup ...", "Setup printer", A::PrintSetup},
      {false, "", "", A::Separator},
      {false, "Back &Up...", "Back up the record files, settings and scans into one archive", A::BackUp},
      {false, "&Restore...", "Restore the record files from a backup", A::Restore},
      {false, "U&ndo Restore", "Put back the files the last restore replaced", A::UndoRestore},
      {false, "", "", A::Separator},
      {false, "E&xit", "Exit this application", A::Exit},
      {true, "&Edit", "", A::Submenu},
      {false, "Cu&t", "Cut Selection To Clipboard", A::Cut},
      {false, "&Copy", "Copy Selection To Clipboard", A::Copy},
      {false, "&Paste", "Paste From Clipboard", A::Paste},
      {false, "", "", A::Separator},
      {false, "&Find in All Records...", "Find words in every record, or every record on a Bible passage", A::Start,
       "FindInAllRecords", 25000, "Ctrl+Shift+F"},
      {true, "&Bible Notes", "Browse PNotas", A::Start, "BrowsePNotas", 50000},
      {true, "&Personal Notes", "", A::Start, "PersonalExperienceNotes", 25000},
      {true, "&Bible Study", "", A::Start, "BibleStudy", 25000},
      {true, "&Religious Events", "", A::Start, "ReligiousProgram", 25000},
      {true, "&Text References", "", A::Start, "TextReferences", 25000},
      {true, "&Contacts", "", A::Start, "Contacts", 25000},
      {true, "&Sermons", "", A::Start, "Sermons", 25000},
      {true, "&System Options", "", A::Start, "Setup", 25000},
      {true, "&Window", "", A::Submenu},
      {false, "T&ile", "Arrange multiple opened windows", A::Tile},
      {false, "&Cascade", "Arrange multiple opened windows", A::Cascade},
      {false, "&Arrange Icons", "Arrange the icons for minimized windows", A::ArrangeIcons},
      {false, "", "", A::WindowList},
      {true, "&Users", "", A::Start, "ChangePassword", 25000},
      {true, "&Help", "", A::Submenu},
      {false, "&About", "", A::Start, "About", 25000},
      {false, "&Read Help File", "", A::ReadHelp},
      {true, "&Programmer", "", A::Submenu},
      {false, "&OTBooks", "", A::Start, "OTBooks", 25000},
      {false, "&NTBooks", "", A::Start, "NTBooks", 25000},
  };
  return kMenu;
}

}  // namespace vs
