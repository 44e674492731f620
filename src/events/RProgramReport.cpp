// GetReligiousEventsDateRange and PrintReligiousEvents: the events of a
// period.
#include "data/Fields.h"
#include "events/RProgram.h"
#include "study/Dated.h"

namespace vs::events {

namespace {

// Matches the @S60 picture of the header's period line; change the two together.
constexpr int kPeriodChars = 60;

report::PageLayout rprogramLayout() {
  using report::Band;
  using report::FontSpec;
  using report::Item;
  const QString verdana = QStringLiteral("Verdana");
  const FontSpec title{verdana, 12, true};

  report::PageLayout l;
  l.name = QStringLiteral("RProgram Report");
  l.font = FontSpec{verdana, 10};
  l.bodyLeft = 0.250;
  l.bodyTop = 1.542;
  l.bodyWidth = 8.010;
  l.bodyHeight = 8.958;

  l.header = Band{0.250, 0.250, 8.010, 1.250, FontSpec{QStringLiteral("MS Sans Serif"), 8}, {}};
  auto& h = l.header.items;
  h.push_back(Item::label(0, 0.021, 8.000, 0.219, QStringLiteral("RELIGIOUS EVENTS")).withFont(title).centred());
  h.push_back(Item::label(0, 0.229, 8.000, 0.219, QStringLiteral("FOR THE DATE RANGE")).withFont(title).centred());
  // Shows the local kDateRange, which the report's onOpen fills with the worded period.
  h.push_back(Item::computed(0, 0.448, 8.000, 0.219, QString::fromLatin1(study::kDateRange), QStringLiteral("@S60"))
                  .withFont(title)
                  .centred());
  // The column titles start at or within 0.010 of the x of the values in the detail band, so a
  // column is moved in both places.
  h.push_back(Item::label(0.906, 1.031, 1.896, 0.167, QStringLiteral("Date")));
  h.push_back(Item::label(2.563, 1.031, 1.896, 0.167, QStringLiteral("Weekday")));
  h.push_back(Item::label(4.542, 1.031, 1.896, 0.167, QStringLiteral("Occasion")));
  h.push_back(Item::hline(0.896, 1.219, 6.833));

  // The values stand a little above the band's top.
  l.detail = Band{0, 0, 8.021, 0.240, std::nullopt, {}};
  auto& d = l.detail.items;
  d.push_back(Item::value(0.906, -0.010, 1.052, 0.167, CPR::Date, QStringLiteral("@D10")));
  d.push_back(Item::value(2.563, -0.010, 1.104, 0.167, CPR::Weekday, QStringLiteral("@S12")));
  d.push_back(Item::value(4.552, -0.010, 3.042, 0.167, CPR::Occasion, QStringLiteral("@S35")));
  // Rules off each event; at 0.198 it lies inside the band's height of 0.240.
  d.push_back(Item::hline(0.906, 0.198, 6.833));

  l.footer = Band{0.250, 10.500, 8.010, 0.510, FontSpec{QStringLiteral("Arial"), 8}, {}};
  report::addStampLine(l.footer, 0.250, 7.344, 0.646);
  return l;
}

}  // namespace

// The second name is the report the dialog belongs to; it must equal r.procedure in
// printReligiousEventsConfig().
DialogConfig getReligiousEventsDateRangeConfig() {
  return study::dateRangeDialogConfig(QStringLiteral("GetReligiousEventsDateRange"),
                                      QStringLiteral("PrintReligiousEvents"),
                                      QStringLiteral(":/images/events-candle.svg"));
}

ReportConfig printReligiousEventsConfig() {
  using study::kEDate;
  using study::kSDate;
  ReportConfig r;
  r.procedure = QStringLiteral("PrintReligiousEvents");
  r.params = {{QString::fromLatin1(kSDate), ReportParam::Type::Date},
              {QString::fromLatin1(kEDate), ReportParam::Type::Date}};
  r.file = CPR::File;
  r.key = CPR::KeyDate;
  // The filter names the two parameters in its own text, so it does not follow a change of kSDate
  // or kEDate. Both comparisons include the end, so a period with equal ends selects that one day.
  r.filter = QStringLiteral("CPR:Date >= Loc:SDate  AND CPR:Date <= Loc:EDate");
  r.progressCaption = QStringLiteral("Report RProgram");
  r.progressField = CPR::Date;
  r.layout = rprogramLayout();
  // Words the period from the two date parameters and stores it as a local, which has to exist
  // before the header's computed item can show it.
  r.onOpen = [](const RecordBuffer&, Locals& locals) {
    locals.set(QString::fromLatin1(study::kDateRange),
               study::periodLine(locals.value(QString::fromLatin1(kSDate)).toLongLong(),
                                 locals.value(QString::fromLatin1(kEDate)).toLongLong(), kPeriodChars));
  };
  return r;
}

}  // namespace vs::events
