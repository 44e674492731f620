// Moving a working folder's records onto a PostgreSQL server and back with
// vellumstone-cli migrate, record for record; the copier keeping a file
// that changes while it is read consistent; backups and restores on a
// server store.
#include <QProcess>
#include <QtTest>

#include "cli/CliRunner.h"
#include "data/Migrate.h"
#include "data/Snapshot.h"
#include "data/Store.h"
#include "support/PgServer.h"
#include "support/Scripted.h"

using namespace vs;
using vs::test::PgServer;
using vs::test::runCli;

namespace {

StoreConfig filesIn(const QString& folder) {
  StoreConfig c;
  c.folder = folder;
  c.database = QString::fromLatin1(kFilesDatabase);
  return c;
}

// The folder is kept alongside the database address, so the same working folder can be compared
// with itself: once through filesIn as files, once through here as a server store.
StoreConfig server(const QString& folder, const QString& uri) {
  StoreConfig c;
  c.folder = folder;
  c.database = uri;
  return c;
}

const QStringList kTexts = {QStringLiteral("Ésaïe"), QStringLiteral("zoë Ångström"), QString(),
                            QStringLiteral("Ωmega λόγος"), QStringLiteral("apple")};

// A field's value for the n-th record: accents, Greek, blanks, blank dates,
// RTF memos over several lines.
QVariant valueFor(const FieldDef& f, int n) {
  switch (f.type) {
    case FieldType::Memo:
      if (f.richText)
        return QStringLiteral(
                   "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\n\\f0 Line %1 \\u233?t\\u233?\\par\n"
                   "Second line\\par\n%2}")
            .arg(n)
            .arg(n == 3 ? QString(f.maxChars() + 100, u'x') : QString());  // markup longer than the memo's limit
      // Record n = 2 gets a blank memo. The others end in a line break and hold one in the middle,
      // so a copy that trims or joins lines no longer compares equal.
      return n == 2 ? QString() : QStringLiteral("first line %1\nsecond line é\n").arg(n);
    case FieldType::String:
    case FieldType::PString:
      // The field's size shifts the starting text, so fields of different sizes can differ within
      // one record. With size 30, records 0 to 3 take texts 0 to 3; with size 31 they take 1 to 4,
      // ending on "apple".
      return kTexts[(n + f.size) % kTexts.size()];
    case FieldType::Date:
      return n == 1 ? qint64(0) : qint64(80000 - 40 * n);  // a blank date, then later ones first
    case FieldType::Real:
      // Multiples of 1.25 (0, 1.25, 2.5, 3.75) are exact in binary floating point, so the
      // comparisons can ask for plain equality.
      return 1.25 * n;
    default:
      // Gives 3, 8, 13 and 18, held down to the field's largest value where the field is too
      // narrow for them.
      return std::min<qint64>(f.maxValue(), 3 + 5 * n);
  }
}

// Four records in each of the ten files, the second removed again, so the
// numbers (and a settings file's row identities) have a gap.
void fillEveryFile(const StoreConfig& config) {
  test::ScriptedSink sink;
  StoreContext ctx(config, sink);
  for (const FileDef& d : dictionary()) {
    FileManager& f = ctx.file(d.id);
    f.open();
    // Negative for a file whose dictionary entry has no record number field; such a file's records
    // are identified by the row's recno instead.
    const int recField = d.recordNumberField();
    qint64 second = 0;
    for (int n = 0; n < 4; ++n) {
      QVERIFY(f.prime());
      for (size_t i = 0; i < d.fields.size(); ++i)
        if (int(i) != recField) {
          if (d.fields[i].richText)
            f.record().setRaw(int(i), valueFor(d.fields[i], n).toString());
          else
            f.record().set(int(i), valueFor(d.fields[i], n));
        }
      QVERIFY2(f.insert(), d.label);
      if (n == 1) {
        second = recField >= 0 ? f.record().number(recField) : 0;
        // With no number field to read back, the last row in storage order is fetched straight
        // after the insert. It has to happen while n is 1, before later records take the end
        // position.
        if (recField < 0) {
          std::vector<Row> rows;
          PageRequest req;
          req.from = PageRequest::From::End;
          req.limit = 1;
          QVERIFY(f.readPage(req, &rows));
          second = rows.front().recno;
        }
      }
    }
    // Removing waits until all four records are in, so the gap lies in the middle: a new numbered
    // file keeps 1, 3 and 4. This is why the tests expect 3 records per file.
    QVERIFY(f.fetchRecord(second));
    QVERIFY(f.remove());
    f.close();
  }
  // Messages go to the sink instead of stopping the run, so an error shown along the way is only
  // noticed by checking that nothing was collected.
  QVERIFY2(sink.shown.isEmpty(), qPrintable(sink.titles().join(u',')));
}

// Every field of every record of a file, in storage order, as the store
// gives them (the stored form: text trimmed, numbers as numbers).
QList<QVariantList> recordsOf(StoreContext& ctx, FileId id) {
  QList<QVariantList> out;
  FileManager& f = ctx.file(id);
  f.open();
  const FileDef& d = f.def();
  PageRequest req;
  // One page must hold the whole file, as no second page is read. The tests here store at most
  // four records per file.
  req.limit = 1000;
  // Fields are requested in dictionary order, so r.values[i] belongs to d.fields[i] in the loop
  // below.
  for (size_t i = 0; i < d.fields.size(); ++i) req.fields.push_back(int(i));
  std::vector<Row> rows;
  // A failed read gives an empty list, which compareStores then reports as a wrong record count.
  if (!f.readPage(req, &rows)) rows.clear();
  for (const Row& r : rows) {
    QVariantList v;
    // Memos are compared as plain text and other fields in their normalized form, so a difference
    // in how two stores hand over a value does not count as a difference in the record.
    for (size_t i = 0; i < d.fields.size(); ++i)
      v << (d.fields[i].isMemo() ? QVariant(r.values[i].toString())
                                 : RecordBuffer::normalized(d.fields[i], r.values[i]));
    out << v;
  }
  f.close();
  return out;
}

void compareStores(const StoreConfig& a, const StoreConfig& b, qint64 expectedPerFile) {
  test::ScriptedSink sa, sb;
  StoreContext ca(a, sa), cb(b, sb);
  for (const FileDef& d : dictionary()) {
    const QList<QVariantList> ra = recordsOf(ca, d.id), rb = recordsOf(cb, d.id);
    QCOMPARE(ra.size(), expectedPerFile);
    // Runs over the first store's records. The value() calls return an empty default when the
    // second store is short, instead of reading past its end; the size check after the loops
    // catches missing and surplus records.
    for (int r = 0; r < ra.size(); ++r)
      for (int i = 0; i < ra[r].size(); ++i)
        QVERIFY2(ra[r][i] == rb.value(r).value(i),
                 qPrintable(QStringLiteral("%1 record %2 field %3: %4 / %5")
                                .arg(QLatin1String(d.label))
                                .arg(r)
                                .arg(QString::fromLatin1(d.fields[size_t(i)].name), ra[r][i].toString(),
                                     rb.value(r).value(i).toString())));
    QCOMPARE(rb.size(), ra.size());
  }
}

qint64 countOf(const StoreConfig& config, FileId id) {
  test::ScriptedSink sink;
  StoreContext ctx(config, sink);
  // Stays -1 if the count fails, so a failure cannot pass for an empty file.
  qint64 n = -1;
  ctx.file(id).open();
  if (!ctx.file(id).count(nullptr, &n)) n = -1;
  ctx.file(id).close();
  return n;
}

// Runs the CLI with VELLUMSTONE_DATABASE set to database (empty: unset).
test::CliResult cliOn(const QString& database, const QStringList& args) {
  if (database.isEmpty())
    qunsetenv("VELLUMSTONE_DATABASE");
  else
    qputenv("VELLUMSTONE_DATABASE", database.toUtf8());
  const test::CliResult r = runCli(args);
  // The variable belongs to the whole test process, so it is cleared again before the caller opens
  // stores of its own or makes the next call.
  qunsetenv("VELLUMSTONE_DATABASE");
  return r;
}

}  // namespace

