// Dialogs: every place where a person answers the program.
//
// Message boxes, file dialogs and the printer dialog are reached through the
// current Dialogs object. The program uses the Qt implementation (real modal
// dialogs); a test installs a scripted one (tests/support/ScriptedDialogs.h)
// with ScopedDialogs, which answers from a queue and records what was asked.
// This is the only seam for user answers: windows never call QMessageBox or
// QFileDialog directly.
#pragma once

#include <QString>
#include <QStringList>

#include "data/Messages.h"

class QWidget;
class QPrinter;

namespace vs::platform {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A catalogue message as a message box with its buttons and default.
  virtual Answer message(QWidget* parent, const Message& message) = 0;
  // A plain box with a title, a text and only an OK button.
  virtual void notice(QWidget* parent, const QString& title, const QString& text) = 0;
  // A Yes/No question with a title; Yes is the default when yesDefault.
  virtual Answer question(QWidget* parent, const QString& title, const QString& text, bool yesDefault) = 0;
  // File dialogs; an empty result means cancelled. filter uses Qt's form
  // ("PDF (*.PDF);;All (*.*)").
  virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) = 0;
  // The printer dialog; false when cancelled. The printer is set up as chosen.
  virtual bool printer(QWidget* parent, QPrinter* printer) = 0;
  // The printer set-up dialog of the frame's "&Print Setup ..." item.
  virtual void printSetup(QWidget* parent) = 0;
  // A warning with buttons of its own ("&Delete", "Cancel"; the first is
  // the default): the index of the button pressed, -1 when the box was
  // closed otherwise. By default asked as question(), Yes the first button.
  virtual int choose(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons);
};

// The dialogs in use: the Qt ones unless a ScopedDialogs is alive.
Dialogs& dialogs();

// Installs other dialogs for its lifetime (tests).
class ScopedDialogs {
 public:
  explicit ScopedDialogs(Dialogs* replacement);
  ~ScopedDialogs();
  ScopedDialogs(const ScopedDialogs&) = delete;
  ScopedDialogs& operator=(const ScopedDialogs&) = delete;

 private:
  Dialogs* previous_;
};

// A MessageSink that shows catalogue messages through dialogs(). After a
// fatal message has been acknowledged it calls the fatal handler, which in
// the program ends it (QCoreApplication::exit, then the process exits).
class DialogSink : public MessageSink {
 public:
  using FatalHandler = void (*)();
  explicit DialogSink(QWidget* parent = nullptr, FatalHandler onFatal = nullptr);
  Answer show(const Message& message) override;
  void setParent(QWidget* parent) { parent_ = parent; }

 private:
  QWidget* parent_;
  FatalHandler onFatal_;
};

// Ends the program after a fatal message: the process exits with status 1.
void endProgramAfterFatal();

}  // namespace vs::platform
