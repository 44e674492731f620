// A page header with a box of long text (the sermon report's readings): whole
// on the first page, pushing the body down and going on over the next pages
// when it is taller than a page; on every later page cut to its place at a
// line, ending with the mark that it goes on. Read from the built pages.
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "data/Fields.h"
#include "platform/Fonts.h"
#include "shell/report/PageStore.h"
#include "shell/report/PreRenderer.h"
#include "shell/richtext/RichText.h"

using namespace vs;
using namespace vs::report;

namespace {

const QString kReadings = QStringLiteral("LOC:Readings");
const QString kMark = QStringLiteral(" \u2026 (continued)");
constexpr double kBodyTop = 2.0, kBodyHeight = 8.0;
constexpr double kBoxTop = 0.5, kBoxHeight = 0.25;  // in the header, which is at 0.25

// Numbered lines, one paragraph each.
QStringList numbered(const QString& word, int count) {
  QStringList out;
  for (int i = 1; i <= count; ++i) out << QStringLiteral("%1 %2").arg(word).arg(i);
  return out;
}

// The header box holds the readings: a plain local, or the rich note memo.
PageLayout layout(bool rich) {
  PageLayout l;
  l.bodyTop = kBodyTop;
  l.bodyHeight = kBodyHeight;
  l.header = {0.25, 0.25, 8.0, 1.75, std::nullopt, {}};
  l.header.items.push_back(rich ? Item::box(0.5, kBoxTop, 6.0, kBoxHeight, PNO::Notes)
                                : Item::boxOfLocal(0.5, kBoxTop, 6.0, kBoxHeight, kReadings));
  l.header.items.push_back(Item::label(0.5, 1.0, 2.0, 0.167, QStringLiteral("BELOW")));
  l.header.wholeOnFirstPage = true;
  l.header.continuedMark = kMark;
  l.detail = {0, 0, 8.0, 0.3, std::nullopt, {}};
  l.detail.items.push_back(Item::box(0.5, 0.05, 6.0, 0.2, PNO::CrossRef));
  return l;
}

PageSet build(const PageLayout& l, bool rich, const QStringList& readings, const QStringList& sermon) {
  RecordBuffer r(FileId::PNotas);
  r.set(PNO::RecNumber, 1);
  Locals locals;
  if (rich) {
    QTextDocument doc;
    doc.setPlainText(readings.join(u'\n'));
    r.setRaw(PNO::Notes.index, rtf::writeRtf(doc));
  } else {
    locals.set(kReadings, readings.join(u'\n'));
  }
  r.setRaw(PNO::CrossRef.index, sermon.join(u'\n'));
  PreRenderer pre(l, Stamps{});
  pre.addDetail(r, locals);
  return pre.finish();
}

// The lines of a document slice as it is painted.
QStringList linesOf(const Primitive& p) {
  QStringList out;
  const QTextDocument& doc = *p.doc;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const double top = doc.documentLayout()->blockBoundingRect(b).top();
    for (int i = 0; i < b.layout()->lineCount(); ++i) {
      const QTextLine line = b.layout()->lineAt(i);
      const double y = top + line.y();
      if (y + 0.5 >= p.offset && y + 0.5 < p.offset + p.rect.height())
        out << b.text().mid(line.textStart(), line.textLength()).trimmed();
    }
  }
  return out;
}

std::vector<const Primitive*> boxes(const Page& page) {
  std::vector<const Primitive*> out;
  for (const Primitive& p : page.prims)
    if (p.kind == Primitive::Kind::Document) out.push_back(&p);
  return out;
}

double inches(double u) { return u / kUnitsPerInch; }

}  // namespace