// Checks copies by opening both stores in the test process and comparing the records field by
// field, so the result does not rest on the digests the command line reports. The tests share one
// server but take a new database for each store they fill.
class TestMigrate : public QObject {
  Q_OBJECT

 private:
  PgServer* pg_ = nullptr;
  // Each call asks for another database, so a test that needs the same store twice must keep the
  // address it got.
  QString freshUri() { return pg_->uri(pg_->freshDatabase(), QStringLiteral("vs_admin")); }

 private slots:
  void initTestCase() {
    qunsetenv("VELLUMSTONE_DATABASE");
    QString why;
    pg_ = PgServer::instance(&why);
    // When this fails, Qt Test runs none of the test functions, so they can use pg_ without
    // checking it.
    QVERIFY2(pg_, qPrintable(why));
  }

  void everyFileOntoTheServerAndBack() {
    test::TempWorkdir work, back;
    fillEveryFile(filesIn(work.path()));
    const QString uri = freshUri();

    const test::CliResult there = cliOn({}, {"--dir", work.path(), "migrate", "--to", uri});
    QVERIFY2(there.exitCode == 0, qPrintable(there.err));
    for (const FileDef& d : dictionary())
      QVERIFY2(there.out.contains(QStringLiteral("%1: 3 records copied, digest equal").arg(QLatin1String(d.label))),
               qPrintable(there.out));
    QVERIFY2(there.out.contains(storeDescription(server(work.path(), uri))), qPrintable(there.out));
    compareStores(filesIn(work.path()), server(work.path(), uri), 3);

    // Back from the server (the folder's store by VELLUMSTONE_DATABASE)
    // into SQLite files of a new folder.
    const QString into = back.file(QStringLiteral("files"));
    // The working folder still holds its original files; the variable is what makes the server the
    // source. Comparing the result with those originals then covers both directions of the trip.
    const test::CliResult home = cliOn(uri, {"--dir", work.path(), "migrate", "--to", into});
    QVERIFY2(home.exitCode == 0, qPrintable(home.err));
    QVERIFY2(home.out.contains(QStringLiteral("Sermons: 3 records copied, digest equal")), qPrintable(home.out));
    compareStores(filesIn(work.path()), filesIn(into), 3);

    // Numbering goes on from the numbers kept.
    test::ScriptedSink sink;
    StoreContext ctx(server(work.path(), uri), sink);
    FileManager& notes = ctx.file(FileId::PNotas);
    notes.open();
    QVERIFY(notes.prime());
    // Records 1, 3 and 4 were copied, so the next number is 5: neither the free 2 nor 4, which
    // counting the three records would give and which is already taken.
    QCOMPARE(notes.reservedNumber(), 5);
    notes.cancelPrime();
    notes.close();
  }

