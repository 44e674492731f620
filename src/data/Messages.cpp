/*
 * Holds the fixed table of message titles, texts, severities, buttons and default answers, and
 * turns one entry plus a caller's values into a finished Message. The public functions reach the
 * table through entry(), which indexes it by the number of the MsgId. messageTitle() and
 * messageTemplate() return the stored strings untouched, while formatMessage() fills in the values
 * and line breaks. Nothing is displayed here and nothing is remembered between calls, so they may
 * come in any order.
 */
#include "data/Messages.h"

namespace vs {

namespace {

// Rows are filled by position, so moving a member here means moving its value in every row of the
// table.
struct Entry {
  const char* title;
  const char* text;
  Severity severity;
  Buttons buttons;
  Answer defaultAnswer;
};

// Row order must follow MsgId exactly, because the enumerator's value is the index:
// FileCreationError is 0 and picks the first row, NoRecords is 21 and picks the last. An id added
// in the middle of the enum needs its row at the same place, or later ids get a neighbour's text.
// The array is static, so the reference stays valid after the return.
const Entry& entry(MsgId id) {
  static const Entry kEntries[] = {
      // Data store
      {"File Creation Error", "Error: (%ErrorText) creating %File.", Severity::Fatal, Buttons::Ok, Answer::Ok},
      {"File Access Error", "File %File could not be opened.  Error: %ErrorText.", Severity::Fatal, Buttons::Ok,
       Answer::Ok},
      {"Access Denied", "Could not get write access to %File so trying read-only.", Severity::Notice, Buttons::Ok,
       Answer::Ok},
      {"Invalid Key", "%File key file is invalid. Key must be rebuilt.", Severity::Notice, Buttons::Ok, Answer::Ok},
      {"Key was not built", "Error: (%ErrorText) repairing key for %File.", Severity::Fatal, Buttons::Ok, Answer::Ok},
      {"Record Retrieval Error",
       "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window.",
       Severity::Notice, Buttons::Ok, Answer::Ok},
      {"Auto Increment Error",
       "Attempts to automatically number this record have failed.|File: %File|Key: %Key|Error: %ErrorText.|Try "
       "Again?",
       Severity::Question, Buttons::YesNo, Answer::Yes},
      {"Duplicate Key Error", "Adding this record creates a duplicate entry for the key: %Message", Severity::Notice,
       Buttons::Ok, Answer::Ok},
      {"Record Insert Error",
       "An error was experienced during the creation of a record.|File: %File|Error: %ErrorText.", Severity::Notice,
       Buttons::Ok, Answer::Ok},
      {"Transaction cancelled", "Error: (%ErrorText) attempting to frame the transaction on %File.", Severity::Notice,
       Buttons::Ok, Answer::Ok},
      {"Record was not updated", "An error (%ErrorText) was experienced when making changes to the %File file.",
       Severity::Notice, Buttons::Ok, Answer::Ok},
      {"Record was not deleted", "An error (%ErrorText) was experienced when deleting a record from the %File file.",
       Severity::Notice, Buttons::Ok, Answer::Ok},
      {"File Repaired",
       "%File was damaged and has been rebuilt from what could still be read: %Message|The damaged file was kept "
       "as %ErrorText.",
       Severity::Notice, Buttons::Ok, Answer::Ok},
      {"Log Set Aside",
       "The log beside %File belongs to another file and was not applied; %File is as it was last saved.|The log "
       "was kept as %ErrorText.",
       Severity::Notice, Buttons::Ok, Answer::Ok},
      // Windows
      {"Confirm Delete", "Are you sure you want to delete the highlighted record?", Severity::Question, Buttons::YesNo,
       Answer::Yes},
      {"Changes will be lost!", "Are you sure you want to cancel?", Severity::Question, Buttons::YesNo, Answer::Yes},
      {"Record Update Error", "An error was experienced changing this record. Do you want to try to save again?",
       Severity::Question, Buttons::YesNoCancel, Answer::Cancel},
      {"Record Was Not Updated", "This record was changed by another station.", Severity::Notice, Buttons::Ok,
       Answer::Ok},
      {"Record Retrieval Error",
       "This record was changed or deleted by another station.|Error: (%ErrorText) attempting to access a record "
       "from the %File file.",
       Severity::Notice, Buttons::Ok, Answer::Ok},
      {"Procedure not defined", "The Procedure %Message has not been defined.", Severity::Notice, Buttons::Ok,
       Answer::Ok},
      {"Invalid Request", "%Message", Severity::Notice, Buttons::Ok, Answer::Ok},
      // Reports and processes
      {"No Records", "There are no records available to process.", Severity::Notice, Buttons::Ok, Answer::Ok},
  };
  return kEntries[int(id)];
}

}  // namespace

QString messageTitle(MsgId id) { return QString::fromUtf8(entry(id).title); }
QString messageTemplate(MsgId id) { return QString::fromUtf8(entry(id).text); }

Message formatMessage(MsgId id, const MessageArgs& a) {
  const Entry& e = entry(id);
  QString text = QString::fromUtf8(e.text);
  // Fill placeholders in one pass so that a value holding "%File" is not
  // replaced again.
  QString out;
  out.reserve(text.size() + 64);
  // The first matching name wins. No name here begins with another, so their order is free; a
  // longer one such as %FileName would have to stand before %File.
  static const struct {
    const char* name;
    const QString MessageArgs::*member;
  } kPlaceholders[] = {{"%ErrorText", &MessageArgs::errorText}, {"%Procedure", &MessageArgs::procedure},
                       {"%Message", &MessageArgs::message},     {"%Field", &MessageArgs::field},
                       {"%File", &MessageArgs::file},           {"%Key", &MessageArgs::key}};
  // The loop head has no step: each pass moves i itself, by the placeholder's length (5 for %File)
  // or by 1. With errorText "full" and file "A|B" the first entry starts "Error: (full) creating
  // A|B.", the bar kept because only the template's own bars become line breaks.
  for (qsizetype i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == QLatin1Char('%')) {
      for (const auto& p : kPlaceholders) {
        const QLatin1String name(p.name);
        if (QStringView(text).mid(i).startsWith(name)) {
          out += a.*(p.member);
          i += name.size();
          replaced = true;
          break;
        }
      }
    }
    // A "%" that starts no known name, compared with regard to case, is copied as it stands.
    if (!replaced) {
      out += text[i] == QLatin1Char('|') ? QLatin1Char('\n') : text[i];
      ++i;
    }
  }
  // Added after the filling, so messageTemplate() does not contain this sentence.
  if (e.severity == Severity::Fatal) out += QStringLiteral("  Press OK to end this application");
  return Message{id, QString::fromUtf8(e.title), out, e.severity, e.buttons, e.defaultAnswer};
}

}  // namespace vs
