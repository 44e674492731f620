// The search index on real record files: every write path keeps it right,
// writes it did not see are caught up from the files' change counts, words
// match without regard to case and accents, RTF memos by their text.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "data/Fields.h"
#include "data/Snapshot.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "search/SearchIndex.h"
#include "search/SearchSetup.h"
#include "shell/richtext/RichText.h"
#include "support/DamagedFiles.h"
#include "support/Scripted.h"

using namespace vs;
using namespace vs::search;

namespace {

// The 12 point size is there to be looked for: RTF counts font sizes in half points, so the text
// written carries \fs24, which rtfMemosAreFoundByTheirText then expects in the stored memo and not
// among the words of the index.
QString rtfOf(const QString& text) {
  QTextDocument doc;
  QTextCursor c(&doc);
  QTextCharFormat f;
  f.setFontPointSize(12);
  c.insertText(text, f);
  return rtf::writeRtf(doc);
}

}  // namespace

// Each test gets a fresh folder. Records are written through store_ or by the command line, then
// read back through index() and found(), which look at the same folder by way of config().
class TestSearchIndex : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkdir> dir_;
  // Declared before store_ and so destroyed after it; each StoreContext is built on this sink, and
  // so is the installed search.
  test::ScriptedSink sink_;
  std::unique_ptr<StoreContext> store_;

  // Reads dir_ at each call, so it can be used only between init() and cleanup().
  StoreConfig config() const {
    StoreConfig c;
    c.folder = dir_->path();
    return c;
  }
  // Asks indexFor anew on each call and keeps no reference, so a test can call closeIndexes() and
  // simply search again.
  SearchIndex& index() { return *indexFor(config(), &sink_); }

  // The hits' (file, recno) for a query.
  QList<QPair<int, qint64>> found(const QString& query) {
    std::vector<Hit> hits;
    // A failure only warns here and is not passed on. Tests that need the Status, or the snippet
    // and identity of a hit, call index().search() themselves.
    const Status s = index().search(query, 100, &hits);
    if (!s) qWarning() << "search failed:" << s.text();
    QList<QPair<int, qint64>> out;
    for (const Hit& h : hits) out << qMakePair(int(h.file), h.recno);
    return out;
  }

  // Returns the record number that found() reports and fetchRecord() takes. The file stays open
  // with the new record in its buffer, so tests go on with store_->file(FileId::PNotas) without
  // opening it.
  qint64 addNote(const QString& book, int chap, const QString& verse, const QString& notes) {
    FileManager& f = store_->file(FileId::PNotas);
    f.open();
    f.prime();
    f.record().set(PNO::Book, book);
    f.record().set(PNO::Chap, chap);
    f.record().set(PNO::Verse, verse);
    f.record().set(PNO::Notes, notes);
    f.insert();
    return f.record().number(PNO::RecNumber);
  }

  // The test environment must set VS_BINARY_DIR to the build folder; without it the path starts at
  // /src and no process starts.
  QString cli() const { return qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli"); }

 private slots:
  // Qt Test runs this once, before the first init(), so the search is installed before any store
  // is built.
  void initTestCase() { installSearch(sink_); }

  void init() {
    // The folder comes first because config() reads its path for the store.
    dir_ = std::make_unique<test::TempWorkdir>();
    store_ = std::make_unique<StoreContext>(config(), sink_);
  }
  void cleanup() {
    // The reverse of init(): store and indexes are closed while their folder still exists, as the
    // index is itself a file found by the folder's path.
    store_.reset();
    closeIndexes();
    dir_.reset();
  }

  void everyWritePathKeepsTheIndex() {
    const qint64 a = addNote(QStringLiteral("Romans"), 8, QStringLiteral("28"), QStringLiteral("all things work"));
    const qint64 b = addNote(QStringLiteral("John"), 3, QStringLiteral("16"), QStringLiteral("so loved the world"));
    const int pn = int(FileId::PNotas);
    // Comparing the whole list also shows that note b is no hit. No event loop turn lies between
    // the writes and this search.
    QCOMPARE(found(QStringLiteral("things")), (QList<QPair<int, qint64>>{{pn, a}}));

    // A change: the old words are gone, the new ones found.
    FileManager& f = store_->file(FileId::PNotas);
    // The buffer still holds note b from the last addNote, so a has to be fetched before it is
    // changed.
    QVERIFY(f.fetchRecord(a));
    f.record().set(PNO::Notes, QStringLiteral("predestined to be conformed"));
    QVERIFY(f.update());
    QVERIFY(found(QStringLiteral("things")).isEmpty());
    QCOMPARE(found(QStringLiteral("conformed")), (QList<QPair<int, qint64>>{{pn, a}}));

    // A delete: never found again.
    QVERIFY(f.fetchRecord(b));
    QVERIFY(f.remove());
    QVERIFY(found(QStringLiteral("loved")).isEmpty());

    // A cancelled insert: its reserved record is no hit, and nothing is left.
    const qint64 entries = index().entryCount();
    QVERIFY(f.prime());
    f.record().set(PNO::Notes, QStringLiteral("never saved"));
    f.cancelPrime();
    QVERIFY(found(QStringLiteral("saved")).isEmpty());
    // The count is checked as well as the hits, since an entry without words would match no query
    // and still be left over.
    QCOMPARE(index().entryCount(), entries);

    // A run of changes in one transaction (a process, an import): told at
    // its commit.
    FileManager& c = store_->file(FileId::Contacts);
    c.open();
    QVERIFY(c.beginTransaction(2000));
    for (const char* name : {"Abernathy", "Bellweather"}) {
      // The buffer is used again for each contact; clearing it keeps the second from carrying
      // values of the first.
      c.record().clear();
      c.record().set(COT::Surname, QString::fromLatin1(name));
      QVERIFY(c.insert());
    }
    QVERIFY(c.commitTransaction());
    // QCOMPARE leaves the test when the count is wrong, so front() on the next line is reached
    // only with a hit in the list.
    QCOMPARE(found(QStringLiteral("bellweather")).size(), 1);
    QCOMPARE(found(QStringLiteral("bellweather")).front().first, int(FileId::Contacts));
  }

  // The entry is made once the event loop turns, without a search.
  void theEntryFollowsTheWrite() {
    addNote(QStringLiteral("Romans"), 8, QStringLiteral("28"), QStringLiteral("all things work"));
    // Only the index is asked for, not a search: a search could bring the entry in by itself and
    // would hide whether the event loop does.
    QVERIFY(indexFor(config(), &sink_));
    sql::Connection db;
    // A second, read-only connection looks into the index file past SearchIndex, so the looking
    // cannot make the entry.
    QCOMPARE(db.open(indexPath(dir_->path()), SQLITE_OPEN_READONLY), SQLITE_OK);
    auto entries = [&] {
      sql::Statement st = db.prepare(QStringLiteral("SELECT count(*) FROM fts WHERE fts MATCH 'things'"));
      // -1 keeps "no row" apart from a true count of 0; the waiting below goes on with either.
      return st.step() == SQLITE_ROW ? st.columnInt(0) : -1;
    };
    // QTRY_COMPARE turns the event loop while it waits, which gives the index its chance to write.
    QTRY_COMPARE(entries(), 1);
  }

  void writesOfAnotherProgramAreCaughtUp() {
    const qint64 a = addNote(QStringLiteral("Romans"), 8, QStringLiteral("28"), QStringLiteral("all things work"));
    QCOMPARE(found(QStringLiteral("things")).size(), 1);
    // This process lets go of the notes before the command line writes to them.
    store_->file(FileId::PNotas).close();
    // The command line's store commands have no index of their own.
    QProcess p;
    // Replaces the text of the same record, so "things" must vanish from the index and "creation"
    // must appear.
    p.start(cli(), {QStringLiteral("--dir"), dir_->path(), QStringLiteral("set"), QStringLiteral("PNotas"),
                    QString::number(a), QStringLiteral("PNO:Notes=groaning creation")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    p.start(cli(), {QStringLiteral("--dir"), dir_->path(), QStringLiteral("add"), QStringLiteral("Sermons"),
                    QStringLiteral("SER:Theme=Creation waits")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // An import adds its records in one transaction of its own.
    QFile csv(dir_->file(QStringLiteral("contacts.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("COT:Surname,COT:Name\r\nQuixote,Alonso\r\nPanza,Sancho\r\n");
    // Closed before the import starts, so that the buffered lines are in the file when the other
    // process reads it.
    csv.close();
    p.start(cli(), {QStringLiteral("--dir"), dir_->path(), QStringLiteral("import"), QStringLiteral("Contacts"),
                    csv.fileName()});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // The first search since the three processes ran; it has to catch up a change, an addition and
    // an import together.
    QVERIFY(found(QStringLiteral("things")).isEmpty());
    // The changed note ("groaning creation") and the new sermon ("Creation waits"), two files with
    // one hit each.
    QCOMPARE(found(QStringLiteral("creation")).size(), 2);
    // One word from each line of the csv file, so both imported contacts must be there.
    QCOMPARE(found(QStringLiteral("sancho OR alonso")).size(), 2);
  }

  void aMissingOrDamagedIndexIsMadeAgain() {
    addNote(QStringLiteral("Romans"), 8, QStringLiteral("28"), QStringLiteral("all things work"));
    QCOMPARE(found(QStringLiteral("things")).size(), 1);
    closeIndexes();
    // remove() fails on a missing file, so this also shows that the index was on the disk.
    QVERIFY(QFile::remove(indexPath(dir_->path())));
    QCOMPARE(found(QStringLiteral("things")).size(), 1);
    closeIndexes();
    QFile junk(indexPath(dir_->path()));
    QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An SQLite database starts with a fixed header text; a file of nothing but x is not one and
    // cannot be opened as an index.
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    QCOMPARE(found(QStringLiteral("things")).size(), 1);
  }

  void aRepairedFileIsReadAgain() {
    // Each note has a word of its own, number0 to number299. Words match whole, so "number7" gives
    // one hit and not number70 or number71 as well.
    for (int i = 0; i < 300; ++i)
      addNote(QStringLiteral("Book%1").arg(i), 1, QString(), QStringLiteral("text number%1 here").arg(i));
    QCOMPARE(found(QStringLiteral("number7")).size(), 1);
    // The store lets go of the file before its bytes are changed on the disk, and a new one opens
    // the damaged file.
    store_.reset();
    const QString path = dir_->file(QStringLiteral("PNotas.db"));
    QVERIFY(test::scribble(path, test::rootPage(path, "KeyBoek")));
    store_ = std::make_unique<StoreContext>(config(), sink_);
    FileManager& f = store_->file(FileId::PNotas);
    f.open();
    QVERIFY(f.check());
    QCOMPARE(found(QStringLiteral("number7")).size(), 1);
    // The note added last, so a reading that stopped partway would show.
    QCOMPARE(found(QStringLiteral("number299")).size(), 1);
  }

  // An older copy of a file put back in its place (a restore) is read again,
  // also when the changes after it bring its change count back to the one
  // the index saw last.
  void aFileRestoredFromACopyIsReadAgain() {
    const qint64 a = addNote(QStringLiteral("Romans"), 8, QStringLiteral("28"), QStringLiteral("alpha"));
    QDir(dir_->path()).mkdir(QStringLiteral("staging"));
    const QString copy = QDir(dir_->file(QStringLiteral("staging"))).filePath(recordFileName(FileId::PNotas));
    CopyFacts facts;
    QVERIFY(snapshotFile(config(), sink_, FileId::PNotas, copy, &facts));
    FileManager& f = store_->file(FileId::PNotas);
    QVERIFY(f.fetchRecord(a));
    f.record().set(PNO::Notes, QStringLiteral("beta"));
    QVERIFY(f.update());
    // This search sets the count the index saw last. With the copy taken at count n, the update
    // makes n + 1; the copy brings back n, and the insert below makes n + 1 again.
    QCOMPARE(found(QStringLiteral("beta")).size(), 1);
    QString keptAs;
    // The store has the file open all the while, and f is used again below without another open().
    QVERIFY(putCopyInPlace(config(), FileId::PNotas, copy, "restored", &keptAs));
    // One change, as one after the copy was taken: the count is the one seen.
    f.record().clear();
    f.record().set(PNO::Notes, QStringLiteral("gamma"));
    QVERIFY(f.insert());
    // An index that went by the count alone would still give beta and miss alpha.
    QCOMPARE(found(QStringLiteral("alpha")).size(), 1);
    QVERIFY(found(QStringLiteral("beta")).isEmpty());
    QCOMPARE(found(QStringLiteral("gamma")).size(), 1);
  }

  // The same with the file copied back by hand while nothing had it open:
  // the copy keeps the file's own identity, but not its place on the disk.
  void aFileCopiedBackIsReadAgain() {
    const qint64 a = addNote(QStringLiteral("Romans"), 8, QStringLiteral("28"), QStringLiteral("alpha"));
    QCOMPARE(found(QStringLiteral("alpha")).size(), 1);
    const QString path = dir_->file(QStringLiteral("PNotas.db")), old = dir_->file(QStringLiteral("old.db"));
    store_.reset();
    closeIndexes();
    QVERIFY(QFile::copy(path, old));
    store_ = std::make_unique<StoreContext>(config(), sink_);
    // A pointer, because the FileManager goes with its store and f must be set again once the next
    // store is built.
    FileManager* f = &store_->file(FileId::PNotas);
    f->open();
    QVERIFY(f->fetchRecord(a));
    f->record().set(PNO::Notes, QStringLiteral("beta"));
    QVERIFY(f->update());
    // Lets the index see the count after the update, the one that the insert of gamma will reach
    // again.
    QCOMPARE(found(QStringLiteral("beta")).size(), 1);
    store_.reset();
    closeIndexes();
    // QFile::copy does not overwrite, so the newer file has to go first.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(old, path));
    store_ = std::make_unique<StoreContext>(config(), sink_);
    f = &store_->file(FileId::PNotas);
    f->open();
    f->record().clear();
    f->record().set(PNO::Notes, QStringLiteral("gamma"));
    QVERIFY(f->insert());  // one change: the count is the one the index saw
    QCOMPARE(found(QStringLiteral("alpha")).size(), 1);
    QVERIFY(found(QStringLiteral("beta")).isEmpty());
  }

  // Each row is the text of one note at Luke 1:5, a query, and whether that query finds the note.
  void wordsMatch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("accent folded") << QStringLiteral("La Genèse du monde") << QStringLiteral("genese") << true;
    QTest::newRow("accent typed") << QStringLiteral("La Genese du monde") << QStringLiteral("Genèse") << true;
    QTest::newRow("case") << QStringLiteral("GRACE abounding") << QStringLiteral("grace") << true;
    // Three differences at once: capitals, the missing accent, and the final sigma, which has its
    // own small letter.
    QTest::newRow("greek") << QStringLiteral("ἐν ἀρχῇ ἦν ὁ λόγος") << QStringLiteral("ΛΟΓΟΣ") << true;
    // The query has no vowel points and must match the second word, which is written with them.
    QTest::newRow("hebrew") << QStringLiteral("בְּרֵאשִׁית בָּרָא אֱלֹהִים") << QStringLiteral("ברא") << true;
    QTest::newRow("chinese run") << QStringLiteral("太初有道 道與神同在") << QStringLiteral("太初有道") << true;
    // The beginning of the second run of characters, after the blank; the star makes it a prefix.
    QTest::newRow("chinese prefix") << QStringLiteral("太初有道 道與神同在") << QStringLiteral("道與*") << true;
    QTest::newRow("prefix") << QStringLiteral("redemption") << QStringLiteral("redem*") << true;
    QTest::newRow("phrase") << QStringLiteral("love is patient") << QStringLiteral("\"love is\"") << true;
    QTest::newRow("phrase order") << QStringLiteral("love is patient") << QStringLiteral("\"is love\"") << false;
    QTest::newRow("not") << QStringLiteral("love is patient") << QStringLiteral("love NOT patient") << false;
    QTest::newRow("verse word") << QStringLiteral("see Romans 8:28 again") << QStringLiteral("8:28") << true;
    QTest::newRow("other word") << QStringLiteral("grace") << QStringLiteral("mercy") << false;
    // The text holds only "grace", so these words must come from the book, chapter and verse that
    // wordsMatch() stores.
    QTest::newRow("identity") << QStringLiteral("grace") << QStringLiteral("Luke 1:5") << true;
    QTest::newRow("other verse") << QStringLiteral("grace") << QStringLiteral("Luke 1:6") << false;
  }
  void wordsMatch() {
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, found);
    addNote(QStringLiteral("Luke"), 1, QStringLiteral("5"), text);
    // The fetched bool hides the method of the same name, hence this->found.
    QCOMPARE(!this->found(query).isEmpty(), found);
  }

  void rtfMemosAreFoundByTheirText() {
    FileManager& f = store_->file(FileId::PersExp);
    f.open();
    f.prime();
    f.record().set(PER::Particulars, QStringLiteral("Camp"));
    f.record().set(PER::Memo, rtfOf(QStringLiteral("the lakeside morning")));
    QVERIFY(f.insert());
    // Makes sure that the stored memo does hold the control word; otherwise finding no "fs24"
    // below would show nothing.
    QVERIFY(f.record().text(PER::Memo).contains(QLatin1String("\\fs24")));
    QCOMPARE(found(QStringLiteral("lakeside")).size(), 1);
    QVERIFY(found(QStringLiteral("fs24")).isEmpty());
    QVERIFY(found(QStringLiteral("rtf1")).isEmpty());
    std::vector<Hit> hits;
    QVERIFY(index().search(QStringLiteral("lakeside"), 10, &hits));
    QCOMPARE(hits.front().identity, QStringLiteral("Camp"));
    QVERIFY(hits.front().snippet.contains(kMarkOpen + QStringLiteral("lakeside") + kMarkClose));
  }

  void aMalformedQuerySaysWhy() {
    addNote(QStringLiteral("Luke"), 1, QString(), QStringLiteral("grace"));
    std::vector<Hit> hits;
    // A phrase whose closing quote is missing.
    const Status s = index().search(QStringLiteral("\"grace"), 10, &hits);
    QCOMPARE(s.code(), Status::Invalid);
    QVERIFY(!s.text().isEmpty());
    QVERIFY(hits.empty());
  }

  void rebuildGivesTheSameIndex() {
    addNote(QStringLiteral("Luke"), 1, QString(), QStringLiteral("grace"));
    addNote(QStringLiteral("Luke"), 2, QString(), QStringLiteral("grace upon grace"));
    const auto before = found(QStringLiteral("grace"));
    QVERIFY(index().rebuild());
    // Compares the lists as they come, so the order of the hits must be the same too.
    QCOMPARE(found(QStringLiteral("grace")), before);
    // One entry for each note: a rebuild that added to the old entries would give 4.
    QCOMPARE(index().entryCount(), 2);
  }
};

// Makes a GUI application, which the fonts of rtfOf's text document need.
QTEST_MAIN(TestSearchIndex)
#include "test_searchindex.moc"