  void refusedIntoAStoreThatHoldsRecords_data() {
    QTest::addColumn<bool>("toServer");
    QTest::newRow("database") << true;
    QTest::newRow("folder") << false;
  }
  void refusedIntoAStoreThatHoldsRecords() {
    QFETCH(bool, toServer);
    test::TempWorkdir work, other;
    fillEveryFile(filesIn(work.path()));
    const StoreConfig target = toServer ? server(work.path(), freshUri()) : filesIn(other.path());
    {
      // The block closes this store before the command line opens the same target.
      test::ScriptedSink sink;
      StoreContext ctx(target, sink);
      FileManager& contacts = ctx.file(FileId::Contacts);
      contacts.open();
      contacts.record().set(1, QStringLiteral("Dlamini"));
      QVERIFY(contacts.insert());
      contacts.close();
    }
    const test::CliResult r =
        cliOn({}, {"--dir", work.path(), "migrate", "--to", toServer ? target.database : target.folder});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("nothing was copied")) &&
                 r.err.contains(QStringLiteral("Contacts holds 1 record")),
             qPrintable(r.err));
    // PNotas was empty in the target and still is, so one occupied file stops the copying of the
    // others too.
    QCOMPARE(countOf(target, FileId::PNotas), 0);
    QCOMPARE(countOf(target, FileId::Contacts), 1);
  }

  // Another station writes while a file is copied: the copy is made again
  // and holds the record written.
  void aFileChangedWhileCopiedIsCopiedAgain() {
    test::TempWorkdir work, into;
    fillEveryFile(filesIn(work.path()));
    test::ScriptedSink sink;
    // The station is a second context on the source's folder, so its insert reaches the file from
    // outside the context being copied.
    StoreContext source(filesIn(work.path()), sink), station(filesIn(work.path()), sink),
        target(server(work.path(), freshUri()), sink);
    migrate::Progress progress;
    int pages = 0;
    progress.step = [&](FileId, qint64, qint64) {
      // Only the first progress call writes. The first attempt is therefore disturbed and the
      // second runs undisturbed, giving 2 attempts and 3 + 1 = 4 records.
      if (++pages > 1) return;
      FileManager& f = station.file(FileId::Contacts);
      f.open();
      f.record().set(1, QStringLiteral("Nkosi"));
      QVERIFY(f.insert());
      f.close();
    };
    migrate::FileResult result;
    QVERIFY(migrate::copyFile(source.file(FileId::Contacts), target.file(FileId::Contacts), &result, progress));
    QCOMPARE(result.attempts, 2);
    QCOMPARE(result.targetRecords, 4);
    QVERIFY(result.equal());
    QCOMPARE(recordsOf(target, FileId::Contacts), recordsOf(source, FileId::Contacts));
  }

  void backupOnAServerStoreHoldsItsRecords() {
    // The records are made in a separate folder and moved to the server, so the work folder starts
    // without record files. Finding none there after the backup shows that it left no copies
    // behind.
    test::TempWorkdir work, files, restored;
    fillEveryFile(filesIn(files.path()));
    const QString uri = freshUri();
    QCOMPARE(cliOn({}, {"--dir", files.path(), "migrate", "--to", uri}).exitCode, 0);

    const QString archive = work.file(QStringLiteral("backup.tar.gz"));
    const test::CliResult b = cliOn(uri, {"--dir", work.path(), "backup", archive, "--scans", work.file("scans")});
    QVERIFY2(b.exitCode == 0, qPrintable(b.err));
    QVERIFY2(b.out.contains(QStringLiteral("Contacts\t3")), qPrintable(b.out));
    for (const FileDef& d : dictionary()) QVERIFY(!recordFilePresent(work.path(), d.id));

    // The archive's copies pass the restore's checks and hold the records.
    const test::CliResult r = cliOn({}, {"--dir", restored.path(), "restore", archive, "--scans", work.file("scans2")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    compareStores(server(work.path(), uri), filesIn(restored.path()), 3);

    // Restoring into the folder whose records are on the server is refused.
    const test::CliResult refused =
        cliOn(uri, {"--dir", work.path(), "restore", archive, "--replace", "--scans", work.file("scans3")});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("vellumstone-cli migrate")), qPrintable(refused.err));
    for (const FileDef& d : dictionary()) QVERIFY(!recordFilePresent(work.path(), d.id));
  }
};

QTEST_GUILESS_MAIN(TestMigrate)
#include "test_migrate.moc"
