// A small report over PNotas for testing the report engine: a header with a
// title and the record number of the note printed, a detail band with a
// computed heading, two growing memo boxes and a rule between them, and a
// footer with the date and time stamps and the page number.
#pragma once

#include "data/Fields.h"
#include "data/FilterExpression.h"
#include "shell/report/ReportLayout.h"

namespace vs::test {

inline report::PageLayout fixtureLayout() {
  using report::FontSpec;
  using report::Item;
  report::PageLayout l;
  l.name = QStringLiteral("Fixture Report");
  l.font = FontSpec{QStringLiteral("Verdana"), 10};
  l.bodyLeft = 0.25;
  l.bodyTop = 0.75;
  l.bodyWidth = 8.0;
  l.bodyHeight = 9.9;

  l.header = {0.25, 0.25, 8.0, 0.45, FontSpec{QStringLiteral("MS Sans Serif"), 8}, {}};
  l.header.items.push_back(Item::label(0, 0.02, 8.0, 0.22, QStringLiteral("FIXTURE NOTES"))
                               .withFont({QStringLiteral("Verdana"), 12, true, false, true})
                               .centred());
  l.header.items.push_back(Item::value(0.1, 0.26, 1.0, 0.15, PNO::RecNumber, QStringLiteral("@N06")));

  l.detail = {0, 0, 8.0, 0.9, std::nullopt, {}};
  l.detail.items.push_back(Item::vline(8.0, 0, 0.25));
  l.detail.items.push_back(Item::computed(0.6, 0.05, 7.0, 0.21, QStringLiteral("LOC:Heading"))
                               .withFont({QStringLiteral("Verdana"), 12, true}));
  l.detail.items.push_back(Item::box(0.6, 0.3, 6.8, 0.2, PNO::Notes));
  l.detail.items.push_back(Item::hline(0.6, 0.55, 6.8));
  l.detail.items.push_back(Item::box(0.6, 0.62, 6.8, 0.2, PNO::CrossRef));

  const FontSpec arial{QStringLiteral("Arial"), 8};
  l.footer = {0.25, 10.9, 8.0, 0.4, arial, {}};
  l.footer.items.push_back(Item::label(0.115, 0.2, 0.344, 0.135, QStringLiteral("Date:")));
  l.footer.items.push_back(Item::dateStamp(0.49, 0.2, 0.927, 0.135));
  l.footer.items.push_back(Item::label(1.625, 0.2, 0.271, 0.135, QStringLiteral("Time:")));
  l.footer.items.push_back(Item::timeStamp(1.927, 0.2, 0.927, 0.135));
  l.footer.items.push_back(Item::pageNumber(7.229, 0.2, 0.698, 0.135));
  return l;
}

// The per-record computation: "LOC:Heading" from the book and chapter.
inline void fixtureHeading(const RecordBuffer& r, Locals& locals) {
  locals.set(QStringLiteral("LOC:Heading"),
             r.text(PNO::Book) + QStringLiteral(" - Chapter: ") + QString::number(r.number(PNO::Chap)));
}

inline QString numberedLines(const QString& stem, int n) {
  QStringList lines;
  for (int i = 1; i <= n; ++i) lines << QStringLiteral("%1 line %2").arg(stem).arg(i, 3, 10, QChar(u'0'));
  return lines.join(u'\n');
}

}  // namespace vs::test

#include "shell/report/ReportProcedure.h"

namespace vs::test {

// The fixture layout as a report procedure: notes from a record number on,
// in record-number order.
inline ReportConfig fixtureConfig(const QString& filter = QStringLiteral("PNO:RecNumber >= Loc:RRecNumber")) {
  ReportConfig c;
  c.procedure = QStringLiteral("PrintFixtureNotes");
  c.params = {{QStringLiteral("Loc:RRecNumber"), ReportParam::Type::Long}};
  c.file = FileId::PNotas;
  c.key = PNO::KeyNommer;
  c.filter = filter;
  c.progressCaption = QStringLiteral("Report PNotas");
  c.layout = fixtureLayout();
  c.perRecord = fixtureHeading;
  return c;
}

}  // namespace vs::test
