// PrintSermons: one sermon under a header of its date and theme, readings
// and hymns, repeated on every page.
#include "data/Dates.h"
#include "data/Fields.h"
#include "data/Text.h"
#include "sermons/Sermons.h"

namespace vs::sermons {

namespace {

const QString kDateAndTheme = QStringLiteral("LOC:DateAndTheme");
constexpr int kHeadingChars = 65;

report::PageLayout sermonsLayout() {
  using report::Band;
  using report::FontSpec;
  using report::Item;
  const QString verdana = QStringLiteral("Verdana");
  const FontSpec labelFont{verdana, 10, true, false, true};

  report::PageLayout l;
  l.name = QStringLiteral("Sermons Report");
  l.font = FontSpec{verdana, 10};
  l.bodyLeft = 0.25;
  l.bodyTop = 1.979;
  l.bodyWidth = 8.0;
  l.bodyHeight = 9.333;

  // The header reaches down to the body. Its readings and hymns are printed
  // whole on the first page; on the pages after, each box holds what fits
  // its place, ending with the mark that it goes on, so the header never
  // outgrows the page however long they are.
  l.header = Band{0.25, 0.25, 8.0, 1.729, std::nullopt, {}};
  l.header.wholeOnFirstPage = true;
  l.header.continuedMark = QString::fromUtf16(kContinued);
  l.header.items.push_back(
      Item::label(0, 0.021, 8.0, 0.219, QStringLiteral("SERMON")).withFont({verdana, 12, true, false, true}).centred());
  l.header.items.push_back(Item::computed(0, 0.365, 8.0, 0.177, kDateAndTheme, QStringLiteral("@S65"))
                               .withFont({verdana, 10, true})
                               .centred());
  l.header.items.push_back(Item::label(0.625, 0.635, 1.0, 0.177, QStringLiteral("Readings")).withFont(labelFont));
  l.header.items.push_back(Item::pageNumber(6.708, 0.646, 0.698, 0.135).withFont({QStringLiteral("Arial"), 8}));
  l.header.items.push_back(Item::box(0.625, 0.854, 6.771, 0.271, SER::Readings));
  l.header.items.push_back(Item::label(0.625, 1.146, 1.0, 0.177, QStringLiteral("Hymns")).withFont(labelFont));
  l.header.items.push_back(Item::box(0.625, 1.365, 6.771, 0.292, SER::Hymns));
  l.header.items.push_back(Item::hline(0.271, 1.688, 7.49));

  // The sermon, rendered with its formatting, grows over as many pages as
  // it needs.
  l.detail = Band{0, 0, 8.0, 0.333, std::nullopt, {}};
  l.detail.items.push_back(Item::box(0.625, 0.052, 6.771, 0.25, SER::Sermon).withFont({verdana, 12}));
  return l;
}

}  // namespace

QString dateAndTheme(const RecordBuffer& sermon) {
  const QString line = QStringLiteral("Date: ") + dates::formatSlashes(sermon.number(SER::Date)) +
                       QStringLiteral(" - Theme: ") + text::withoutTrailingBlanks(sermon.text(SER::Theme));
  return text::leftChars(line, kHeadingChars);
}

ReportConfig printSermonsConfig() {
  ReportConfig r;
  r.procedure = QStringLiteral("PrintSermons");
  r.params = {{QStringLiteral("Loc:RRecNumber"), ReportParam::Type::Long}};
  r.file = SER::File;
  r.key = SER::KeyRecNumber;
  r.filter = QStringLiteral("SER:RecNumber = Loc:RRecNumber");
  r.progressCaption = QStringLiteral("Report Sermons");
  r.layout = sermonsLayout();
  // The heading is made once, before the walk, from the sermon passed.
  r.callerRecord = QStringLiteral("Loc:RRecNumber");
  r.onOpen = [](const RecordBuffer& caller, Locals& locals) { locals.set(kDateAndTheme, dateAndTheme(caller)); };
  return r;
}

}  // namespace vs::sermons