class TestLongHeader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { platform::registerFontSubstitutes(); }

  void rows_data() {
    QTest::addColumn<bool>("rich");
    QTest::newRow("plain") << false;
    QTest::newRow("rich") << true;
  }

  // Eight readings and a sermon of three pages: page 1 shows every reading,
  // with the item below the box and the body moved down by what the box
  // grew; pages 2 and 3 show the first reading cut with the mark, the item
  // below at its place, and the body at its top. No sermon line is lost.
  void wholeOnTheFirstPageCutAfter_data() { rows_data(); }
  void wholeOnTheFirstPageCutAfter() {
    QFETCH(bool, rich);
    const QStringList readings = numbered(QStringLiteral("reading"), 8);
    const QStringList sermon = numbered(QStringLiteral("sermon line"), 120);
    const PageLayout l = layout(rich);
    const PageSet set = build(l, rich, readings, sermon);
    QVERIFY(set.count() >= 3);

    QStringList printed;
    for (int i = 0; i < set.count(); ++i) {
      const Page& page = set.pages[size_t(i)];
      const std::vector<const Primitive*> docs = boxes(page);
      QCOMPARE(docs.size(), size_t(2));  // the header's box, the slice of the sermon
      const Primitive& header = *docs[0];
      double below = -1;
      for (const Primitive& p : page.prims)
        if (p.kind == Primitive::Kind::Text && p.text == QStringLiteral("BELOW")) below = inches(p.rect.top());
      const double grown = inches(header.rect.height()) - kBoxHeight;
      if (i == 0) {
        QCOMPARE(linesOf(header), readings);
        QVERIFY(grown > 0.5);
        QVERIFY(qAbs(below - (1.25 + grown)) < 0.002);
        QVERIFY(qAbs(inches(docs[1]->rect.top()) - (kBodyTop + grown + 0.05)) < 0.002);
      } else {
        QCOMPARE(linesOf(header), QStringList{QStringLiteral("reading 1") + kMark});
        QVERIFY(qAbs(grown) < 0.001);
        QVERIFY(qAbs(below - 1.25) < 0.002);
        QVERIFY(qAbs(inches(docs[1]->rect.top()) - kBodyTop) < 0.002);
      }
      QVERIFY(inches(docs[1]->rect.bottom()) <= kBodyTop + kBodyHeight + 0.001);
      printed << linesOf(*docs[1]);
    }
    QCOMPARE(printed, sermon);
  }

  // Readings taller than a page: they start on page 1 and go on at the top
  // of the next pages' bodies, below those pages' own (cut) header, then the
  // sermon follows; every reading once, in order, and nothing below the body.
  void tallerThanAPageGoesOn_data() { rows_data(); }
  void tallerThanAPageGoesOn() {
    QFETCH(bool, rich);
    const QStringList readings = numbered(QStringLiteral("reading"), 130);
    const QStringList sermon = numbered(QStringLiteral("sermon line"), 5);
    const PageSet set = build(layout(rich), rich, readings, sermon);
    QVERIFY(set.count() >= 3);

    QStringList printed;
    for (int i = 0; i < set.count(); ++i) {
      const std::vector<const Primitive*> docs = boxes(set.pages[size_t(i)]);
      for (size_t k = 0; k < docs.size(); ++k) {
        QVERIFY2(inches(docs[k]->rect.bottom()) <= kBodyTop + kBodyHeight + 0.001, qPrintable(QString::number(i)));
        if (i > 0 && k == 0) {
          QCOMPARE(linesOf(*docs[k]), QStringList{QStringLiteral("reading 1") + kMark});
          QCOMPARE(inches(docs[k]->rect.height()), kBoxHeight);
        } else {
          printed << linesOf(*docs[k]);
        }
      }
    }
    QCOMPARE(printed, readings + sermon);
  }

  // The preview's store lays the cut and the grown header out again from
  // their sources: the rebuilt pages are the pages built.
  void storedPagesAreTheSame_data() { rows_data(); }
  void storedPagesAreTheSame() {
    QFETCH(bool, rich);
    const PageSet set =
        build(layout(rich), rich, numbered(QStringLiteral("reading"), 70), numbered(QStringLiteral("sermon line"), 60));
    QVERIFY(set.count() >= 3);
    PageStore store(set.paper);
    QVERIFY(store.begin().isOk());
    for (const Page& p : set.pages) store.add(p);
    PageSet rebuilt;
    rebuilt.paper = set.paper;
    for (int i = 0; i < store.count(); ++i) rebuilt.pages.push_back(*store.page(i));
    QCOMPARE(dumpPages(rebuilt), dumpPages(set));
  }

  // A cut line keeps as many words as leave room for the mark on it.
  void wordsMakeRoomForTheMark() {
    PageLayout l = layout(false);
    l.header.items[0].width = 1.6;
    const QStringList readings{QStringLiteral("Psalm 23 Isaiah 40 Matthew 5 John 3 Romans 8")};
    const PageSet set = build(l, false, readings, {QStringLiteral("text")});
    QCOMPARE(set.count(), 1);
    PageLayout later = l;
    later.header.wholeOnFirstPage = false;
    const PageSet cut = build(later, false, readings, {QStringLiteral("text")});
    const QStringList lines = linesOf(*boxes(cut.pages[0])[0]);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith(kMark) && lines[0].startsWith(QStringLiteral("Psalm")), qPrintable(lines[0]));
    QVERIFY(readings[0].startsWith(lines[0].chopped(kMark.size())));
    QVERIFY(linesOf(*boxes(set.pages[0])[0]).size() > 1);  // the whole text on the first page
  }
};

QTEST_MAIN(TestLongHeader)
#include "test_longheader.moc"
