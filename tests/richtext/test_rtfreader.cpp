// The RTF reader against snippets with known facts, and against broken and
// hostile input.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextDocument>

#include "RtfFacts.h"
#include "shell/richtext/RichText.h"

using vs::rtf::readRtf;

// Feeds the RTF reader small pieces of markup and compares the resulting text and formatting with
// what is expected, then feeds it damaged, oversized and cut-off input to see that it finishes and
// keeps what it could read. The data-driven tests get their rows from the function of the same
// name ending in _data, by way of QFETCH. Nearly every read goes into a fresh document, so rows
// don't depend on each other. Pictures are encoded while the tests run and pasted into the markup
// as hex, and several rows share one list table.
class TestRtfReader : public QObject {
  Q_OBJECT
 private slots:
  void facts_data();
  void facts();
  void bytesAndStringAgree();
  void hostile_data();
  void hostile();
  void tableBounds_data();
  void tableBounds();
  void everyTruncationReads();
};

namespace {

// The 3 by 2 pixels agree with the \\picw3\\pich2 written in front of this hex. RTF holds picture
// data as hex digits unless \\bin announces raw bytes.
QString tinyPngHex() {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QString::fromLatin1(png.toHex());
}

// A paragraph reaches its list in steps: \\ls names an override, the override's \\listid names the
// list, and \\ilvl picks the level, counted from 0. So \\ls2\\ilvl1 leads to listid200 and its
// second level, levelnfc4, which the rows below expect as loweralpha. Changing an id here changes
// the outcome of each row that uses the table.
const char* kListTable =
    "{\\*\\listtable"
    "{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f3}"
    "{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}}\\listid100}"
    "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}}{\\listlevel\\levelnfc2{\\leveltext\\'02\\'02.;}}\\listid200}"
    "{\\list{\\listlevel\\levelnfc3}\\listid300}{\\list{\\listlevel\\levelnfc1}\\listid400}}"
    "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid200\\ls2}{\\listoverride\\listid300\\ls3}{\\listoverride\\listid400\\ls4}}";

// A device-independent bitmap as \\dibitmap holds it: a BMP file without its
// 14-byte file header.
QString tinyDibHex(QImage::Format format) {
  // Filled as RGB32 and converted afterwards, so that Indexed8 gets a colour table with the blue
  // in it. The two formats asked for below thus give one bitmap without a palette and one with a
  // palette between header and pixels.
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  image = image.convertToFormat(format);
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return QString::fromLatin1(bmp.mid(14).toHex());
}

}  // namespace

