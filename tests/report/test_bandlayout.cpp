// Band placement on small layouts: where each item of a band lands on the
// page, read from the built pages' primitives.
#include <QTest>

#include "data/Fields.h"
#include "shell/report/PreRenderer.h"
#include "shell/windows/DialogUnits.h"

using namespace vs;
using namespace vs::report;

namespace {

RecordBuffer note(qint64 recno, const QString& book) {
  RecordBuffer r(FileId::PNotas);
  r.set(PNO::RecNumber, recno);
  r.set(PNO::Book, book);
  return r;
}

// The text primitives of a page showing `text`, with their tops in
// thousandths of an inch.
QList<int> topsOf(const Page& page, const QString& text) {
  QList<int> out;
  for (const Primitive& p : page.prims)
    if (p.kind == Primitive::Kind::Text && p.text == text) out << qRound(p.rect.top() * 1000 / kUnitsPerInch);
  return out;
}

}  // namespace

class TestBandLayout : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { registerFontSubstitutes(); }

  // A list report whose values stand a little above the top of their band
  // (the religious events report's detail): every record's values print,
  // each that far above its band, on the first page and after a page break,
  // and in the header and footer alike.
  void itemsAboveTheBandsTopArePrinted() {
    PageLayout l;
    l.bodyLeft = 0.25;
    l.bodyTop = 1.5;
    l.bodyHeight = 0.5;  // two bands a page
    l.header = {0.25, 0.25, 8.0, 1.0, std::nullopt, {}};
    l.header.items.push_back(Item::label(0, -0.05, 2.0, 0.167, QStringLiteral("ABOVE HEADER")));
    l.detail = {0, 0, 8.0, 0.24, std::nullopt, {}};
    l.detail.items.push_back(Item::value(0.906, -0.010, 3.0, 0.167, PNO::Book));
    l.footer = {0.25, 10.5, 8.0, 0.5, std::nullopt, {}};
    l.footer.items.push_back(Item::pageNumber(7.0, -0.02, 0.7, 0.135));

    PreRenderer pre(l, Stamps{});
    const Locals locals;
    const QStringList books{QStringLiteral("Genesis"), QStringLiteral("Exodus"), QStringLiteral("Leviticus")};
    for (int i = 0; i < books.size(); ++i) pre.addDetail(note(i + 1, books[i]), locals);
    const PageSet set = pre.finish();

    QCOMPARE(set.count(), 2);
    QCOMPARE(topsOf(set.pages[0], books[0]), QList<int>{1490});
    QCOMPARE(topsOf(set.pages[0], books[1]), QList<int>{1730});
    QCOMPARE(topsOf(set.pages[1], books[2]), QList<int>{1490});
    for (int i = 0; i < set.count(); ++i) {
      QCOMPARE(topsOf(set.pages[size_t(i)], QStringLiteral("ABOVE HEADER")), QList<int>{200});
      QCOMPARE(topsOf(set.pages[size_t(i)], pageNumberText(QStringLiteral("Page "), i + 1)), QList<int>{10480});
    }
  }
};

QTEST_MAIN(TestBandLayout)
#include "test_bandlayout.moc"
