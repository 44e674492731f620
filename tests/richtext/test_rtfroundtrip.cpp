// Round trips: what the writer writes the reader reads back unchanged; what
// the reader read the writer keeps; LibreOffice reads our RTF with its text,
// character styles, alignment, list kinds and tables; Qt reads our HTML as
// its own.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QXmlStreamReader>

#include "Office.h"
#include "RtfFacts.h"
#include "shell/richtext/RichText.h"

using vs::rtf::readRtf;
using vs::rtf::writeRtf;

// The slots send documents through the RTF writer, the RTF reader, the HTML writer and
// LibreOffice, then compare what arrives with what was sent. fillRich and fillTables build the
// documents that several slots share, and later checks look up their marker words, so a changed
// word there needs the expected values changed too. Slots ending in _data add rows, and the slot
// of the same name runs once per row. Each run builds its own documents, so no slot depends on
// another having run first. A failed QVERIFY or QCOMPARE leaves the slot at once, which is why
// size checks come before the loops that index.
class TestRtfRoundTrip : public QObject {
  Q_OBJECT
 private slots:
  void writeThenRead_data();
  void writeThenRead();
  void readThenWrite_data();
  void readThenWrite();
  void outputIsAsciiRtf();
  void pnFallbackAlone();
  void longListKeepsNumbering();
  void libreOfficeReadsOurRtf();
  void libreOfficeReadsOurTables();
  void qtReadsOurHtmlAsItsOwn_data();
  void qtReadsOurHtmlAsItsOwn();
};

