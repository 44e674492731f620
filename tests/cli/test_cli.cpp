// vellumstone-cli over the store: records in and out, orders, usage errors.
#include <QtTest>

#include "cli/CliRunner.h"
#include "data/Dictionary.h"
#include "data/Sqlite.h"
#include "support/Scripted.h"

using vs::test::runCli;

namespace {

// A file that cannot be opened gives empty bytes, so a file that is missing both before and after
// a command compares as unchanged.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each test runs the built CLI as a child process on a new folder. Steps that should succeed go
// through ok, failures are examined through cli or expectRefused, and a few tests write to the
// SQLite file directly to make a state the CLI itself would refuse to make.
class TestCli : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<vs::test::TempWorkdir> dir_;
  // The folder option goes before the command, so callers pass only the command and its arguments.
  vs::test::CliResult cli(QStringList args) {
    return runCli(QStringList{QStringLiteral("--dir"), dir_->path()} + args);
  }
  // The output is trimmed, so expected texts have no final newline and a silent command gives an
  // empty string. A failure gives "(failed)", which matches no expected text, and its error goes
  // to the test log.
  QString ok(const QStringList& args) {
    const vs::test::CliResult r = cli(args);
    if (r.exitCode != 0) qWarning("%s: %s", qPrintable(args.join(' ')), qPrintable(r.err));
    return r.exitCode == 0 ? r.out.trimmed() : QStringLiteral("(failed)");
  }
  // Takes the file's name on disk from the dictionary. The label must be one the dictionary knows,
  // because the entry found is used without a test for null.
  QString dbOf(const QString& label) const {
    return dir_->file(QString::fromLatin1(vs::findFile(label)->physical) + QStringLiteral(".db"));
  }
  // Refused as bad usage with a message naming the field, and with nothing
  // written: the file is as it was.
  void expectRefused(const QString& label, const QByteArrayList& args, const QString& field) {
    // The raw bytes are kept as well as the listing, so a change that no listed record shows is
    // noticed too.
    const QByteArray before = contents(dbOf(label));
    const QString listed = ok({"list", label, "--format", "csv"});
    // The arguments go as bytes because some are not valid UTF-8, and a QString could not carry
    // them unchanged.
    const vs::test::CliResult r = vs::test::runCliBytes(QByteArrayList{"--dir", dir_->path().toUtf8()} + args);
    // Bad usage exits with 2; a well-formed command that fails on the records exits with 1.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(QStringLiteral("vellumstone-cli: ")) && r.err.contains(field), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(contents(dbOf(label)), before);
    QCOMPARE(ok({"list", label, "--format", "csv"}), listed);
  }

 private slots:
  void init() { dir_ = std::make_unique<vs::test::TempWorkdir>(); }

