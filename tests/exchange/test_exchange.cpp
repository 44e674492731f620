// Every file out to CSV and JSON Lines and back in: record for record, with
// the record numbers kept or given anew; import's line errors, cuts and its
// all-or-nothing transaction.
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "ExchangeFixture.h"
#include "data/Dates.h"
#include "data/Dictionary.h"
#include "data/Fields.h"

using namespace vs;
using vs::test::CliResult;

namespace {

// A value of the field that tries its writer and reader: text at the full
// width with a comma, quotes and letters outside Latin-1, line ends in
// memos, whole numbers at their bounds, dates at both ends and none.
QVariant sample(const FieldDef& f, int row) {
  switch (f.type) {
    case FieldType::Long:
    case FieldType::Byte:
    case FieldType::Decimal:
      return row == 0 ? f.maxValue() : row == 1 ? f.minValue() : 7;
    case FieldType::Real:
      // One third has no finite decimal form, so what is written is already rounded and must read
      // back to a number that is listed the same.
      return row == 0 ? 1.0 / 3.0 : row == 1 ? -2.5e10 : 0.0;
    case FieldType::Date:
      return row == 0 ? dates::fromYmd(9999, 12, 31) : row == 1 ? dates::fromYmd(1801, 1, 1) : 0;
    case FieldType::Memo:
      // Rich text is the same for all rows, so a rich memo is never empty here. The raw line break
      // inside it must survive along with the RTF's own \par.
      if (f.richText) return QStringLiteral("{\\rtf1\\ansi {\\b Bold}, \"q\" \\u937?\\par\r\nend\\par}");
      // Both kinds of line end, a backslash and a closing line feed are in one value. The blank
      // after each hex escape also ends it: a hex digit there would be read as part of the
      // character.
      return row == 2 ? QString() : QStringLiteral("line, \"one\"\r\n\x03A9 \x00FC\nlast \\ line\n");
    default: {
      QString t = QStringLiteral("\x00C4,\"q\"\x05D0 %1").arg(row);
      // The text starts 8 characters long. In a field of 25 it gets 17 more; in a field of 3 the
      // loop adds nothing and the cut below leaves a letter, a comma and a lone quote.
      if (row == 0) {
        while (t.size() < f.maxChars()) t += u'x';
        t = t.left(f.maxChars());
      }
      return row == 2 ? QString() : t.left(f.maxChars());
    }
  }
}

// Parses JSON Lines into objects in line order, without dropField when one is named, so that two
// listings can be compared apart from their record numbers. A line that is not an object still
// counts, as an empty one.
QList<QJsonObject> objects(const QString& jsonl, const QString& dropField = {}) {
  QList<QJsonObject> out;
  for (const QString& l : jsonl.split(u'\n', Qt::SkipEmptyParts)) {
    QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
    if (!dropField.isEmpty()) o.remove(dropField);
    out << o;
  }
  return out;
}

}  // namespace

// Each test, and each data row, has its own working folder. Records go in through the fixture's
// store and are read back by the command line's list on that folder, so most comparisons are
// between listings, taken before and after or from two folders.
class TestExchange : public QObject {
  Q_OBJECT

  std::unique_ptr<vs::test::ExchangeFixture> f;

  // Three records of samples, the second deleted: numbers 1 and 3.
  void fill(FileId id) {
    const FileDef& d = fileDef(id);
    for (int row = 0; row < 3; ++row) {
      std::vector<std::pair<int, QVariant>> values;
      // The record number is left out because the insert gives it.
      for (size_t i = 0; i < d.fields.size(); ++i)
        if (int(i) != d.recordNumberField()) values.emplace_back(int(i), sample(d.fields[i], row));
      // Setup's first value becomes 1, 2 or 3 in place of a sample, which keeps the three apart
      // and above zero.
      if (id == FileId::Setup) values.front().second = row + 1;
      QVERIFY(f->add(id, values) > 0);
    }
    // The gap at 2 is what lets roundTrip() tell kept numbers (1 and 3) from new ones (1 and 2). A
    // file without a record number keeps all three records, hence the two counts expected of the
    // export.
    if (d.recordNumberField() >= 0) {
      FileManager& fm = f->store.file(id);
      QVERIFY(fm.fetchRecord(2));
      QVERIFY(fm.remove());
    }
  }

 private slots:
  void init() { f = std::make_unique<vs::test::ExchangeFixture>(); }
  void cleanup() { f.reset(); }

