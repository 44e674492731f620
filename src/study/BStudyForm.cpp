// UpdateBibleStudy: the form of one study.
#include "data/Fields.h"
#include "shell/windows/FormWindow.h"
#include "study/BStudy.h"
#include "study/Dated.h"

namespace vs::study {

namespace {

const QColor kLookupBlue(0, 0, 160);
const QColor kWhite(255, 255, 255);

// A control in the form's one column: its prompt at the left, on its row.
ControlConfig rowControl(QString prompt, int y, FieldRef field, ControlKind kind, QString picture, DluRect rect) {
  // The prompt is 10 units high and starts one below the row, which centres it on a 12-unit entry:
  // for y = 24 it spans 25 to 35 beside an entry from 24 to 36.
  return control(std::move(prompt), {7, y + 1, 50, 10}, field, kind, std::move(picture), {}, rect);
}

// Both lookups fill the same field, BST::Book; they differ in the procedure called and in the key
// and source field that go with it.
LookupConfig bookLookup(QString text, QString tip, QString name, QString procedure, KeyRef key, FieldRef source,
                        DluRect rect) {
  ButtonConfig b = button(std::move(text), std::move(tip), {}, rect);
  b.color = kLookupBlue;
  b.textColor = kWhite;
  LookupConfig l{b, std::move(name), BST::Book, std::move(procedure), key, source};
  l.after = BST::Notes;  // after the notes: "NT" follows "OT", "&OK" follows "NT"
  return l;
}

// The weekday as the record's date gives it, before the form keeps its copy:
// a study opened and left as it was counts as unchanged.
void weekdayAtOpening(FormWindow& form) { applyWeekday(form.record(), BST::Date, BST::Weekday); }

// The weekday is derived once more so that the stored one matches the date in the record at this
// moment. The flag is computed from the notes as they are about to be saved; the list relies on it
// to offer its notes button.
void beforeSave(FormWindow& form) {
  RecordBuffer& r = form.record();
  applyWeekday(r, BST::Date, BST::Weekday);
  r.set(BST::NoieCounter, notesFlag(r.text(BST::Notes)));
}

}  // namespace

// Trimming works on a copy and serves the test only, so the notes keep their blanks. A space and a
// line end give 0, as does an empty text; a letter between spaces gives 1.
int notesFlag(const QString& notes) { return notes.trimmed().isEmpty() ? 0 : 1; }

FormConfig updateBibleStudyConfig() {
  FormConfig f;
  f.procedure = QStringLiteral("UpdateBibleStudy");
  f.caption = QStringLiteral("Form BStudy");
  f.icon = QStringLiteral(":/images/pnotas-bible.svg");
  f.file = BST::File;

  ControlConfig number = rowControl(QStringLiteral("&Rec Number:"), 6, BST::RecNumber, ControlKind::Display,
                                    QStringLiteral("@N014"), {62, 7, 70, 10});
  ControlConfig date =
      rowControl(QStringLiteral("&Date:"), 24, BST::Date, ControlKind::Entry, QStringLiteral("@D10"), {62, 24, 56, 12});
  date.dateButton = calendarButton({}, {121, 24, 14, 12});
  // Without a prompt the row value 0 has no text to place. The weekday's own rectangle puts it at
  // x 140, just right of the calendar button, which ends at 121 + 14 = 135.
  ControlConfig weekday =
      rowControl({}, 0, BST::Weekday, ControlKind::Display, QStringLiteral("@S10"), {140, 25, 60, 10});
  ControlConfig book = rowControl(QStringLiteral("&Book:"), 42, BST::Book, ControlKind::Entry, QStringLiteral("@S25"),
                                  {62, 42, 110, 12});
  ControlConfig chapter = rowControl(QStringLiteral("&Chapter/s:"), 60, BST::Chapt, ControlKind::Entry,
                                     QStringLiteral("@S20"), {62, 60, 90, 12});
  ControlConfig verses = rowControl(QStringLiteral("&Vers/es:"), 78, BST::Verses, ControlKind::Entry,
                                    QStringLiteral("@S20"), {62, 78, 90, 12});
  ControlConfig notes = rowControl(QStringLiteral("&Notes:"), 96, BST::Notes, ControlKind::Memo, {}, {62, 96, 236, 76});
  // Set through pointers before the next line copies the controls into the form; later changes to
  // these variables would not reach it. The two displays are left out.
  for (ControlConfig* c : {&date, &book, &chapter, &verses, &notes}) c->recall = true;
  f.controls = {number, date, weekday, book, chapter, verses, notes};
  f.firstFocus = 1;  // the date entry
  f.pictures = {PictureConfig{QStringLiteral(":/images/study-lamp.svg"), {236, 4, 56, 50}}};

  f.lookups = {
      bookLookup(QStringLiteral("OT"), QStringLiteral("Click to lookup an \nOld Testament book"), QStringLiteral("ot"),
                 QStringLiteral("OTBookLookup"), BOO1::KeyBook, BOO1::Book, {176, 42, 16, 12}),
      bookLookup(QStringLiteral("NT"), QStringLiteral("Click to lookup a \nNew Testament book"), QStringLiteral("nt"),
                 QStringLiteral("NTBookLookup"), BOO2::KeyBook, BOO2::Book, {195, 42, 16, 12}),
  };

  f.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"),
                QStringLiteral(":/icons/waok.svg"), {62, 180, 52, 14});
  f.ok.status = f.ok.tip;
  f.help = button({}, QStringLiteral("Help on this window"), QStringLiteral(":/icons/wahelp.svg"), {160, 180, 16, 14});
  // Alt+C belongs to the Chapter/s prompt too, so WindowKeys moves the focus between that entry
  // and this button instead of pressing it.
  f.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"),
                    QStringLiteral(":/icons/wacancel.svg"), {246, 180, 52, 14});
  f.cancel.status = f.cancel.tip;
  f.tabOrder = {QStringLiteral("ok"), QStringLiteral("help"), QStringLiteral("cancel")};
  f.helpProcedure = QStringLiteral("hBiblestudyUpdate");

  f.size = {306, 200};
  f.font = {QStringLiteral("Verdana"), 10};
  // The weekday is kept in step at three moments: when the form opens, as the date changes, and
  // before saving.
  f.extend = weekdayAtOpening;
  f.fieldEvent = weekdayFollows(BST::Date, BST::Weekday);
  f.beforeSave = beforeSave;
  return f;
}

}  // namespace vs::study
