// vellumstone-cli convert, run as the program: every pair of formats, the
// rewrite of an RTF file, and unreadable input.
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "Office.h"
#include "RtfFacts.h"
#include "shell/richtext/RichText.h"

// QtTest calls the private slots in the order declared, a _data slot just before its test. The
// tests share the files in dir_: rtfRewriteKeepsFormatting() copies the corpus to lists.rtf, and
// QFile::copy() does not overwrite, so it has to run before htmlListsReadAsShown() writes a file
// of that name. failures() checks that its outputs do not exist, so other tests must not use those
// names.
class TestConvert : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void formats_data();
  void formats();
  void rtfRewriteKeepsFormatting();
  void textOutputKeepsListLabels();
  void tables_data();
  void tables();
  void htmlListsReadAsShown();
  void textWithoutSizeIsTwelvePoints();
  void failures_data();
  void failures();

 private:
  // code is -1 when waiting for the program failed; no test expects that value, so such a run
  // fails its comparison.
  struct Run {
    int code;
    QString err;
  };
  Run convert(const QString& in, const QString& out);
  QString write(const QString& name, const QByteArray& content);
  QByteArray read(const QString& name);

  QTemporaryDir dir_;
  QString cli_;
};

namespace {

// The first paragraph is centred and partly bold, with é as a Windows-1252 byte and € as a Unicode
// escape. \pard ends the centring, so the second paragraph is left aligned.
const char kRtf[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\qc \\b Bold\\b0  caf\\'e9 \\u8364?\\par\\pard Second}";

}  // namespace

void TestConvert::initTestCase() {
  cli_ = qEnvironmentVariable("VS_BINARY_DIR") + "/src/cli/vellumstone-cli";
  // When this fails QtTest does not run the test functions, so a missing program is reported once.
  QVERIFY2(QFile::exists(cli_), qPrintable(cli_));
}

TestConvert::Run TestConvert::convert(const QString& in, const QString& out) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");  // the command chooses the offscreen platform itself
  p.setProcessEnvironment(env);
  p.start(cli_, {"convert", dir_.filePath(in), dir_.filePath(out)});
  if (!p.waitForFinished(60000)) return {-1, "timed out"};
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// Opening for writing empties an existing file of that name. f is closed, and so flushed, on
// return, before the program reads it.
QString TestConvert::write(const QString& name, const QByteArray& content) {
  QFile f(dir_.filePath(name));
  f.open(QIODevice::WriteOnly);
  f.write(content);
  return f.fileName();
}

// A missing file reads as empty and so shows up as a mismatch in the caller's comparison.
QByteArray TestConvert::read(const QString& name) {
  QFile f(dir_.filePath(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestConvert::formats_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("out");
  QTest::addColumn<bool>("boldKept");
  const QByteArray html = QString::fromUtf8("<p align=center><b>Bold</b> café €</p><p>Second</p>").toUtf8();
  const QByteArray text = QString::fromUtf8("Bold café €\nSecond").toUtf8();
  // boldKept is true where both formats can hold formatting; plain text on either side loses it.
  QTest::newRow("rtf to html") << "a.rtf" << QByteArray(kRtf) << "a.html" << true;
  QTest::newRow("rtf to txt") << "b.rtf" << QByteArray(kRtf) << "b.txt" << false;
  QTest::newRow("rtf to rtf") << "c.rtf" << QByteArray(kRtf) << "c-out.rtf" << true;
  QTest::newRow("html to rtf") << "d.html" << html << "d.rtf" << true;
  QTest::newRow("html to txt") << "e.htm" << html << "e.txt" << false;
  QTest::newRow("txt to rtf") << "f.txt" << text << "f.rtf" << false;
  QTest::newRow("txt to html") << "g.txt" << text << "g.html" << false;
  // These bytes are not valid UTF-8: e9 and 80 are é and € in Windows-1252, so the expected text
  // needs that encoding recognised. The CRLF has to become a single paragraph break.
  QTest::newRow("1252 txt to rtf") << "h.txt" << QByteArray("Bold caf\xe9 \x80\r\nSecond") << "h.rtf" << false;
}

void TestConvert::formats() {
  QFETCH(QString, in);
  QFETCH(QByteArray, content);
  QFETCH(QString, out);
  QFETCH(bool, boldKept);
  write(in, content);
  const Run r = convert(in, out);
  QCOMPARE(r.code, 0);
  const QByteArray result = read(out);
  QTextDocument doc;
  if (out.endsWith(".rtf")) {
    QVERIFY(vs::rtf::isRtf(result));
    vs::rtf::readRtf(result, &doc);
  } else if (out.endsWith(".html")) {
    doc.setHtml(QString::fromUtf8(result));
  } else {
    doc.setPlainText(QString::fromUtf8(result));
  }
  QCOMPARE(doc.toPlainText().remove('\r'), QString::fromUtf8("Bold café €\nSecond"));
  // !b:caf shows that bold ended after the first word, and align:1=left that the centring did not
  // spill into the second paragraph.
  if (boldKept) QCOMPARE(vs::test::checkFacts(doc, {"b:Bold", "!b:caf", "align:0=center", "align:1=left"}), QString());
}

void TestConvert::rtfRewriteKeepsFormatting() {
  // The corpus file written by LibreOffice, rewritten, reads as the original did.
  const QString corpus = qEnvironmentVariable("VS_SOURCE_DIR") + "/tests/richtext/corpus/lists.rtf";
  QFile::copy(corpus, dir_.filePath("lists.rtf"));
  QCOMPARE(convert("lists.rtf", "lists-out.rtf").code, 0);
  QTextDocument original, rewritten;
  vs::rtf::readRtf(read("lists.rtf"), &original);
  vs::rtf::readRtf(read("lists-out.rtf"), &rewritten);
  QCOMPARE(vs::test::formatDifferences(original, rewritten), QString());
}

void TestConvert::textOutputKeepsListLabels() {
  // Plain text shows each list item's label, as word processors' text export does,
  // and no object marks where pictures were.
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // \pict takes the PNG as hex digits. The picture stands inside a word, so an object mark left in
  // the output would split Picture. The first list starts at 3 and gives 3. and 4.; the roman one
  // names no start and gives I.
  write("labels.rtf",
        "{\\rtf1 Pic{\\pict\\pngblip " + png.toHex() +
            "}ture\\par\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3}Three\\par Four\\par"
            "\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Dot\\par\\pard{\\*\\pn\\pnlvlbody\\pnucrm}Roman\\par\\pard End}");
  QCOMPARE(convert("labels.rtf", "labels.txt").code, 0);
  QCOMPARE(QString::fromUtf8(read("labels.txt")),
           QString::fromUtf8("Picture\n3.\tThree\n4.\tFour\n\u2022\tDot\nI.\tRoman\nEnd"));
}

void TestConvert::tables_data() {
  // A table from LibreOffice and one from pandoc: rows as lines of tab-separated
  // cells (merged cells leave their places empty), and a <table> in HTML that
  // Qt and LibreOffice read as the same table.
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("table");
  // Across two covers two columns, so two tabs follow it. The line with John ends in a tab because
  // Down two covers its third place. In the table text these places are < and ^.
  QTest::newRow("LibreOffice") << "tables.rtf"
                               << "Before the table.\nBook\tChapter\tVerse\nAcross two\t\tDown two\nJohn\t3\t\n"
                                  "After the table."
                               << "[Book|Chapter|Verse/Across two|<|Down two/John|3|^]";
  QTest::newRow("pandoc") << "pandoc-tables.rtf"
                          << "Before the table.\nBook\tChapter\tVerse\nGenesis\t1\t1\nJohn\t3\t16\n\n"
                             "After the table."
                          << "[Book|Chapter|Verse/Genesis|1|1/John|3|16]";
}

void TestConvert::tables() {
  QFETCH(QString, file);
  QFETCH(QString, text);
  QFETCH(QString, table);
  QVERIFY(QFile::copy(qEnvironmentVariable("VS_SOURCE_DIR") + "/tests/richtext/corpus/" + file, dir_.filePath(file)));
  QCOMPARE(convert(file, file + ".txt").code, 0);
  QCOMPARE(QString::fromUtf8(read(file + ".txt")), text);
  QCOMPARE(convert(file, file + ".html").code, 0);
  const QString html = QString::fromUtf8(read(file + ".html"));
  QVERIFY(html.contains("<table"));
  QTextDocument doc;
  doc.setHtml(html);
  QCOMPARE(vs::test::tableText(doc, 0), table);
  // pandoc reads it with the same cells and spans (and writes them again), LibreOffice too.
  QTextDocument fromPandoc;
  fromPandoc.setHtml(vs::test::pandoc({"-f", "html", "-t", "html5", dir_.filePath(file + ".html")}));
  QCOMPARE(vs::test::tableText(fromPandoc, 0), table);
  QVERIFY(vs::test::sofficeConvert(dir_.filePath(file + ".html"), "odt", dir_.path(), dir_.filePath("profile"),
                                   {"--infilter=HTML (StarWriter)"}));
  // LibreOffice replaces only the last extension, so tables.rtf.html becomes tables.rtf.odt.
  const QList<vs::test::OdfTable> tables = vs::test::odfTables(dir_.filePath(file + ".odt"));
  // QCOMPARE leaves the test on failure, so tables[0] is read only when there is a table.
  QCOMPARE(tables.size(), 1);
  QCOMPARE(tables[0].text, table);
}

void TestConvert::htmlListsReadAsShown() {
  // pandoc and LibreOffice read the HTML we write with the labels the program
  // shows and the same nesting (each indents a level by four spaces; pandoc
  // does not indent the outermost).
  QTextDocument doc;
  const vs::test::ListCase lists = vs::test::fillLists(&doc);
  // The expectations below are built from lists, so its labels are pinned here first: a change in
  // fillLists() then fails at this line and not as a mismatch with another program.
  QCOMPARE(lists.labels, (QStringList{"1.", "2.", "3.", "bullet", "a.", "b.", "bullet", "bullet", "4.", "5.", "bullet",
                                      "6.", "5.", "6.", "V."}));
  write("lists.rtf", vs::rtf::writeRtf(doc).toLatin1());
  QCOMPARE(convert("lists.rtf", "lists.html").code, 0);
  const QString html = dir_.filePath("lists.html");
  QList<vs::test::ItemLabel> expectedPandoc, expectedOffice;
  for (qsizetype i = 0; i < lists.items.size(); ++i) {
    // Levels count from 1: level 1 gives an indent of 0 for pandoc and 4 for LibreOffice, level 3
    // gives 8 and 12.
    expectedPandoc << vs::test::ItemLabel{lists.labels[i], 4 * (lists.levels[i] - 1)};
    expectedOffice << vs::test::ItemLabel{lists.labels[i], 4 * lists.levels[i]};
  }
  QCOMPARE(vs::test::itemLabels(vs::test::pandoc({"-f", "html", "-t", "plain", html}), lists.items), expectedPandoc);
  // The export filter names UTF-8 because textLines() reads the file as such, bullet signs
  // included.
  QVERIFY(vs::test::sofficeConvert(html, "txt:Text (encoded):UTF8", dir_.path(), dir_.filePath("profile"),
                                   {"--infilter=HTML (StarWriter)"}));
  QCOMPARE(vs::test::itemLabels(vs::test::textLines(dir_.filePath("lists.txt")).join('\n'), lists.items),
           expectedOffice);
}

void TestConvert::textWithoutSizeIsTwelvePoints() {
  // pandoc writes no \fs: such text is 12 points, RTF's default, in HTML too.
  QVERIFY(QFile::copy(qEnvironmentVariable("VS_SOURCE_DIR") + "/tests/richtext/corpus/pandoc-styles.rtf",
                      dir_.filePath("sizes.rtf")));
  QCOMPARE(convert("sizes.rtf", "sizes.html").code, 0);
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(read("sizes.html")));
  // An fs fact finds none where text has no size of its own, so plain text has to come out of the
  // HTML with 12 set. The heading's 18 shows that 12 is not put on everything.
  QCOMPARE(vs::test::checkFacts(doc, {"fs:Plain=12", "fs:BoldWord=12", "fs:HeadingWord=18"}), QString());
}

void TestConvert::failures_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("message");
  // The input files are written before the rows run. In the rows, code 1 goes with failed reading
  // or writing or wrong content, and 2 with a path that is not a file of a known kind.
  write("notrtf.rtf", "just words");
  write("ok.rtf", kRtf);
  QTest::newRow("missing input") << "missing.rtf"
                                 << "x.txt" << 1 << "cannot read";
  QTest::newRow("rtf file without rtf") << "notrtf.rtf"
                                        << "y.txt" << 1 << "holds no RTF";
  // The name . leads to the temporary folder itself.
  QTest::newRow("folder as input") << "."
                                   << "z.txt" << 2 << "is not a .rtf";
  QTest::newRow("unwritable output") << "ok.rtf"
                                     << "no/such/dir/out.txt" << 1 << "cannot write";
  QTest::newRow("unknown extension") << "ok.rtf"
                                     << "out.doc" << 2 << "out.doc is not a .rtf, .html or .txt file";
}

void TestConvert::failures() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QFETCH(int, code);
  QFETCH(QString, message);
  const Run r = convert(in, out);
  QCOMPARE(r.code, code);
  QVERIFY2(r.err.contains(message), qPrintable(r.err));
  // A failed run must leave no output behind, not even an empty file.
  QVERIFY(!QFile::exists(dir_.filePath(out)));
}

QTEST_MAIN(TestConvert)
#include "test_convert.moc"
