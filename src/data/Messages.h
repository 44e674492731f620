// The message catalogue: every message the system shows, with title, text
// and severity, letter for letter.
//
// A message is formatted from its catalogue entry and the placeholders
// (%File, %Key, %ErrorText, %Message, %Field, %Procedure); "|" starts a new
// line; a fatal message gets "  Press OK to end this application" added.
// Showing it is the MessageSink's job: in the program a real message box
// (shell), in tests a scripted sink that records what was shown and gives the
// answers a test chose (tests/support). After a fatal message the program's
// sink ends the program; a scripted sink returns and lets the failure travel.
#pragma once

#include <QString>

namespace vs {

enum class Severity { Notice, Question, Fatal };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

enum class MsgId {
  // Data store
  FileCreationError,
  FileAccessError,
  AccessDenied,
  InvalidKey,
  KeyNotBuilt,
  RecordRetrievalError,
  AutoIncrementError,
  DuplicateKeyError,
  RecordInsertError,
  TransactionCancelled,
  RecordNotUpdated,
  RecordNotDeleted,
  FileSalvaged,
  ForeignLogSetAside,
  // Windows
  ConfirmDelete,
  ChangesWillBeLost,
  RecordUpdateError,
  RecordWasNotUpdated,
  RecordChangedOrDeleted,
  ProcedureNotDefined,
  InvalidRequest,  // a form that does not serve the request; the text is %Message
  // Reports and processes
  NoRecords,
};

struct MessageArgs {
  QString file;
  QString key;
  QString errorText;
  QString message;
  QString field;
  QString procedure;
};

struct Message {
  MsgId id;
  QString title;
  QString text;  // placeholders filled, "|" turned into line breaks
  Severity severity;
  Buttons buttons;
  Answer defaultAnswer;
};

// The catalogue entry's raw title and text, as the system spells them.
QString messageTitle(MsgId id);
QString messageTemplate(MsgId id);
Message formatMessage(MsgId id, const MessageArgs& args);

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows the message and returns the user's answer: Ok for a notice, Yes,
  // No or Cancel for a question. A fatal message returns Ok after it has been
  // acknowledged; the program's sink then ends the program.
  virtual Answer show(const Message& message) = 0;

  Answer show(MsgId id, const MessageArgs& args) { return show(formatMessage(id, args)); }
};

}  // namespace vs
