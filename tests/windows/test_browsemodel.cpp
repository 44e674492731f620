// The paged browse model: paging by key visits every row in order, jumps by
// position and key land where the order says, other contexts' changes are
// noticed, memo hot fields are read for the highlighted row only; and the
// locator and header-sort rules as tables.
#include <QAbstractItemModelTester>
#include <QRandomGenerator>

#include "WindowFixture.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/Locator.h"

using namespace vs;
using vs::test::WindowFixture;

// Each test starts from the same 120 books. The fixture's other context writes them, and the
// models read through store, a separate context, so changes arrive as they would from another
// window. What a model shows while paging is checked against reference, which comes from one large
// read that bypasses the model.
class TestBrowseModel : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowFixture> f;
  std::unique_ptr<StoreContext> store;
  QStringList reference;  // "name#recno" in KeyBook order

  // Pages hold seven rows, few enough that walking 120 books crosses many page borders. The
  // attached tester checks the item model's consistency whenever the model signals a change, and
  // reports problems as failures of the running test.
  BrowseModel* model(const SortOrder& order) {
    auto* m = new BrowseModel(store->file(FileId::NTBooks), this);
    m->setColumns({BrowseColumn{BOO2::Book, QStringLiteral("@S26"), QStringLiteral("Book")}});
    m->setOrder(order, std::nullopt);
    m->setPageSize(7);
    new QAbstractItemModelTester(m, QAbstractItemModelTester::FailureReportingMode::QtTest, m);
    return m;
  }
  // The record number is part of the label because names repeat; without it, a skipped or doubled
  // row among equal names would go unnoticed.
  static QString at(BrowseModel* m, int r) {
    return m->value(r, BOO2::Book).toString() + QLatin1Char('#') + QString::number(m->recnoAt(r));
  }
  static QString current(BrowseModel* m) { return at(m, m->current()); }

 private slots:
  void init() {
    f = std::make_unique<WindowFixture>();
    QStringList names;
    // The fixed seed gives the same names on every run. With 120 names drawn from only 40 values,
    // Book 00 to Book 39, duplicates are certain, and the two-digit padding makes text order agree
    // with number order.
    QRandomGenerator rng(7);
    for (int i = 0; i < 120; ++i) names << QStringLiteral("Book %1").arg(rng.bounded(40), 2, 10, QLatin1Char('0'));
    f->addBooks(FileId::NTBooks, names);
    store = std::make_unique<StoreContext>(f->env.store, f->sink);
    PageRequest r;
    r.order = keyOrder(BOO2::KeyBook);
    // Well above the 120 books, so a single read returns them all.
    r.limit = 1000;
    std::vector<Row> rows;
    QVERIFY(store->file(FileId::NTBooks).readPage(r, &rows));
    reference.clear();
    for (const Row& row : rows) reference << row.values[1].toString() + QLatin1Char('#') + QString::number(row.recno);
  }
  void cleanup() {
    // store was built on the fixture's environment and sink, so it has to go before f.
    store.reset();
    f.reset();
  }

  // Takes 119 single steps down and 119 back up, comparing the highlighted row with the reference
  // each time the list is complete. Equal names that straddle a page border are the hard case,
  // since the key's text alone cannot tell where to continue.
  void stepsVisitEveryRowInOrder() {
    BrowseModel* m = model(keyOrder(BOO2::KeyBook));
    m->toStart();
    QStringList down{current(m)};
    for (int i = 1; i < reference.size(); ++i) {
      m->move(1);
      down << current(m);
      QVERIFY(m->rows() <= m->pageSize());
    }
    QCOMPARE(down, reference);
    m->move(1);  // past the end: stays
    QCOMPARE(current(m), reference.last());
    QStringList up{current(m)};
    // Prepending turns the upward walk round, so it can be compared with the same reference.
    for (int i = 1; i < reference.size(); ++i) m->move(-1), up.prepend(current(m));
    QCOMPARE(up, reference);
  }

  // A smaller page (the window made smaller) keeps the highlighted record,
  // wherever it was on the page.
  void smallerPageKeepsTheHighlight_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("first");  // the record of the new page's first row
    QTest::newRow("top row") << 0 << 0;
    QTest::newRow("still visible") << 2 << 0;
    // Three rows that still include record 6 and move the page as little as possible are 4, 5 and
    // 6, so the new page starts at 4. By the same count, record 5 below needs a start at 3.
    QTest::newRow("last row") << 6 << 4;
    QTest::newRow("below the new page") << 5 << 3;
  }
  void smallerPageKeepsTheHighlight() {
    QFETCH(int, row);
    BrowseModel* m = model(keyOrder(BOO2::KeyBook));
    m->toStart();
    m->setCurrent(row);
    m->setPageSize(3);
    QCOMPARE(m->rows(), 3);
    QCOMPARE(current(m), reference[row]);
    QFETCH(int, first);
    QCOMPARE(at(m, 0), reference[first]);
    QCOMPARE(m->estimatedPosition(), qint64(first));
  }

  void pagesAreContiguous() {
    BrowseModel* m = model(keyOrder(BOO2::KeyBook));
    m->toEnd();
    QCOMPARE(at(m, m->rows() - 1), reference.last());
    QCOMPARE(m->rows(), 7);
    m->toStart();
    QStringList seen;
    // The limit of 100 ends the test if scroll() never returns 0; 120 rows in steps of seven need
    // far fewer rounds.
    for (int guard = 0; guard < 100; ++guard) {
      for (int r = 0; r < m->rows(); ++r)
        if (seen.isEmpty() || seen.indexOf(at(m, r)) < 0) seen << at(m, r);
      if (m->scroll(m->pageSize()) == 0) break;
    }
    QCOMPARE(seen, reference);
  }

  void positionAndLocate() {
    BrowseModel* m = model(keyOrder(BOO2::KeyBook));
    m->toStart();
    m->toPosition(50);
    QCOMPARE(at(m, 0), reference[50]);
    QCOMPARE(m->estimatedPosition(), 50);
    m->locate({QStringLiteral("book 2")});  // a prefix, any case
    // Works out the landing row separately from the model: the first label not below "Book 2",
    // which is the first of the names from Book 20 upwards.
    const int first = int(std::find_if(reference.begin(), reference.end(),
                                       [](const QString& s) { return s >= QLatin1String("Book 2"); }) -
                          reference.begin());
    QCOMPARE(current(m), reference[first]);
    m->locate({QStringLiteral("ZZZ")});  // past the end: the last page
    QCOMPARE(current(m), reference.last());
  }

  void storageOrderAndDescending() {
    // An empty order means record order. The folder is new for each test, so the books are
    // numbered 1 to 120.
    BrowseModel* m = model({});
    m->toStart();
    QCOMPARE(m->recnoAt(0), 1);
    m->toEnd();
    QCOMPARE(m->recnoAt(m->current()), 120);
    BrowseModel* d = model({SortTerm{BOO2::Book.index, true}});
    d->toStart();
    // Descending by name, equal names still by record number ascending.
    QStringList expected;
    QStringList byName = reference;
    // Stable sorting keeps equal names in their reference order. Simply reversing the reference
    // would turn the ties round too.
    std::stable_sort(byName.begin(), byName.end(), [](const QString& a, const QString& b) {
      return a.section(QLatin1Char('#'), 0, 0) > b.section(QLatin1Char('#'), 0, 0);
    });
    // Despite its name, expected collects what the model shows; byName is the computed side.
    for (int r = 0; r < d->rows(); ++r) expected << at(d, r);
    QCOMPARE(expected, byName.mid(0, d->rows()));
    // The descending locator lands at or before every value that begins with the text.
    d->locate({QStringLiteral("BOOK 1") + QChar(0xFFFF)});
    const QString landed = current(d).section(QLatin1Char('#'), 0, 0);
    QString largest;
    for (const QString& r : reference)
      if (r.startsWith(QLatin1String("Book 1"))) largest = std::max(largest, r.section(QLatin1Char('#'), 0, 0));
    QCOMPARE(landed, largest);
  }

  void noticesOtherContexts() {
    BrowseModel* m = model(keyOrder(BOO2::KeyBook));
    m->toStart();
    // Nothing has changed since the page was read, so a model that always reread would fail here.
    QVERIFY(!m->rereadIfStale());
    // Sorts ahead of every "Book" name, so it must turn up in row 0 after the reread.
    f->addBooks(FileId::NTBooks, {QStringLiteral("AAA first")});
    QVERIFY(m->rereadIfStale());
    m->toStart();
    QCOMPARE(m->value(0, BOO2::Book).toString(), QStringLiteral("AAA first"));
  }

  void memoHotFieldsOnlyForTheHighlightedRow() {
    FileManager& notes = f->other->file(FileId::PNotas);
    for (int i = 0; i < 3; ++i) {
      notes.prime();
      notes.record().set(PNO::Book, QStringLiteral("Book %1").arg(i));
      notes.record().setRaw(PNO::Notes.index, QStringLiteral("note %1").arg(i));
      QVERIFY(notes.insert());
    }
    BrowseModel m(store->file(FileId::PNotas));
    m.setColumns({BrowseColumn{PNO::Book, QStringLiteral("@S25"), QStringLiteral("Book")}});
    m.setHotFields({PNO::Notes, PNO::RecNumber});
    m.setOrder({}, std::nullopt);
    m.toStart();
    QVERIFY(!m.value(0, PNO::Notes).isValid());  // not read with the page
    RecordBuffer& buf = store->buffer(FileId::PNotas);
    // Rows count from 0 and record numbers from 1, so row 1 is the second note added: text "note
    // 1", record 2. Checking a row other than the first shows that the right record is fetched.
    QVERIFY(m.putRow(1, buf));
    QCOMPARE(buf.text(PNO::Notes), QStringLiteral("note 1"));
    QCOMPARE(buf.number(PNO::RecNumber), 2);
  }

  void locatorBound_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("highlighted");
    QTest::addColumn<QVariant>("bound");  // invalid: the list does not move
    const QVariant none;
    QTest::newRow("text in capitals") << int(FieldType::String) << false << "m" << QVariant("Acts") << QVariant("M");
    QTest::newRow("text descending") << int(FieldType::String) << true << "m" << QVariant("Acts")
                                     << QVariant(QStringLiteral("M") + QChar(0xFFFF));
    // The highlighted Acts already begins with the typed letter, whatever its case, so there is
    // nowhere to move.
    QTest::newRow("same first character") << int(FieldType::String) << false << "a" << QVariant("Acts") << none;
    QTest::newRow("digit on a number") << int(FieldType::Long) << false << "7" << QVariant(qint64(12))
                                       << QVariant(qint64(7));
    // The comparison is by leading digit, not by value: 12 begins with 1, so typing 1 stays put,
    // while 7 in the row above gives the bound 7.
    QTest::newRow("number's first digit") << int(FieldType::Long) << false << "1" << QVariant(qint64(12)) << none;
    QTest::newRow("letter on a number") << int(FieldType::Long) << false << "x" << QVariant(qint64(12)) << none;
    // With no highlighted value there is nothing to match, and the typed letter always gives a
    // bound.
    QTest::newRow("empty list") << int(FieldType::String) << false << "r" << none << QVariant("R");
  }
  void locatorBound() {
    QFETCH(int, type);
    QFETCH(bool, descending);
    QFETCH(QString, typed);
    QFETCH(QVariant, highlighted);
    QFETCH(QVariant, bound);
    const FieldDef def{"F", FieldType(type), type == int(FieldType::String) ? 26 : 4};
    const std::optional<QVariant> got = vs::locatorBound(def, descending, typed.at(0), highlighted);
    // Compared first, so that an unexpected or absent bound fails here and the value is only read
    // when there is one.
    QCOMPARE(got.has_value(), bound.isValid());
    if (got) QCOMPARE(*got, bound);
  }

  // The field and direction a tab's locator works on.
  void keyLocator_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("key");      // -1: no key
    QTest::addColumn<int>("locator");  // -1: unset
    QTest::addColumn<int>("field");    // -1: no locator
    QTest::addColumn<bool>("descending");
    QTest::newRow("the key's first component")
        << int(FileId::NTBooks) << BOO2::KeyBook.index << -1 << BOO2::Book.index << false;
    // The direction comes from the key: KeyDate runs descending, and so does its locator, whether
    // Date is named, as in the next row, or left unset.
    QTest::newRow("descending key") << int(FileId::BStudy) << BST::KeyDate.index << -1 << BST::Date.index << true;
    QTest::newRow("descending key, locator named")
        << int(FileId::BStudy) << BST::KeyDate.index << BST::Date.index << BST::Date.index << true;
    // Book is a valid field of the file but not the one KeyDate begins with, so no locator
    // results.
    QTest::newRow("locator outside the key")
        << int(FileId::BStudy) << BST::KeyDate.index << BST::Book.index << -1 << false;
    QTest::newRow("no key") << int(FileId::OTBooks) << -1 << -1 << -1 << false;
  }
  void keyLocator() {
    QFETCH(int, file);
    QFETCH(int, key);
    QFETCH(int, locator);
    QFETCH(int, field);
    QFETCH(bool, descending);
    const FileId id = FileId(file);
    // Field and key indexes start at 0, so -1 is free to stand for unset and becomes an empty
    // optional here.
    const std::optional<KeyRef> k = key < 0 ? std::nullopt : std::optional<KeyRef>(KeyRef{id, key});
    const std::optional<FieldRef> l = locator < 0 ? std::nullopt : std::optional<FieldRef>(FieldRef{id, locator});
    const std::optional<SortTerm> got = vs::keyLocator(k, l);
    QCOMPARE(got ? got->field : -1, field);
    if (got) QCOMPARE(got->descending, descending);
  }

  void headerSortClicks_data() {
    QTest::addColumn<QString>("before");  // "1" = field 1 ascending, "-1" descending
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");
    QTest::newRow("click sorts ascending") << "" << 1 << 0 << "1";
    QTest::newRow("click again reverses") << "1" << 1 << 0 << "-1";
    QTest::newRow("and back") << "-1" << 1 << 0 << "1";
    QTest::newRow("click another column") << "1" << 0 << 0 << "0";
    // On a sort of several columns a plain click starts afresh with that column ascending, even
    // though it was already the first one; only a lone column is reversed.
    QTest::newRow("click on a multi-sort") << "1,0" << 1 << 0 << "1";
    QTest::newRow("ctrl adds") << "1" << 0 << int(Qt::ControlModifier) << "1,0";
    // Ctrl reverses the clicked column in its place and leaves the others as they were.
    QTest::newRow("ctrl reverses in the set") << "1,0" << 0 << int(Qt::ControlModifier) << "1,-0";
    QTest::newRow("ctrl on nothing") << "" << 0 << int(Qt::ControlModifier) << "0";
    QTest::newRow("shift clears") << "1,0" << 1 << int(Qt::ShiftModifier) << "";
  }
  void headerSortClicks() {
    QFETCH(QString, before);
    QFETCH(int, field);
    QFETCH(int, modifiers);
    // The direction is taken from the minus sign in the text, not from the number, because "-0"
    // converts to plain 0 and field 0 descending would be lost. An empty string gives an empty
    // order.
    auto parse = [](const QString& s) {
      SortOrder o;
      for (const QString& t : s.split(QLatin1Char(','), Qt::SkipEmptyParts))
        o.push_back({qAbs(t.toInt()), t.startsWith(QLatin1Char('-'))});
      return o;
    };
    // Writes an order back in the notation parse reads, so a failure prints both sides in the form
    // used by the table.
    auto show = [](const SortOrder& o) {
      QStringList parts;
      for (const SortTerm& t : o) parts << (t.descending ? QStringLiteral("-") : QString()) + QString::number(t.field);
      return parts.join(QLatin1Char(','));
    };
    QTEST(show(headerSortClick(parse(before), field, Qt::KeyboardModifiers(modifiers))), "after");
  }
};

QTEST_MAIN(TestBrowseModel)
#include "test_browsemodel.moc"