  void recordRoundTrip() {
    QFile memo(dir_->file(QStringLiteral("memo.txt")));
    QVERIFY(memo.open(QIODevice::WriteOnly));
    // A newline, quotes, a comma and a backslash are the characters that JSON and CSV have to
    // treat in different ways.
    memo.write("Line one\n\"quoted\", and \\ more\n");
    memo.close();
    // File and field names are accepted in any case. The book has 25 letters and fills its field
    // exactly, and the blanks after "1-3" are gone when the record is read back.
    QCOMPARE(ok({"add", "pnotas", "pno:book=ABCDEFGHIJKLMNOPQRSTUVWXY", "PNO:Chap=150", "PNO:Verse=1-3   ",
                 "PNO:Notes=@" + memo.fileName()}),
             QStringLiteral("1"));
    QCOMPARE(ok({"get", "PNotas", "1"}),
             QStringLiteral("{\"PNO:RecNumber\":1,\"PNO:Book\":\"ABCDEFGHIJKLMNOPQRSTUVWXY\",\"PNO:Chap\":150,"
                            "\"PNO:Verse\":\"1-3\",\"PNO:Notes\":\"Line one\\n\\\"quoted\\\", and \\\\ "
                            "more\\n\",\"PNO:CrossRef\":\"\"}"));
    // An assignment with nothing after the equals sign empties the field; fields that are not
    // named keep their values.
    QCOMPARE(ok({"set", "PNotas", "1", "PNO:Chap=999", "PNO:Verse="}), QString());
    // CSV doubles the quotes and leaves the backslash alone, where the JSON above escapes both.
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
    // The record number is given by hand here, unlike in the other files, where add picks the next
    // one.
    QCOMPARE(ok({"add", "Setup", "SET:RecNumber=1", "SET:Town=Paarl", "SET:EmailAddress=me@example.org"}),
             QStringLiteral("1"));
    // Only the name is set; the listing below shows that town and address survive.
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
    // 2 belongs to another record, 3 is free and 0 is below the first number: all three are
    // refused alike.
    for (const char* other : {"2", "3", "0"}) {
      const vs::test::CliResult r =
          cli({"set", "PNotas", "1", QStringLiteral("PNO:RecNumber=") + other, "PNO:Book=Ruth"});
      QCOMPARE(r.exitCode, 2);
      QVERIFY2(r.err.contains(QStringLiteral("PNO:RecNumber")), qPrintable(r.err));
    }
    // mid(1) drops the header line. Record 1 still says Acts, so the book given in the same
    // refused command was not stored either.
    QCOMPARE(ok({"list", "PNotas", "--format", "csv"}).split('\n').mid(1), (QStringList{"1,Acts,0,,,", "2,Job,0,,,"}));
    // Repeating the record's own number changes nothing about its identity, so it is allowed.
    QCOMPARE(ok({"set", "PNotas", "1", "PNO:RecNumber=1", "PNO:Book=Ruth"}), QString());
    QCOMPARE(ok({"list", "PNotas", "--format", "csv"}).split('\n').mid(1), (QStringList{"1,Ruth,0,,,", "2,Job,0,,,"}));
  }

  void datesAndKeyOrders() {
    // The records get the numbers 1 to 4 in this order. The third date is written without slashes
    // and is listed as 2015/12/24.
    for (const char* d : {"2023/06/22", "", "20151224", "1801/01/01"})
      ok({"add", "Sermons", QStringLiteral("SER:Date=") + d});
    // This key runs from the newest date to the oldest, with the empty date last: records 1, 3, 4,
    // 2.
    QCOMPARE(ok({"list", "Sermons", "--key", "ser:keydate", "--format", "csv"}).split('\n').mid(1),
             (QStringList{"1,2023/06/22,,,,", "3,2015/12/24,,,,", "4,1801/01/01,,,,", "2,,,,,"}));
    // The start value is a date because the key is one. Going down from 2015/12/24 passes over
    // record 1 of 2023, and the limit of 2 ends the list before the empty date.
    QCOMPARE(ok({"list", "Sermons", "--key", "SER:KeyDate", "--from", "2015/12/24", "--limit", "2"}),
             QStringLiteral("{\"SER:RecNumber\":3,\"SER:Date\":\"2015/12/24\",\"SER:Theme\":\"\",\"SER:Readings\":\"\","
                            "\"SER:Hymns\":\"\",\"SER:Sermon\":\"\"}"
                            "\n"
                            "{\"SER:RecNumber\":4,\"SER:Date\":\"1801/01/01\",\"SER:Theme\":\"\",\"SER:Readings\":\"\","
                            "\"SER:Hymns\":\"\",\"SER:Sermon\":\"\"}"));
    // Without a key the order is by record number, so here 3 is a number and not a date.
    QCOMPARE(ok({"list", "Sermons", "--key", "none", "--from", "3", "--format", "csv"}).split('\n').mid(1),
             (QStringList{"3,2015/12/24,,,,", "4,1801/01/01,,,,"}));
  }

