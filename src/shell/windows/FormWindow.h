// FormWindow: the form window kind, configured by a FormConfig.
//
// open() is the body of a form procedure, called by a list on its context
// with CallRequest set. It registers the procedure, copies and clears the
// request, opens the file and prepares the record: Insert shows the record
// the list primed (its new number), Change and View the record the list read
// into the buffer; Delete asks "Confirm Delete" and deletes on Yes without
// ever opening the window. The window shows the request's caption ("Add a
// New Record", "Edit Selected Record", "View Record"), keeps a copy of the
// record as loaded and answers through CallResponse when it closes.
//
// OK validates the controls in tab order (a blank required entry takes the
// focus and stops the save), runs the screen's checks, writes the record
// (Insert, or Change with the change check) and makes it the recall record
// of this form on this context. A record changed by another context shows
// "Record Was Not Updated" and the stored record, and Ctrl+H then recalls the
// user's values; other write failures ask "Record Update Error" (Yes retry,
// No close without saving, Cancel back to the form). Cancel asks "Changes
// will be lost!" only when something changed (No keeps the values and puts
// the focus on the first control); a cancelled Insert releases its number.
// View makes every entry read-only and disables every button but OK and
// Cancel (but those the config leaves usable), saves nothing and always
// answers cancelled. A request the config refuses gets its "Invalid Request"
// notice before anything else. A number entry takes only what its field can
// hold; Ctrl+H, lookups and the calendar put values into the record as typed
// ones are (the Accepted field event runs). The change check compares every
// control with the value it showed when the copy was kept, and every field
// without a control with the copy, so the `opened` step and the field events
// count as changes.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "data/RecordBuffer.h"
#include "shell/windows/Context.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/Procedures.h"

class QPushButton;
class QTabBar;

namespace vs {

class FocusHighlighter;
class Resizer;

class FormWindow : public QDialog {
  Q_OBJECT
 public:
  // The procedure body. Returns the window, or nullptr for a Delete request
  // (answered at once).
  static FormWindow* open(const FormConfig& config, ProcedureCall call);
  ~FormWindow() override;

  const FormConfig& config() const { return config_; }
  Context& context() { return ctx_; }
  FileManager& file() { return ctx_.file(config_.file); }
  RecordBuffer& record() { return ctx_.buffer(config_.file); }
  Request request() const { return request_; }
  const DialogUnits& units() const { return units_; }

  // The control showing a field (nullptr if none); its object name is the
  // field's qualified name ("BOO2:Book").
  QWidget* control(FieldRef field) const;
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Shows the buffer's values in every control.
  void loadControls();
  // Puts every control's value into the buffer.
  void commitControls();
  // Has a control a value other than the record as loaded?
  bool isChanged();
  // Ctrl+H on the control of `field`.
  void recallField(FieldRef field);
  // The lookup steps for lookup `index` of the config.
  void runLookup(int index);
  // The date picker for a date control; the picked day goes into the field.
  void pickDate(FieldRef field);
  // For `extend` hooks: put a widget of the screen on the form.
  void place(QWidget* widget, DluRect rect, Resize how, int tab = -1);

  void accept() override;  // OK
  void reject() override;  // Cancel, Esc, closing the window

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Control;
  FormWindow(const FormConfig& config, ProcedureCall call, Request request);
  void build();
  void buildControl(const ControlConfig& c);
  void setTab(int tab);
  QPushButton* makeButton(const ButtonConfig& b, const QString& name, int tab);
  void setViewMode();
  bool save();
  bool valid(Control& c);
  // Puts one control's value into the buffer.
  void commitControl(Control& c);
  void help();
  void finish(Response response);
  // The `fieldEvent` hook; the controls of the fields it changed show them.
  void runFieldEvent(FieldRef field, FieldEvent event);
  Control* controlOf(FieldRef field) const;
  Control* controlOf(const QObject* widget) const;
  void putValue(Control& c, const QVariant& value);
  QVariant valueOf(const Control& c) const;
  QWidget* firstControl() const;
  QWidget* focusAfter(QWidget* widget) const;

  FormConfig config_;
  Context& ctx_;
  ProcedureCall call_;
  Request request_;
  DialogUnits units_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<QWidget*> focusOrder_;
  std::vector<QPushButton*> lookupButtons_;
  std::vector<QPushButton*> otherButtons_;
  QTabBar* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  Resizer* resizer_ = nullptr;
  FocusHighlighter* highlighter_ = nullptr;
  RecordBuffer loaded_;                       // the record as loaded
  std::unique_ptr<RecordBuffer> userValues_;  // recall source after a concurrent change
  QWidget* selected_ = nullptr;               // the last control a Selected event ran for
  bool finished_ = false;
  bool tornDown_ = false;
};

}  // namespace vs