namespace {

// Letters are looked up with contains, so their order does not matter and other letters are
// ignored: "bius" sets all four properties, while an empty string gives a default format.
QTextCharFormat style(const char* flags) {
  QTextCharFormat f;
  const QByteArray s(flags);
  if (s.contains('b')) f.setFontWeight(QFont::Bold);
  if (s.contains('i')) f.setFontItalic(true);
  if (s.contains('u')) f.setFontUnderline(true);
  if (s.contains('s')) f.setFontStrikeOut(true);
  return f;
}

void paragraph(QTextCursor& c, bool first, Qt::Alignment align, QList<QPair<QString, QTextCharFormat>> runs) {
  QTextBlockFormat bf;
  bf.setAlignment(align);
  // A new QTextDocument already holds one empty block. The first paragraph formats that block,
  // because inserting another would leave an empty paragraph at the top.
  if (first)
    c.setBlockFormat(bf);
  else
    c.insertBlock(bf, QTextCharFormat());
  for (const auto& [text, fmt] : runs) c.insertText(text, fmt);
}

// Every call makes a list of its own, even when the style equals that of the call before. The
// cursor must already stand in some paragraph, since each item begins by inserting a block after
// it.
void listItems(QTextCursor& c, QTextListFormat::Style s, int indent, const QStringList& items, int start = 1) {
  QTextList* list = nullptr;
  for (const QString& item : items) {
    // The default block format carries no list membership, so the first item of a new list does
    // not stay in the list before it.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(item);
    if (list) {
      // Adding the block to the existing list, instead of creating another, is what lets the
      // numbers run on from item to item.
      list->add(c.block());
    } else {
      QTextListFormat lf;
      lf.setStyle(s);
      lf.setIndent(indent);
      // The start number travels as a custom property on the list format. It is left unset for 1,
      // so a list without the property counts from 1.
      if (start != 1) lf.setProperty(vs::rtf::kListStartProperty, start);
      list = c.createList(lf);
    }
  }
}

// A document with every fact the writer writes.
void fillRich(QTextDocument* doc) {
  QTextCursor c(doc);
  // Plain spaces separate the styled words, so each format covers exactly one word and
  // libreOfficeReadsOurRtf can find that word as the first of its span.
  paragraph(c, true, Qt::AlignLeft,
            {{"Plain ", {}},
             {"BoldWord", style("b")},
             {" ", {}},
             {"ItalicWord", style("i")},
             {" ", {}},
             {"UnderWord", style("u")},
             {" ", {}},
             {"StruckWord", style("s")},
             {" ", {}},
             {"AllFour", style("bius")}});
  QTextCharFormat big, mono, red, marked, sup, sub, cyr;
  big.setFontPointSize(20);
  mono.setFontFamilies({"Courier New"});
  // RTF gives font sizes in half points, so 9.5 can be written exactly, as 19.
  mono.setFontPointSize(9.5);
  red.setForeground(QColor(200, 10, 20));
  marked.setBackground(QColor(Qt::yellow));
  sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  cyr.setFontFamilies({"Arial"});
  cyr.setProperty(vs::rtf::kFontCharsetProperty, 204);
  paragraph(c, false, Qt::AlignHCenter,
            {{"BigWord ", big},
             {"MonoWord ", mono},
             {"RedWord ", red},
             {"Marked", marked},
             {" x", {}},
             {"2", sup},
             {" H", {}},
             {"2", sub},
             {"O ", {}},
             {QString::fromUtf8("Кириллица é"), cyr}});
  // One paragraph mixes characters that code page 1252 holds, letters outside it, a character
  // needing two UTF-16 units, a no-break space, and the braces and backslash that RTF itself uses
  // as syntax and that must be escaped.
  paragraph(c, false, Qt::AlignRight,
            {{QString::fromUtf8("Right: € “quotes” — Ελληνικά 日本語 😀 a\u00a0b {braces} back\\slash"), {}}});
  paragraph(c, false, Qt::AlignJustify, {{"Justified text\twith a tab", {}}});
  QTextBlockFormat indented;
  // The two side margins differ, and so do the top and bottom ones, so a swapped pair would show
  // up as a difference. The negative text indent makes the first line hang to the left of the
  // others.
  indented.setLeftMargin(48);
  indented.setRightMargin(24);
  indented.setTextIndent(-12);
  indented.setTopMargin(8);
  indented.setBottomMargin(4);
  indented.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(240, QTextOption::RightTab),
                            QTextOption::Tab(300, QTextOption::CenterTab)});
  c.insertBlock(indented, QTextCharFormat());
  // The line separator breaks the line inside the paragraph, so both lines stay in one block and
  // share its margins and tabs.
  c.insertText(QString("Indented\tand tabbed") + QChar(QChar::LineSeparator) + "second line");
  listItems(c, QTextListFormat::ListDisc, 1, {"DiscOne", "DiscTwo"});
  // Indent 2 puts this list one level deeper, and the square list that follows returns to level 1.
  listItems(c, QTextListFormat::ListCircle, 2, {"CircleNested"});
  listItems(c, QTextListFormat::ListSquare, 1, {"SquareOne"});
  listItems(c, QTextListFormat::ListDecimal, 1, {"DecimalOne", "DecimalTwo"});
  listItems(c, QTextListFormat::ListLowerAlpha, 1, {"LowerAlphaOne"});
  listItems(c, QTextListFormat::ListUpperAlpha, 1, {"UpperAlphaOne"});
  listItems(c, QTextListFormat::ListLowerRoman, 1, {"LowerRomanOne"});
  listItems(c, QTextListFormat::ListUpperRoman, 1, {"UpperRomanOne"});
  // With start 5 the two items are numbered 5 and 6, and the Roman list below starts at 4, which
  // is "iv". outputIsAsciiRtf and libreOfficeReadsOurRtf look for these labels.
  listItems(c, QTextListFormat::ListDecimal, 1, {"FifthItem", "SixthItem"}, 5);
  listItems(c, QTextListFormat::ListLowerRoman, 1, {"FourthItem"}, 4);
  c.insertBlock(QTextBlockFormat(), QTextCharFormat());
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // The image format refers to the picture by name only, so the pixels must be stored in the
  // document under that same name.
  doc->addResource(QTextDocument::ImageResource, QUrl("mem:blue"), image);
  QTextImageFormat img;
  img.setName("mem:blue");
  // The shown size is ten times the pixel size, 40 by 30 against 4 by 3, so a size taken from the
  // pixels alone would be noticed.
  img.setWidth(40);
  img.setHeight(30);
  c.insertText("Picture ");
  c.insertImage(img);
  c.insertBlock(QTextBlockFormat(), QTextCharFormat());  // an empty last paragraph
}

// Only the top and bottom edges are set. The left and right ones stay at their defaults, so a
// border spread to all four sides would count as a difference.
QTextTableCellFormat borders(qreal top, qreal bottom, const QColor& color, QTextFrameFormat::BorderStyle style) {
  QTextTableCellFormat f;
  f.setTopBorder(top);
  f.setTopBorderStyle(style);
  f.setTopBorderBrush(color);
  f.setBottomBorder(bottom);
  f.setBottomBorderStyle(style);
  f.setBottomBorderBrush(color);
  return f;
}

