// vellumstone-cli over the store: records in and out, orders, usage errors.
#include <QtTest>

#include "cli/CliRunner.h"
#include "data/Sqlite.h"
#include "support/Scripted.h"

using vs::test::runCli;

class TestCli : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<vs::test::TempWorkdir> dir_;
  vs::test::CliResult cli(QStringList args) {
    return runCli(QStringList{QStringLiteral("--dir"), dir_->path()} + args);
  }
  QString ok(const QStringList& args) {
    const vs::test::CliResult r = cli(args);
    if (r.exitCode != 0) qWarning("%s: %s", qPrintable(args.join(' ')), qPrintable(r.err));
    return r.exitCode == 0 ? r.out.trimmed() : QStringLiteral("(failed)");
  }

 private slots:
  void init() { dir_ = std::make_unique<vs::test::TempWorkdir>(); }

  void recordRoundTrip() {
    QFile memo(dir_->file(QStringLiteral("memo.txt")));
    QVERIFY(memo.open(QIODevice::WriteOnly));
    memo.write("Line one\n\"quoted\", and \\ more\n");
    memo.close();
    QCOMPARE(ok({"add", "pnotas", "pno:book=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "PNO:Chap=150", "PNO:Verse=1-3   ",
                 "PNO:Notes=@" + memo.fileName()}),
             QStringLiteral("1"));
    QCOMPARE(ok({"get", "PNotas", "1"}),
             QStringLiteral("{\"PNO:RecNumber\":1,\"PNO:Book\":\"ABCDEFGHIJKLMNOPQRSTUVWXY\",\"PNO:Chap\":150,"
                            "\"PNO:Verse\":\"1-3\",\"PNO:Notes\":\"Line one\\n\\\"quoted\\\", and \\\\ "
                            "more\\n\",\"PNO:CrossRef\":\"\"}"));
    QCOMPARE(ok({"set", "PNotas", "1", "PNO:Chap=2000", "PNO:Verse="}), QString());
    QCOMPARE(ok({"list", "PNotas", "--format", "csv"}),
             QStringLiteral("PNO:RecNumber,PNO:Book,PNO:Chap,PNO:Verse,PNO:Notes,PNO:CrossRef\n"
                            "1,ABCDEFGHIJKLMNOPQRSTUVWXY,999,,\"Line one\n\"\"quoted\"\", and \\ more\n\","));
    QCOMPARE(ok({"delete", "PNotas", "1"}), QString());
    const vs::test::CliResult gone = cli({"get", "PNotas", "1"});
    QCOMPARE(gone.exitCode, 1);
    QVERIFY2(gone.err.startsWith(QStringLiteral("Record Retrieval Error: Error: (")), qPrintable(gone.err));
    // The deleted highest number is given again.
    QCOMPARE(ok({"add", "PNotas"}), QStringLiteral("1"));
  }

  void setupIsNotSpecial() {
    QCOMPARE(ok({"add", "Setup", "SET:RecNumber=1", "SET:Town=Paarl", "SET:EmailAddress=me@example.org"}),
             QStringLiteral("1"));
    QCOMPARE(ok({"set", "setup", "1", "SET:Name=Anna"}), QString());
    QCOMPARE(ok({"get", "Setup", "1"}),
             QStringLiteral("{\"SET:RecNumber\":1,\"SET:SMTPServer\":\"\",\"SET:Surname\":\"\",\"SET:Name\":\"Anna\","
                            "\"SET:Address1\":\"\",\"SET:Address2\":\"\",\"SET:Town\":\"Paarl\","
                            "\"SET:EmailAddress\":\"me@example.org\"}"));
  }

  // The record number names the record set: giving it another number is
  // refused as bad usage, and neither record changes.
  void setKeepsTheRecordNumber() {
    QCOMPARE(ok({"add", "PNotas", "PNO:Book=Acts"}), QStringLiteral("1"));
    QCOMPARE(ok({"add", "PNotas", "PNO:Book=Job"}), QStringLiteral("2"));
    for (const char* other : {"2", "3", "0"}) {
      const vs::test::CliResult r =
          cli({"set", "PNotas", "1", QStringLiteral("PNO:RecNumber=") + other, "PNO:Book=Ruth"});
      QCOMPARE(r.exitCode, 2);
      QVERIFY2(r.err.contains(QStringLiteral("PNO:RecNumber")), qPrintable(r.err));
    }
    QCOMPARE(ok({"list", "PNotas", "--format", "csv"}).split('\n').mid(1), (QStringList{"1,Acts,0,,,", "2,Job,0,,,"}));
    QCOMPARE(ok({"set", "PNotas", "1", "PNO:RecNumber=1", "PNO:Book=Ruth"}), QString());
    QCOMPARE(ok({"list", "PNotas", "--format", "csv"}).split('\n').mid(1), (QStringList{"1,Ruth,0,,,", "2,Job,0,,,"}));
  }

  void datesAndKeyOrders() {
    for (const char* d : {"2023/06/22", "", "20151224", "1801/01/01"})
      ok({"add", "Sermons", QStringLiteral("SER:Date=") + d});
    QCOMPARE(ok({"list", "Sermons", "--key", "ser:keydate", "--format", "csv"}).split('\n').mid(1),
             (QStringList{"1,2023/06/22,,,,", "3,2015/12/24,,,,", "4,1801/01/01,,,,", "2,,,,,"}));
    QCOMPARE(ok({"list", "Sermons", "--key", "SER:KeyDate", "--from", "2015/12/24", "--limit", "2"}),
             QStringLiteral("{\"SER:RecNumber\":3,\"SER:Date\":\"2015/12/24\",\"SER:Theme\":\"\",\"SER:Readings\":\"\","
                            "\"SER:Hymns\":\"\",\"SER:Sermon\":\"\"}"
                            "\n"
                            "{\"SER:RecNumber\":4,\"SER:Date\":\"1801/01/01\",\"SER:Theme\":\"\",\"SER:Readings\":\"\","
                            "\"SER:Hymns\":\"\",\"SER:Sermon\":\"\"}"));
    QCOMPARE(ok({"list", "Sermons", "--key", "none", "--from", "3", "--format", "csv"}).split('\n').mid(1),
             (QStringList{"3,2015/12/24,,,,", "4,1801/01/01,,,,"}));
  }

  void rtfMemoIsNeverCut() {
    QFile big(dir_->file(QStringLiteral("big.rtf")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write("{\\rtf1 " + QByteArray(64000, 'a') + "}");
    big.close();
    const vs::test::CliResult r = cli({"add", "Sermons", "SER:Sermon=@" + big.fileName()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(QStringLiteral("SER:Sermon")));
    QCOMPARE(ok({"list", "Sermons"}), QString());  // nothing added, no number left reserved
  }

  void usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2;
    QTest::newRow("unknown file") << QStringList{"get", "Nope", "1"} << 2;
    QTest::newRow("field of another file") << QStringList{"add", "PNotas", "SER:Theme=x"} << 2;
    QTest::newRow("no equals sign") << QStringList{"add", "PNotas", "PNO:Book"} << 2;
    QTest::newRow("not a number") << QStringList{"add", "PNotas", "PNO:Chap=ten"} << 2;
    QTest::newRow("not a date") << QStringList{"add", "Sermons", "SER:Date=2023/02/30"} << 2;
    QTest::newRow("bad record number") << QStringList{"get", "PNotas", "one"} << 2;
    QTest::newRow("unknown key") << QStringList{"list", "PNotas", "--key", "PNO:KeyNone"} << 2;
    QTest::newRow("unreadable @path") << QStringList{"add", "PNotas", "PNO:Notes=@/nonexistent/x"} << 2;
    QTest::newRow("missing record") << QStringList{"delete", "PNotas", "7"} << 1;
    // A record number is the record's identity: one the field cannot hold is
    // refused, not taken as the highest number (which would leave the file
    // unable to number new records) or as another record's.
    QTest::newRow("record number too big") << QStringList{"add", "PNotas", "PNO:RecNumber=9223372036854775807"} << 2;
    QTest::newRow("print: --pdf without a file") << QStringList{"print", "PrintPersonalBibleNotes", "1", "--pdf"} << 2;
    QTest::newRow("print: no argument, --pdf without a file")
        << QStringList{"print", "PrintPersonalBibleNotes", "--pdf"} << 2;
    QTest::newRow("record number below zero") << QStringList{"add", "PNotas", "PNO:RecNumber=-5"} << 2;
  }
  void usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const vs::test::CliResult r = cli(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(!r.err.isEmpty());
    QCOMPARE(r.out, QString());
  }

  // In storage order --from is the first record number listed; any number
  // below the first record lists from the start.
  void listFromInStorageOrder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("listed");
    QTest::newRow("second") << "2"
                            << "2,3";
    QTest::newRow("zero") << "0"
                          << "1,2,3";
    QTest::newRow("lowest number") << "-9223372036854775808"
                                   << "1,2,3";
  }
  void listFromInStorageOrder() {
    QFETCH(QString, from);
    for (int i = 0; i < 3; ++i) QCOMPARE(ok({"add", "PNotas"}), QString::number(i + 1));
    const QString csv = ok({"list", "PNotas", "--key", "none", "--from", from, "--format", "csv"});
    QStringList numbers;
    for (const QString& line : csv.split(QLatin1Char('\n')).mid(1)) numbers << line.section(QLatin1Char(','), 0, 0);
    QTEST(numbers.join(QLatin1Char(',')), "listed");
  }

  // check opens as the program does: a key with garbage on its page is
  // rebuilt from the records and the damaged file is kept.
  void checkRepairsADamagedKey() {
    for (const char* book : {"Ruth", "Acts", "Job"}) ok({"add", "PNotas", QStringLiteral("PNO:Book=") + book});
    const QString path = dir_->file(QStringLiteral("PNotas.db"));
    qint64 root = 0;
    {
      vs::sql::Connection c;
      QCOMPARE(c.open(path, SQLITE_OPEN_READONLY), SQLITE_OK);
      vs::sql::Statement st = c.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'KeyBoek'"));
      QCOMPARE(st.step(), SQLITE_ROW);
      root = st.columnInt(0);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite) && f.seek((root - 1) * 4096));
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    const vs::test::CliResult r = cli({"check", "pnotas"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("PNotas: ok\n"));
    QCOMPARE(r.err, QStringLiteral("Invalid Key: PNotas key file is invalid. Key must be rebuilt.\n"));
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("PNotas.db.damaged-*")}, QDir::Files).size(), 1);
    QCOMPARE(ok({"list", "PNotas", "--key", "PNO:KeyBoek", "--format", "csv"}).split('\n').mid(1),
             (QStringList{"2,Acts,0,,,", "3,Job,0,,,", "1,Ruth,0,,,"}));
  }

  // Records go out as stored: a memo longer than its maximum (written by
  // another program) is not cut on its way into a backup.
  void memosGoOutAsStored() {
    QCOMPARE(ok({"add", "PNotas", "PNO:Book=Acts"}), QStringLiteral("1"));
    const QString longText = QString(64000, QLatin1Char('a')) + QStringLiteral("END");
    {
      vs::sql::Connection c;
      QCOMPARE(c.open(dir_->file(QStringLiteral("PNotas.db")), SQLITE_OPEN_READWRITE), SQLITE_OK);
      vs::sql::Statement st = c.prepare(QStringLiteral("UPDATE PNotas SET Notes = ? WHERE RecNumber = 1"));
      st.bind(1, longText);
      QCOMPARE(st.step(), SQLITE_DONE);
    }
    QVERIFY(ok({"get", "PNotas", "1"}).contains(QStringLiteral("\"PNO:Notes\":\"") + longText + QLatin1Char('"')));
    QVERIFY(ok({"list", "PNotas", "--format", "csv"}).contains(QLatin1Char(',') + longText + QLatin1Char(',')));
  }

  void folderDefaultsToTheCurrentOne() {
    QProcess p;
    p.setWorkingDirectory(dir_->path());
    p.start(vs::test::cliPath(),
            {QStringLiteral("add"), QStringLiteral("Contacts"), QStringLiteral("COT:Surname=Venter")});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFileInfo::exists(dir_->file(QStringLiteral("Contacts.db"))));
  }

  void checkCreatesEveryFile() {
    const vs::test::CliResult r = cli({"check"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.count(QStringLiteral(": ok\n")), 10);
    QCOMPARE(r.err, QString());
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 10);
  }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
