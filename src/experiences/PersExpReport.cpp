// PrintPersonalExperience: one experience, headed by its date and
// particulars, its text growing across pages.
#include "data/Dates.h"
#include "data/Fields.h"
#include "data/Text.h"
#include "experiences/PersExp.h"

namespace vs::experiences {

namespace {

// The name that joins the two halves of the heading: perRecord stores the text under it and the
// detail band reads it back.
const QString kDateParticulars = QStringLiteral("LOC:DateParticulars");
// Equal to the width of the heading's "@S55" picture; the two change together.
constexpr int kHeadingChars = 55;

// The bands meet without a gap, so their measures depend on each other: the header ends at 0.25 +
// 0.604 = 0.854, where the body starts, and the body ends at 0.854 + 9.646 = 10.5, where the
// footer starts.
report::PageLayout persExpLayout() {
  using report::Band;
  using report::FontSpec;
  using report::Item;
  const QString verdana = QStringLiteral("Verdana");

  report::PageLayout l;
  l.name = QStringLiteral("PersExp Report");
  l.font = FontSpec{verdana, 8};
  l.bodyLeft = 0.25;
  l.bodyTop = 0.854;
  l.bodyWidth = 8.0;
  l.bodyHeight = 9.646;

  l.header = Band{0.25, 0.25, 8.0, 0.604, FontSpec{QStringLiteral("MS Sans Serif"), 8}, {}};
  l.header.items.push_back(
      Item::label(0, 0.021, 8.0, 0.219, QStringLiteral("PERSONAL NOTES")).withFont({verdana, 12, true}).centred());
  l.header.items.push_back(Item::value(0.271, 0.208, 1.5, 0.167, PER::RecNumber, QStringLiteral("@N014")));

  // The text grows with its length and runs on across pages.
  l.detail = Band{0, 0, 8.0, 0.521, std::nullopt, {}};
  l.detail.items.push_back(Item::computed(0.010, 0.052, 7.75, 0.208, kDateParticulars, QStringLiteral("@S55"))
                               .withFont({verdana, 10, true, false, true}));
  l.detail.items.push_back(Item::box(0.135, 0.313, 7.625, 0.177, PER::Memo));

  l.footer = Band{0.25, 10.5, 7.677, 0.448, FontSpec{QStringLiteral("Arial"), 8}, {}};
  report::addStampLine(l.footer, 0.208, 6.948);
  return l;
}

}  // namespace

// The cut falls on the particulars: with a date such as 2008/03/16 the fixed text takes 6 + 10 +
// 16 = 32 characters, which leaves 23 of the 55.
QString dateParticulars(const RecordBuffer& experience) {
  const QString line = QStringLiteral("Date: ") + dates::formatSlashes(experience.number(PER::Date)) +
                       QStringLiteral(" - Particulars: ") +
                       text::withoutTrailingBlanks(experience.text(PER::Particulars));
  return text::leftChars(line, kHeadingChars);
}

ReportConfig printPersonalExperienceConfig() {
  ReportConfig r;
  r.procedure = QStringLiteral("PrintPersonalExperience");
  r.params = {{QStringLiteral("Loc:RRecNumber"), ReportParam::Type::Long}};
  r.file = PER::File;
  r.key = PER::KeyRecNumber;
  // The name on the right must match the parameter declared above, which carries the number the
  // caller passes. A number that no record has selects nothing.
  r.filter = QStringLiteral("PER:RecNumber = Loc:RRecNumber");
  r.progressCaption = QStringLiteral("Report PersExp");
  r.layout = persExpLayout();
  // Works the heading out from the record at hand, so it cannot carry over from an earlier one.
  r.perRecord = [](const RecordBuffer& e, Locals& locals) { locals.set(kDateParticulars, dateParticulars(e)); };
  return r;
}

}  // namespace vs::experiences
