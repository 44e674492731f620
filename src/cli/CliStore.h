// The store commands of vellumstone-cli: files, add, get, set, delete, list
// and check, over the program's own store (dictionary, buffers, numbering,
// transactions and messages).
//
// runStoreCommand takes the arguments after the global options ("add",
// "PNotas", "PNO:Book=Romans", ...) and the working folder. A value its
// field cannot hold as it is is refused before any file is touched (see
// CliValues.h). Messages the store shows go to standard error as title and
// text (StderrSink). Results go to standard output. Exit codes: 0 done, 1
// the store refused or failed (the message was printed), 2 bad usage.
#pragma once

#include <QString>
#include <QStringList>

#include "data/Messages.h"

namespace vs::cli {

// Prints every message to standard error as "Title: text" and answers it:
// a notice or a fatal message with OK, a question with No (Cancel where it
// offers Cancel). Nobody can answer a question here, so its question ("Try
// Again?") is left out of the text. Remembers whether any message was fatal.
class StderrSink : public MessageSink {
 public:
  Answer show(const Message& message) override;
  bool sawFatal() const { return fatal_; }

 private:
  bool fatal_ = false;
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// True when args[0] names a store command.
bool isStoreCommand(const QString& command);
int runStoreCommand(const QString& folder, const QStringList& args);

// Prints "vellumstone-cli: <text>" to standard error.
void printError(const QString& text);
// Prints a line of a command's output to standard output, as UTF-8; with
// flush, at once (a line that reports progress beside standard error's).
void printLine(const QString& line, bool flush = false);

// How far a long command has got, as one line on standard error that is
// rewritten as it goes (at most ten times a second) and cleared by clear()
// or at the end; only where standard error is a terminal, else nothing.
class TerminalProgress {
 public:
  TerminalProgress();
  ~TerminalProgress() { clear(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // Starts the clock the line's seconds count from.
  void restart();
  // "<text>, N s"; the first call after restart() or clear() always shows.
  void show(const QString& text);
  // "<what>: P%, N s" for done of total units.
  void showShare(const QString& what, qint64 done, qint64 total);
  void clear();

 private:
  bool terminal_ = false, shown_ = false;
  qint64 started_ = 0, lastShown_ = -1;
};

// Keeps Qt's own notices (such as "QStandardPaths: XDG_RUNTIME_DIR not set",
// printed under cron or a service) off standard error, which then carries
// only the CLI's messages. Warnings of the program's own code still show.
// Call before the application object is made.
void keepQtNoticesOffStderr();

}  // namespace vs::cli
