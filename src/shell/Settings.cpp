/*
 * Defines the list and the form for the setup record, and the restart that lets changed settings
 * take effect. Opening "Setup" first makes sure that a record exists and then shows the list,
 * whose editing goes through "UpdateSetup". When the list closes, the user is asked about a
 * restart; on Yes the restart is queued, closes the frame and, if that succeeds, is requested from
 * the platform layer.
 */
#include "shell/Settings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSettings>

#include "data/Fields.h"
#include "platform/Dialogs.h"
#include "platform/Restart.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"

namespace vs {

namespace {

const QString kRestartTitle = QStringLiteral("Restart System");
const QString kRestartText = QStringLiteral(
    "After you have updated the Settings you have to exit and restart \n"
    "the system before the new Settings will take effect. \n"
    "Do you wish to exit and restart the system now?");

// The note added by addNote() fits between the list, which ends at 18 + 110 = 128, and this row:
// it runs from 132 to 150. Moving the row means checking both.
constexpr int kButtonRow = 156;

void addNote(ListWindow& list) {
  auto* note = new QLabel(QStringLiteral(
      "This system is dependant on the System Setup. First enter the system setup before you use this system!"));
  note->setObjectName(QStringLiteral("note"));
  note->setFont(QFont(QStringLiteral("Verdana"), 8));
  note->setWordWrap(true);
  list.place(note, {6, 132, 408, 18}, Resize::Follow);
}

// Any answer other than Yes leaves the program running. The question belongs to the frame when
// there is one, since the list itself is closing.
void askRestart(ListWindow& list) {
  Environment& env = list.context().env();
  QWidget* parent = env.frame ? env.frame.data() : &list;
  if (platform::dialogs().question(parent, kRestartTitle, kRestartText, false) != Answer::Yes) return;
  // After the list has closed: the frame then closes the rest.
  Environment* e = &env;
  // Queued on the application object, not on the list: a queued call is dropped when its receiver
  // is destroyed, and the list may be gone by then. For the same reason the function keeps a
  // pointer to the environment and nothing of the list.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [e] { restartSystem(*e); }, Qt::QueuedConnection);
}

ColumnConfig column(QString header, int width, QString picture, FieldRef field) {
  return {std::move(header), width, Align::Left, 2, Align::Left, 0, std::move(picture), field};
}

ControlConfig entry(QString prompt, DluRect promptRect, FieldRef field, QString picture, DluRect rect) {
  ControlConfig c;
  c.prompt = std::move(prompt);
  c.promptRect = promptRect;
  c.field = field;
  c.picture = std::move(picture);
  c.rect = rect;
  c.recall = true;
  return c;
}

TextConfig text(QString shown, DluRect rect, std::optional<FontConfig> font = std::nullopt) {
  TextConfig t;
  t.text = std::move(shown);
  t.rect = rect;
  t.look.font = std::move(font);
  return t;
}

}  // namespace

ListConfig setupListConfig() {
  ListConfig c;
  c.procedure = QStringLiteral("Setup");
  c.caption = QStringLiteral("System Setup");
  c.file = SET::File;
  // Written out in full because column() fixes left alignment, and the number is set right and
  // centre.
  ColumnConfig number{
      QStringLiteral("Rec Number"), 0, Align::Right, 0, Align::Center, 0, QStringLiteral("@n1"), SET::RecNumber};
  c.columns = {
      number,
      column(QStringLiteral("SMTP Server"), 124, QStringLiteral("@s30"), SET::SMTPServer),
      column(QStringLiteral("Surname"), 113, QStringLiteral("@s25"), SET::Surname),
      column(QStringLiteral("Name"), 100, QStringLiteral("@s25"), SET::Name),
      column(QStringLiteral("Address 1"), 127, QStringLiteral("@s30"), SET::Address1),
      column(QStringLiteral("Address 2"), 80, QStringLiteral("@s30"), SET::Address2),
      column(QStringLiteral("TOWN"), 80, QStringLiteral("@s30"), SET::Town),
      column(QStringLiteral("Email Address"), 140, QStringLiteral("@s35"), SET::EmailAddress),
  };
  c.tabs = {{QStringLiteral("&1) KeyRecNumber"), SET::KeyRecNumber, SET::RecNumber, {}}};
  c.list = {6, 18, 408, 110};
  c.statusText = QStringLiteral("Browsing the Setup file");
  const int y = kButtonRow;
  c.buttons.insert = button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"),
                            QStringLiteral(":/icons/wainsert.svg"), {6, y, 48, 14});
  c.buttons.change = button(QStringLiteral("&Change"), QStringLiteral("Change the Record"),
                            QStringLiteral(":/icons/wachange.svg"), {58, y, 48, 14});
  c.buttons.remove = button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"),
                            QStringLiteral(":/icons/wadelete.svg"), {110, y, 48, 14});
  c.buttons.close = button(QStringLiteral("&Close"), QStringLiteral("Close Window"),
                           QStringLiteral(":/icons/cancel.svg"), {364, y, 50, 14});
  c.formProcedure = QStringLiteral("UpdateSetup");
  c.size = {420, 176};
  c.font = {QStringLiteral("Verdana"), 8};
  c.onClose = askRestart;
  c.exportItem = true;
  c.extend = addNote;
  return c;
}

