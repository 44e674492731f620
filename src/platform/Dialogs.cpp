/*
 * Puts the program's questions to the user as modal Qt dialogs and turns the button pressed into
 * the program's own answers. Callers go through dialogs(), which looks up one shared pointer at
 * each call and falls back to a single Qt implementation when it is null. ScopedDialogs swaps that
 * pointer and puts the old one back, so replacements must end in the reverse order of their start.
 * DialogSink sends catalogue messages down the same path and adds the fatal handler.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <cstdlib>

namespace vs::platform {

// The fallback for implementations without a box of their own: the labels are not shown, and the
// result is 0 for Yes and 1 for anything else, never -1.
int Dialogs::choose(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) {
  Q_UNUSED(buttons);
  return question(parent, title, text, true) == Answer::Yes ? 0 : 1;
}

namespace {

class QtDialogs : public Dialogs {
 public:
  Answer message(QWidget* parent, const Message& m) override {
    QMessageBox box(parent);
    box.setWindowTitle(m.title);
    box.setText(m.text);
    switch (m.severity) {
      case Severity::Fatal: box.setIcon(QMessageBox::Critical); break;
      case Severity::Question: box.setIcon(QMessageBox::Question); break;
      case Severity::Notice: box.setIcon(QMessageBox::Warning); break;
    }
    switch (m.buttons) {
      case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
      case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
      case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Must follow the switch that adds the buttons: Qt ignores a default button that the box does
    // not contain.
    switch (m.defaultAnswer) {
      case Answer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
      case Answer::No: box.setDefaultButton(QMessageBox::No); break;
      case Answer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
      case Answer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      case QMessageBox::Cancel: return Answer::Cancel;
      // Any other result becomes the most cautious answer the box offers: Ok when that is the sole
      // button, No for Yes/No, Cancel for the three-button box.
      default: return m.buttons == Buttons::Ok ? Answer::Ok : (m.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
  }

  void notice(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.exec();
  }

  Answer question(QWidget* parent, const QString& title, const QString& text, bool yesDefault) override {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(yesDefault ? QMessageBox::Yes : QMessageBox::No);
    // Closing the box counts as No, whichever button was the default.
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
  }

  QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
  }

  QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
  }

  bool printer(QWidget* parent, QPrinter* printer) override {
    // The dialog works on the caller's printer, so the choices are in that object when this
    // returns true.
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }

  void printSetup(QWidget* parent) override {
    QPrinter printer;
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
  }

  int choose(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) override {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> made;
    for (int i = 0; i < buttons.size(); ++i) {
      // Only the first button accepts. With "&Delete" and "Cancel", Escape therefore counts as the
      // single rejecting button and gives 1.
      QPushButton* b = box.addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
      if (i == 0) box.setDefaultButton(b);
      made << b;
    }
    box.exec();
    // The position in made equals the position in buttons. A button not in the list gives -1, such
    // as the OK that Qt adds when buttons is empty.
    return int(made.indexOf(box.clickedButton()));
  }
};

QtDialogs& qtDialogs() {
  static QtDialogs d;
  return d;
}

// Null means the Qt dialogs. The pointer does not own its object, so a replacement must outlive
// its ScopedDialogs.
Dialogs* g_current = nullptr;

}  // namespace

Dialogs& dialogs() { return g_current ? *g_current : qtDialogs(); }

// The old pointer is saved before it is overwritten, which lets replacements nest. Passing null
// brings the Qt dialogs back for the scope.
ScopedDialogs::ScopedDialogs(Dialogs* replacement) : previous_(g_current) { g_current = replacement; }
ScopedDialogs::~ScopedDialogs() { g_current = previous_; }

DialogSink::DialogSink(QWidget* parent, FatalHandler onFatal) : parent_(parent), onFatal_(onFatal) {}

Answer DialogSink::show(const Message& message) {
  // Without a parent of its own the box attaches to the active window, which may be null too.
  QWidget* parent = parent_ ? parent_ : QApplication::activeWindow();
  const Answer a = dialogs().message(parent, message);
  // Runs after the box has been answered, so the user has seen the message. With
  // endProgramAfterFatal as handler the return below is not reached.
  if (message.severity == Severity::Fatal && onFatal_) onFatal_();
  return a;
}

void endProgramAfterFatal() {
  QCoreApplication::exit(1);
  // The call above only asks the event loop to stop; this one ends the process at once, without
  // unwinding the callers' local objects.
  std::exit(1);
}

}  // namespace vs::platform