// Tables as RTF holds them: fixed widths, the left edge and gap, cells merged
// across and down, borders, shading, vertical alignment, a nested table and
// cells of several paragraphs.
void fillTables(QTextDocument* doc) {
  QTextCursor c(doc);
  c.insertText("Before the table.");
  QTextTableFormat tf;
  // The table has no border of its own, so the visible edges come from the cell formats set
  // further down.
  tf.setBorder(0);
  tf.setBorderCollapse(true);
  tf.setCellSpacing(0);
  tf.setCellPadding(7.2);
  // The margin is the cell padding negated, -7.2 + 7.2 = 0. It also checks that a negative left
  // edge survives.
  tf.setLeftMargin(-7.2);
  tf.setAlignment(Qt::AlignHCenter);
  tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 120),
                                QTextLength(QTextLength::FixedLength, 80)});
  QTextTable* t = c.insertTable(3, 3, tf);
  // The arguments are row, column, rows and columns. This call joins columns 0 and 1 of row 1, and
  // the next joins rows 1 and 2 of column 2, so the texts below go to (1, 0) and (1, 2) and none
  // to (1, 1) or (2, 2).
  t->mergeCells(1, 0, 1, 2);
  t->mergeCells(1, 2, 2, 1);
  // The returned cursor stands behind the inserted text, so a caller can go on writing in the same
  // cell, as is done for "John" and "Inner".
  auto put = [t](int r, int col, const QString& text, const QTextCharFormat& f = {}) {
    QTextCursor at = t->cellAt(r, col).firstCursorPosition();
    at.insertText(text, f);
    return at;
  };
  put(0, 0, "Book", style("b"));
  put(0, 1, "Chapter");
  put(0, 2, "Verse");
  put(1, 0, "Across two");
  put(1, 2, "Down two");
  QTextCursor john = put(2, 0, "John");
  john.insertBlock();
  john.insertText("and more");
  QTextCursor inner = put(2, 1, "Inner");
  inner.insertBlock();
  // The nested table keeps the padding, spacing and collapsed borders of the outer one and
  // replaces what fits only the outer one. Its columns take 40 + 50 = 90, which leaves room in the
  // 120 wide column around it.
  QTextTableFormat nested = tf;
  nested.setLeftMargin(0);
  nested.setAlignment(Qt::AlignLeft);
  nested.setColumnWidthConstraints(
      {QTextLength(QTextLength::FixedLength, 40), QTextLength(QTextLength::FixedLength, 50)});
  QTextTable* n = inner.insertTable(1, 2, nested);
  n->cellAt(0, 0).firstCursorPosition().insertText("x");
  n->cellAt(0, 1).firstCursorPosition().insertText("y");
  // The top border is 2 wide and the bottom one 1, so exchanged edges would be seen.
  QTextTableCellFormat head = borders(2, 1, Qt::red, QTextFrameFormat::BorderStyle_Double);
  t->cellAt(0, 0).setFormat(head);
  QTextTableCellFormat shaded = borders(1, 1, Qt::black, QTextFrameFormat::BorderStyle_Solid);
  shaded.setBackground(QColor(Qt::yellow));
  shaded.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  t->cellAt(0, 2).setFormat(shaded);
  QTextTableCellFormat low;
  low.setVerticalAlignment(QTextCharFormat::AlignBottom);
  t->cellAt(1, 2).setFormat(low);
  QTextCursor after = t->lastCursorPosition();
  // The last cursor position is still inside the last cell. One block further is the paragraph
  // behind the table.
  after.movePosition(QTextCursor::NextBlock);
  after.insertText("After the table.");
}

}  // namespace

// The first text is the row's name in the test log; the second is the key that picks a branch in
// writeThenRead. The key "empty" matches no branch there, so that row tests an untouched document.
void TestRtfRoundTrip::writeThenRead_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("every fact") << "rich";
  QTest::newRow("from HTML") << "html";
  QTest::newRow("plain text") << "plain";
  QTest::newRow("empty") << "empty";
  QTest::newRow("tables") << "tables";
  QTest::newRow("table from HTML") << "html table";
  QTest::newRow("table first") << "table first";
}

