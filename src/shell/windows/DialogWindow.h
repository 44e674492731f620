// DialogWindow: the dialog kind over local values, configured by a
// DialogConfig (the date-range dialog of the period reports).
//
// open() is the body of a dialog procedure, started on a context of its own
// (or called on the caller's). It registers the procedure, builds the window
// from the config, puts it where every window goes (the frame's area, else
// top-level), restores its window state and starts the focus highlight with
// the focus on the first entry. Every local starts blank.
//
// A date entry takes "YYYY/MM/DD", "YYYYMMDD" or nothing; leaving it puts
// its value into the local, and what is no date keeps the local as it was.
// Its calendar button opens the date picker on the local (today when blank);
// a picked day goes into the local and the entry, closing the calendar
// without a choice changes nothing; either way the focus comes back to the
// entry. OK puts every entry's value into its local (an entry holding no
// date takes the focus and stops OK) and then does what DialogConfig says;
// the dialog checks nothing else. While its okProcedure runs the dialog
// takes no input and stays open whatever takes the focus. Closing writes the
// window state and answers the caller through CallResponse.
#pragma once

#include <QDialog>
#include <QVariant>
#include <vector>

#include "shell/windows/Context.h"
#include "shell/windows/DialogConfig.h"
#include "shell/windows/DialogUnits.h"
#include "shell/windows/Procedures.h"

class QLineEdit;
class QPushButton;

namespace vs {

class FocusHighlighter;
class Resizer;

class DialogWindow : public QDialog {
  Q_OBJECT
 public:
  static DialogWindow* open(const DialogConfig& config, ProcedureCall call);
  ~DialogWindow() override;

  const DialogConfig& config() const { return config_; }
  Context& context() { return ctx_; }
  const DialogUnits& units() const { return units_; }

  // The locals as they stand, in the order of the config; a date is its day
  // number (0: blank), a text its characters without trailing blanks.
  QVariantList values() const { return QVariantList(values_.begin(), values_.end()); }
  QVariant value(const QString& name) const;
  QLineEdit* entry(const QString& name) const;  // nullptr when there is none
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The calendar of local `index`.
  void pickDate(int index);

  void accept() override;  // OK
  void reject() override;  // Cancel, Esc, closing the window

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DialogWindow(const DialogConfig& config, ProcedureCall call);
  void build();
  QPushButton* makeButton(const ButtonConfig& b, const QString& name);
  bool isDate(int index) const;
  bool commit(int index);  // false: the entry holds no date
  void showValue(int index);
  void focusMoved(QWidget* now);
  void finish(Response response);
  int indexOf(const QString& name) const;

  DialogConfig config_;
  Context& ctx_;
  ProcedureCall call_;
  DialogUnits units_;
  std::vector<QLineEdit*> entries_;
  std::vector<QVariant> values_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  Resizer* resizer_ = nullptr;
  FocusHighlighter* highlighter_ = nullptr;
  Response answer_ = Response::Cancelled;
  bool calling_ = false;
  bool finished_ = false;
  bool tornDown_ = false;
};

}  // namespace vs