  void rtfMemoIsNeverCut() {
    QFile big(dir_->file(QStringLiteral("big.rtf")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The wrapper adds 8 characters to the 64000 of text, 64008 in all. Cutting them to fit would
    // lose the closing brace and break the RTF.
    big.write("{\\rtf1 " + QByteArray(64000, 'a') + "}");
    big.close();
    const vs::test::CliResult r = cli({"add", "Sermons", "SER:Sermon=@" + big.fileName()});
    // This refusal exits with 1, unlike the values in refusedValues, which are bad usage and exit
    // with 2.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(QStringLiteral("SER:Sermon")));
    QCOMPARE(ok({"list", "Sermons"}), QString());  // nothing added, no number left reserved
  }

  // A value is taken as given or refused, as a form's picture stops it;
  // never cut, clamped or decoded into something else. Bytes after "@"
  // are written to a file and the value read from it.
  void refusedValues_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("assignment");
    QTest::addColumn<QByteArray>("fileContent");
    // A null array means that the value stands in the assignment itself. The test asks isNull and
    // not isEmpty, so an empty file could still be given as a case.
    const QByteArray none;
    // A BYTE holds 0 to 255, so this row and the next lie just outside its two ends.
    QTest::newRow("BYTE below 0") << "BStudy" << QByteArray("BST:NoieCounter=-1") << none;
    QTest::newRow("BYTE above 255") << "BStudy" << QByteArray("BST:NoieCounter=256") << none;
    QTest::newRow("DECIMAL 2 over 3 digits") << "PNotas" << QByteArray("PNO:Chap=99999") << none;
    QTest::newRow("DECIMAL 2 under 3 digits") << "TextRef" << QByteArray("TER:Chapt=-1000") << none;
    QTest::newRow("DECIMAL 1 over 1 digit") << "Setup" << QByteArray("SET:RecNumber=10") << none;
    QTest::newRow("REAL NaN") << "TextRef" << QByteArray("TER:KeyRecord=nan") << none;
    QTest::newRow("REAL infinity") << "TextRef" << QByteArray("TER:KeyRecord=inf") << none;
    QTest::newRow("REAL minus infinity") << "TextRef" << QByteArray("TER:KeyRecord=-inf") << none;
    // One more than 2147483647, the largest signed 32-bit number.
    QTest::newRow("record number the field cannot hold") << "PNotas" << QByteArray("PNO:RecNumber=2147483648") << none;
    // Numbering goes on from the highest record: after this one, none.
    QTest::newRow("record number at the maximum") << "PNotas" << QByteArray("PNO:RecNumber=2147483647") << none;
    QTest::newRow("STRING 25, 26 characters") << "PNotas" << QByteArray("PNO:Book=ABCDEFGHIJKLMNOPQRSTUVWXYZ") << none;
    // A PSTRING spends one of its 46 places on the length, so 46 characters are already one too
    // many.
    QTest::newRow("PSTRING 46, 46 characters") << "Sermons"
                                               << "SER:Theme=" + QByteArray(46, 't') << none;
    QTest::newRow("memo of 50000, 50001 characters from a file")
        << "Sermons" << QByteArray("SER:Readings=") << QByteArray(50001, 'r');
    // The byte ff occurs nowhere in valid UTF-8.
    QTest::newRow("argument not UTF-8") << "PNotas" << QByteArray("PNO:Book=Ro\xffmans") << none;
    // These three bytes would encode U+D800, half of a surrogate pair, which UTF-8 does not allow.
    QTest::newRow("argument with an encoded surrogate") << "PNotas" << QByteArray("PNO:Book=\xed\xa0\x80") << none;
    // In UTF-8 the byte e9 opens a sequence of three bytes, and the letter m cannot continue it.
    QTest::newRow("file not UTF-8") << "PNotas" << QByteArray("PNO:Book=") << QByteArray("Ro\xe9mans");
    // The bytes e2 82 begin a sequence of three bytes whose last one is missing, so the fault
    // shows only at the end of the file.
    QTest::newRow("file ending in a cut sequence") << "PNotas" << QByteArray("PNO:Book=") << QByteArray("Acts\xe2\x82");
    // The length 5 is given because a literal alone would be taken only up to the NUL.
    QTest::newRow("file with a NUL") << "PNotas" << QByteArray("PNO:Book=") << QByteArray("Ac\0ts", 5);
  }
  void refusedValues() {
    QFETCH(QString, file);
    QFETCH(QByteArray, assignment);
    QFETCH(QByteArray, fileContent);
    // Record 1 must exist for the set command further down. Setup needs its number given; the
    // other files number it themselves.
    QCOMPARE(
        ok(file == QLatin1String("Setup") ? QStringList{"add", "Setup", "SET:RecNumber=1"} : QStringList{"add", file}),
        QStringLiteral("1"));
    if (!fileContent.isNull()) {
      QFile value(dir_->file(QStringLiteral("value.txt")));
      QVERIFY(value.open(QIODevice::WriteOnly));
      value.write(fileContent);
      value.close();
      // Rows with file content end at the equals sign, so the path is added here, once the folder
      // of this test is known.
      assignment += '@' + QFile::encodeName(value.fileName());
    }
    const QString field = QString::fromLatin1(assignment.left(assignment.indexOf('=')));
    expectRefused(file, {"add", file.toUtf8(), assignment}, field);
    // A failed check inside expectRefused leaves only that function, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed()) return;
    // The same value must be refused when it changes a record as when it adds one.
    expectRefused(file, {"set", file.toUtf8(), "1", assignment}, field);
  }

  // "@@" gives a value that begins with "@"; it reads no file.
  void doubleAtIsAnAt() {
    // Only the first "@" is taken off: "@@home" is stored as "@home" and "@@@" as "@@".
    QCOMPARE(ok({"add", "Contacts", "COT:Email=@@home", "COT:Name=@@@"}), QStringLiteral("1"));
    QCOMPARE(ok({"list", "Contacts", "--format", "csv"}).split('\n').mid(1), QStringList{"1,,@@,,,,,@home,,"});
  }

  // An @path is read no further than the field can hold: a larger file,
  // or one without end, is refused without being read into memory.
  void largeFileIsRefusedUnread_data() {
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("error");
    // /dev/zero never ends, so a command that read to the end of its input would not finish;
    // finishCli would give up after two minutes with exit code -1 and the test would fail.
    QTest::newRow("/dev/zero into an RTF memo") << "PNO:Notes=@/dev/zero"
                                                << "PNO:Notes: /dev/zero holds more than the field's 64000 characters";
    QTest::newRow("/dev/zero into a number") << "PNO:Chap=@/dev/zero"
                                             << "PNO:Chap: /dev/zero is too large for a value of the field";
    // %BIG stands for the path of the large file, which is known only once the test has its
    // folder. It is replaced in the assignment and in the expected message.
    QTest::newRow("1 MiB into STRING 25") << "PNO:Book=@%BIG"
                                          << "PNO:Book: %BIG holds more than the field's 25 characters";
  }
  void largeFileIsRefusedUnread() {
    QFETCH(QString, assignment);
    QFETCH(QString, error);
    const QString big = dir_->file(QStringLiteral("big.txt"));
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 1 << 20 is 1048576 bytes, far beyond the 25 characters the field takes.
    f.write(QByteArray(1 << 20, 'b'));
    f.close();
    const vs::test::CliResult r = cli({"add", "PNotas", assignment.replace(QLatin1String("%BIG"), big)});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err,
             QStringLiteral("vellumstone-cli: ") + error.replace(QLatin1String("%BIG"), big) + QLatin1Char('\n'));
    QCOMPARE(ok({"list", "PNotas"}), QString());
  }

