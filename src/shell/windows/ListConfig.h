// ListConfig: the settings of one list window or lookup list.
//
// A list shows the records of one file in the order of its current tab, a
// page at a time (BrowseModel). Columns name a field and a picture, and may
// have colours of their own; hot fields are put into the record buffer with
// the highlighted row (memo hot fields are read for that row only). Each tab
// names a key (or none: the file's storage order), its locator field (by
// default the key's first component; none without a key) and an optional
// filter. Buttons exist only when `exists`; a list opened with request
// Select is a lookup list and shows Select as its default button.
//
// Beyond the standard buttons a list may have extra buttons, window-wide keys
// and memo panes. The record buffer holds the highlighted row whenever they
// are asked: a button's `shownWhen` and `enabledWhen` are worked out again
// each time the list is filled, read again, sorted, its highlight moves or a
// call returns; a row-driven button or key (needsRow, or a button with a
// condition) does nothing while the list is empty. A pane shows one field of
// the highlighted row, read-only, and is empty while the list is. `onClose`
// runs when "&Close" is pressed (never for the window's close box or Escape),
// before the list closes. `extend` runs once after the window is built and
// before it is filled, so a screen can add its own widgets (ListWindow::place)
// and connect to ListWindow::highlightChanged.
#pragma once

#include <QKeySequence>
#include <QString>
#include <QVariantList>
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
  ColorConfig colors = {};  // the column's cells; selected: in the highlighted row
};

struct TabConfig {
  QString caption;            // "&1) KeyRecNo"
  std::optional<KeyRef> key;  // none: the file's storage order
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
  QString name;           // object name
  bool needsRow = false;  // disabled, and doing nothing, while the list is empty
  std::function<void(ListWindow&)> onClick;
  // The button's state from the highlighted row (null: shown, enabled).
  std::function<bool(const RecordBuffer&)> shownWhen = nullptr;
  std::function<bool(const RecordBuffer&)> enabledWhen = nullptr;
  // Instead of onClick: a procedure called on the list's context
  // (ListWindow::callProcedure) with the arguments taken from the row.
  QString procedure = {};
  std::function<QVariantList(const RecordBuffer&)> args = nullptr;
};

// A key that acts whatever control of the window has the focus.
struct ListKey {
  QKeySequence key;      // Qt::Key_F6
  bool needsRow = true;  // nothing while the list is empty
  std::function<void(ListWindow&)> onKey;
  // False: onKey gets the row as the list shows it, without the list being
  // read again first, for a key that reads the highlighted record itself and
  // must tell when it is gone rather than act on the row read in its place.
  bool rereadFirst = true;
};

// A read-only pane beside the list showing one field of the highlighted row
// (a memo, as a rule; it becomes a hot field). Plain panes show the text
// alone, rich panes its formatting; RTF is rendered in both, never shown as
// markup.
struct ListPane {
  FieldRef field;
  DluRect rect;
  bool rich = false;
  QString tip = {};
  std::optional<FontConfig> font = std::nullopt;  // none: the window's
  QColor background = {};                         // invalid: the style's
  bool tabStop = true;                            // false: reached by the mouse only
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
  std::vector<ListKey> keys;
  std::vector<ListPane> panes;
  QString formProcedure;  // "UPDNTBooks"; empty: none
  QString helpProcedure;  // empty: Help does nothing
  bool headerSorting = false;

  DluSize size;  // designed size; also the minimum size
  FontConfig font;
  std::optional<FontConfig> listFont;  // the list's own font (lookups: Verdana)
  ColorConfig listColors;              // the list's own colours (columns may override)

  std::function<void(ListWindow&)> onClose;
  // The Tab order by object name (TabOrder.h); empty: the order the kind
  // makes the controls in.
  QStringList tabOrder;
  std::function<void(ListWindow&)> extend;
  // "E&xport..." at the end of the popup menu (not in a lookup list): the
  // whole file to CSV, JSON Lines and the file's own formats (ListExport.h).
  bool exportItem = false;
};

}  // namespace vs
