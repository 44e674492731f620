// The reader on RTF written by real word processors (LibreOffice and pandoc,
// see corpus/make-corpus.sh): the text and formatting of the sources survive.
#include <QFile>
#include <QTest>
#include <QTextDocument>

#include "RtfFacts.h"
#include "shell/richtext/RichText.h"

// Reads each RTF file of the corpus into an empty document and compares what arrived with a table
// of expectations. QTest runs producers() once for each row that producers_data() adds, and the
// columns travel from one to the other by name through QFETCH. The text, or parts of it, is
// compared before the facts, which look up words and block numbers in that same text. The files
// are found under VS_SOURCE_DIR, which has to be set in the environment.
class TestRtfCorpus : public QObject {
  Q_OBJECT
 private slots:
  void producers_data();
  void producers();
};

// QTest pairs this with producers() by the _data suffix, so the two must be renamed together. In a
// fact, a leading ! negates, a word names the text to look at, and a number is a block or table
// counted from 0.
void TestRtfCorpus::producers_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("text");  // the whole text, or "" to check only facts and parts
  QTest::addColumn<QStringList>("parts");
  QTest::addColumn<QStringList>("facts");

  // The neighbouring letters matter: !sup:HSub starts at the H, which has to stay on the line
  // while the Sub after it is lowered.
  QTest::newRow("soffice styles") << "styles.rtf"
                                  << "Plain words then BoldWord and ItalicWord and UnderWord and StruckWord.\n"
                                     "BoldItalic then RedWord and Highlighted.\nBigWord MonoWord xSupWord HSubWord"
                                  << QStringList{} << QStringList{"!b:Plain",           "b:BoldWord",
                                                                  "!i:BoldWord",        "i:ItalicWord",
                                                                  "u:UnderWord",        "s:StruckWord",
                                                                  "b:BoldItalic",       "i:BoldItalic",
                                                                  "fg:RedWord=#ff0000", "bg:Highlighted=#ffff00",
                                                                  "fs:BigWord=20",      "ff:MonoWord=Courier New",
                                                                  "sup:SupWord",        "sub:SubWord",
                                                                  "!sup:HSub"};
  // Lengths are in pixels at 15 twips each, so the 96 of block 4 is 1440 twips, one inch.
  QTest::newRow("soffice alignment") << "align.rtf"
                                     << ""
                                     << QStringList{"LeftPara text.\nCenterPara text.\nRightPara text.\nJustifyPara"}
                                     << QStringList{"align:0=left", "align:1=center", "align:2=right",
                                                    "align:3=justify", "li:4=96"};
  QTest::newRow("soffice lists")
      << "lists.rtf"
      << "Before lists.\nBulletOne\nBulletTwo\nNestedBullet\nDecimalOne\nDecimalTwo\nLowerAlphaOne\nUpperAlphaOne\n"
         "LowerRomanOne\nUpperRomanOne\nAfter lists."
      << QStringList{}
      << QStringList{"nolist:0",          "list:1=disc",       "samelist:1,2",      "indent:3=2",
                     "list:4=decimal",    "samelist:4,5",      "list:6=loweralpha", "list:7=upperalpha",
                     "list:8=lowerroman", "list:9=upperroman", "nolist:10"};
  // The note's text follows the body as blocks of its own. Its number 1 occurs twice, so the
  // superscript fact asks for "1 here", which is found only at the mark in the body.
  QTest::newRow("soffice list starts and footnote")
      << "starts.rtf"
      << "Before lists.\nFifthItem\nSixthItem\nBetween lists.\nGammaItem\nBody with a note1 here.\n"
         "1\tFootnoteText words."
      << QStringList{} << QStringList{"list:1=decimal",    "start:1=5", "samelist:1,2", "nolist:3",
                                      "list:4=loweralpha", "start:4=3", "sup:1 here",   "nolist:6"};
  QTest::newRow("soffice unicode")
      << "unicode.rtf"
      << QString::fromUtf8(
             "Café € “quoted” – dash\nΕλληνικά κείμενο\nРусский текст\nČeština řeč\n日本語のテキスト\n"
             "Emoji 😀 end")
      << QStringList{} << QStringList{};
  QTest::newRow("soffice plain text") << "plain.rtf"
                                      << QString::fromUtf8(
                                             "First line of plain text\nZweite Zeile mit Umlauten äöü\nТретья строка")
                                      << QStringList{} << QStringList{"blocks=3"};
  QTest::newRow("pandoc styles")
      << "pandoc-styles.rtf"
      << QString::fromUtf8(
             "Plain words then BoldWord and ItalicWord and StruckWord.\nUnicode: Café € Ελληνικά Русский 日本語 😀\n"
             "HeadingWord")
      << QStringList{}
      << QStringList{"!b:Plain", "b:BoldWord", "i:ItalicWord", "s:StruckWord", "b:HeadingWord", "fs:HeadingWord=18"};
  // Here the bullets and numbers are expected as plain text before a tab, with a hanging indent of
  // 24 pixels and a tab stop to match, and not as lists.
  QTest::newRow("pandoc lists")
      << "pandoc-lists.rtf"
      << QString::fromUtf8("Before lists.\n•\tBulletOne\n•\tBulletTwo\n1.\tDecimalOne\n2.\tDecimalTwo\nAfter lists.")
      << QStringList{} << QStringList{"li:1=24", "fi:1=-24", "tabs:1=24L"};
  // In the text, | parts cells, / parts rows, < is a cell covered from the left and ^ one covered
  // from above. Spans are rows by columns: 0@1,0=1x2 says that in table 0 the cell at row 1,
  // column 0 is one row high and two columns wide.
  QTest::newRow("soffice table")
      << "tables.rtf"
      << "Before the table.\n[Book|Chapter|Verse/Across two|<|Down two/John|3|^]\nAfter the table." << QStringList{}
      << QStringList{"tables=1",          "widths:0=129,168,209", "padding:0=4",
                     "span:0@1,0=1x2",    "span:0@1,2=2x1",       "cellbg:0@0,2=#ffff00",
                     "cellbg:0@0,0=none", "border:0@0,0=1,1,1,1", "valign:0@2,1=middle",
                     "fs:Book=12"};
  // Cells count as blocks too: Book is block 1 after the opening line, so align:2 is about Chapter
  // and align:3 about Verse.
  QTest::newRow("pandoc table")
      << "pandoc-tables.rtf"
      << "Before the table.\n[Book|Chapter|Verse/Genesis|1|1/John|3|16]\n\nAfter the table." << QStringList{}
      << QStringList{
             "tables=1",       "widths:0=192,192,192", "padding:0=8",  "border:0@0,0=0,0,1,0", "border:0@1,0=0,0,0,0",
             "align:2=center", "align:3=right",        "fs:Genesis=12"};
}

void TestRtfCorpus::producers() {
  QFETCH(QString, file);
  QFETCH(QString, text);
  QFETCH(QStringList, parts);
  QFETCH(QStringList, facts);
  QFile f(qEnvironmentVariable("VS_SOURCE_DIR") + "/tests/richtext/corpus/" + file);
  QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
  QTextDocument doc;
  // readAll() gives bytes, so this takes the reader's path for files, where the code page is still
  // to be applied, and not the one for memo strings.
  vs::rtf::readRtf(f.readAll(), &doc);
  const QString got = vs::test::textOf(doc);
  if (!text.isEmpty()) QCOMPARE(got, text);
  for (const QString& part : parts) QVERIFY2(got.contains(part), qPrintable(part + " not in " + got));
  QCOMPARE(vs::test::checkFacts(doc, facts), QString());
}

QTEST_MAIN(TestRtfCorpus)
#include "test_rtfcorpus.moc"