void TestRtfRoundTrip::writeThenRead() {
  QFETCH(QString, kind);
  QTextDocument doc;
  if (kind == "rich") fillRich(&doc);
  if (kind == "html")
    doc.setHtml(
        "<h1>Title</h1><p>Some <b>bold</b>, <i>italic</i> and <span style='color:#008000'>green</span>.</p>"
        "<ul><li>one</li><li>two<ol type='I'><li>nested</li></ol></li></ul><p align='right'>end</p>");
  // Each newline starts a new block, which makes four: "line one", an empty one, the line with the
  // tab, and an empty last one.
  if (kind == "plain") doc.setPlainText("line one\n\nline three\twith tab\n");
  if (kind == "tables") fillTables(&doc);
  // The first table has three columns: A1 plus B1 across two, then A2 down two rows beside B2 and
  // a list, then B3 and C3. A second table follows it directly, with no text between them to keep
  // them apart.
  if (kind == "html table")
    doc.setHtml(
        "<p>Intro</p><table border=1 cellpadding=3><tr><td width=80>A1</td><td colspan=2 bgcolor=#ffff00>B1</td></tr>"
        "<tr><td rowspan=2>A2</td><td>B2</td><td><ul><li>item</li><li>next</li></ul></td></tr>"
        "<tr><td>B3</td><td>C3</td></tr></table><table><tr><td>second</td></tr></table>");
  if (kind == "table first") doc.setHtml("<table><tr><td>only</td><td>cells</td></tr></table>");
  QTextDocument back;
  readRtf(writeRtf(doc), &back);
  // formatDifferences returns its findings as text, so an empty string means equal, and a failure
  // prints what differs.
  QCOMPARE(vs::test::formatDifferences(doc, back), QString());
}

void TestRtfRoundTrip::readThenWrite_data() {
  QTest::addColumn<QString>("file");
  const QDir corpus(qEnvironmentVariable("VS_SOURCE_DIR") + "/tests/richtext/corpus");
  for (const QString& f : corpus.entryList({"*.rtf"}, QDir::Files, QDir::Name))
    QTest::newRow(qPrintable(f)) << corpus.filePath(f);
  // The prefix keeps the row names apart if both folders hold a file of the same name.
  const QDir seeds(qEnvironmentVariable("VS_SOURCE_DIR") + "/fuzz/corpus");
  for (const QString& f : seeds.entryList({"*.rtf"}, QDir::Files, QDir::Name))
    QTest::newRow(qPrintable("seed " + f)) << seeds.filePath(f);
}

// Two readings are compared, not the file with our output. Whatever the reader leaves out of the
// file is absent from both documents and does not count as a difference.
void TestRtfRoundTrip::readThenWrite() {
  QFETCH(QString, file);
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QTextDocument first;
  readRtf(f.readAll(), &first);
  QTextDocument second;
  readRtf(writeRtf(first), &second);
  QCOMPARE(vs::test::formatDifferences(first, second), QString());
}

void TestRtfRoundTrip::outputIsAsciiRtf() {
  QTextDocument doc;
  fillRich(&doc);
  // The last loop proves that every character is below 0x80. The LibreOffice slots rely on this
  // when they turn the text into bytes with toLatin1.
  const QString rtf = writeRtf(doc);
  QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
  QVERIFY(rtf.contains("{\\fonttbl") && rtf.contains("{\\colortbl") && rtf.contains("{\\*\\listtable"));
  QVERIFY(rtf.contains("\\pntext") && rtf.contains("{\\*\\pn"));
  QVERIFY(rtf.contains("\\u-10179?\\u-8704?"));  // 😀 as two UTF-16 units
  QVERIFY(rtf.contains("\\'80"));                // € is in code page 1252
  // A list counting from 5 says so in both list forms.
  QVERIFY(rtf.contains("\\levelstartat5") && rtf.contains("\\pnstart5"));
  QVERIFY(rtf.contains("{\\pntext\\f0 6.\\tab}") && rtf.contains("{\\pntext\\f0 iv.\\tab}"));
  QVERIFY(rtf.endsWith('}'));
  for (QChar c : rtf) QVERIFY2(c.unicode() < 0x80, qPrintable(QString("non-ASCII ") + c));
}

