// UpdatePNotas: the form of one personal note.
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "data/Fields.h"
#include "notes/PNotas.h"
#include "notes/PNotasImages.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/RichMemoField.h"

namespace vs::notes {

namespace {

// A decorative picture: the image drawn into the label at its designed size.
void addPicture(FormWindow& form, const QString& image, DluRect rect, const QString& name) {
  // The label starts without a parent and joins the window only through form.place() at the end.
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setScaledContents(true);
  // The rectangle is in dialog units, so form.units() first turns its width and height into
  // pixels. The image is then scaled smoothly to fit inside that size with its proportions kept.
  // setScaledContents above makes the label stretch this pixmap again whenever its own size
  // changes.
  label->setPixmap(
      QPixmap(image).scaled(form.units().size(rect.w, rect.h), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  form.place(label, rect, Resize::Grow);
}

// Both pictures stand right of the memos, which end at x 5 + 288 = 293: the scroll runs from 303
// to 385, inside the form's width of 395.
void extendForm(FormWindow& form) {
  addPicture(form, kScrollImage, {303, 76, 82, 94}, QStringLiteral("picture1"));
  addPicture(form, kTabletsImage, {324, 180, 40, 38}, QStringLiteral("picture2"));
}

}  // namespace

// Only fills in a description; no window exists yet. The procedure name must stay equal to the
// formProcedure of browsePNotasConfig(), which names this form by string.
FormConfig updatePNotasConfig() {
  FormConfig f;
  f.procedure = QStringLiteral("UpdatePNotas");
  f.caption = QStringLiteral("Form PNotas");
  f.icon = kBibleIcon;
  f.file = PNO::File;

  // The first rectangle is the prompt's, the last the field's, each as x, y, width, height: this
  // prompt ends at 7 + 36 = 43 and the number starts at 44.
  ControlConfig number = control(QStringLiteral("&Number:"), {7, 4, 36, 10}, PNO::RecNumber, ControlKind::Display,
                                 QStringLiteral("@N014"), {}, {44, 4, 60, 10});
  ControlConfig book = control(QStringLiteral("&Book:"), {7, 18, 20, 10}, PNO::Book, ControlKind::Entry,
                               QStringLiteral("@S25"), QStringLiteral("Book Name"), {27, 18, 104, 10});
  ControlConfig chapter = control(QStringLiteral("Chapter:"), {169, 18, 34, 10}, PNO::Chap, ControlKind::Spin,
                                  QStringLiteral("@N3"), QStringLiteral("Chapter Number"), {206, 15, 28, 13});
  ControlConfig verses = control(QStringLiteral("&Verse/s:"), {242, 18, 36, 10}, PNO::Verse, ControlKind::Entry,
                                 QStringLiteral("@S20"), QStringLiteral("Verse or Verses"), {279, 18, 91, 10});
  // The loop goes through pointers so that the flag lands in the four variables themselves, and it
  // must run before they are copied into f.controls.
  for (ControlConfig* c : {&number, &book, &chapter, &verses}) c->recall = true;
  // The upper limit is the largest number the three digits of @N3 can show.
  chapter.spinMin = 0;
  chapter.spinMax = 999;
  ControlConfig note = control(QStringLiteral("Verse/s content"), {116, 70, 80, 10}, PNO::Notes, ControlKind::Memo, {},
                               QStringLiteral("Personal Bible Notes"), {5, 82, 288, 102});
  note.richText = true;
  note.toolbar = true;
  ControlConfig crossRef = control(QStringLiteral("Cross References"), {115, 185, 80, 10}, PNO::CrossRef,
                                   ControlKind::Memo, {}, {}, {5, 198, 288, 38});
  crossRef.richText = true;
  // The list copies the controls, so a later change to a local variable would not reach the form.
  // Order matters too: firstFocus counts from 0, so inserting a control before the book would move
  // the first focus.
  f.controls = {number, book, chapter, verses, note, crossRef};
  f.firstFocus = 1;  // the book entry

  // Both buttons fill the same book field, each from its own testament's file and key. They fit
  // between the book entry, which ends at x 131, and the chapter prompt at 169: OT covers 136 to
  // 148, NT 152 to 164.
  f.lookups = {
      {button(QStringLiteral("OT"), QStringLiteral("Select an Old Testament Book"), {}, {136, 18, 12, 10}),
       QStringLiteral("ot"), PNO::Book, QStringLiteral("OTBookLookup"), BOO1::KeyBook, BOO1::Book},
      {button(QStringLiteral("NT"), QStringLiteral("Select a New Testament Book"), {}, {152, 18, 12, 10}),
       QStringLiteral("nt"), PNO::Book, QStringLiteral("NTBookLookup"), BOO2::KeyBook, BOO2::Book},
  };

  // The lookup buttons are skipped by Tab; the focus reaches them by mouse
  // and by the lookups' own focus moves (after OT to the NT button).
  for (LookupConfig& l : f.lookups) l.tabStop = false;
  // The buttons end the tab order as OK, Help, Cancel.
  f.tabOrder = {QStringLiteral("ok"), QStringLiteral("help"), QStringLiteral("cancel")};
  f.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"),
                QStringLiteral(":/icons/waok.svg"), {3, 240, 49, 14});
  f.help = button({}, QStringLiteral("Help on this window"), QStringLiteral(":/icons/wahelp.svg"), {190, 240, 16, 14});
  f.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"),
                    QStringLiteral(":/icons/wacancel.svg"), {346, 240, 48, 14});
  f.helpProcedure = QStringLiteral("hPersonalNotesUpdateWindow");

  f.size = {395, 256};
  f.font = {QStringLiteral("Verdana"), 8};
  // This rectangle covers y 37 to 67, the gap between the entry row, which ends at 28, and the
  // note's prompt at 70.
  f.memoFactory = richMemoFactory({26, 37, 337, 30});
  // Handed over as a function, since the pictures need a FormWindow to be placed in.
  f.extend = extendForm;
  return f;
}

}  // namespace vs::notes