  // Nobody can answer a question here: it is answered No and printed
  // without the question. Numbering fails when the highest record holds
  // the highest number (another program wrote it there).
  void questionIsPrintedWithoutIt() {
    QCOMPARE(ok({"add", "PNotas", "PNO:Book=Acts"}), QStringLiteral("1"));
    {
      // The block closes this connection before the CLI opens the same file.
      vs::sql::Connection c;
      QCOMPARE(c.open(dbOf(QStringLiteral("PNotas")), SQLITE_OPEN_READWRITE), SQLITE_OK);
      // With the highest number in use, the next would be 2147483648, which the field cannot hold.
      vs::sql::Statement st = c.prepare(QStringLiteral("UPDATE PNotas SET RecNumber = 2147483647"));
      QCOMPARE(st.step(), SQLITE_DONE);
    }
    const vs::test::CliResult r = cli({"add", "PNotas", "PNO:Book=Job"});
    QCOMPARE(r.exitCode, 1);
    // The whole text is compared, so a question left at its end would make this fail.
    QCOMPARE(r.err, QStringLiteral("Auto Increment Error: Attempts to automatically number this record have failed.\n"
                                   "File: PNotas\nKey: PNO:KeyNommer\nError: no record number is left.\n"));
    QCOMPARE(ok({"list", "PNotas", "--format", "csv"}).split('\n').mid(1), QStringList{"2147483647,Acts,0,,,"});
  }

