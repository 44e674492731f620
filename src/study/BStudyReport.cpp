// GetBibleStudyDateRange and PrintBibleStudy: the studies of a period.
#include "data/Fields.h"
#include "study/BStudy.h"
#include "study/Dated.h"

namespace vs::study {

namespace {

// The same width as the "@S35" picture of the header item that shows the line. Two full dates make
// 24 characters (10 + 4 for " TO " + 10), so they are never cut.
constexpr int kPeriodChars = 35;

// The bands are placed so that they don't overlap: the header ends at 0.250 + 0.927 = 1.177, above
// the body's top at 1.208, and the body ends at 11.031, above the footer at 11.094. Changing one
// height means checking its neighbour.
report::PageLayout bstudyLayout() {
  using report::Band;
  using report::FontSpec;
  using report::Item;
  const QString verdana = QStringLiteral("Verdana");
  const FontSpec title{verdana, 12, true};

  report::PageLayout l;
  l.name = QStringLiteral("BStudy Report");
  l.font = FontSpec{verdana, 10};
  l.bodyLeft = 0.240;
  l.bodyTop = 1.208;
  l.bodyWidth = 8.031;
  l.bodyHeight = 9.823;

  l.header = Band{0.240, 0.250, 8.021, 0.927, FontSpec{QStringLiteral("MS Sans Serif"), 8}, {}};
  auto& h = l.header.items;
  h.push_back(
      Item::label(0.031, 0.031, 8.000, 0.219, QStringLiteral("BIBLE STUDY FOR THE PERIOD")).withFont(title).centred());
  // Shows the local that onOpen in printBibleStudyConfig() fills, so both must use the same name.
  h.push_back(Item::computed(1.865, 0.281, 4.427, 0.219, QString::fromLatin1(kDateRange), QStringLiteral("@S35"))
                  .withFont(title)
                  .centred());
  h.push_back(Item::label(0.042, 0.698, 0.667, 0.167, QStringLiteral("Date")));
  h.push_back(Item::label(1.083, 0.698, 0.635, 0.167, QStringLiteral("Weekday")));
  h.push_back(Item::label(2.000, 0.698, 0.521, 0.167, QStringLiteral("Book")));
  h.push_back(Item::label(4.156, 0.698, 0.667, 0.167, QStringLiteral("Chapter/s")));
  h.push_back(Item::label(6.021, 0.708, 0.531, 0.167, QStringLiteral("Verse/s")));
  h.push_back(Item::hline(0.063, 0.885, 7.771));

  // Each value starts at the same x as its heading in the header (0.042, 1.083, 2.000, 4.156,
  // 6.021); move the two together.
  l.detail = Band{0, 0, 8.000, 0.240, std::nullopt, {}};
  auto& d = l.detail.items;
  d.push_back(Item::value(0.042, 0.010, 1.063, 0.167, BST::Date, QStringLiteral("@D10")));
  d.push_back(Item::value(1.083, 0.010, 0.927, 0.167, BST::Weekday, QStringLiteral("@S10")));
  d.push_back(Item::value(2.000, 0.010, 2.177, 0.167, BST::Book, QStringLiteral("@S25")));
  d.push_back(Item::value(4.156, 0.010, 1.823, 0.167, BST::Chapt, QStringLiteral("@S20")));
  d.push_back(Item::value(6.021, 0.010, 1.896, 0.167, BST::Verses, QStringLiteral("@S20")));
  d.push_back(Item::hline(0.104, 0.219, 7.708));

  l.footer = Band{0.250, 11.094, 7.979, 0.385, FontSpec{QStringLiteral("Arial"), 8}, {}};
  report::addStampLine(l.footer, 0.177, 7.208);
  return l;
}

}  // namespace

// The second name is what the dialog's OK calls, so it must equal the procedure set in
// printBibleStudyConfig().
DialogConfig getBibleStudyDateRangeConfig() {
  return dateRangeDialogConfig(QStringLiteral("GetBibleStudyDateRange"), QStringLiteral("PrintBibleStudy"),
                               QStringLiteral(":/images/range-calendar.svg"));
}

ReportConfig printBibleStudyConfig() {
  ReportConfig r;
  r.procedure = QStringLiteral("PrintBibleStudy");
  // The filter below spells these two names out as text, so renaming the constants alone would
  // break it.
  r.params = {{QString::fromLatin1(kSDate), ReportParam::Type::Date},
              {QString::fromLatin1(kEDate), ReportParam::Type::Date}};
  r.file = BST::File;
  r.key = BST::KeyDate;
  // Both ends are included, so the same start and end date selects that one day, as the dialog's
  // instructions promise. A start after the end selects nothing.
  r.filter = QStringLiteral("BST:Date >= Loc:SDate  AND BST:Date <= Loc:EDate");
  r.progressCaption = QStringLiteral("Report BStudy");
  r.progressField = BST::Date;
  r.layout = bstudyLayout();
  // Builds the period line from the two parameters before the header needs it. toLongLong() turns
  // a value that is no number into 0.
  r.onOpen = [](const RecordBuffer&, Locals& locals) {
    locals.set(QString::fromLatin1(kDateRange),
               periodLine(locals.value(QString::fromLatin1(kSDate)).toLongLong(),
                          locals.value(QString::fromLatin1(kEDate)).toLongLong(), kPeriodChars));
  };
  return r;
}

}  // namespace vs::study