void TestRtfReader::facts_data() {
  QTest::addColumn<QString>("rtf");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("facts");

  // Input that doesn't begin as RTF is taken literally, so its braces and backslash stay in the
  // text and the newline starts a second block.
  QTest::newRow("plain text memo") << "Hello {world} \\b\nnext"
                                   << "Hello {world} \\b\nnext" << QStringList{"blocks=2"};
  // The first space after a control word only ends the word and is dropped. That is why the markup
  // has two spaces wherever one is expected in the text.
  QTest::newRow("character styles") << "{\\rtf1\\ansi Plain \\b Bold\\b0  \\i Ital\\i0  \\ul Under\\ulnone  \\ulw "
                                       "Words\\ul0  \\strike Gone\\strike0  "
                                       "\\b\\i Both\\plain  Reset}"
                                    << "Plain Bold Ital Under Words Gone Both Reset"
                                    << QStringList{"!b:Plain", "b:Bold", "!b:Ital", "i:Ital",   "u:Under",  "u:Words",
                                                   "s:Gone",   "b:Both", "i:Both",  "!b:Reset", "!i:Reset", "!u:Reset"};
  // A closing brace restores the format from before its opening one: c is italic and still bold
  // from the outer group, d is bold alone, and e is plain again.
  QTest::newRow("groups scope formats") << "{\\rtf1 a{\\b b{\\i c}d}e}"
                                        << "abcde" << QStringList{"!b:a", "b:b", "i:c", "b:c", "!i:d", "b:d", "!b:e"};
  // \\fs counts half points, so 17 is 8.5 points, and \\fs without a number goes back to 12. Text
  // in the \\deff font is expected to carry no family of its own. The \\falt name must not end up
  // in the family name.
  QTest::newRow("fonts and sizes")
      << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial{\\*\\falt "
         "Helvetica};}\n{\\f2 Courier New;}}\\f1\\fs28 Big \\f2\\fs17 Mono \\f0\\fs20 small \\fs Default}"
      << "Big Mono small Default" << QStringList{"ff:Big=Arial",  "fs:Big=14",   "ff:Mono=Courier New", "fs:Mono=8.5",
                                                 "ff:small=none", "fs:small=10", "fs:Default=12"};
  // Colour numbers count the entries between semicolons. The empty entry before the first
  // semicolon is number 0, the automatic colour, which leaves the text without a colour of its
  // own. The three background words \\highlight, \\cb and \\chcbpat have the same effect.
  QTest::newRow("colours")
      << "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 red\\cf0  auto "
         "\\highlight2 hl\\highlight0  \\cb1 cb\\cb0  \\chcbpat2 pat}"
      << "red auto hl cb pat" << QStringList{"fg:red=#ff0000", "fg:auto=none",  "bg:hl=#0000ff",
                                             "bg:auto=none",   "bg:cb=#ff0000", "bg:pat=#0000ff"};
  QTest::newRow("super and subscript") << "{\\rtf1 E=mc{\\super two} H{\\sub low}O \\super x\\nosupersub y}"
                                       << "E=mctwo HlowO xy"
                                       << QStringList{"sup:two", "sub:low", "!sup:mc", "sup:x", "!sup:y"};
  // \\qr replaces \\qc without a \\pard between them, and Left shows that \\pard alone brings back
  // the default.
  QTest::newRow("alignment") << "{\\rtf1 \\qc Centre\\par \\qr Right\\par\\pard\\qj Just\\par\\pard Left\\par}"
                             << "Centre\nRight\nJust\nLeft"
                             << QStringList{"align:0=center", "align:1=right", "align:2=justify", "align:3=left",
                                            "blocks=4"};
  // Paragraph formatting carries over \\par, so "two" is still centred, and lasts until \\pard
  // clears it.
  QTest::newRow("pard resets, par keeps")
      << "{\\rtf1 \\qc\\li720 one\\par two\\par\\pard three}"
      << "one\ntwo\nthree" << QStringList{"align:0=center", "li:0=48", "align:1=center", "align:2=left", "li:2=0"};
  // 15 twips make a pixel: 720 / 15 = 48, and a negative \\fi gives a hanging first line, -360 /
  // 15 = -24.
  QTest::newRow("indents and spacing") << "{\\rtf1\\li720\\ri360\\fi-360\\sb120\\sa240 x}"
                                       << "x" << QStringList{"li:0=48", "ri:0=24", "fi:0=-24", "sb:0=8", "sa:0=16"};
  // \\tqr and \\tqc describe the \\tx that follows them and no later one. A \\tx without such a
  // word is a left tab, hence 48L, 192R, 288C.
  QTest::newRow("tab stops") << "{\\rtf1\\tx720\\tqr\\tx2880\\tqc\\tx4320 a\\tab b\\tab c}"
                             << "a\tb\tc" << QStringList{"tabs:0=48L,192R,288C"};
  QTest::newRow("line break") << "{\\rtf1 a\\line b}" << QString("a") + QChar(0x2028) + "b" << QStringList{"blocks=1"};
  // \\par ends a paragraph, so the last one would leave an empty block behind; the reader must
  // drop it. The next row has the limit of that rule: with two \\par at the end, one empty
  // paragraph is real and stays.
  QTest::newRow("final par adds no paragraph") << "{\\rtf1 a\\par b\\par}"
                                               << "a\nb" << QStringList{"blocks=2"};
  QTest::newRow("empty last paragraph kept") << "{\\rtf1 a\\par\\par}"
                                             << "a\n"
                                             << QStringList{"blocks=2"};
  // \\~, \\- and \\_ become the no-break space, the soft hyphen and the no-break hyphen, while an
  // escaped backslash or brace stands for itself.
  QTest::newRow("control symbols") << "{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}\\emdash\\endash\\bullet\\lquote\\rdblquote}"
                                   << QString::fromUtf8("a\u00a0b\u00adc\u2011d\\{}\u2014\u2013\u2022\u2018\u201d")
                                   << QStringList{};
  QTest::newRow("unicode and fallback")
      << "{\\rtf1\\uc1\\u8364?\\u-10179?\\u-8704? {\\uc2\\u1046\\'c6\\'c6x}{\\uc0\\u1046 y}{\\uc3\\u1046 a}b}"
      << QString::fromUtf8("\u20ac\U0001F600 \u0416x\u0416y\u0416b") << QStringList{};
  // A \\'hh or a whole control word counts as one fallback character, so \\emdash vanishes
  // together with its delimiting space and w remains.
  QTest::newRow("unicode fallback is a control word")
      << "{\\rtf1\\uc1\\u1046\\'3fz\\u1046\\emdash w}" << QString::fromUtf8("\u0416z\u0416w") << QStringList{};
  QTest::newRow("upr takes the unicode part")
      << "{\\rtf1{\\upr{ansi}{\\*\\ud{\\u1046?}}} ok}" << QString::fromUtf8("\u0416 ok") << QStringList{};
  // The string holds one raw character 0xE9 beside the \\'hh escapes; both have to go through the
  // code page, where 0x80 is the euro sign.
  QTest::newRow("cp1252 default") << QString::fromLatin1("{\\rtf1\\ansi \\'e9\\'80\\'93 caf\xe9}")
                                  << QString::fromUtf8("é€“ café") << QStringList{};
  QTest::newRow("cp1251") << "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}" << QString::fromUtf8("Привет")
                          << QStringList{};
  QTest::newRow("cp1250") << "{\\rtf1\\ansi\\ansicpg1250 \\'8a\\'e8\\'f8}" << QString::fromUtf8("Ščř") << QStringList{};
  QTest::newRow("cp1253") << "{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2\\'e3}" << QString::fromUtf8("αβγ") << QStringList{};
  // One character is spread over several \\'hh here, \\'e2\\'82\\'ac for the euro sign, so bytes
  // have to be gathered before they are decoded.
  QTest::newRow("utf-8 code page") << "{\\rtf1\\ansi\\ansicpg65001 \\'c3\\'a9\\'e2\\'82\\'ac}"
                                   << QString::fromUtf8("é€") << QStringList{};
  QTest::newRow("mac roman") << "{\\rtf1\\mac \\'8e\\'a5}" << QString::fromUtf8("é•") << QStringList{};
  QTest::newRow("shift-jis") << "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}" << QString::fromUtf8("あい")
                             << QStringList{};
  // Double-byte characters whose second byte is ASCII: written as a \'hh lead
  // byte and a plain (or escaped) character, or as raw bytes.
  QTest::newRow("shift-jis trail bytes as text") << QString::fromLatin1(
                                                        "{\\rtf1\\ansi\\ansicpg932 \\'83A\\'83\\\\\\'83\\'41 x\x83"
                                                        "A}")
                                                 << QString::fromUtf8("アソア xア") << QStringList{};
  // The font's \\fcharset sets the code page for its text. The lead byte 0xA4 takes the plain @
  // (0x40) as its second half, and after \\f0 the text is read singly again.
  QTest::newRow("big5 trail byte in a charset font")
      << "{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset136 MingLiU;}}\\f1\\'a4@\\f0  ok}" << QString::fromUtf8("一 ok")
      << QStringList{};
  // Each font brings its own code page: 0xC0 is Cyrillic А in f1 but À in f0, so bytes must be
  // decoded before the font changes.
  QTest::newRow("font charsets")
      << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 Arial "
         "Cyr;}{\\f2\\fcharset161 Greek;}{\\f3\\fcharset238 EE;}}\\f1\\'c0\\f2\\'c1\\f3\\'8a\\f0\\'c0}"
      << QString::fromUtf8("АΑŠÀ") << QStringList{"ff:А=Arial Cyr"};
  // An unknown group is skipped with everything nested in it when it starts with \\*; without that
  // mark its text is kept, as the next row shows. Of a field, the result is shown and the
  // instruction is not. An object is left out together with its \\result.
  QTest::newRow("skipped destinations")
      << "{\\rtf1{\\*\\generator Gen;}{\\info{\\title Title}{\\author Me}}{\\stylesheet{\\s1 Heading;}}"
         "{\\*\\unknownthing stuff {nested}}{\\header Head}{\\footer Foot}{\\ftnsep \\chftnsep\\par}"
         "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} after"
         "{\\object\\objemb{\\*\\objdata 0102}{\\result res}} end}"
      << "link after end" << QStringList{};
  QTest::newRow("unknown words ignored, text kept") << "{\\rtf1\\nosuchword12 a{\\alsounknown b}}"
                                                    << "ab" << QStringList{};
  // \\ilvl 1 and 2 give indents 2 and 3, since a list's outermost level already has indent 1.
  QTest::newRow("list table kinds")
      << QString("{\\rtf1") + kListTable +
             "\\pard\\ls1 One\\par\\ls1\\ilvl1 Sub\\par\\pard\\ls2 Num\\par\\ls2\\ilvl1 Alpha\\par\\ls2\\ilvl2 "
             "Roman\\par\\pard\\ls3 UA\\par\\pard\\ls4 UR\\par\\pard Plain\\par}"
      << "One\nSub\nNum\nAlpha\nRoman\nUA\nUR\nPlain"
      << QStringList{"list:0=disc",       "indent:0=1",        "list:1=circle",     "indent:1=2",
                     "list:2=decimal",    "list:3=loweralpha", "list:4=lowerroman", "indent:4=3",
                     "list:5=upperalpha", "list:6=upperroman", "nolist:7"};
  // \\listtext repeats the label for programs that don't know lists. The list draws its own label,
  // so this text has to go. B and C must share one list although \\pard stands between them, or C
  // would be numbered 1 again.
  QTest::newRow("list text is not doubled")
      << QString("{\\rtf1") + kListTable +
             "{\\listtext\\f3 \\'b7\\tab}\\pard\\ls1 A\\par{\\listtext 1.\\tab}\\pard\\ls2 B\\par"
             "{\\listtext 2.\\tab}\\pard\\ls2 C\\par}"
      << "A\nB\nC" << QStringList{"list:0=disc", "list:1=decimal", "samelist:1,2"};
  // The older way of writing lists, with \\pn in the paragraph itself and no list table. N2 has no
  // \\pn but follows without a \\pard, so it continues N1's list. For the bullet, \\li720 is 48
  // pixels: Qt's default list indent of 40 supplies most of it, and a margin of 8 is left.
  QTest::newRow("pn lists")
      << "{\\rtf1{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720 Bul\\par"
         "{\\pntext 1.\\tab}\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}N1\\par{\\pntext 2.\\tab}N2\\par"
         "\\pard{\\*\\pn\\pnlvlbody\\pnlcltr}la\\par\\pard{\\*\\pn\\pnlvlbody\\pnucltr}UA\\par"
         "\\pard{\\*\\pn\\pnlvlbody\\pnlcrm}lr\\par\\pard{\\*\\pn\\pnlvlbody\\pnucrm}UR\\par\\pard End}"
      << "Bul\nN1\nN2\nla\nUA\nlr\nUR\nEnd"
      << QStringList{"list:0=disc",
                     "li:0=8",
                     "fi:0=0",
                     "list:1=decimal",
                     "samelist:1,2",
                     "list:3=loweralpha",
                     "list:4=upperalpha",
                     "list:5=lowerroman",
                     "list:6=upperroman",
                     "nolist:7"};
  // The start can come from three places: \\levelstartat in the list, a \\lfolevel in the
  // override, which wins over the list (3 beats 1, hence Gamma), and \\pnstart in an older list.
  QTest::newRow("list start numbers")
      << "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}}\\listid1}"
         "{\\list{\\listlevel\\levelnfc4\\levelstartat1}\\listid2}}{\\*\\listoverridetable{"
         "\\listoverride\\listid1\\ls1}"
         "{\\listoverride\\listid2\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat3}\\ls2}}"
         "\\pard\\ls1 Five\\par\\ls1 Six\\par\\pard\\ls2 Gamma\\par"
         "{\\pntext IV.\\tab}\\pard{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart4{\\pntxta .}}Four\\par\\pard Plain\\par}"
      << "Five\nSix\nGamma\nFour\nPlain"
      << QStringList{"list:0=decimal", "start:0=5",         "samelist:0,1", "list:2=loweralpha",
                     "start:2=3",      "list:3=upperroman", "start:3=4",    "nolist:4"};
  // A note is lifted out of the sentence and put after the last body paragraph, with \\chftn
  // replaced by a running number in both places. Its \\pard and \\li360 must not reach the body,
  // so block 1, After, keeps margin 0 while block 2, the first note, has 24. "2 Other" is found
  // only in the note, not in "more2".
  QTest::newRow("footnotes follow the body")
      << "{\\rtf1 Body{\\super\\chftn{\\*\\footnote\\chftn\\pard\\plain\\li360\\tab First \\b note\\b0 .\\par "
         "Second.}} more"
         "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Other.}\\par After\\par}"
      << "Body1 more2\nAfter\n1\tFirst note.\nSecond.\n2 Other."
      << QStringList{"blocks=5", "b:note", "!b:First", "li:2=24", "li:1=0", "sup:2 Other", "!sup:Other"};
  // Without a \\pn there is no list to draw the label, so dropping this text would lose the
  // number.
  QTest::newRow("pn text without a list is text") << "{\\rtf1{\\pntext 3)\\tab}Item}"
                                                  << "3)\tItem" << QStringList{"nolist:0"};
  // \\cellx gives right edges, measured from the same origin as \\trleft: the first column is 1000
  // + 108 = 1108 twips, or 73.9 pixels. The second row defines one cell less and is filled up with
  // an empty one. The 8 blocks are the one before the table, six cells and "after".
  QTest::newRow("table: cells, widths, the row's left edge and gap")
      << "{\\rtf1\\trowd\\trgaph108\\trleft-108\\cellx1000\\cellx2500\\cellx4000\\pard\\intbl a\\cell "
         "b\\cell\\cell\\row"
         "\\trowd\\trgaph108\\trleft-108\\cellx1000\\cellx2500\\pard\\intbl\\cell d\\cell\\row\\pard after}"
      << "\n[a|b|/|d|]\nafter"
      << QStringList{"tables=1", "widths:0=73.9,100,100", "tableleft:0=-7.2", "padding:0=7.2", "blocks=8"};
  // The last row has one cell up to 2000 where the others have an edge at 1000, so it spans two
  // columns without any merge word. Columns come from the edges of all the rows together. C is
  // continued by \\clvmrg in both later rows and ends up three rows high.
  QTest::newRow("table: merged across and down")
      << "{\\rtf1\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\cellx3000\\intbl A\\cell\\cell C\\cell\\row"
         "\\trowd\\cellx1000\\cellx2000\\clvmrg\\cellx3000\\intbl D\\cell E\\cell\\cell\\row"
         "\\trowd\\cellx2000\\clvmrg\\cellx3000\\intbl wide\\cell\\cell\\row\\pard}"
      << "\n[A|<|C/D|E|^/wide|<|^]\n"
      << QStringList{"span:0@0,0=1x2", "span:0@0,2=3x1", "span:0@2,0=1x2", "widths:0=66.7,66.7,66.7"};
  // A row's definition may come after its cells, so cells must be held until \\row or \\nestrow.
  // \\nonesttables repeats the inner table for programs that can't nest, and has to be dropped or
  // the text would show twice.
  QTest::newRow("table: nested, row definitions after the cells")
      << "{\\rtf1\\pard\\intbl outer\\par\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
         "{\\*\\nesttableprops\\trowd\\cellx900\\cellx1800\\nestrow}{\\nonesttables in1 in2\\par}"
         "\\pard\\intbl after\\cell right\\cell\\trowd\\cellx2000\\cellx4000\\row\\pard}"
      << "\n[outer\n[in1|in2]\nafter|right]\n"
      << QStringList{"tables=2", "widths:0=133.3,133.3", "widths:1=60,60"};
  // Border facts begin with the top side and have the bottom side third: \\brdrw30 is 2 pixels,
  // \\brdrw15 is 1. The \\brdrb of the paragraph Para belongs to the paragraph and not to a cell.
  // \\clshdng5000 is half strength: red mixed evenly with white gives #ff8080.
  QTest::newRow("table: borders, shading, vertical alignment")
      << "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\\pard\\brdrb\\brdrs\\brdrw60 Para\\par"
         "\\trowd\\clvertalc\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrdb\\brdrw15\\clcbpat2\\cellx1000"
         "\\clcfpat1\\clshdng5000\\clbrdrl\\brdrnone\\cellx2000\\clvertalb\\cellx3000\\pard\\intbl a\\cell b\\cell "
         "c\\cell"
         "\\row\\pard}"
      << "Para\n[a|b|c]\n"
      << QStringList{"border:0@0,0=2,0,1,0", "cellbg:0@0,0=#ffff00", "valign:0@0,0=middle", "border:0@0,1=0,0,0,0",
                     "cellbg:0@0,1=#ff8080", "valign:0@0,2=bottom",  "cellbg:0@0,2=none"};
  // Columns nobody defined get 1440 twips, 96 pixels, each. "Before" has no \\cell, so it becomes
  // a paragraph ahead of the table, and b, which lacks its \\cell, still fills one when \\row
  // comes.
  QTest::newRow("table: cells without a definition, text after the last cell")
      << "{\\rtf1 Before\\intbl a\\cell b\\row\\pard after}"
      << "Before\n[a|b]\nafter" << QStringList{"widths:0=96,96", "padding:0=0"};
  // The lone space between two rows must not split the table in two. A \\par just before \\cell
  // adds no empty paragraph to the cell.
  QTest::newRow("table: spaces between rows, paragraphs and lists in cells")
      << "{\\rtf1\\trowd\\cellx2000\\pard\\intbl{\\*\\pn\\pnlvlbody\\pndec}one\\par\\pard\\intbl{\\*"
         "\\pn\\pnlvlbody\\pndec}"
         "two\\cell\\row\\pard  \\trowd\\cellx2000\\pard\\intbl\\qc last\\par\\cell\\row \\pard  after}"
      << "\n[one\ntwo/last]\n after"
      << QStringList{"tables=1", "list:1=decimal", "samelist:1,2", "align:3=center", "nolist:4"};
  QTest::newRow("table: a footnote in a cell goes after the body")
      << "{\\rtf1\\trowd\\cellx2000\\pard\\intbl cell{\\footnote\\pard\\plain note\\par}\\cell\\row\\pard end}"
      << "\n[cell]\nend\nnote" << QStringList{"tables=1"};
  // \\shppict and \\nonshppict hold the same picture in two forms, so only the first may count.
  QTest::newRow("png picture shown")
      << "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip\\picw3\\pich2\\picwgoal450\\pichgoal300 " + tinyPngHex() +
             "}}{\\nonshppict{\\pict\\wmetafile8 0100}}b}"
      << QString("a") + QChar(QChar::ObjectReplacementCharacter) + "b" << QStringList{"images=1"};
  // The third bitmap stops inside its header and leaves nothing behind, neither an image nor a
  // placeholder character, so c and d stand together.
  QTest::newRow("device-independent bitmaps shown")
      << "{\\rtf1 a{\\pict\\dibitmap0\\picw3\\pich2 " + tinyDibHex(QImage::Format_RGB32) + "}b{\\pict\\dibitmap0 " +
             tinyDibHex(QImage::Format_Indexed8) + "}c{\\pict\\dibitmap0 0400000001}d}"
      << QString("a") + QChar(QChar::ObjectReplacementCharacter) + "b" + QChar(QChar::ObjectReplacementCharacter) + "cd"
      << QStringList{"images=2"};
  // 2 by 4,194,306 pixels claimed, a few bytes given.
  QTest::newRow("bitmap larger than its data skipped")
      << "{\\rtf1 a{\\pict\\dibitmap0 280000000200000002004000010008000000000008000000000000000000000002000000000000"
         "000000ff0000ff000000010000}b}"
      << "ab" << QStringList{"images=0"};
  // A shape's content is given once in \\shpinst and again in \\shprslt for older programs; only
  // the first is used. Property names and values are not text, but a picture held in the value of
  // pib is shown. The box's text gets a paragraph of its own.
  QTest::newRow("shapes: text box text and picture shown once")
      << "{\\rtf1 Before{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fFilled}{\\sv 0}}"
         "{\\shptxt \\pard Boxed \\b words\\b0\\par}}{\\shprslt{\\*\\do\\dobxcolumn{\\*\\dptxbxtext Boxed "
         "words}}\\par}}"
         " after{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
             tinyPngHex() + "}}}}{\\shprslt\\par{\\pict\\wmetafile8 0100}\\par}}\\par End}"
      << QString("Before\nBoxed words\n after") + QChar(QChar::ObjectReplacementCharacter) + "\nEnd"
      << QStringList{"b:words", "!b:Boxed", "images=1", "blocks=4"};
  // The four bytes after \\bin4 are raw data, not markup. They have to be stepped over by count,
  // or zz would appear as text.
  QTest::newRow("undecodable pictures skipped")
      << "{\\rtf1 a{\\pict\\wmetafile8\\picw10 01000900}{\\pict\\pngblip 00112233}{\\pict\\jpegblip\\bin4 \xff\xd8zz}b}"
      << "ab" << QStringList{"images=0"};
}

void TestRtfReader::facts() {
  QFETCH(QString, rtf);
  QFETCH(QString, text);
  QFETCH(QStringList, facts);
  QTextDocument doc;
  readRtf(rtf, &doc);
  // The text goes first because the facts are looked up by words and block numbers in it; with a
  // wrong text their messages would mislead.
  QCOMPARE(vs::test::textOf(doc), text);
  QCOMPARE(vs::test::checkFacts(doc, facts), QString());
}

void TestRtfReader::bytesAndStringAgree() {
  // A file's bytes and the same markup as a memo read alike; plain bytes are UTF-8 or 1252.
  const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251 \\b \xcf\xf0\\b0 \\'e8}";
  QTextDocument fromBytes, fromString;
  readRtf(rtf, &fromBytes);
  // fromLatin1 turns each byte into the character of the same number, as markup is held in a memo.
  // 0xCF must therefore still be decoded through 1251 to become П, just as \\'e8 becomes и.
  readRtf(QString::fromLatin1(rtf), &fromString);
  QCOMPARE(fromBytes.toPlainText(), QString::fromUtf8("При"));
  QCOMPARE(fromString.toPlainText(), fromBytes.toPlainText());
  QTextDocument plain;
  readRtf(QByteArray("caf\xc3\xa9"), &plain);
  QCOMPARE(plain.toPlainText(), QString::fromUtf8("café"));
  // 0xE9 before a space is not valid UTF-8, so the bytes are read as 1252, where 0x80 is the euro
  // sign. The document still holds the text read before, and the exact comparison shows that
  // readRtf replaces it.
  readRtf(QByteArray("caf\xe9 \x80"), &plain);
  QCOMPARE(plain.toPlainText(), QString::fromUtf8("café €"));
}

void TestRtfReader::hostile_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<QString>("mustContain");
  const QByteArray deep = QByteArray(200000, '{');
  // The reader has to get through 200,000 levels without exhausting the stack, and still count the
  // braces it doesn't enter, so that "after" is found at the right level. What becomes of "lost"
  // is left open.
  QTest::newRow("deep nesting") << "{\\rtf1 before " + deep + "lost" + QByteArray(200000, '}') + " after}"
                                << "before  after";
  QTest::newRow("deep nesting, never closed") << "{\\rtf1 before " + deep << "before";
  QTest::newRow("huge bin") << QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin2147483647 xyz}") << "a";
  // The count doesn't fit any integer type, so converting it must not wrap round to a small or
  // negative number. With "b" possibly swallowed as data, only "a" is required.
  QTest::newRow("bin past the end") << QByteArray("{\\rtf1 a\\bin99999999999999999999 b}") << "a";
  // A negative count skips nothing and must not move the reader backwards.
  QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
  QTest::newRow("huge parameters")
      << QByteArray(
             "{\\rtf1\\fs999999999999999999\\li-99999999999999\\uc99999999\\u99999999 x\\ls999999999 "
             "\\cf2147483647\\f-2147483648 y}")
      << "";
  QTest::newRow("unbalanced braces") << QByteArray("}}}{\\rtf1 a}}}} b{{{ c") << "a b c";
  // The length is passed explicitly because a literal without it would end at its first NUL. NULs
  // are dropped both raw and as \\'00, and the letters round them join up.
  QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b\\'00c{\\f\0 d}\0}", 22) << "abc d";
  // A \\' without two hex digits is dropped without taking the z after it, and a backslash as the
  // very last character has nothing to escape.
  QTest::newRow("lone backslashes") << QByteArray("{\\rtf1 a\\'\\'\\'z b\\") << "az b";
  QByteArray manyFonts = "{\\rtf1{\\fonttbl";
  // The text that follows uses the last font, \\f19999, so the whole table must have been read by
  // then.
  for (int i = 0; i < 20000; ++i) manyFonts += "{\\f" + QByteArray::number(i) + "\\fcharset204 F;}";
  QTest::newRow("many fonts") << manyFonts + "}\\f19999 ok}"
                              << "ok";
  QByteArray manyCells = "{\\rtf1\\intbl ";
  // 50,000 cells in a single row without any \\cellx, far more than a table may have columns.
  for (int i = 0; i < 50000; ++i) manyCells += "\\cell";
  QTest::newRow("many cells") << manyCells + "\\row end}"
                              << "end";
  QByteArray manyLists = "{\\rtf1{\\*\\listoverridetable";
  for (int i = 1; i < 20000; ++i)
    manyLists += "{\\listoverride\\listid" + QByteArray::number(i) + "\\ls" + QByteArray::number(i) + "}";
  manyLists += "}";
  // Each paragraph belongs to a different list, so 2999 separate lists are made, with ids that no
  // \\listtable defines.
  for (int i = 1; i < 3000; ++i) manyLists += "\\pard\\ls" + QByteArray::number(i) + " x\\par";
  QTest::newRow("many lists") << manyLists + "}"
                              << "x";
  // Sizes at which reading in quadratic time would run into the test's time limit.
  QByteArray fragments = "{\\rtf1 ";
  // Each pass adds two fragments of different format, so the paragraph ends up with 200,000 runs
  // that can't be merged.
  for (int i = 0; i < 100000; ++i) fragments += "{\\b x}{\\i y}";
  QTest::newRow("many fragments in one paragraph") << fragments + " end}"
                                                   << "xyxy end";
  QByteArray items = "{\\rtf1 ";
  for (int i = 0; i < 50000; ++i) items += "\\ls1 item\\par ";
  QTest::newRow("many list items") << items + "last}"
                                   << "item last";
  QByteArray notes = "{\\rtf1 body{\\footnote ";
  for (int i = 0; i < 120000; ++i) notes += "n\\par ";
  QTest::newRow("long footnote") << notes + "tail} end}"
                                 << "body n tail end";
}