  // The program's save dialog asks before it replaces a read-only file;
  // the command line leaves it as it is. A writable file is replaced.
  void printLeavesAReadOnlyFile() {
    QCOMPARE(ok({"add", "PNotas", "PNO:Book=Acts", "PNO:Notes=Repent"}), QStringLiteral("1"));
    const QString pdf = dir_->file(QStringLiteral("out.pdf"));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("kept");
    f.close();
    // Takes away every write permission, the owner's too, so the file counts as read-only.
    QVERIFY(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QStringList print{"print", "PrintPersonalBibleNotes", "1", "--pdf", pdf};
    const vs::test::CliResult r = cli(print);
    QCOMPARE(r.exitCode, 1);
    // (after whatever line Qt may print first)
    QVERIFY2(r.err.endsWith(QStringLiteral("vellumstone-cli: %1 is read-only; it was not replaced\n").arg(pdf)),
             qPrintable(r.err));
    QCOMPARE(contents(pdf), QByteArray("kept"));
    // The same command succeeds once the owner may write, so the permission alone made the
    // difference.
    QVERIFY(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(ok(print), QString());
    QVERIFY(contents(pdf).startsWith("%PDF-"));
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
    // The form is right but February has no 30th day, so checking the digits alone would let it
    // through.
    QTest::newRow("not a date") << QStringList{"add", "Sermons", "SER:Date=2023/02/30"} << 2;
    QTest::newRow("bad record number") << QStringList{"get", "PNotas", "one"} << 2;
    QTest::newRow("unknown key") << QStringList{"list", "PNotas", "--key", "PNO:KeyNone"} << 2;
    QTest::newRow("unreadable @path") << QStringList{"add", "PNotas", "PNO:Notes=@/nonexistent/x"} << 2;
    // The command itself is well formed and only the record is missing, hence 1 and not 2.
    QTest::newRow("missing record") << QStringList{"delete", "PNotas", "7"} << 1;
    // A record number is the record's identity: one the field cannot hold is
    // refused, not taken as the highest number (which would leave the file
    // unable to number new records) or as another record's.
    QTest::newRow("record number too big") << QStringList{"add", "PNotas", "PNO:RecNumber=9223372036854775807"} << 2;
    QTest::newRow("print: --pdf without a file") << QStringList{"print", "PrintPersonalBibleNotes", "1", "--pdf"} << 2;
    // Here --pdf stands where the report's argument could be, and it must still be read as the
    // option.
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
    // Standard output stays empty on an error, so a script reading it gets no partial result.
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
    // This is the lowest signed 64-bit number. A start worked out as one less than the number
    // given would overflow here.
    QTest::newRow("lowest number") << "-9223372036854775808"
                                   << "1,2,3";
  }
  void listFromInStorageOrder() {
    QFETCH(QString, from);
    for (int i = 0; i < 3; ++i) QCOMPARE(ok({"add", "PNotas"}), QString::number(i + 1));
    const QString csv = ok({"list", "PNotas", "--key", "none", "--from", from, "--format", "csv"});
    QStringList numbers;
    // The first column of each line is the record number.
    for (const QString& line : csv.split(QLatin1Char('\n')).mid(1)) numbers << line.section(QLatin1Char(','), 0, 0);
    QTEST(numbers.join(QLatin1Char(',')), "listed");
  }

  // check opens as the program does: a key with garbage on its page is
  // rebuilt from the records and the damaged file is kept.
  void checkRepairsADamagedKey() {
    // The books are added out of alphabetical order, so the key's order (2, 3, 1) differs from the
    // storage order and the last listing shows that the key really works again.
    for (const char* book : {"Ruth", "Acts", "Job"}) ok({"add", "PNotas", QStringLiteral("PNO:Book=") + book});
    const QString path = dir_->file(QStringLiteral("PNotas.db"));
    qint64 root = 0;
    {
      vs::sql::Connection c;
      QCOMPARE(c.open(path, SQLITE_OPEN_READONLY), SQLITE_OK);
      // SQLite records in this table the page on which each index begins.
      vs::sql::Statement st = c.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'KeyBoek'"));
      QCOMPARE(st.step(), SQLITE_ROW);
      root = st.columnInt(0);
    }
    QFile f(path);
    // SQLite counts pages from 1, so page 3, for example, begins at byte 8192. The sum relies on a
    // page size of 4096.
    QVERIFY(f.open(QIODevice::ReadWrite) && f.seek((root - 1) * 4096));
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    const vs::test::CliResult r = cli({"check", "pnotas"});
    // A repaired file counts as ok: the exit code is 0, and the repair is told only on standard
    // error.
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
    // END sits past the 64000th character, so any cut at the maximum would lose it.
    const QString longText = QString(64000, QLatin1Char('a')) + QStringLiteral("END");
    {
      vs::sql::Connection c;
      QCOMPARE(c.open(dir_->file(QStringLiteral("PNotas.db")), SQLITE_OPEN_READWRITE), SQLITE_OK);
      vs::sql::Statement st = c.prepare(QStringLiteral("UPDATE PNotas SET Notes = ? WHERE RecNumber = 1"));
      st.bind(1, longText);
      QCOMPARE(st.step(), SQLITE_DONE);
    }
    QVERIFY(ok({"get", "PNotas", "1"}).contains(QStringLiteral("\"PNO:Notes\":\"") + longText + QLatin1Char('"')));
    // The memo stands between bare commas, as it holds nothing that CSV would have to quote.
    QVERIFY(ok({"list", "PNotas", "--format", "csv"}).contains(QLatin1Char(',') + longText + QLatin1Char(',')));
  }

  void folderDefaultsToTheCurrentOne() {
    // Started without cli, which would always add --dir; the working directory alone has to lead
    // the command to the folder.
    QProcess p;
    p.setWorkingDirectory(dir_->path());
    p.start(vs::test::cliPath(),
            {QStringLiteral("add"), QStringLiteral("Contacts"), QStringLiteral("COT:Surname=Venter")});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFileInfo::exists(dir_->file(QStringLiteral("Contacts.db"))));
  }

  // The folder is empty at the start, so check without a name has to create the ten files as well
  // as report on them.
  void checkCreatesEveryFile() {
    const vs::test::CliResult r = cli({"check"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.count(QStringLiteral(": ok\n")), 10);
    QCOMPARE(r.err, QString());
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 10);
  }

  // On a terminal the long commands say on standard error how far they have
  // got, and clear that line before their results; off a terminal they say
  // nothing there (checkCreatesEveryFile, stderrHoldsOnlyOurMessages).
  void longCommandsShowProgressOnATerminal_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("result");
    // The sequence \033[K erases to the end of the line. Having it directly before the result text
    // shows that the progress line is cleared first.
    QTest::newRow("check") << "check PNotas"
                           << "PNotas: checking, step 1 of 4"
                           << "\033[KPNotas: ok";
    QTest::newRow("backup") << "backup @/b.tar.gz"
                            << "backing up: "
                            << "\033[KPNotas\t1";
    QTest::newRow("restore") << "restore @/b.tar.gz --into @/restored"
                             << "checking the backup: "
                             << "restored";
    QTest::newRow("import") << "import Contacts @/in.csv"
                            << "importing: "
                            << "\033[Kadded 2 records";
    QTest::newRow("index rebuild") << "check --search"
                                   << "search index: reading PNotas, file 1 of 10"
                                   << " entries";
  }
  void longCommandsShowProgressOnATerminal() {
    QFETCH(QString, command);
    QFETCH(QString, progress);
    QFETCH(QString, result);
    ok({"add", "PNotas", "PNO:Book=Ruth"});
    // A restore needs an archive to read, so one is made from the note just added.
    if (command.startsWith(QLatin1String("restore"))) ok({"backup", dir_->file(QStringLiteral("b.tar.gz"))});
    if (command.startsWith(QLatin1String("import"))) {
      QFile csv(dir_->file(QStringLiteral("in.csv")));
      QVERIFY(csv.open(QIODevice::WriteOnly));
      csv.write("COT:Surname,COT:Name\r\nVenter,Anna\r\nNaidoo,Ben\r\n");
    }
    // Each "@" in the row becomes the test folder; the restore row has two of them.
    command.replace(QLatin1Char('@'), dir_->path());
    QProcess p;
    // script(1) gives the command a terminal of its own.
    p.start(QStringLiteral("script"),
            {QStringLiteral("-qec"), vs::test::cliPath() + QStringLiteral(" --dir ") + dir_->path() + u' ' + command,
             QStringLiteral("/dev/null")});
    QVERIFY(p.waitForFinished(60000));
    // On the terminal both output streams arrive as one, so progress and results are looked for in
    // the same text.
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(shown.contains(progress), qPrintable(shown));
    QVERIFY2(shown.contains(result), qPrintable(shown));
  }

