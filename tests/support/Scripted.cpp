/*
 * Stands in for the program's messages and dialogs during a test. Most calls append what they were
 * given to a list and then take the next queued answer, or a fallback once that queue is empty.
 * message() and question() draw on one queue, so a test fills it in the order the program will
 * ask.
 */
#include "support/Scripted.h"

#include <QPrinter>

namespace vs::test {

Answer ScriptedSink::show(const Message& m) {
  shown << m;
  if (!answers.isEmpty()) return answers.dequeue();
  return m.defaultAnswer;
}

QStringList ScriptedSink::titles() const {
  QStringList t;
  for (const Message& m : shown) t << m.title;
  return t;
}

// scope_ is the last member declared, so the lists and queues exist before this object is handed
// over and outlive the scope on destruction.
ScriptedDialogs::ScriptedDialogs() : scope_(this) {}
ScriptedDialogs::~ScriptedDialogs() = default;

Answer ScriptedDialogs::message(QWidget*, const Message& m) {
  shown << Shown{QStringLiteral("message"), m.title, m.text};
  if (!answers.isEmpty()) return answers.dequeue();
  return m.defaultAnswer;
}

void ScriptedDialogs::notice(QWidget*, const QString& title, const QString& text) {
  shown << Shown{QStringLiteral("notice"), title, text};
}

Answer ScriptedDialogs::question(QWidget*, const QString& title, const QString& text, bool yesDefault) {
  shown << Shown{QStringLiteral("question"), title, text};
  if (!answers.isEmpty()) return answers.dequeue();
  return yesDefault ? Answer::Yes : Answer::No;
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& caption, const QString&, const QString& filter) {
  shown << Shown{QStringLiteral("open"), caption, filter};
  return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& caption, const QString&, const QString& filter) {
  shown << Shown{QStringLiteral("save"), caption, filter};
  return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool ScriptedDialogs::printer(QWidget*, QPrinter* printer) {
  shown << Shown{QStringLiteral("printer"), QString(), QString()};
  // A refusal uses up a queue entry just as an acceptance does.
  const bool ok = printerAnswers.isEmpty() ? false : printerAnswers.dequeue();
  // With no output file set, an accepted printer keeps the settings it came with.
  if (ok && !printerOutputFile.isEmpty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(printerOutputFile);
  }
  return ok;
}

QStringList ScriptedDialogs::titles() const {
  QStringList t;
  for (const Shown& s : shown) t << s.title;
  return t;
}

TempWorkdir::TempWorkdir() { dir_.setAutoRemove(true); }

}  // namespace vs::test