void TestRtfReader::hostile() {
  QFETCH(QByteArray, rtf);
  QFETCH(QString, mustContain);
  QTextDocument doc;
  readRtf(rtf, &doc);
  const QString text = doc.toPlainText();
  // Words are searched for one by one, so a row can name what must survive without fixing the
  // order or the spaces between.
  for (const QString& word : mustContain.split(' ', Qt::SkipEmptyParts))
    QVERIFY2(text.contains(word), qPrintable(word + " missing from " + text.left(200)));
  // This holds for each hostile row, including those that say nothing about the text.
  QVERIFY(!text.contains(QChar(0)));
}

void TestRtfReader::tableBounds_data() {
  // The fuzzing seeds past each bound of a table.
  QTest::addColumn<QString>("seed");
  QTest::addColumn<QString>("part");
  QTest::addColumn<QStringList>("facts");
  // Sizes are rows by columns. A table takes 1000 rows, and row 1001 opens a new one after an
  // empty paragraph, which keeps the two apart.
  QTest::newRow("rows: a full table ends, the next row starts another")
      << "table-rows.rtf"
      << "x]\n\n[x]\nend" << QStringList{"tables=2", "size:0=1000x1", "size:1=1x1"};
  // Columns count from c0, so c63 is in the 64th and last; the later cells are appended there,
  // each after a tab, and no text is lost.
  QTest::newRow("columns: cells past the last column go on in it after tabs")
      << "table-columns.rtf"
      << "|c63\tc64\tc65\tc66\tc67\tc68\tc69]" << QStringList{"tables=1", "size:0=1x64"};
  QTest::newRow("grid: rows cut at places of their own start new tables")
      << "table-spread.rtf" << "[x|" << QStringList{"tables=10", "size:0=20x20", "size:9=20x20"};
  // The sixth table is the innermost. Cells from deeper levels become lines in its cell, with a
  // tab where each cell ended.
  QTest::newRow("nesting: cells past the deepest table are its text")
      << "table-depth.rtf"
      << "[deep\t\nlevel9\t\nlevel8\t\nlevel7\t\nlevel6]\nlevel5]" << QStringList{"tables=6", "size:5=1x1"};
}