void TestRtfRoundTrip::pnFallbackAlone() {
  // A reader that knows no list table reads our \\pn fallback to the same lists.
  QTextDocument doc;
  fillRich(&doc);
  QString rtf = writeRtf(doc);
  // A group that opens with \* and an unknown word is skipped by RTF readers. Renaming the two
  // words therefore hides both tables while the braces stay balanced.
  rtf.replace("\\*\\listtable", "\\*\\nolisttable").replace("\\*\\listoverridetable", "\\*\\nooverridetable");
  QTextDocument back;
  readRtf(rtf, &back);
  QCOMPARE(vs::test::formatDifferences(doc, back), QString());
}

void TestRtfRoundTrip::longListKeepsNumbering() {
  // The reader splits very long lists; the numbering must run on across the split.
  QString rtf = "{\\rtf1 ";
  // Every paragraph repeats the same start. It is the start of the whole list and not the number
  // of that item, so the reader must not begin again at 3 each time.
  for (int i = 0; i < 1500; ++i) rtf += "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3}item\\par ";
  QTextDocument doc;
  readRtf(rtf + "}", &doc);
  const QString written = writeRtf(doc);
  // The last of 1500 items counted from 3 has the number 3 + 1500 - 1 = 1502. The list never holds
  // a 1, so a label "1." would mean that the count had begun afresh.
  QVERIFY(written.contains("{\\pntext\\f0 1502.\\tab}"));
  QVERIFY(!written.contains("{\\pntext\\f0 1.\\tab}"));
}

namespace {

// Text properties by style name, from an ODF styles or content XML part.
struct OdfStyle {
  // An empty string means that the style does not set the property, and readOdt then asks the
  // parent style.
  QString parent, bold, italic, underline, align;
};

// Both maps are added to and never cleared, so readOdt can call this for two parts in turn. A
// property set again under the same style name takes the later value.
void readStyles(const QByteArray& xml, QHash<QString, OdfStyle>* styles, QHash<QString, QString>* listKinds) {
  QXmlStreamReader r(xml);
  // Properties arrive as elements of their own after the start tag of their style, so the name
  // last seen has to be remembered. Properties that come before the first named style are skipped.
  QString current, list;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement()) continue;
    const auto a = r.attributes();
    if (r.name() == u"style") {
      current = a.value("style:name").toString();
      (*styles)[current].parent = a.value("style:parent-style-name").toString();
    } else if (r.name() == u"text-properties" && !current.isEmpty()) {
      OdfStyle& s = (*styles)[current];
      if (a.hasAttribute("fo:font-weight")) s.bold = a.value("fo:font-weight").toString();
      if (a.hasAttribute("fo:font-style")) s.italic = a.value("fo:font-style").toString();
      // An explicit "none" is stored as it is. Being not empty, it stops the search in the
      // parents, so a style can switch off an inherited underline.
      if (a.hasAttribute("style:text-underline-style")) s.underline = a.value("style:text-underline-style").toString();
    } else if (r.name() == u"paragraph-properties" && !current.isEmpty()) {
      if (a.hasAttribute("fo:text-align")) (*styles)[current].align = a.value("fo:text-align").toString();
    } else if (r.name() == u"list-style") {
      // Only level 1 of the list style is recorded below, either as "bullet" or as its number
      // format, such as "1", "a" or "I".
      list = a.value("style:name").toString();
    } else if ((r.name() == u"list-level-style-bullet" || r.name() == u"list-level-style-number") &&
               a.value("text:level") == u"1") {
      (*listKinds)[list] = r.name() == u"list-level-style-bullet" ? "bullet" : a.value("style:num-format").toString();
    }
  }
}

// Inserting a word a second time replaces its first entry, so a word that the tests look up must
// begin only one span or paragraph in the document.
struct OdfFacts {
  QHash<QString, QString> wordStyle;  // first word of each span or paragraph: "b i u align"
  QHash<QString, QString> wordList;   // first word of each list item: its list kind
};

