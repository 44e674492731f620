// Filter texts compiled to store conditions: SQL over column names with every
// value bound as a parameter, and clear errors for malformed filters.
#include <QTest>

#include "data/FilterExpression.h"

using namespace vs;

// Checks that filter::compile turns a filter text into SQL with placeholders and a separate list
// of values, or refuses it with a message that points at the fault. Both tests use the same set of
// bound locals and feed rows from a table to the compiler. The accepted rows compare the SQL text
// and the parameters exactly, so extra parentheses and the order of values count too. The refused
// rows check the status, the message and that the caller's condition stays as it was.
class TestFilterExpression : public QObject {
  Q_OBJECT

 private:
  // The name holds both kinds of quote, a statement separator, a comment mark and trailing blanks,
  // so one value tests that locals stay out of the SQL and that blanks are dropped.
  static Locals locals() {
    Locals l;
    l.set(QStringLiteral("Loc:RRecNumber"), qint64(42));
    l.set(QStringLiteral("Loc:SDate"), qint64(81000));
    l.set(QStringLiteral("Loc:EDate"), qint64(81030));
    l.set(QStringLiteral("Loc:Name"), QStringLiteral("O'Brien \"x\"; DROP TABLE Contacts;--   "));
    return l;
  }

 private slots:
  void compiles_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");

    QTest::newRow("record number") << int(FileId::PNotas) << "PNO:RecNumber = Loc:RRecNumber"
                                   << "\"RecNumber\" = ?" << QVariantList{qint64(42)};
    // Field names, local names and the word AND match in any case, but the SQL gets the column's
    // own spelling: bst:date becomes "Date".
    QTest::newRow("period, two blanks, any case")
        << int(FileId::BStudy) << "BST:Date >= Loc:SDate  and bst:date <= LOC:EDATE"
        << "(\"Date\" >= ? AND \"Date\" <= ?)" << QVariantList{qint64(81000), qint64(81030)};
    QTest::newRow("tag literal") << int(FileId::Contacts) << "COT:Tag = '>'"
                                 << "\"Tag\" = ?" << QVariantList{QStringLiteral(">")};
    QTest::newRow("doubled quote, trailing blanks dropped")
        << int(FileId::Contacts) << "COT:Surname = 'O''Neil  '"
        << "\"Surname\" = ?" << QVariantList{QStringLiteral("O'Neil")};
    // A memo keeps its trailing blanks, so a literal compared with one keeps them too.
    QTest::newRow("memo literal keeps trailing blanks") << int(FileId::PNotas) << "PNO:Notes = 'Amen  '"
                                                        << "\"Notes\" = ?" << QVariantList{QStringLiteral("Amen  ")};
    // The value reaches the parameter list character for character except for its trailing blanks.
    // None of it appears in the SQL, where the ? stands in its place.
    QTest::newRow("hostile local stays a parameter")
        << int(FileId::Contacts) << "COT:Surname <> Loc:Name"
        << "\"Surname\" <> ?" << QVariantList{QStringLiteral("O'Brien \"x\"; DROP TABLE Contacts;--")};
    // NOT covers the parenthesised OR and not the AND after it. Values are bound from left to
    // right, 3 as an integer and 10.5 as a real, matching the order of the question marks.
    QTest::newRow("not, or, parentheses, numbers")
        << int(FileId::PNotas) << "NOT (PNO:Chap < 3 OR PNO:Chap > 10.5) AND PNO:Book = \"Romans\""
        << "(NOT (((\"Chap\" < ? OR \"Chap\" > ?))) AND \"Book\" = ?)"
        << QVariantList{qint64(3), 10.5, QStringLiteral("Romans")};
    // A blank filter is valid and gives empty SQL, meaning no condition, not an error.
    QTest::newRow("empty") << int(FileId::PNotas) << "   "
                           << "" << QVariantList{};
  }

  void compiles() {
    QFETCH(int, file);
    QFETCH(QString, text);
    Condition c;
    const Status s = filter::compile(text, FileId(file), locals(), &c);
    QVERIFY2(s.isOk(), qPrintable(s.text()));
    // QTEST compares with the column of that name in the current row, so sql and params need no
    // QFETCH of their own.
    QTEST(c.sql, "sql");
    QTEST(c.params, "params");
  }

  // Columns count from 1. In the unbound local row, PNO:RecNumber takes 13 columns and the
  // operator stands in column 15, so the local starts at 17. An unterminated string is reported
  // where its opening quote stands.
  void rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("unknown field") << "PNO:Nothing = 1"
                                   << "no field 'PNO:Nothing' in PNotas at column 1";
    QTest::newRow("other file") << "BST:Date = 1"
                                << "'BST:Date' is not a field of PNotas at column 1";
    QTest::newRow("unbound local") << "PNO:RecNumber = Loc:Missing"
                                   << "local 'Loc:Missing' is not bound at column 17";
    QTest::newRow("no operator") << "PNO:RecNumber Loc:RRecNumber"
                                 << "comparison operator expected at column 15";
    QTest::newRow("open string") << "PNO:Book = 'Rom"
                                 << "unterminated string at column 12";
    // When the text ends too early the column is one past its last character: this filter has 13
    // characters, so the message says 14.
    QTest::newRow("missing paren") << "(PNO:Chap = 1"
                                   << "missing ')' at column 14";
    QTest::newRow("dangling and") << "PNO:Chap = 1 AND"
                                  << "value expected at end at column 17";
    QTest::newRow("bare name") << "Chap = 1"
                               << "unknown name 'Chap' at column 1";
    QTest::newRow("trailing") << "PNO:Chap = 1 2"
                              << "unexpected '2' at column 14";
    QTest::newRow("bad char") << "PNO:Chap ! 1"
                              << "unexpected character '!' at column 10";
  }

  void rejects() {
    QFETCH(QString, text);
    QFETCH(QString, why);
    // Filled beforehand so that a compile which fails after writing part of its result would be
    // noticed.
    Condition c{QStringLiteral("untouched"), {}};
    const Status s = filter::compile(text, FileId::PNotas, locals(), &c);
    QCOMPARE(s.code(), Status::Invalid);
    // The message ends with the reason and also quotes the whole filter, so a user can see which
    // text the column refers to.
    QVERIFY2(s.text().endsWith(why), qPrintable(s.text()));
    QVERIFY(s.text().contains(u'"' + text + u'"'));
    QCOMPARE(c.sql, QStringLiteral("untouched"));
  }
};

QTEST_GUILESS_MAIN(TestFilterExpression)
#include "test_filterexpression.moc"
