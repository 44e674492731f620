// Salvage of a damaged record file: the records that can still be read are
// copied, under their own numbers, into a fresh file.
#include <QtTest>

#include "data/Fields.h"
#include "data/Salvage.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "support/Scripted.h"

using namespace vs;

namespace {

constexpr int kNotes = 600;

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites length bytes at offset with bytes that are no b-tree.
void scribble(const QString& path, qint64 offset, qint64 length) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.seek(offset));
  QByteArray junk(length, '\0');
  for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 37 + 11) & 0xFF);
  QCOMPARE(f.write(junk), length);
}

// A note's memo: 2 to 3 KB of words, different for every note.
QString memo(int n) {
  static const QStringList words{"grace", "faith", "Ἰησοῦς", "covenant", "mercy", "élan", "law", "spirit", "word"};
  QString text = QStringLiteral("Note %1:").arg(n);
  quint32 x = quint32(n) * 2654435761u;
  const int length = 2000 + (n * 37) % 1000;
  while (text.size() < length) {
    x = x * 1103515245u + 12345u;
    text += QLatin1Char(' ') + words[int((x >> 16) % quint32(words.size()))];
  }
  return text;
}

}  // namespace

class TestSalvage : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TempWorkdir> original_, dir_, rescue_;
  test::ScriptedSink sink_;
  std::vector<RecordBuffer> notes_;  // the intact file's records, by record number - 1
  // Pages of the intact file's table, from SQLite's page statistics.
  QList<qint64> leaves_, inner_, keys_;

  static StoreConfig config(const test::TempWorkdir& dir) { return StoreConfig{dir.path(), QString(), 2000}; }
  QString damaged() const { return dir_->file(QStringLiteral("PNotas.db")); }
  QString fresh() const { return rescue_->file(QStringLiteral("PNotas.db")); }

  void damage(const QString& kind) {
    if (kind == QLatin1String("leaf")) {
      scribble(damaged(), (leaves_[leaves_.size() / 2] - 1) * 4096, 4096);
    } else if (kind == QLatin1String("leaf and keys")) {
      scribble(damaged(), (leaves_[leaves_.size() / 2] - 1) * 4096, 4096);
      for (qint64 page : keys_) scribble(damaged(), (page - 1) * 4096, 4096);
    } else if (kind == QLatin1String("inner")) {
      scribble(damaged(), (inner_.front() - 1) * 4096, 4096);
    } else if (kind == QLatin1String("header")) {
      scribble(damaged(), 0, 100);
    } else if (kind == QLatin1String("schema")) {
      scribble(damaged(), 0, 4096);
    } else if (kind == QLatin1String("truncated")) {
      QFile f(damaged());
      QVERIFY(f.resize(f.size() * 4 / 5));
    }
  }

  // Salvages the damaged file into the fresh one.
  Status salvage(SalvageResult* result) {
    sql::Connection c;
    if (c.open(fresh(), SQLITE_OPEN_READWRITE) != SQLITE_OK) return Status::error(Status::IO, c.errorText());
    return salvageRecords(fileDef(FileId::PNotas), damaged(), c, result);
  }

 private slots:
  // Six hundred notes, each on a page of its own with its memo, written and
  // closed by the store; then read back as the originals.
  void initTestCase() {
    original_ = std::make_unique<test::TempWorkdir>();
    {
      StoreContext ctx(config(*original_), sink_);
      FileManager& f = ctx.file(FileId::PNotas);
      f.open();
      for (int n = 1; n <= kNotes; ++n) {
        f.record().clear();
        f.record().set(PNO::Book, QStringList{"Romans", "Acts", "Job", "Ruth"}[n % 4]);
        f.record().set(PNO::Chap, n % 150);
        f.record().set(PNO::Verse, QStringLiteral("v%1").arg(n));
        f.record().set(PNO::Notes, memo(n));
        f.record().set(PNO::CrossRef, QStringLiteral("Ps %1").arg(n));
        QVERIFY(f.insert());
      }
      f.close();
    }
    {
      StoreContext ctx(config(*original_), sink_);
      FileManager& f = ctx.file(FileId::PNotas);
      for (int n = 1; n <= kNotes; ++n) {
        QVERIFY(f.fetchRecord(n));
        notes_.push_back(f.record());
      }
    }
    QCOMPARE(sink_.titles(), QStringList());
    sql::Connection c;
    QCOMPARE(c.open(original_->file(QStringLiteral("PNotas.db")), SQLITE_OPEN_READONLY), SQLITE_OK);
    sql::Statement st = c.prepare(
        QStringLiteral("SELECT pageno, pagetype, path FROM dbstat WHERE name = 'PNotas' AND pagetype <> 'overflow' "
                       "ORDER BY path"));
    QVERIFY(st);
    while (st.step() == SQLITE_ROW) {
      if (st.column(1).toString() == QLatin1String("leaf"))
        leaves_ << st.columnInt(0);
      else if (st.column(2).toString() != QLatin1String("/"))
        inner_ << st.columnInt(0);
    }
    QVERIFY(leaves_.size() >= kNotes / 2);
    QVERIFY(!inner_.isEmpty());
    st = c.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'PNotas'"));
    while (st.step() == SQLITE_ROW) keys_ << st.columnInt(0);
    QCOMPARE(keys_.size(), 2);
  }

  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    rescue_ = std::make_unique<test::TempWorkdir>();
    sink_.clear();
    QVERIFY(QFile::copy(original_->file(QStringLiteral("PNotas.db")), damaged()));
    // The fresh file, made by the store with its schema.
    StoreContext ctx(config(*rescue_), sink_);
    QVERIFY(ctx.file(FileId::PNotas).ensureOpen());
  }

  void readableRecordsAreSaved_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<bool>("exact");
    // Seen: 599 saved, 1 unreadable (the note on the page), counted by a key.
    QTest::newRow("a table page in the middle") << "leaf" << 599 << true;
    // Seen: 599 saved, 1 unreadable, estimated from the one number stepped over.
    QTest::newRow("a table page and both keys") << "leaf and keys" << 599 << false;
    // Seen: 600 saved, 0 unreadable: the 272 table pages below it are read
    // as pieces of their own.
    QTest::newRow("an inner page of the table") << "inner" << 600 << true;
    // Seen: 600 saved, 0 unreadable, from a copy with its header rebuilt.
    QTest::newRow("the first 100 bytes") << "header" << 600 << true;
    // Seen: 600 saved, 0 unreadable (estimated), through a schema rebuilt
    // from the dictionary around the table's root found among the pages.
    QTest::newRow("the schema page") << "schema" << 600 << false;
    // Seen: 479 saved, 121 unreadable. Both inner pages lie past the cut, so
    // the 479 table pages wholly before it are read as pieces (the page the
    // cut goes through counts as lost); a key lies wholly before it and
    // counts the rest.
    QTest::newRow("the last fifth cut off") << "truncated" << 479 << true;
  }
  void readableRecordsAreSaved() {
    QFETCH(QString, kind);
    QFETCH(int, atLeast);
    QFETCH(bool, exact);
    damage(kind);
    const QByteArray damagedBytes = contents(damaged());

    SalvageResult result;
    const Status s = salvage(&result);
    QVERIFY2(s, qPrintable(s.text()));
    QVERIFY2(result.saved >= atLeast, qPrintable(QStringLiteral("%1 saved").arg(result.saved)));
    QCOMPARE(result.countExact, exact);
    if (result.countExact) QCOMPARE(result.saved + result.unreadable, qint64(kNotes));
    // The damaged file was only read, and nothing was left beside it.
    QCOMPARE(contents(damaged()), damagedBytes);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PNotas.db")});

    // Each saved note is the original, under its own number; the fresh
    // file's keys hold them all (the store finds nothing to repair).
    StoreContext ctx(config(*rescue_), sink_);
    FileManager& f = ctx.file(FileId::PNotas);
    qint64 count = -1;
    QVERIFY(f.count(nullptr, &count));
    QCOMPARE(count, result.saved);
    qint64 same = 0;
    for (int n = 1; n <= kNotes; ++n) {
      const Status got = f.fetchRecord(n);
      if (got.code() == Status::NotFound) continue;
      QVERIFY2(got, qPrintable(got.text()));
      QVERIFY2(f.record() == notes_[size_t(n - 1)], qPrintable(QString::number(n)));
      ++same;
    }
    QCOMPARE(same, result.saved);
    QCOMPARE(sink_.titles(), QStringList());
  }

  void nothingReadableFails() {
    QVERIFY(QFile::remove(damaged()));
    QFile f(damaged());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    scribble(damaged(), 0, 16 * 4096);
    const QByteArray damagedBytes = contents(damaged());

    SalvageResult result;
    const Status s = salvage(&result);
    QVERIFY(!s);
    QCOMPARE(s.code(), Status::Corrupt);
    QVERIFY(!s.text().isEmpty());
    QCOMPARE(result.saved, 0);
    QCOMPARE(contents(damaged()), damagedBytes);
    StoreContext ctx(config(*rescue_), sink_);
    qint64 count = -1;
    QVERIFY(ctx.file(FileId::PNotas).count(nullptr, &count));
    QCOMPARE(count, 0);
  }
};

QTEST_GUILESS_MAIN(TestSalvage)
#include "test_salvage.moc"
