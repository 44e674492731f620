// ListConfig: the settings of one list window or lookup list.
//
// A list shows the records of one file in the order of its current tab, a
// page at a time (BrowseModel). Columns name a field and a picture; hot
// fields are put into the record buffer with the highlighted row (memo hot
// fields are read for that row only). Each tab names a key (or none: the
// file's storage order), its locator field (by default the key's first
// component; none without a key) and an optional filter. Buttons exist only
// when `exists`; a list opened with request Select is a lookup list and
// shows Select as its default button. `extend` runs once after the window is
// built and before it is filled, so a screen can add its panes and buttons
// (ListWindow::place) and connect to ListWindow::highlightChanged.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "data/Dictionary.h"
#include "data/Store.h"
#include "shell/windows/WindowConfig.h"

namespace vs {

class Context;
class ListWindow;

struct ColumnConfig {
  QString header;
  int width = 0;  // dialog units; 0 hides the column
  Align align = Align::Left;
  int indent = 0;  // cell indent, dialog units
  Align headerAlign = Align::Left;
  int headerIndent = 0;
  QString picture;  // "@N010", "@S26"
  FieldRef field;
  bool resizable = true;
};

struct TabConfig {
  QString caption;             // "&1) KeyRecNo"
  std::optional<KeyRef> key;   // none: the file's storage order
  // The locator field: the key's first component (unset means the same);
  // none without a key. It keeps the key's direction.
  std::optional<FieldRef> locator;
  // A filter or range limit, evaluated whenever the list is (re)read from its
  // start; null: every record.
  std::function<Condition(Context&)> filter;
};

struct ListButtons {
  ButtonConfig insert, change, remove, view, select, close, help;
};

struct ListExtraButton {
  ButtonConfig button;
  QString name;           // object name, for tests and hooks
  bool needsRow = false;  // disabled while the list is empty
  std::function<void(ListWindow&)> onClick;
};

struct ListConfig {
  QString procedure;  // "NTBooks"; also the INI section of its window state
  QString caption;
  QString icon;
  FileId file = FileId::PNotas;

  std::vector<ColumnConfig> columns;
  std::vector<FieldRef> hotFields;
  std::vector<TabConfig> tabs;  // at least one
  DluRect list;                 // the list; the sheet's tabs sit just above it
  QString statusText;           // "Browsing the NTBooks file"

  ListButtons buttons;
  std::vector<ListExtraButton> extraButtons;
  QString formProcedure;  // "UPDNTBooks"; empty: none
  QString helpProcedure;  // empty: Help does nothing
  bool headerSorting = false;

  DluSize size;     // designed size; also the minimum size
  FontConfig font;
  std::optional<FontConfig> listFont;  // the list's own font (lookups: Verdana)

  std::function<void(ListWindow&)> extend;
};

}  // namespace vs