OdfFacts readOdt(const QString& odt) {
  auto part = [&](const char* name) { return vs::test::odfPart(odt, name); };
  QHash<QString, OdfStyle> styles;
  QHash<QString, QString> listKinds;
  // Styles from both parts go into the same maps before the text is walked, since a style in
  // content.xml can name a parent that is defined in styles.xml.
  readStyles(part("styles.xml"), &styles, &listKinds);
  const QByteArray content = part("content.xml");
  readStyles(content, &styles, &listKinds);
  // The nearest style that sets the property wins. An unknown name yields an empty style without a
  // parent, which ends the search, and the limit of ten steps ends it if parents refer to each
  // other in a circle.
  auto resolve = [&](QString name, QString OdfStyle::*field) {
    for (int depth = 0; depth < 10 && !name.isEmpty(); ++depth) {
      const OdfStyle s = styles.value(name);
      if (!(s.*field).isEmpty()) return s.*field;
      name = s.parent;
    }
    return QString();
  };
  OdfFacts facts;
  QXmlStreamReader r(content);
  // styleStack gets one entry for each open element, an empty one if it names no style, so that
  // each end tag can remove exactly one. Its last entry belongs to the element directly around the
  // text.
  QStringList styleStack, listStack;
  QString paraStyle;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const QString name = r.attributes().value("text:style-name").toString();
      if (r.name() == u"p" || r.name() == u"h") paraStyle = name;
      // A nested list without a style name takes the one of the list around it. With no list open,
      // the index is -1 and value returns an empty string.
      if (r.name() == u"list") listStack << (name.isEmpty() ? listStack.value(listStack.size() - 1) : name);
      styleStack << name;
    } else if (r.isEndElement()) {
      if (r.name() == u"list") listStack.removeLast();
      styleStack.removeLast();
    } else if (r.isCharacters() && !r.isWhitespace()) {
      // Only the first word becomes the key: "BigWord " is stored as "BigWord", and the
      // right-aligned paragraph as "Right:".
      const QString word = r.text().toString().trimmed().section(' ', 0, 0);
      const QString span = styleStack.value(styleStack.size() - 1);
      // The span is asked first and the paragraph only if the span and its parents say nothing.
      // Alignment is a matter of paragraphs, so it is resolved from paraStyle alone.
      auto prop = [&](QString OdfStyle::*field) {
        const QString v = resolve(span, field);
        return v.isEmpty() ? resolve(paraStyle, field) : v;
      };
      QStringList s;
      if (prop(&OdfStyle::bold) == "bold") s << "b";
      if (prop(&OdfStyle::italic) == "italic") s << "i";
      if (!prop(&OdfStyle::underline).isEmpty() && prop(&OdfStyle::underline) != "none") s << "u";
      s << resolve(paraStyle, &OdfStyle::align);
      facts.wordStyle.insert(word, s.join(' '));
      // The "?" marks a word inside a list whose style was not found, which keeps it distinct from
      // a word that is in no list and has no entry.
      if (!listStack.isEmpty()) facts.wordList.insert(word, listKinds.value(listStack.last(), "?"));
    }
  }
  return facts;
}

}  // namespace

void TestRtfRoundTrip::libreOfficeReadsOurRtf() {
  QTemporaryDir dir;
  QTextDocument doc;
  fillRich(&doc);
  const QString rtfPath = dir.filePath("ours.rtf");
  QFile out(rtfPath);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(writeRtf(doc).toLatin1());
  // Closing writes out what is still buffered, so LibreOffice finds the complete file.
  out.close();
  // The profile lies inside the temporary folder and serves both conversions, so the user's own
  // LibreOffice settings are not involved.
  const QString profile = dir.filePath("profile");
  QVERIFY(vs::test::sofficeConvert(rtfPath, "txt:Text (encoded):UTF8", dir.path(), profile));
  QVERIFY(vs::test::sofficeConvert(rtfPath, "odt", dir.path(), profile));

  QFile txt(dir.filePath("ours.txt"));
  QVERIFY(txt.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(txt.readAll());
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    // The picture is a placeholder character in the block text and has no counterpart in the text
    // export, so it is removed. The line break inside a paragraph is exported as a newline.
    const QString line = b.text().remove(QChar::ObjectReplacementCharacter).replace(QChar::LineSeparator, '\n');
    QVERIFY2(text.contains(line), qPrintable(line + " missing in " + text));
  }
  // LibreOffice writes list labels into its text export.
  for (const char* item :
       {"• DiscOne", "◦ CircleNested", "1. DecimalOne", "2. DecimalTwo", "a. LowerAlphaOne", "A. UpperAlphaOne",
        "i. LowerRomanOne", "I. UpperRomanOne", "5. FifthItem", "6. SixthItem", "iv. FourthItem"})
    QVERIFY2(text.contains(QString::fromUtf8(item)), item);

  const OdfFacts odf = readOdt(dir.filePath("ours.odt"));
  // ODF calls left "start" and right "end". Strikeout is not collected by readStyles, so "AllFour"
  // shows only three letters.
  const QHash<QString, QString> expectedStyle{
      {"Plain", "start"},         {"BoldWord", "b start"}, {"ItalicWord", "i start"}, {"UnderWord", "u start"},
      {"AllFour", "b i u start"}, {"BigWord", "center"},   {"Right:", "end"},         {"Justified", "justify"}};
  for (auto it = expectedStyle.begin(); it != expectedStyle.end(); ++it)
    QCOMPARE(odf.wordStyle.value(it.key(), "absent"), it.value());
  const QHash<QString, QString> expectedList{
      {"DiscOne", "bullet"},  {"CircleNested", "bullet"}, {"SquareOne", "bullet"}, {"DecimalOne", "1"},
      {"LowerAlphaOne", "a"}, {"UpperAlphaOne", "A"},     {"LowerRomanOne", "i"},  {"UpperRomanOne", "I"}};
  for (auto it = expectedList.begin(); it != expectedList.end(); ++it)
    QCOMPARE(odf.wordList.value(it.key(), "absent"), it.value());
  // A paragraph ahead of the lists must not be drawn into one.
  QVERIFY(!odf.wordList.contains("Plain"));
}

