// PrintPersonalBibleNotes: one note on a page, headed by its book, chapter
// and verses.
#include "data/Fields.h"
#include "data/Text.h"
#include "notes/PNotas.h"

namespace vs::notes {

namespace {

// The name that ties the heading together: perRecord stores the text under it and the detail
// band's computed item reads it back.
const QString kBookAndVerse = QStringLiteral("LOC:BookAndVerse");
// Matches the @S60 picture of the heading item; change both together.
constexpr int kHeadingChars = 60;

report::PageLayout pnotasLayout() {
  using report::Band;
  using report::FontSpec;
  using report::Item;
  const QString verdana = QStringLiteral("Verdana");

  report::PageLayout l;
  l.name = QStringLiteral("PNotas Report");
  l.font = FontSpec{verdana, 10};
  // The regions stack down the page without touching: the header ends at 0.25 + 0.344 = 0.594, the
  // body runs from 0.688 to 11.136 and the footer starts at 11.146.
  l.bodyLeft = 0.25;
  l.bodyTop = 0.688;
  l.bodyWidth = 8.0;
  l.bodyHeight = 10.448;

  l.header = Band{0.25, 0.25, 8.0, 0.344, FontSpec{QStringLiteral("MS Sans Serif"), 8}, {}};
  l.header.items.push_back(Item::label(0, 0.021, 8.0, 0.219, QStringLiteral("PERSONAL BIBLE NOTES"))
                               .withFont({verdana, 12, true, false, true})
                               .centred());

  // The note and the cross references grow with their text and push what
  // is below them down.
  l.detail = Band{0, 0, 7.958, 0.854, std::nullopt, {}};
  l.detail.items.push_back(Item::vline(8.0, 0, 0.25));
  // Holds no text of its own; it prints what perRecord has stored for the current note.
  l.detail.items.push_back(
      Item::computed(0.615, 0.052, 7.094, 0.208, kBookAndVerse, QStringLiteral("@S60")).withFont({verdana, 12, true}));
  // Starting heights leave the order note, line, cross references: the note box ends at 0.5, the
  // line lies at 0.542 and the second box runs from 0.615 to 0.823, inside the band's 0.854.
  l.detail.items.push_back(Item::box(0.615, 0.292, 6.865, 0.208, PNO::Notes));
  l.detail.items.push_back(Item::hline(0.615, 0.542, 6.875));
  l.detail.items.push_back(Item::box(0.615, 0.615, 6.865, 0.208, PNO::CrossRef));

  l.footer = Band{0.25, 11.146, 7.99, 0.448, FontSpec{QStringLiteral("Arial"), 8}, {}};
  report::addStampLine(l.footer, 0.208, 7.229);
  return l;
}

}  // namespace

// Trailing blanks are dropped so that the separators follow the words directly. The cut matters
// for long entries: 25 characters of book, 3 of chapter and 20 of verses make 68 with the fixed
// words, so the last 8 are lost.
QString bookAndVerse(const RecordBuffer& note) {
  const QString line = text::withoutTrailingBlanks(note.text(PNO::Book)) + QStringLiteral(" - ") +
                       QStringLiteral("Chapter: ") + QString::number(note.number(PNO::Chap)) +
                       QStringLiteral(" Verse: ") + text::withoutTrailingBlanks(note.text(PNO::Verse));
  return text::leftChars(line, kHeadingChars);
}

ReportConfig printPersonalBibleNotesConfig() {
  ReportConfig r;
  r.procedure = QStringLiteral("PrintPersonalBibleNotes");
  r.params = {{QStringLiteral("Loc:RRecNumber"), ReportParam::Type::Long}};
  r.file = PNO::File;
  r.key = PNO::KeyNommer;
  // Picks the one note by comparing its record number with the parameter, whose name must be
  // spelled as in r.params.
  r.filter = QStringLiteral("PNO:RecNumber = Loc:RRecNumber");
  r.progressCaption = QStringLiteral("Report PNotas");
  r.layout = pnotasLayout();
  // Computes the heading from the note being printed, so it cannot lag behind the record.
  r.perRecord = [](const RecordBuffer& note, Locals& locals) { locals.set(kBookAndVerse, bookAndVerse(note)); };
  return r;
}

}  // namespace vs::notes