  // The rows come from the dictionary, so a file added there is tested in both formats with no
  // change here.
  void roundTrip_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("ext");
    for (const FileDef& d : dictionary())
      for (const char* ext : {"csv", "jsonl"})
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(d.label), QLatin1String(ext))))
            << QString::fromLatin1(d.label) << QString::fromLatin1(ext);
  }
  void roundTrip() {
    QFETCH(QString, label);
    QFETCH(QString, ext);
    const FileDef& d = *findFile(label);
    fill(d.id);
    const QString out = f->dir.file(QStringLiteral("out.") + ext);
    CliResult r = f->cli({"export", label, out});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(),
             QStringLiteral("exported %1 records to %2").arg(d.recordNumberField() >= 0 ? 2 : 3).arg(out));
    if (ext == QLatin1String("csv")) {
      const QByteArray bytes = f->read(out);
      // The header must be the one list prints. That line is cut at its line feed and given CR LF,
      // so the file has to use CR LF where list ends its lines with a line feed alone.
      QVERIFY(bytes.startsWith(f->cli({"list", label, "--format", "csv"}).out.section(u'\n', 0, 0).toUtf8() + "\r\n"));
      QVERIFY(bytes.endsWith("\r\n"));
    }
    const QString original = f->listed(label);

    // Two empty folders, so the imports meet no numbers in use and the exported file's own folder
    // stays as it was.
    vs::test::TempWorkdir kept, renumbered;
    r = f->cli(kept.path(), {"import", label, out, "--keep-numbers"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString());  // nothing cut: every value fits as it was
    QCOMPARE(f->listed(kept.path(), label), original);

    // Numbered as the program numbers new records: 1, 2 for 1, 3.
    r = f->cli(renumbered.path(), {"import", label, out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString numberField = d.recordNumberField() >= 0 ? d.qualifiedField(d.recordNumberField()) : QString();
    const QString again = f->listed(renumbered.path(), label);
    // With the numbers dropped, the records must match in value and in order. For a file without a
    // record number the name is empty, nothing is dropped and whole records are compared.
    QCOMPARE(objects(again, numberField), objects(original, numberField));
    if (!numberField.isEmpty()) {
      QList<int> numbers;
      for (const QJsonObject& o : objects(again)) numbers << o.value(numberField).toInt();
      QCOMPARE(numbers, (QList<int>{1, 2}));
    }
  }

  // A file with a line that cannot be taken adds nothing: the lines before
  // it are not half-added, and each error names its line.
  void refusedImports_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("unknown column") << "Contacts"
                                    << "c.csv" << QByteArray("COT:Surname,COT:Nickname\r\nA,B\r\n")
                                    << QStringList{"c.csv: the header names COT:Nickname"};
    QTest::newRow("missing column") << "Contacts"
                                    << "c.csv" << QByteArray("COT:Surname,COT:Email\r\nA,a@x.org\r\nB\r\nC,c@x.org\r\n")
                                    << QStringList{"c.csv:3: 1 field, but the header names 2"};
    QTest::newRow("open quote") << "Contacts"
                                << "c.csv" << QByteArray("COT:Surname\nA\n\"B\n")
                                << QStringList{"c.csv:3: a quoted field is not closed"};
    // Both lines are named, so the import has to go on checking after the first bad one.
    QTest::newRow("bad date and chapter")
        << "TextRef"
        << "t.csv" << QByteArray("TER:Book,TER:Chapt\nRuth,1\nJob,1000\nActs,x\n")
        << QStringList{"t.csv:3: TER:Chapt: 1000 does not fit", "t.csv:4: TER:Chapt: \"x\" is not a whole number"};
    QTest::newRow("impossible date") << "RProgram"
                                     << "e.jsonl"
                                     << QByteArray("{\"CPR:Occasion\":\"Easter\"}\n{\"CPR:Date\":\"2023/02/30\"}\n")
                                     << QStringList{"e.jsonl:2: CPR:Date: \"2023/02/30\" is not a date"};
    QTest::newRow("not an object") << "PNotas"
                                   << "n.jsonl" << QByteArray("{\"PNO:Book\":\"Ruth\"}\n\n[1]\n")
                                   << QStringList{"n.jsonl:3: not a JSON object"};
    QTest::newRow("field of another file") << "PNotas"
                                           << "n.jsonl" << QByteArray("{\"COT:Surname\":\"Smit\"}\n")
                                           << QStringList{"n.jsonl:1: COT:Surname is not a field of PNotas"};
    QTest::newRow("number in use") << "Contacts"
                                   << "c.csv" << QByteArray("COT:RecNumber,COT:Surname\n5,A\n1,B\n")
                                   << QStringList{"c.csv:3: COT:RecNumber: record number 1 is in use"};
    // In Setup the record added first is given no number and stays at 0, where in Contacts it gets
    // 1.
    QTest::newRow("second settings record") << "Setup"
                                            << "s.csv" << QByteArray("SET:RecNumber,SET:Town\n2,A\n0,B\n")
                                            << QStringList{"s.csv:3: SET:RecNumber: record number 0 is in use"};
    // Neither 5 is stored yet: the clash is between two lines of the same import.
    QTest::newRow("number twice") << "Contacts"
                                  << "c.csv" << QByteArray("COT:RecNumber,COT:Surname\n5,A\n5,B\n")
                                  << QStringList{"c.csv:3: COT:RecNumber: record number 5 is given twice"};
  }
  void refusedImports() {
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, errors);
    const FileDef& d = *findFile(label);
    // This record gives the number rows something to clash with and shows that a refused import
    // leaves existing records alone.
    f->add(d.id, {{1, QStringLiteral("Kept")}});
    const QString before = f->listed(label);
    const CliResult r = f->cli({"import", label, f->write(name, content), "--keep-numbers"});
    QCOMPARE(r.exitCode, 1);
    for (const QString& e : errors) QVERIFY2(r.err.contains(e), qPrintable(r.err));
    // A message about the header is accepted in place of the closing words.
    QVERIFY2(r.err.trimmed().endsWith(QStringLiteral("nothing was added")) || r.err.contains(QStringLiteral("header")),
             qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(f->listed(label), before);
  }

  // Text is cut to its field as the store cuts it, and each cut is said.
  void valuesAreCutAsTheStoreCutsThem() {
    const QString path = f->write(QStringLiteral("c.csv"), "COT:Surname,COT:CellNumber,COT:Name\n" +
                                                               QByteArray(30, 'S') + ",+27 82 555 1234,Anna   \n");
    // Cuts are reported on the error output but do not fail the import: the exit code stays 0 and
    // the record is added.
    const CliResult r = f->cli({"import", "Contacts", path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("added 1 record to Contacts"));
    QVERIFY2(r.err.contains(QStringLiteral("c.csv:2: COT:Surname: cut from 30 to 25 characters")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("c.csv:2: COT:CellNumber: cut from 15 to 11 characters")),
             qPrintable(r.err));
    QVERIFY(!r.err.contains(QStringLiteral("COT:Name")));  // trailing blanks are not part of a value
    FileManager& fm = f->store.file(FileId::Contacts);
    fm.open();
    QVERIFY(fm.fetchRecord(1));
    QCOMPARE(fm.record().text(COT::Surname), QString(25, u'S'));
    QCOMPARE(fm.record().text(COT::CellNumber), QStringLiteral("+27 82 555"));  // the cut leaves a blank, dropped
  }

  void skipBadAddsTheRest() {
    const QString path = f->write(QStringLiteral("c.csv"), "COT:Surname,COT:Email\nA,a@x.org\nB\nC,c@x.org\n");
    const CliResult r = f->cli({"import", "Contacts", path, "--skip-bad"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("added 2 records to Contacts; 1 line left out"));
    QVERIFY(r.err.contains(QStringLiteral("c.csv:3: ")));
    QCOMPARE(f->cli({"list", "Contacts", "--format", "csv"}).out.split(u'\n', Qt::SkipEmptyParts).mid(1),
             (QStringList{"1,A,,,,,,a@x.org,,", "2,C,,,,,,c@x.org,,"}));
  }

  // Another writer holds the file past the store's wait: the import cannot
  // begin its transaction and adds nothing, not some records one by one.
  void busyFileAddsNothing() {
    // The transaction must be open before the import runs. It is ended before the results are
    // checked, because a failed check returns from the test at once and would leave it open.
    FileManager& holder = f->store.file(FileId::Contacts);
    holder.open();
    QVERIFY(holder.beginTransaction(0));
    const QString path = f->write(QStringLiteral("c.jsonl"), "{\"COT:Surname\":\"A\"}\n{\"COT:Surname\":\"B\"}\n");
    const CliResult r = f->cli({"import", "Contacts", path});
    QVERIFY(holder.commitTransaction());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("cannot begin a transaction on Contacts")), qPrintable(r.err));
    // A listing that failed would give a message, so an empty text means the file was read and
    // holds no records.
    QCOMPARE(f->listed(QStringLiteral("Contacts")), QString());
  }

  void exportRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("vCard of notes") << QStringList{"export", "PNotas", "n.vcf"} << "only Contacts has vCards";
    QTest::newRow("calendar of sermons") << QStringList{"export", "Sermons", "s.ics"}
                                         << "only RProgram and BStudy have calendar events";
    QTest::newRow("tagged notes") << QStringList{"export", "PNotas", "--tagged", "n.csv"} << "only Contacts";
    // The format is otherwise taken from the file's extension, and .txt names none.
    QTest::newRow("no format") << QStringList{"export", "PNotas", "notes.txt"} << "give --format";
    QTest::newRow("calendar in") << QStringList{"import", "RProgram", "e.ics"} << "written, not read";
  }
  void exportRefusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const CliResult r = f->cli(args);
    // Exit code 2 marks a command refused as it was given; an import or export that fails while
    // being carried out gives 1.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
  }

  void toStandardOutput() {
    fill(FileId::Sermons);
    const CliResult r = f->cli({"export", "Sermons", "--format", "jsonl", "-"});
    QCOMPARE(r.exitCode, 0);
    // The output must equal the listing exactly, so the summary line that an export to a file
    // prints may not be mixed into it.
    QCOMPARE(r.out, f->listed(QStringLiteral("Sermons")));
  }

  // An export that cannot be written is a clear error and leaves nothing.
  void unwritableTarget() {
    f->add(FileId::PNotas, {{1, QStringLiteral("Ruth")}});
    // The folder in this path does not exist, and the export must not make it.
    const QString out = f->dir.file(QStringLiteral("missing/n.csv"));
    const CliResult r = f->cli({"export", "PNotas", out});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("cannot write ") + out), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(f->dir.file(QStringLiteral("missing"))));
  }
};

QTEST_GUILESS_MAIN(TestExchange)
#include "test_exchange.moc"
