// UpdTextReferences: the form of one text reference.
#include "data/Fields.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/RichMemoField.h"
#include "textrefs/TextRefs.h"

namespace vs::textrefs {

namespace {

ButtonConfig lookupButton(QString text, QString tip, DluRect rect) {
  ButtonConfig b = button(std::move(text), std::move(tip), {}, rect);
  // A deep blue, so the white caption stays readable on the style's lighter face.
  b.color = QColor(0, 0, 160);
  b.textColor = Qt::white;
  return b;
}

// The key record is the record number, set whenever the form opens and
// saved with the record. Set before the record is kept for the change
// check, so it never counts as a change the user made.
void copyKeyRecord(FormWindow& form) {
  RecordBuffer& r = form.record();
  r.set(TER::KeyRecord, double(r.number(TER::RecNumber)));
}

}  // namespace

FormConfig updTextReferencesConfig() {
  FormConfig f;
  f.procedure = QStringLiteral("UpdTextReferences");
  f.caption = QStringLiteral("Form TextRef");
  f.file = TER::File;

  const ControlConfig number = control(QStringLiteral("&Rec Number:"), {7, 6, 50, 10}, TER::RecNumber,
                                       ControlKind::Display, QStringLiteral("@N014"), {60, 6, 70, 10});
  ControlConfig book = control(QStringLiteral("&Book:"), {7, 22, 30, 10}, TER::Book, ControlKind::Entry,
                               QStringLiteral("@S20"), {40, 22, 100, 11});
  ControlConfig chapter = control(QStringLiteral("Chapter:"), {186, 22, 34, 10}, TER::Chapt, ControlKind::Spin,
                                  QStringLiteral("@N3"), {222, 20, 32, 13});
  chapter.spinMin = 0;
  chapter.spinMax = 999;
  ControlConfig verses = control(QStringLiteral("&Verse/s:"), {262, 22, 36, 10}, TER::Verse, ControlKind::Entry,
                                 QStringLiteral("@S25"), {299, 22, 100, 11});
  ControlConfig keywords = control(QStringLiteral("Key Words:"), {7, 38, 44, 10}, TER::Keywords, ControlKind::Entry,
                                   QStringLiteral("@S30"), {52, 38, 150, 11});
  ControlConfig text = control({}, {}, TER::Text, ControlKind::Memo, {}, {7, 90, 330, 140});
  text.richText = true;
  text.toolbar = true;
  // Recall takes in the entries; the editor is set up for it too, but a
  // memo recalls nothing.
  for (ControlConfig* c : {&book, &chapter, &verses, &keywords, &text}) c->recall = true;
  f.controls = {number, book, chapter, verses, keywords, text};
  f.firstFocus = 1;  // the book entry

  // After "OT" the focus goes on to "NT", after "NT" to the chapter.
  f.lookups = {
      {lookupButton(QStringLiteral("OT"), QStringLiteral("Lookup an Old \nTestament Book"), {144, 22, 16, 11}),
       QStringLiteral("ot"), TER::Book, QStringLiteral("OTBookLookup"), BOO1::KeyBook, BOO1::Book},
      {lookupButton(QStringLiteral("NT"), QStringLiteral("Lookup a New \nTestament Book"), {163, 22, 16, 11}),
       QStringLiteral("nt"), TER::Book, QStringLiteral("NTBookLookup"), BOO2::KeyBook, BOO2::Book},
  };
  f.pictures = {{QStringLiteral(":/textrefs/quill.svg"), {344, 90, 56, 70}}};

  f.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"),
                QStringLiteral(":/icons/waok.svg"), {7, 238, 50, 14});
  f.ok.status = f.ok.tip;
  f.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"),
                    QStringLiteral(":/icons/wacancel.svg"), {62, 238, 50, 14});
  f.help =
      button({}, QStringLiteral("Help on this \nWindow"), QStringLiteral(":/icons/wahelp.svg"), {384, 238, 16, 14});
  f.helpProcedure = QStringLiteral("hUpdateTextReferences");

  f.size = {406, 258};
  f.font = {QStringLiteral("Verdana"), 10};
  f.memoFactory = richMemoFactory({7, 55, 393, 32});
  f.extend = copyKeyRecord;
  return f;
}

}  // namespace vs::textrefs
