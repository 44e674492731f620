// PrintTextReferences: one text reference, headed by its key words and its
// reference line, its text below growing over as many pages as it needs.
#include "data/Fields.h"
#include "data/Text.h"
#include "textrefs/TextRefs.h"

namespace vs::textrefs {

namespace {

// Links two places: perRecord writes the line under this name and the header's computed item reads
// it.
const QString kTextReference = QStringLiteral("Loc:TextReference");
// Equals the "@S70" picture of the header item. A book of 20 characters and verses of 25, the
// widths of the form's entries, give 20 + 11 + 3 + 9 + 25 = 68, which still fits.
constexpr int kReferenceChars = 70;

// The header ends at 0.25 + 1.281 = 1.531, above the body's top at 1.583, and the body ends at
// 10.843, just above the footer at 10.854. Growing one band means moving the next.
report::PageLayout textRefLayout() {
  using report::Band;
  using report::FontSpec;
  using report::Item;
  const QString verdana = QStringLiteral("Verdana");
  const FontSpec boldItalic{verdana, 10, true, true};
  const FontSpec bold{verdana, 10, true};

  report::PageLayout l;
  l.name = QStringLiteral("TextRef Report");
  l.font = FontSpec{verdana, 10};
  l.bodyLeft = 0.25;
  l.bodyTop = 1.583;
  l.bodyWidth = 8.0;
  l.bodyHeight = 9.260;

  l.header = Band{0.25, 0.25, 7.979, 1.281, FontSpec{QStringLiteral("MS Sans Serif"), 8}, {}};
  l.header.items.push_back(Item::label(0, 0.021, 8.0, 0.219, QStringLiteral("TEXT REFERENCES"))
                               .withFont({verdana, 12, true, false, true})
                               .centred());
  l.header.items.push_back(Item::label(3.563, 0.271, 0.885, 0.177, QStringLiteral("Key Word:")).withFont(boldItalic));
  // A record's field can stand in the page header because the filter selects a single reference.
  l.header.items.push_back(
      Item::value(2.563, 0.500, 2.875, 0.177, TER::Keywords, QStringLiteral("@S30")).withFont(bold).centred());
  l.header.items.push_back(
      Item::label(3.385, 0.729, 1.229, 0.177, QStringLiteral("Bible Reference:")).withFont(boldItalic));
  l.header.items.push_back(
      Item::computed(0.677, 0.969, 6.656, 0.177, kTextReference, QStringLiteral("@S70")).withFont(bold).centred());
  l.header.items.push_back(Item::hline(0.135, 1.208, 7.542));

  // The text, rendered with its formatting, grows with its length.
  l.detail = Band{0, 0, 8.0, 0.365, std::nullopt, {}};
  l.detail.items.push_back(Item::box(0.125, 0.052, 7.594, 0.250, TER::Text));

  l.footer = Band{0.25, 10.854, 8.010, 0.510, FontSpec{QStringLiteral("Arial"), 8}, {}};
  report::addStampLine(l.footer, 0.281, 6.948);
  return l;
}

}  // namespace

// Trailing blanks are taken off the book and the verses, so no gap opens before " - Chapter " or
// at the end. The chapter is padded on the left: 3 becomes "  3", 119 stays as it is, and a longer
// number would be kept whole.
QString textReference(const RecordBuffer& ref) {
  const QString chapter = QString::number(ref.number(TER::Chapt)).rightJustified(3, u' ');
  const QString line = text::withoutTrailingBlanks(ref.text(TER::Book)) + QStringLiteral(" - Chapter ") + chapter +
                       QStringLiteral(" Verse/s ") + text::withoutTrailingBlanks(ref.text(TER::Verse));
  return text::leftChars(line, kReferenceChars);
}

ReportConfig printTextReferencesConfig() {
  ReportConfig r;
  r.procedure = QStringLiteral("PrintTextReferences");
  r.params = {{QStringLiteral("Loc:RRecNumber"), ReportParam::Type::Long}};
  r.file = TER::File;
  r.key = TER::KeyRecNumber;
  // The name after the equals sign must be that of the parameter above. A number that no reference
  // has selects no record.
  r.filter = QStringLiteral("TER:RecNumber = Loc:RRecNumber");
  r.progressCaption = QStringLiteral("Report TextRef");
  r.progressField = TER::RecNumber;
  r.layout = textRefLayout();
  // Runs for the selected record and leaves the finished line in the locals, where the header
  // finds it.
  r.perRecord = [](const RecordBuffer& ref, Locals& locals) { locals.set(kTextReference, textReference(ref)); };
  return r;
}

}  // namespace vs::textrefs
