// The record store: numbering, keys, cuts, transactions, opening.
#include <QtTest>

#include "data/Fields.h"
#include "data/Store.h"
#include "support/Scripted.h"

using namespace vs;

class TestStore : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TempWorkdir> dir_;
  test::ScriptedSink sink_;
  StoreConfig config() const { return StoreConfig{dir_->path(), QString(), 2000}; }

  qint64 add(StoreContext& ctx, FileId file, const std::vector<std::pair<FieldRef, QVariant>>& values) {
    FileManager& f = ctx.file(file);
    if (!f.prime()) return -1;
    for (const auto& [field, v] : values) f.record().set(field, v);
    if (!f.insert()) return -1;
    const int rec = f.def().recordNumberField();
    return rec >= 0 ? f.record().number(rec) : 0;
  }

  QStringList books(StoreContext& ctx, KeyRef key) {
    PageRequest req;
    req.order = keyOrder(key);
    req.limit = 100;
    req.fields = {PNO::Book.index};
    std::vector<Row> rows;
    if (!ctx.file(FileId::PNotas).readPage(req, &rows)) return {QStringLiteral("error")};
    QStringList out;
    for (const Row& r : rows) out << r.values[0].toString();
    return out;
  }

 private slots:
  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    sink_.clear();
  }

  void numbering() {
    StoreContext ctx(config(), sink_);
    QCOMPARE(add(ctx, FileId::PNotas, {}), 1);
    QCOMPARE(add(ctx, FileId::PNotas, {}), 2);
    // 1, 2, 5 -> 6; delete 6 -> 6 again
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(f.prime());
    f.cancelPrime();
    f.record().clear();
    f.record().set(PNO::RecNumber, 5);
    QVERIFY(f.insert());
    QCOMPARE(add(ctx, FileId::PNotas, {}), 6);
    QVERIFY(f.fetchRecord(6));
    QVERIFY(f.remove());
    QCOMPARE(add(ctx, FileId::PNotas, {}), 6);
    QVERIFY(sink_.shown.isEmpty());
  }

  void cancelledInsertFreesNumber() {
    StoreContext ctx(config(), sink_);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(f.prime());
    QCOMPARE(f.reservedNumber(), 1);
    f.cancelPrime();
    qint64 n = -1;
    QVERIFY(f.count(nullptr, &n));
    QCOMPARE(n, 0);
    QCOMPARE(add(ctx, FileId::PNotas, {}), 1);
  }

  void twoContextsPrimeDifferentNumbers() {
    StoreContext a(config(), sink_), b(config(), sink_);
    QVERIFY(a.file(FileId::PNotas).prime());
    QVERIFY(b.file(FileId::PNotas).prime());
    QCOMPARE(a.file(FileId::PNotas).reservedNumber(), 1);
    QCOMPARE(b.file(FileId::PNotas).reservedNumber(), 2);
  }

  void keysIgnoreCaseAccentsIncluded() {
    StoreContext ctx(config(), sink_);
    for (const char* b : {"romans", "ÉPHÉSIENS", "Acts", "éphésiens", "ROMANS", "Zechariah", ""})
      add(ctx, FileId::PNotas, {{PNO::Book, QString::fromUtf8(b)}});
    const QStringList got = books(ctx, PNO::KeyBoek);
    QCOMPARE(got, (QStringList{"", "Acts", "romans", "ROMANS", "Zechariah", QString::fromUtf8("ÉPHÉSIENS"),
                               QString::fromUtf8("éphésiens")}));
    ctx.buffer(FileId::PNotas).set(PNO::Book, QString::fromUtf8("Éphésiens"));
    QVERIFY(ctx.file(FileId::PNotas).fetch(PNO::KeyBoek));
    QCOMPARE(ctx.buffer(FileId::PNotas).number(PNO::RecNumber), 2);
  }

  void descendingKeyAndBlankDates() {
    StoreContext ctx(config(), sink_);
    for (int d : {100, 0, 300, 200}) add(ctx, FileId::Sermons, {{SER::Date, d}});
    for (int d : {100, 0, 300}) add(ctx, FileId::PersExp, {{PER::Date, d}});
    auto dates = [&](FileId file, KeyRef key, FieldRef field) {
      PageRequest req;
      req.order = keyOrder(key);
      req.fields = {field.index};
      std::vector<Row> rows;
      ctx.file(file).readPage(req, &rows);
      QList<qint64> out;
      for (const Row& r : rows) out << r.values[0].toLongLong();
      return out;
    };
    QCOMPARE(dates(FileId::Sermons, SER::KeyDate, SER::Date), (QList<qint64>{300, 200, 100, 0}));
    QCOMPARE(dates(FileId::PersExp, PER::KeyDate, PER::Date), (QList<qint64>{0, 100, 300}));
  }

  void pagingByKeyset() {
    StoreContext ctx(config(), sink_);
    for (int i = 0; i < 10; ++i) add(ctx, FileId::PNotas, {{PNO::Book, i % 2 ? "B" : "A"}});
    FileManager& f = ctx.file(FileId::PNotas);
    PageRequest req;
    req.order = keyOrder(PNO::KeyBoek);
    req.limit = 3;
    req.fields = {PNO::Book.index};
    std::vector<Row> page, all;
    QVERIFY(f.readPage(req, &page));
    while (!page.empty()) {
      all.insert(all.end(), page.begin(), page.end());
      req.from = PageRequest::From::After;
      req.bound = page.back().values;
      req.boundRecno = page.back().recno;
      QVERIFY(f.readPage(req, &page));
    }
    QList<qint64> recnos;
    for (const Row& r : all) recnos << r.recno;
    QCOMPARE(recnos, (QList<qint64>{1, 3, 5, 7, 9, 2, 4, 6, 8, 10}));
    // Backward from the end.
    req.from = PageRequest::From::End;
    QVERIFY(f.readPage(req, &page));
    QCOMPARE(page.front().recno, 6);
    QCOMPARE(page.back().recno, 10);
    req.from = PageRequest::From::Before;
    req.bound = page.front().values;
    req.boundRecno = page.front().recno;
    QVERIFY(f.readPage(req, &page));
    QCOMPARE(page.back().recno, 4);
    // Locator: at or after "b".
    req.from = PageRequest::From::AtOrAfter;
    req.bound = {QStringLiteral("b")};
    req.boundRecno = 0;
    QVERIFY(f.readPage(req, &page));
    QCOMPARE(page.front().recno, 2);
    // Positioned on one known record: at or after (B, 6).
    req.boundRecno = 6;
    QVERIFY(f.readPage(req, &page));
    QCOMPARE(page.front().recno, 6);
  }

  void cuts_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<QVariant>("stored");
    const QString s26 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QTest::newRow("STRING 25 cuts the 26th") << PNO::Book.index << QVariant(s26) << QVariant(s26.left(25));
    QTest::newRow("trailing blanks dropped") << PNO::Verse.index << QVariant("28-30   ") << QVariant("28-30");
    QTest::newRow("DECIMAL 2 holds 999") << PNO::Chap.index << QVariant(150) << QVariant(qint64(150));
    QTest::newRow("DECIMAL 2 clamps") << PNO::Chap.index << QVariant(100000) << QVariant(qint64(999));
  }
  void cuts() {
    QFETCH(int, field);
    QFETCH(QVariant, in);
    QFETCH(QVariant, stored);
    StoreContext ctx(config(), sink_);
    const qint64 n = add(ctx, FileId::PNotas, {{FieldRef{FileId::PNotas, field}, in}});
    StoreContext other(config(), sink_);
    QVERIFY(other.file(FileId::PNotas).fetchRecord(n));
    QCOMPARE(other.buffer(FileId::PNotas).value(field), stored);
  }

  void changedByAnotherContext() {
    StoreContext a(config(), sink_), b(config(), sink_);
    const qint64 n = add(a, FileId::PNotas, {{PNO::Book, "Romans"}});
    QVERIFY(a.file(FileId::PNotas).fetchRecord(n));
    QVERIFY(b.file(FileId::PNotas).fetchRecord(n));
    b.buffer(FileId::PNotas).set(PNO::Book, "Acts");
    QVERIFY(b.file(FileId::PNotas).update());
    a.buffer(FileId::PNotas).set(PNO::Verse, "1");
    QCOMPARE(a.file(FileId::PNotas).update().code(), Status::Changed);
    QVERIFY(a.file(FileId::PNotas).fetchRecord(n));
    QCOMPARE(a.buffer(FileId::PNotas).text(PNO::Book), QStringLiteral("Acts"));
  }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