void TestRtfReader::tableBounds() {
  QFETCH(QString, seed);
  QFETCH(QString, part);
  QFETCH(QStringList, facts);
  QFile f(qEnvironmentVariable("VS_SOURCE_DIR") + "/fuzz/corpus/" + seed);
  QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
  QTextDocument doc;
  readRtf(f.readAll(), &doc);
  const QString text = vs::test::textOf(doc);
  QVERIFY2(text.contains(part), qPrintable(text.right(300)));
  QCOMPARE(vs::test::checkFacts(doc, facts), QString());
}

void TestRtfReader::everyTruncationReads() {
  // Cut anywhere, a document still reads, and what was fully read is kept.
  const QString rtf =
      QString("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red9\\green8\\blue7;}") + kListTable +
      "\\pard\\ls2 \\b Alpha\\b0\\par{\\pict\\pngblip " + tinyPngHex() + "}\\pard\\qc\\u1046?\\'e9 Omega\\par}";
  // Both ends are included: n = 0 reads an empty string and n = size the whole markup. The cuts
  // fall inside control words, \\'hh escapes, picture data and the list table as well.
  for (qsizetype n = 0; n <= rtf.size(); ++n) {
    QTextDocument doc;
    readRtf(rtf.left(n), &doc);
    // "Alpha" is five characters long, so once n passes its position plus 5 the whole word and at
    // least one character more have been given, and the word must be there.
    if (n > rtf.indexOf("Alpha") + 5) QVERIFY(doc.toPlainText().contains("Alpha"));
  }
  QTextDocument whole;
  readRtf(rtf, &whole);
  QCOMPARE(whole.toPlainText(),
           QString("Alpha\n") + QChar(QChar::ObjectReplacementCharacter) + QString::fromUtf8("\u0416é Omega"));
}

QTEST_MAIN(TestRtfReader)
#include "test_rtfreader.moc"
