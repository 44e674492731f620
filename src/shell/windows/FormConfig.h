// FormConfig: the settings of one form window.
//
// A form edits one record of one file for a request of its list (Insert,
// Change, View; Delete only asks and never opens the window). Controls are
// given in tab order; each shows one field of the form's file through a
// picture. Positions are dialog units of the form's font, relative to the
// window; a control sits on one tab of the sheet. A memo control is a plain
// text box unless the config supplies `memoFactory`, which builds the editor
// (the rich-text MemoEditor plugs in here, with or without its toolbar).
// Lookups put a button beside a control; the lookup steps run in FormWindow.
// Fixed texts (headings, hints, notes) and pictures sit where the config
// puts them; prompts, controls and texts may have their own font and
// colours.
//
// Hooks, in the order they run: `extend` after the window is built, before
// the record is shown and kept for the change check; `opened` once the
// window is up and its copy is kept, so what it changes in the record shows
// and counts as a change (Cancel asks); `fieldEvent` on a control's field
// events (FieldEvent below; whatever the hook changes in the record is shown
// again); `validate` after the required-entry checks (false stops the
// save); `beforeSave` just before the record is written.
//
// View mode makes every control read-only and disables the lookups and the
// form's buttons other than OK and Cancel; a control, lookup or button with
// `lockedInView` false stays usable (nothing done in View is ever saved). A
// memo editor left usable keeps its toolbar's styles and alignment and loses
// its tools that change content or typeface. `refused` names requests the
// form does not serve: it shows "Invalid Request" with the text, writes
// nothing (an Insert's reserved record is released) and answers cancelled
// without opening the window, before a Delete's "Confirm Delete".
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/Dictionary.h"
#include "shell/windows/Context.h"
#include "shell/windows/WindowConfig.h"

class QWidget;

namespace vs {

class FormWindow;

enum class ControlKind { Entry, Spin, Display, Memo, Check, DropList };

struct ControlConfig {
  QString prompt;  // "&Book:"; empty: none
  DluRect promptRect;
  FieldRef field;
  ControlKind kind = ControlKind::Entry;
  QString picture;  // "@S26", "@N010", "@D10"
  QString tip;
  DluRect rect;
  int tab = 0;               // sheet tab the control sits on
  bool recall = false;       // takes part in Ctrl+H field recall
  bool required = false;     // a blank value stops OK; highlighted light rose
  bool readOnly = false;     // always read-only (View makes every entry read-only)
  bool lockedInView = true;  // View makes it read-only (its date button disabled)
  LookConfig look;           // the control's own font and colours
  LookConfig promptLook;     // the prompt's

  qint64 spinMin = 0, spinMax = 0;                // Spin
  QVariant checkedValue = 1, uncheckedValue = 0;  // Check
  QStringList items;                              // DropList texts
  QVariantList itemValues;                        // DropList values (empty: the texts)
  bool richText = false;                          // Memo: use memoFactory
  bool toolbar = false;                           // Memo: with the formatting toolbar
  ButtonConfig dateButton;                        // "Select a Date" beside a date entry
};

// A control as a form's table lists it: its prompt and where that stands,
// the field, kind and picture, the tip, and where the control stands; the
// other settings keep their defaults.
inline ControlConfig control(QString prompt, DluRect promptRect, FieldRef field, ControlKind kind, QString picture,
                             QString tip, DluRect rect) {
  ControlConfig c;
  c.prompt = std::move(prompt);
  c.promptRect = promptRect;
  c.field = field;
  c.kind = kind;
  c.picture = std::move(picture);
  c.tip = std::move(tip);
  c.rect = rect;
  return c;
}
inline ControlConfig control(QString prompt, DluRect promptRect, FieldRef field, ControlKind kind, QString picture,
                             DluRect rect) {
  return control(std::move(prompt), promptRect, field, kind, std::move(picture), {}, rect);
}

// A button beside a control that picks its value from another file.
struct LookupConfig {
  ButtonConfig button;
  QString name;       // object name of the button
  FieldRef target;    // the form's field (its control gets the value)
  QString procedure;  // the lookup list: "NTBookLookup"
  KeyRef key;         // the lookup file's key on the value
  FieldRef source;    // the lookup file's field copied back
  bool lockedInView = true;
  bool tabStop = true;  // false: reached by the mouse and the form's own focus moves only
  // The control the button follows in the focus order (and so where the
  // focus goes after a completed choice); none: its target.
  std::optional<FieldRef> after = std::nullopt;
};

struct FormExtraButton {
  ButtonConfig button;
  QString name;
  std::function<void(FormWindow&)> onClick;
  bool lockedInView = true;
};

// What happens to a control, as a form's computed fields see it.
//   Selected:     the control, or the date button beside it, got the focus
//                 (from another control, or as the window opened);
//   Accepted:     a value was put into its field: typed and left, recalled
//                 with Ctrl+H, looked up or picked in the calendar;
//   PickerClosed: the calendar of its date button closed, with a day picked
//                 or without.
enum class FieldEvent { Selected, Accepted, PickerClosed };

// A request the form does not serve, with the text of its notice.
struct RefusedRequest {
  Request request = Request::None;
  QString text;  // "This form cannot be used to insert a record"
};

// An editor for a memo field. The form owns it; value() is what is saved.
class MemoField {
 public:
  virtual ~MemoField() = default;
  virtual QWidget* widget() = 0;
  virtual void setValue(const QString& stored) = 0;
  virtual QString value() const = 0;
  virtual void setReadOnly(bool readOnly) = 0;
  // View mode with the editor left usable: tools that change the text's
  // content or typeface go (a toolbar's view mode).
  virtual void setViewMode(bool on) { Q_UNUSED(on); }
  // Asked on OK, in tab order: false stops the save (the editor has told the
  // user why and holds the focus). `what` names the field for messages.
  virtual bool checkBeforeSave(const FieldDef& field, const QString& what) {
    Q_UNUSED(field);
    Q_UNUSED(what);
    return true;
  }
};
using MemoFactory = std::function<std::unique_ptr<MemoField>(QWidget* parent, const ControlConfig& control)>;

struct FormConfig {
  QString procedure;  // "UPDNTBooks"; also the INI section and recall name
  QString caption;    // layout caption; replaced by the request's while open
  QString icon;
  FileId file = FileId::PNotas;

  QStringList tabs;  // sheet tab captions ("&1) General")
  DluRect sheet;
  std::vector<ControlConfig> controls;  // in tab order
  int firstFocus = 0;                   // index into controls
  std::vector<LookupConfig> lookups;
  std::vector<TextConfig> texts;  // headings, hints and notes
  std::vector<PictureConfig> pictures;

  ButtonConfig ok, cancel, help;
  std::vector<FormExtraButton> extraButtons;
  QString helpProcedure;  // empty: Help does nothing

  DluSize size;  // designed size; also the minimum size
  FontConfig font;
  bool resizable = true;
  std::vector<RefusedRequest> refused;

  MemoFactory memoFactory;  // null: plain text boxes
  // The Tab order by object name (TabOrder.h), applied after the kind's
  // own; empty: the kind's order.
  QStringList tabOrder;
  std::function<void(FormWindow&)> extend;
  std::function<void(FormWindow&)> opened;
  std::function<void(FormWindow&, FieldRef, FieldEvent)> fieldEvent;
  std::function<bool(FormWindow&)> validate;
  std::function<void(FormWindow&)> beforeSave;
  // After a Delete request removed the record, with the record as it was
  // (a screen's files that belong to the record go with it).
  std::function<void(Context&, const RecordBuffer& removed)> deleted = nullptr;
};

}  // namespace vs
