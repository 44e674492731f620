// Scripted answers for tests: a MessageSink and a Dialogs that record what
// the program showed and answer from queues the test fills.
//
// With nothing queued a message gets its default answer (OK for a notice,
// the default button of a question) and a file dialog is cancelled.
#pragma once

#include <QDir>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>

#include "data/Messages.h"
#include "platform/Dialogs.h"

namespace vs::test {

class ScriptedSink : public MessageSink {
 public:
  Answer show(const Message& m) override;
  QList<Message> shown;
  QQueue<Answer> answers;
  // Titles of everything shown, in order.
  QStringList titles() const;
  void clear() { shown.clear(); }
};

class ScriptedDialogs : public platform::Dialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  Answer message(QWidget* parent, const Message& m) override;
  void notice(QWidget* parent, const QString& title, const QString& text) override;
  Answer question(QWidget* parent, const QString& title, const QString& text, bool yesDefault) override;
  QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
  QString saveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
  bool printer(QWidget*, QPrinter* printer) override;
  void printSetup(QWidget*) override { ++printSetups; }

  struct Shown {
    QString kind;   // "message", "notice", "question", "open", "save", "printer"
    QString title;  // caption for file dialogs
    QString text;   // filter for file dialogs
  };
  QList<Shown> shown;
  QQueue<Answer> answers;       // for message() and question()
  QQueue<QString> fileNames;    // for open/save; "" cancels
  QQueue<bool> printerAnswers;  // for printer(); empty: cancelled
  QString printerOutputFile;    // when set, an accepted printer prints to this PDF file
  int printSetups = 0;
  QStringList titles() const;

 private:
  platform::ScopedDialogs scope_;
};

// A fresh working folder per test.
class TempWorkdir {
 public:
  TempWorkdir();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

 private:
  QTemporaryDir dir_;
};

}  // namespace vs::test
