// Band placement on small layouts: where each item of a band lands on the
// page, read from the built pages' primitives.
#include <QTest>

#include "data/Fields.h"
#include "platform/Fonts.h"
#include "shell/report/PreRenderer.h"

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
  void initTestCase() { platform::registerFontSubstitutes(); }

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

  // Items below grown boxes move down by what the boxes above them grew:
  // both growths under two boxes one below the other, the larger under two
  // side by side.
  void grownBoxesPushTheItemsBelow_data() {
    QTest::addColumn<double>("secondLeft");
    QTest::addColumn<double>("secondTop");
    QTest::addColumn<bool>("stacked");
    QTest::newRow("one below the other") << 0.5 << 0.4 << true;
    QTest::newRow("side by side") << 4.5 << 0.1 << false;
  }
  void grownBoxesPushTheItemsBelow() {
    QFETCH(double, secondLeft);
    QFETCH(double, secondTop);
    QFETCH(bool, stacked);
    PageLayout l;
    l.bodyTop = 1.0;
    l.bodyHeight = 10.0;
    l.detail = {0, 0, 8.0, 1.0, std::nullopt, {}};
    l.detail.items.push_back(Item::box(0.5, 0.1, 3.5, 0.2, PNO::Notes));
    l.detail.items.push_back(Item::box(secondLeft, secondTop, 3.5, 0.2, PNO::CrossRef));
    l.detail.items.push_back(Item::label(0.5, 0.7, 2.0, 0.167, QStringLiteral("BELOW")));
    RecordBuffer r = note(1, QStringLiteral("Ruth"));
    QStringList first, second;
    for (int i = 1; i <= 12; ++i) first << QStringLiteral("first %1").arg(i);
    for (int i = 1; i <= 7; ++i) second << QStringLiteral("second %1").arg(i);
    r.setRaw(PNO::Notes.index, first.join(u'\n'));
    r.setRaw(PNO::CrossRef.index, second.join(u'\n'));
    PreRenderer pre(l, Stamps{});
    pre.addDetail(r, Locals{});
    const PageSet set = pre.finish();
    QCOMPARE(set.count(), 1);

    std::vector<QRectF> boxes;
    double below = -1;
    for (const Primitive& p : set.pages[0].prims) {
      if (p.kind == Primitive::Kind::Document) boxes.push_back(p.rect);
      if (p.kind == Primitive::Kind::Text && p.text == QStringLiteral("BELOW")) below = p.rect.top();
    }
    QCOMPARE(boxes.size(), size_t(2));
    const double growth1 = boxes[0].height() - units(0.2), growth2 = boxes[1].height() - units(0.2);
    QVERIFY(growth1 > growth2 && growth2 > units(0.5));
    const double want = units(1.0 + 0.7) + (stacked ? growth1 + growth2 : growth1);
    QVERIFY2(qAbs(below - want) < 1, qPrintable(QStringLiteral("at %1, want %2").arg(below).arg(want)));
    if (stacked) QVERIFY(qAbs(boxes[1].top() - (units(1.0 + 0.4) + growth1)) < 1);
  }
};

QTEST_MAIN(TestBandLayout)
#include "test_bandlayout.moc"