void TestRtfRoundTrip::libreOfficeReadsOurTables() {
  // The same rows, columns, cells and column widths, nested table included.
  QTemporaryDir dir;
  QTextDocument doc;
  fillTables(&doc);
  const QString rtfPath = dir.filePath("tables.rtf");
  QFile out(rtfPath);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(writeRtf(doc).toLatin1());
  out.close();
  QVERIFY(vs::test::sofficeConvert(rtfPath, "txt:Text (encoded):UTF8", dir.path(), dir.filePath("profile")));
  QVERIFY(vs::test::sofficeConvert(rtfPath, "odt", dir.path(), dir.filePath("profile")));
  QCOMPARE(vs::test::textLines(dir.filePath("tables.txt")), vs::test::officeTextLines(doc));
  const QList<vs::test::OdfTable> tables = vs::test::odfTables(dir.filePath("tables.odt"));
  // The tables are matched by index, so the counts must agree before the loop asks our document
  // for table i.
  QCOMPARE(tables.size(), vs::test::tableCount(doc));
  for (int i = 0; i < tables.size(); ++i) {
    QCOMPARE(tables[i].text, vs::test::tableText(doc, i));
    const QList<int> ours = vs::test::columnTwips(doc, i);
    QCOMPARE(tables[i].widths.size(), ours.size());
    // Widths are compared in twips and may differ by one, which leaves room for rounding during
    // the conversion.
    for (int c = 0; c < ours.size(); ++c)
      QVERIFY2(qAbs(tables[i].widths[c] - ours[c]) <= 1,
               qPrintable(QString("table %1 column %2: %3 | %4").arg(i).arg(c).arg(tables[i].widths[c]).arg(ours[c])));
  }
}

void TestRtfRoundTrip::qtReadsOurHtmlAsItsOwn_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("every fact") << "rich";
  QTest::newRow("tables") << "tables";
  QTest::newRow("interleaved lists") << "lists";
}

void TestRtfRoundTrip::qtReadsOurHtmlAsItsOwn() {
  // The program reads HTML with Qt (files to convert, pasting): our HTML reads
  // as Qt's own export of the same document does.
  QFETCH(QString, kind);
  QTextDocument doc;
  if (kind == "rich") fillRich(&doc);
  if (kind == "tables") fillTables(&doc);
  if (kind == "lists") vs::test::fillLists(&doc);
  QTextDocument fromOurs, fromQts;
  // The yardstick is Qt's own export read back, not the document itself, because facts that Qt's
  // HTML cannot carry are lost from that too.
  fromOurs.setHtml(vs::rtf::writeHtml(doc));
  fromQts.setHtml(doc.toHtml());
  QCOMPARE(vs::test::formatDifferences(fromQts, fromOurs), QString());
}

QTEST_MAIN(TestRtfRoundTrip)
#include "test_rtfroundtrip.moc"
