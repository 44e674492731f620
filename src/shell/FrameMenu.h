// The frame's menu bar as one table: every menu, item, separator and status
// text in order, with what each entry does. Frame builds its menu bar from
// it; nothing shows, hides, enables or disables entries while it runs.
#pragma once

#include <vector>

namespace vs {

enum class MenuAction {
  Submenu,  // a menu on the bar; its items follow
  Separator,
  Start,       // start `procedure` in a new context with `stack` bytes recorded
  PrintSetup,  // the printer set-up dialog
  Exit,        // close the frame
  Cut,         // in the focused control
  Copy,
  Paste,
  Tile,
  Cascade,
  ArrangeIcons,
  WindowList,  // the open windows, listed when the menu opens
  ReadHelp,    // open "Bible.Pdf" through the launcher
  BackUp,      // a backup archive of the working folder (BackupMenu.h)
  Restore,     // a backup put in place, checked and asked first
  UndoRestore,  // the files the last restore replaced put back
};

struct MenuEntry {
  bool onBar;  // an entry of the bar itself (a menu or a bar item)
  const char* text;
  const char* statusText;  // "" for none
  MenuAction action;
  const char* procedure = nullptr;
  int stack = 0;
  const char* shortcut = nullptr;  // "Ctrl+Shift+F"; none when null
};

const std::vector<MenuEntry>& frameMenu();

// The help document the "&Read Help File" item opens (from the working folder).
inline constexpr char kHelpDocument[] = "Bible.Pdf";

}  // namespace vs
