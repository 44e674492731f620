// DisplayBibleStudyNotes: the notes of the highlighted study on a pop-up
// card, read from the caller's record buffer.
#include "data/Fields.h"
#include "data/Text.h"
#include "study/BStudy.h"
#include "study/Dated.h"

namespace vs::study {

namespace {

constexpr int kHeadingChars = 80;

}  // namespace

QString notesHeading(const RecordBuffer& study) {
  const QString line = QStringLiteral("Bible Study Notes on ") + text::withoutTrailingBlanks(study.text(BST::Book)) +
                       QStringLiteral("  Chapter/s: ") + study.text(BST::Chapt) + QStringLiteral("  Verse/s: ") +
                       text::withoutTrailingBlanks(study.text(BST::Verses));
  return text::leftChars(line, kHeadingChars);
}

CardConfig displayBibleStudyNotesConfig() {
  CardConfig c;
  c.procedure = QStringLiteral("DisplayBibleStudyNotes");
  c.caption = QStringLiteral("Bible Study Notes");
  c.size = {372, 139};
  c.font = {QStringLiteral("Verdana"), 10};
  c.file = BST::File;

  TextConfig heading;
  heading.rect = {3, 2, 366, 10};
  heading.align = Align::Center;
  heading.look.font = FontConfig{QStringLiteral("Verdana"), 10, true};
  heading.look.colors.text = QColor(0, 0, 255);
  heading.compute = [](Context& ctx) { return notesHeading(ctx.buffer(BST::File)); };
  TextConfig hint;
  hint.text = QStringLiteral("Click inside this wwindow to close");
  hint.rect = {106, 129, 160, 8};
  hint.align = Align::Center;
  hint.look.font = FontConfig{QStringLiteral("Small Fonts"), 7, true};
  hint.look.colors.text = QColor(255, 0, 0);
  c.texts = {heading, hint};
  // The form keeps the notes as plain text, so they are shown as such.
  c.memo = CardMemoConfig{BST::Notes, {5, 13, 361, 114}, false, {}};
  return c;
}

}  // namespace vs::study