  // Standard error carries the CLI's own messages only, also where no
  // desktop session set XDG_RUNTIME_DIR (cron, a service): Qt's notices
  // about it stay off it.
  void stderrHoldsOnlyOurMessages() {
    QFile in(dir_->file(QStringLiteral("in.txt")));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("In the beginning");
    in.close();
    ok({"add", "PNotas", "PNO:Book=Genesis"});
    // convert works on two named files and takes no folder; print and files are given one.
    const QList<QStringList> commands = {
        {QStringLiteral("convert"), in.fileName(), dir_->file(QStringLiteral("out.rtf"))},
        {QStringLiteral("--dir"), dir_->path(), QStringLiteral("print"), QStringLiteral("PrintPersonalBibleNotes"),
         QStringLiteral("1"), QStringLiteral("--pdf"), dir_->file(QStringLiteral("note.pdf"))},
        {QStringLiteral("--dir"), dir_->path(), QStringLiteral("files")},
    };
    for (const QStringList& args : commands) {
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      // Both variables are removed, so the command also has to manage without a platform chosen
      // for it by the test run.
      env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
      env.remove(QStringLiteral("QT_QPA_PLATFORM"));
      p.setProcessEnvironment(env);
      p.start(vs::test::cliPath(), args);
      QVERIFY(p.waitForFinished(60000));
      QCOMPARE(p.exitCode(), 0);
      QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    }
    // A command that fails must still speak, and its text must begin with the CLI's own message.
    const vs::test::CliResult bad = cli({"get", "PNotas", "99"});
    QVERIFY(bad.exitCode != 0);
    QVERIFY2(bad.err.startsWith(QStringLiteral("Record Retrieval Error")), qPrintable(bad.err));
  }
};

// The tests only start processes and read files, so they run without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