FormConfig updateSetupConfig() {
  FormConfig f;
  f.procedure = QStringLiteral("UpdateSetup");
  f.caption = QStringLiteral("Update the Setup File");
  f.file = SET::File;
  const int px = 8, ex = 76;
  // Has no prompt of its own; its label "Rec Number:" is among the texts below, on the same row at
  // 6.
  ControlConfig number = entry({}, {}, SET::RecNumber, QStringLiteral("@n1"), {ex, 6, 14, 10});
  ControlConfig surname =
      entry(QStringLiteral("&Surname:"), {px, 22, 64, 10}, SET::Surname, QStringLiteral("@s25"), {ex, 22, 104, 10});
  surname.required = true;
  ControlConfig name =
      entry(QStringLiteral("Name:"), {px, 36, 64, 10}, SET::Name, QStringLiteral("@s25"), {ex, 36, 104, 10});
  name.required = true;
  ControlConfig address1 =
      entry(QStringLiteral("&Address 1:"), {px, 50, 64, 10}, SET::Address1, QStringLiteral("@s30"), {ex, 50, 124, 10});
  ControlConfig address2 =
      entry(QStringLiteral("&Address 2:"), {px, 64, 64, 10}, SET::Address2, QStringLiteral("@s30"), {ex, 64, 124, 10});
  ControlConfig town =
      entry(QStringLiteral("&TOWN:"), {px, 78, 64, 10}, SET::Town, QStringLiteral("@s30"), {ex, 78, 124, 10});
  ControlConfig smtp = entry(QStringLiteral("&SMTP Server:"), {px, 96, 64, 10}, SET::SMTPServer, QStringLiteral("@s30"),
                             {ex, 96, 124, 10});
  ControlConfig email = entry(QStringLiteral("Email Address:"), {px, 124, 64, 10}, SET::EmailAddress,
                              QStringLiteral("@s35"), {ex, 124, 144, 10});
  f.controls = {number, surname, name, address1, address2, town, smtp, email};
  f.firstFocus = 1;
  f.texts = {
      text(QStringLiteral("Rec Number:"), {px, 6, 64, 10}),
      text(QStringLiteral("(for example smtp.mailserver.com)"), {ex, 108, 150, 10},
           FontConfig{QStringLiteral("Verdana"), 7}),
      text(QStringLiteral("(If you do not enter an email address you cannot send emails from this system!)"),
           {px, 140, 274, 10}),
      text(QStringLiteral("* Required fields"), {px, 160, 100, 10}),
  };
  f.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"),
                QStringLiteral(":/icons/waok.svg"), {90, 176, 50, 14});
  f.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"),
                    QStringLiteral(":/icons/wacancel.svg"), {150, 176, 50, 14});
  f.size = {290, 196};
  f.font = {QStringLiteral("MS Sans Serif"), 8};
  f.resizable = false;
  // The form works on the existing record only, so it relies on ensureSetupRecord() having created
  // one beforehand.
  f.refused = {{Request::Insert, QStringLiteral("This form cannot be used to insert a record")},
               {Request::Delete, QStringLiteral("This form cannot be used to delete a record")}};
  return f;
}

// Makes sure the setup file holds at least one record, adding number 1 when it is empty. Returns
// false when the transaction cannot be started or when the count, the insert or the commit fails.
// Existing records are left as they are.
bool ensureSetupRecord(FileManager& file) {
  file.open();
  bool ok = true;
  // BEGIN IMMEDIATE: a second opener waits here until the first has
  // committed its record, then finds it.
  if (!file.beginTransaction(2000)) {
    file.close();
    return false;
  }
  // Counting and inserting share one transaction; apart, two stations could both count 0 and both
  // insert. A failed count is tested first, because n would still be 0 and look like an empty
  // file.
  qint64 n = 0;
  if (!file.count(nullptr, &n)) {
    ok = false;
  } else if (n == 0) {
    RecordBuffer& rec = file.record();
    // Clears what the buffer may hold from earlier use, so the new record carries nothing but its
    // number.
    rec.clear();
    rec.set(SET::RecNumber.index, 1);
    ok = bool(file.insert());
  }
  // Reached after a failed count or insert too, since the transaction begun above has to be ended
  // before the file is closed.
  if (!file.commitTransaction()) ok = false;
  file.close();
  return ok;
}

// Returns false when the frame refused to close, and then nothing has been requested. True means
// that the restart was requested, not that it has happened. Without a frame it goes straight to
// the request.
bool restartSystem(Environment& env) {
  if (QWidget* frame = env.frame) {
    // Closing may delete the frame, so it is watched by a QPointer, which turns null in that case;
    // testing the plain pointer afterwards would touch freed memory.
    QPointer<QWidget> f(frame);
    f->close();
    if (f && f->isVisible()) return false;  // a form kept its changes: the program runs on
  }
  // Writes pending INI changes to disk now, so that the newly started program reads them.
  if (env.ini) env.ini->sync();
  // The frame was the program's last window: its closing ends the event
  // loop, and the program entry starts the program again after shutdown.
  platform::requestRestart();
  return true;
}

void registerSettingsProcedures() {
  Procedures::define(QStringLiteral("Setup"), [](ProcedureCall call) {
    // Has to come before the next line, which moves the call away, and before the list opens, so
    // that the list finds the record. The result is not used: the list opens even when no record
    // could be added.
    ensureSetupRecord(call.context.file(SET::File));
    ListWindow::open(setupListConfig(), std::move(call));
  });
  Procedures::define(QStringLiteral("UpdateSetup"),
                     [](ProcedureCall call) { FormWindow::open(updateSetupConfig(), std::move(call)); });
}

}  // namespace vs
