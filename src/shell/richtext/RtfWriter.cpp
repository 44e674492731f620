/*
 * Converts a QTextDocument to RTF as one string. Writer::run() lets collect() number the fonts,
 * colours and lists, then walks the root frame with writeItems(), which hands blocks to
 * writeBlock() and tables to writeTable(); a table's cells come back to writeItems() one level
 * deeper. The body writers share out_, to which fragments are added by writeText() or
 * writeImage(). The header is built last and put in front, so a font or colour first met in the
 * body still gets its table entry. collect() has to run first because list numbers and bullet
 * fonts are looked up later, not created.
 */
#include "shell/richtext/RtfWriter.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <vector>

#include "shell/richtext/RichText.h"
#include "shell/richtext/RtfCodePages.h"
#include "shell/richtext/TextFrames.h"

namespace vs::rtf {

namespace {

// A twip is 1/1440 inch, so at 96 pixels per inch a pixel has 1440 / 96 = 15 twips.
constexpr int kTwipsPerPixel = 15;
// The width tables are laid out in when their columns have no fixed width:
// an A4 page's text between margins of 2 cm.
constexpr int kTextWidthTwips = 9638;
// The least width of a column that has none of its own. It keeps such columns visible when the
// others already fill the table.
constexpr int kMinColumnTwips = 360;

int twips(qreal px) { return qRound(px * kTwipsPerPixel); }

// Empty when the format names no family; such text stays in font 0 unless it has a charset.
QString familyOf(const QTextCharFormat& f) {
  const QStringList families = f.fontFamilies().toStringList();
  return families.isEmpty() ? QString() : families.first();
}

// The font table's family class for a style hint (\\fnil: none given).
const char* familyClass(int hint) {
  switch (hint) {
    case QFont::Serif:
      return "\\froman";
    case QFont::SansSerif:
      return "\\fswiss";
    case QFont::TypeWriter:
    case QFont::Monospace:
      return "\\fmodern";
    case QFont::Cursive:
      return "\\fscript";
    case QFont::Decorative:
    case QFont::Fantasy:
      return "\\fdecor";
    default:
      return "\\fnil";
  }
}

// Without the property the invalid QVariant converts to 0, which the callers take as no charset of
// its own.
int charsetOf(const QTextFormat& f) { return f.property(kFontCharsetProperty).toInt(); }

bool isBullet(QTextListFormat::Style s) {
  return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare;
}

// The number for \levelnfc. Disc, circle and square reach 23, the bullet style, through the
// default; writeListTable() tests for it to choose between a glyph and a number.
int nfcOf(QTextListFormat::Style s) {
  switch (s) {
    case QTextListFormat::ListUpperRoman:
      return 1;
    case QTextListFormat::ListLowerRoman:
      return 2;
    case QTextListFormat::ListUpperAlpha:
      return 3;
    case QTextListFormat::ListLowerAlpha:
      return 4;
    case QTextListFormat::ListDecimal:
      return 0;
    default:
      return 23;
  }
}

// writeListMarks() returns early for bullets, so only numbered lists get here and the default
// stands for decimal.
const char* pnStyleOf(QTextListFormat::Style s) {
  switch (s) {
    case QTextListFormat::ListUpperRoman:
      return "\\pnucrm";
    case QTextListFormat::ListLowerRoman:
      return "\\pnlcrm";
    case QTextListFormat::ListUpperAlpha:
      return "\\pnucltr";
    case QTextListFormat::ListLowerAlpha:
      return "\\pnlcltr";
    default:
      return "\\pndec";
  }
}

// The list glyph in the list table: a Unicode character any font can show.
const char* bulletText(QTextListFormat::Style s) {
  switch (s) {
    case QTextListFormat::ListCircle:
      return "\\u9702 ?";
    case QTextListFormat::ListSquare:
      return "\\u9642 ?";
    default:
      return "\\u8226 ?";
  }
}

// Styles without a case, solid among them, become a single line. BorderStyle_None doesn't get
// here, since writeBorder() returns before.
const char* borderWord(QTextFrameFormat::BorderStyle s) {
  switch (s) {
    case QTextFrameFormat::BorderStyle_Dotted:
      return "\\brdrdot";
    case QTextFrameFormat::BorderStyle_Dashed:
      return "\\brdrdash";
    case QTextFrameFormat::BorderStyle_Double:
      return "\\brdrdb";
    case QTextFrameFormat::BorderStyle_DotDash:
      return "\\brdrdashd";
    case QTextFrameFormat::BorderStyle_DotDotDash:
      return "\\brdrdashdd";
    case QTextFrameFormat::BorderStyle_Groove:
      return "\\brdrengrave";
    case QTextFrameFormat::BorderStyle_Ridge:
      return "\\brdremboss";
    case QTextFrameFormat::BorderStyle_Inset:
      return "\\brdrinset";
    case QTextFrameFormat::BorderStyle_Outset:
      return "\\brdroutset";
    default:
      return "\\brdrs";
  }
}

// The column widths in twips: fixed widths as they are, percentages of the
// table's width (or of the text width), the rest shared by the others.
QList<int> columnTwips(const QTextTable& table) {
  const QTextTableFormat tf = table.format();
  const QList<QTextLength> constraints = tf.columnWidthConstraints();
  int total = kTextWidthTwips;
  if (tf.width().type() == QTextLength::FixedLength && tf.width().rawValue() > 0) total = twips(tf.width().rawValue());
  if (tf.width().type() == QTextLength::PercentageLength && tf.width().rawValue() > 0)
    total = qRound(kTextWidthTwips * std::min<qreal>(tf.width().rawValue(), 100) / 100);
  // -1 marks a column still without a width. The widths set in the loop are at least 1 twip, so
  // the right edges that rowDefinition() adds up from them keep rising.
  QList<int> widths(table.columns(), -1);
  int used = 0, open = 0;
  for (int c = 0; c < table.columns(); ++c) {
    // With fewer constraints than columns, value() gives a default QTextLength, which is variable,
    // and the column counts as open.
    const QTextLength l = constraints.value(c);
    if (l.type() == QTextLength::FixedLength) widths[c] = std::max(1, twips(l.rawValue()));
    if (l.type() == QTextLength::PercentageLength) widths[c] = std::max(1, qRound(total * l.rawValue() / 100));
    if (widths[c] < 0)
      ++open;
    else
      used += widths[c];
  }
  // Example: of 9638 twips, columns of 100 pixels and 50 % use 1500 + 4819 = 6319, and a third,
  // open one gets 3319. When the others use up the total, open columns still get kMinColumnTwips
  // and the table grows wider than asked.
  const int share = open ? std::max(kMinColumnTwips, (total - used) / open) : 0;
  for (int& w : widths)
    if (w < 0) w = share;
  return widths;
}

// Serves a single conversion: run() appends to out_ and doesn't clear it first. The document is
// held by reference and must outlive the Writer.
class Writer {
 public:
  explicit Writer(const QTextDocument& doc) : doc_(doc) {}
  QString run();

 private:
  void collect();
  int fontIndex(const QString& family, int charset);
  // The font of a fragment's format, its alternative name and family class
  // noted when the font is first met.
  int fontIndex(const QTextCharFormat& f);
  int colorIndex(const QColor& c);
  void writeHeader(QString& head);
  void writeListTable(QString& head);
  void writeItems(const std::vector<FrameItem>& items, int level);
  void writeTable(const QTextTable& table, int level);
  QString rowDefinition(const QTextTable& table, int row, const QList<int>& widths);
  void writeBorder(QString& def, int side, const CellBorder& b);
  void writeBlock(const QTextBlock& block, int level, QLatin1String end);
  void writeListMarks(const QTextBlock& block, QTextList* list);
  void writeFragment(const QTextFragment& fragment);
  void writeImage(const QTextImageFormat& f);
  void writeText(QStringView text, bool unicodeOnly);

  const QTextDocument& doc_;
  // The body as it grows. writeHeader() swaps it with the header for a moment to reuse
  // writeText().
  QString out_;
  QString defaultFamily_;
  // An entry of the font table, whose position in fonts_ is its \fN number. A hint of -1 matches
  // no case in familyClass() and gives \fnil.
  struct Font {
    QString family;
    int charset = 0;
    QString alt;
    int hint = -1;
  };
  QList<Font> fonts_;
  QHash<QString, int> fontIndex_;
  QList<QColor> colors_;
  // The values count from 1, one above the position in colors_, because entry 0 of the colour
  // table is the reader's automatic colour.
  QHash<QRgb, int> colorIndex_;
  QList<QTextList*> lists_;
  // Counts from 1 too: the same number is used for \listid in the list table and \ls in the
  // paragraphs.
  QHash<QTextList*, int> listIndex_;
  // Set by collect() when a square or disc list turns up; writeListMarks() relies on that.
  int symbolFont_ = -1, wingdingsFont_ = -1;
};

// Finds the font or appends it. The null character keeps the parts of the key apart: otherwise
// family "A" with charset 12 and family "A1" with charset 2 would share the key "A12".
int Writer::fontIndex(const QString& family, int charset) {
  const QString key = family + QChar(0) + QString::number(charset);
  const auto it = fontIndex_.constFind(key);
  if (it != fontIndex_.constEnd()) return *it;
  fonts_.append({family, charset, QString(), -1});
  fontIndex_.insert(key, int(fonts_.size()) - 1);
  return int(fonts_.size()) - 1;
}

int Writer::fontIndex(const QTextCharFormat& f) {
  const QStringList families = f.fontFamilies().toStringList();
  const bool own = !families.isEmpty() && !families.first().isEmpty();
  // If the list has grown after the lookup, the font is new and its details are filled in; later
  // formats with the same family and charset leave them as they are. A format without a family
  // borrows the default one, and with it the alternative name of font 0.
  const qsizetype known = fonts_.size();
  const int i = fontIndex(own ? families.first() : defaultFamily_, charsetOf(f));
  if (fonts_.size() > known && own) {
    fonts_[i].alt = families.value(1);
    if (f.hasProperty(QTextFormat::FontStyleHint)) fonts_[i].hint = f.fontStyleHint();
  } else if (fonts_.size() > known) {
    fonts_[i].alt = fonts_[0].alt;
  }
  return i;
}

// Finds the colour or appends it. rgb() leaves out the alpha value, so colours that differ only in
// opacity share an entry. The size after appending is the new entry's number, counted from 1.
int Writer::colorIndex(const QColor& c) {
  const QRgb rgb = c.rgb();
  const auto it = colorIndex_.constFind(rgb);
  if (it != colorIndex_.constEnd()) return *it;
  colors_.append(c);
  colorIndex_.insert(rgb, int(colors_.size()));
  return int(colors_.size());
}

// Walks the tables first, then the blocks, applying the same tests for brushes and borders as the
// body writers, so that the colours they ask for are already numbered.
void Writer::collect() {
  forEachTable(doc_.rootFrame(), [this](QTextTable* table) {
    const QTextTableFormat tf = table->format();
    if (tf.border() > 0 && tf.borderBrush().style() != Qt::NoBrush) colorIndex(tf.borderBrush().color());
    for (int r = 0; r < table->rows(); ++r) {
      for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        // cellAt() returns the same cell for every position it spans, so a merged cell is looked
        // at just once, at its top left position.
        if (cell.row() != r || cell.column() != c) continue;
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        for (int side = 0; side < 4; ++side)
          if (const CellBorder b = cellBorder(*table, f, side); b.width > 0 && b.brush.style() != Qt::NoBrush)
            colorIndex(b.brush.color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
          colorIndex(f.background().color());
      }
    }
  });
  defaultFamily_ = doc_.defaultFont().family();
  // Has to come before the other fontIndex() calls: \deff0 in the header and the \f0 in list marks
  // count on the default font being entry 0.
  fontIndex(defaultFamily_, 0);
  fonts_[0].alt = doc_.defaultFont().families().value(1);
  for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
    if (QTextList* list = b.textList(); list && !listIndex_.contains(list)) {
      listIndex_.insert(list, int(lists_.size()) + 1);
      lists_.append(list);
      const auto style = list->format().style();
      // The fallback bullets are characters of symbol fonts, which have charset 2. Circles need no
      // such font, as they are written as an "o" in font 0.
      if (style == QTextListFormat::ListSquare && wingdingsFont_ < 0)
        wingdingsFont_ = fontIndex("Wingdings", 2);
      else if (isBullet(style) && style != QTextListFormat::ListCircle && symbolFont_ < 0)
        symbolFont_ = fontIndex("Symbol", 2);
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!familyOf(f).isEmpty() || charsetOf(f)) fontIndex(f);
      if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        colorIndex(f.foreground().color());
      if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        colorIndex(f.background().color());
    }
  }
}

void Writer::writeHeader(QString& head) {
  head += QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl");
  for (int i = 0; i < fonts_.size(); ++i) {
    const Font& font = fonts_[i];
    head += QStringLiteral("{\\f%1%2\\fcharset%3 ").arg(i).arg(QLatin1String(familyClass(font.hint))).arg(font.charset);
    std::swap(head, out_);
    writeText(QString(font.family).remove(u';'), true);  // ';' ends the name
    if (!font.alt.isEmpty()) {
      out_ += QLatin1String("{\\*\\falt ");
      writeText(QString(font.alt).remove(u';'), true);
      out_ += u'}';
    }
    std::swap(head, out_);
    head += QLatin1String(";}");
  }
  // The first ';' closes an empty entry 0, the automatic colour, so the colours that follow start
  // at 1 as colorIndex() counts them.
  head += QLatin1String("}\r\n{\\colortbl;");
  for (const QColor& c : colors_)
    head += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
  head += QLatin1String("}\r\n");
  if (!lists_.isEmpty()) writeListTable(head);
}

// Each list gets nine levels of the same style and start, since its paragraphs may refer to
// whichever of \ilvl0 to \ilvl8 fits the list's indent.
void Writer::writeListTable(QString& head) {
  head += QLatin1String("{\\*\\listtable\r\n");
  for (int i = 0; i < lists_.size(); ++i) {
    const auto style = lists_[i]->format().style();
    const int nfc = nfcOf(style);
    const int start = listStart(*lists_[i]);
    head += QStringLiteral("{\\list\\listtemplateid%1").arg(i + 1);
    for (int level = 0; level < 9; ++level) {
      head += QStringLiteral("{\\listlevel\\levelnfc%1\\levelnfcn%1\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat%2")
                  .arg(nfc)
                  .arg(start);
      if (nfc == 23) {
        // \'01 is the length of the level's text, the glyph alone; \levelnumbers stays empty
        // because no number is filled in.
        head += QStringLiteral("{\\leveltext\\'01%1;}{\\levelnumbers;}").arg(QLatin1String(bulletText(style)));
      } else {
        // Two characters: the placeholder for the level's own number, then the dot. The
        // placeholder is the level as a hex byte, \'00 for the first, and \levelnumbers gives its
        // place in the text, 1.
        head += QStringLiteral("{\\leveltext\\'02\\'%1.;}{\\levelnumbers\\'01;}").arg(level, 2, 16, QChar('0'));
      }
      // Level 0 starts at 720 twips and level 8 at 6480. The hanging first line of 360 is the same
      // as in writeBlock().
      head += QStringLiteral("\\fi-360\\li%1\\lin%1}").arg(720 * (level + 1));
    }
    head += QStringLiteral("{\\listname ;}\\listid%1}\r\n").arg(i + 1);
  }
  head += QLatin1String("}\r\n{\\*\\listoverridetable");
  // Paragraphs name an override, not a list, so every list gets one with its own number and
  // nothing overridden.
  for (int i = 0; i < lists_.size(); ++i)
    head += QStringLiteral("{\\listoverride\\listid%1\\listoverridecount0\\ls%1}").arg(i + 1);
  head += QLatin1String("}\r\n");
}

// Writes the marker as plain text in \pntext and its description in \pn. Bullet glyphs are byte
// codes that make sense only in the font named beside them, so glyph and font must change
// together.
void Writer::writeListMarks(const QTextBlock& block, QTextList* list) {
  const auto style = list->format().style();
  if (isBullet(style)) {
    const bool square = style == QTextListFormat::ListSquare;
    const int font = style == QTextListFormat::ListCircle ? 0 : (square ? wingdingsFont_ : symbolFont_);
    const QLatin1String glyph(style == QTextListFormat::ListCircle ? "o" : (square ? "\\'a7" : "\\'b7"));
    out_ += QStringLiteral("{\\pntext\\f%1 %2\\tab}{\\*\\pn\\pnlvlblt\\pnf%1\\pnindent0{\\pntxtb %2}}")
                .arg(font)
                .arg(glyph);
    return;
  }
  QString number = listItemLabel(*list, block);
  // The dot is written separately, after the number and as \pntxta, so a label such as "3." is cut
  // to "3" to avoid a doubled one.
  if (number.endsWith(u'.')) number.chop(1);
  out_ += QLatin1String("{\\pntext\\f0 ");
  writeText(number, false);
  // \pnstart takes the start of the whole list, not this item's number, which is already in
  // \pntext.
  out_ += QStringLiteral(".\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart%1%2{\\pntxta .}}")
              .arg(listStart(*list))
              .arg(QLatin1String(pnStyleOf(style)));
}

// Level 0 is the document's body; from 1 on it is the depth of the table whose cell is being
// written. In a cell the last paragraph ends with the cell mark instead of \par, as one mark must
// close the cell.
void Writer::writeItems(const std::vector<FrameItem>& items, int level) {
  const QLatin1String cellEnd(level > 1 ? "\\nestcell" : "\\cell");
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].table) {
      writeTable(*items[i].table, level + 1);
      continue;
    }
    if (isTableLead(items, i)) continue;
    if (level == 0 || i + 1 < items.size()) {
      writeBlock(items[i].block, level, QLatin1String("\\par"));
    } else if (i > 0 && !items[i - 1].table && items[i].block.length() == 1) {
      // \cell right after a \par ends no paragraph of its own: an empty last
      // paragraph is ended by \par too.
      writeBlock(items[i].block, level, QLatin1String(level > 1 ? "\\par\\nestcell" : "\\par\\cell"));
    } else {
      writeBlock(items[i].block, level, cellEnd);
    }
  }
  // A cell that is empty or ends in a nested table has no last paragraph to carry the cell mark.
  // An empty one is added, or the row would have fewer marks than \cellx entries.
  if (level > 0 && (items.empty() || items.back().table))
    out_ += QStringLiteral("\\pard\\intbl%1 %2\r\n")
                .arg(level > 1 ? QStringLiteral("\\itap%1").arg(level) : QString(), cellEnd);
}

void Writer::writeBorder(QString& def, int side, const CellBorder& b) {
  static constexpr const char* kSide[] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
  if (b.width <= 0 || b.style == QTextFrameFormat::BorderStyle_None) return;
  def += QLatin1String(kSide[side]);
  def += QLatin1String(borderWord(b.style));
  // A border too thin for a whole twip still gets 1 and stays visible; one of 2 pixels gets 30.
  def += QStringLiteral("\\brdrw%1").arg(std::clamp(twips(b.width), 1, 1000));
  if (b.brush.style() != Qt::NoBrush) def += QStringLiteral("\\brdrcf%1").arg(colorIndex(b.brush.color()));
}

// \trowd and the row's cells: a cell spanning columns as a first cell
// (\clmgf) and merged ones (\clmrg), one spanning rows as a first cell
// (\clvmgf) above merged ones (\clvmrg), so every row has every column.
QString Writer::rowDefinition(const QTextTable& table, int row, const QList<int>& widths) {
  const QTextTableFormat tf = table.format();
  // Runs along the row: \cellx takes a cell's right edge, not its width. With no margin, widths of
  // 1500, 4819 and 3319 give \cellx1500, \cellx6319 and \cellx9638.
  int x = twips(tf.leftMargin());
  QString def = QStringLiteral("\\trowd\\trgaph%1\\trleft%2").arg(twips(tf.cellPadding())).arg(x);
  const Qt::Alignment align = tf.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignHCenter) def += QLatin1String("\\trqc");
  if (align & (Qt::AlignRight | Qt::AlignTrailing)) def += QLatin1String("\\trqr");
  for (int c = 0; c < table.columns(); ++c) {
    // For a covered position this is the cell that covers it, so comparing its row and column
    // tells first from merged. In a cell of 2 by 2 the top left gets \clvmgf\clmgf, the bottom
    // right \clvmrg\clmrg, and all four the same borders and shading.
    const QTextTableCell cell = table.cellAt(row, c);
    if (cell.rowSpan() > 1) def += QLatin1String(cell.row() == row ? "\\clvmgf" : "\\clvmrg");
    if (cell.columnSpan() > 1) def += QLatin1String(cell.column() == c ? "\\clmgf" : "\\clmrg");
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    const QTextCharFormat::VerticalAlignment valign = f.verticalAlignment();
    if (valign == QTextCharFormat::AlignMiddle) def += QLatin1String("\\clvertalc");
    if (valign == QTextCharFormat::AlignBottom) def += QLatin1String("\\clvertalb");
    for (int side = 0; side < 4; ++side) writeBorder(def, side, cellBorder(table, f, side));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
      def += QStringLiteral("\\clcbpat%1").arg(colorIndex(f.background().color()));
    x += widths.value(c);
    def += QStringLiteral("\\cellx%1").arg(x);
  }
  return def;
}

// Writes the rows, with the same column widths for each. Level 1 is a table in the body; higher
// levels take the nested forms of the cell and row marks.
void Writer::writeTable(const QTextTable& table, int level) {
  const QList<int> widths = columnTwips(table);
  const QString pard =
      QStringLiteral("\\pard\\intbl%1 ").arg(level > 1 ? QStringLiteral("\\itap%1").arg(level) : QString());
  const QLatin1String cellEnd(level > 1 ? "\\nestcell" : "\\cell");
  for (int r = 0; r < table.rows(); ++r) {
    const QString def = rowDefinition(table, r, widths);
    // An outer row needs its definition ahead of its cells, while a nested one has it after them,
    // inside \nesttableprops.
    if (level == 1) out_ += def + QLatin1String("\r\n");
    for (int c = 0; c < table.columns(); ++c) {
      const QTextTableCell cell = table.cellAt(r, c);
      // A position covered by a merged cell gets an empty paragraph with a cell mark, so that the
      // marks match the \cellx entries one for one. The content is written only at the cell's
      // first position.
      if (cell.row() != r || cell.column() != c) {
        out_ += pard + cellEnd + QLatin1String("\r\n");
        continue;
      }
      writeItems(frameItems(cell.begin()), level);
    }
    if (level == 1)
      out_ += QLatin1String("\\row\r\n");
    else
      out_ += QLatin1String("{\\*\\nesttableprops") + def + QLatin1String("\\nestrow}{\\nonesttables\\par}\r\n");
  }
}

// Writes a paragraph: properties, fragments, then the given end mark. \pard resets the properties
// of the paragraph before, which is why each block states its own in full and may leave out those
// that are zero.
void Writer::writeBlock(const QTextBlock& block, int level, QLatin1String end) {
  const QTextBlockFormat f = block.blockFormat();
  QTextList* list = block.textList();
  out_ += QLatin1String("\\pard");
  if (level > 0) out_ += QLatin1String("\\intbl");
  if (level > 1) out_ += QStringLiteral("\\itap%1").arg(level);
  // The fallback numbering first: LibreOffice takes whichever of \pn and \ls comes last.
  if (list) writeListMarks(block, list);
  qreal left = f.leftMargin();
  int first = twips(f.textIndent());
  if (list) {
    // The list's indent, counted from 1, becomes a level from 0, held at 8 because the list table
    // has nine. Its width adds to the block's margin: indent 1 at 40 pixels gives \li600 if the
    // margin is 0.
    const int indent = std::max(1, list->format().indent());
    out_ += QStringLiteral("\\ls%1\\ilvl%2").arg(listIndex_.value(list)).arg(std::min(indent - 1, 8));
    left += indent * doc_.indentWidth();
    // Replaces the block's own text indent, so that the marker hangs to the left of the text.
    first = -360;
  }
  const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignJustify)
    out_ += QLatin1String("\\qj");
  else if (align & Qt::AlignHCenter)
    out_ += QLatin1String("\\qc");
  else if (align & (Qt::AlignRight | Qt::AlignTrailing))
    out_ += QLatin1String("\\qr");
  else
    out_ += QLatin1String("\\ql");
  if (twips(left)) out_ += QStringLiteral("\\li%1").arg(twips(left));
  if (twips(f.rightMargin())) out_ += QStringLiteral("\\ri%1").arg(twips(f.rightMargin()));
  if (first) out_ += QStringLiteral("\\fi%1").arg(first);
  if (twips(f.topMargin())) out_ += QStringLiteral("\\sb%1").arg(twips(f.topMargin()));
  if (twips(f.bottomMargin())) out_ += QStringLiteral("\\sa%1").arg(twips(f.bottomMargin()));
  for (const QTextOption::Tab& tab : f.tabPositions()) {
    // The kind of a tab is a prefix to the \tx that follows, so it has to be written first; a left
    // tab has none.
    if (tab.type == QTextOption::RightTab)
      out_ += QLatin1String("\\tqr");
    else if (tab.type == QTextOption::CenterTab)
      out_ += QLatin1String("\\tqc");
    else if (tab.type == QTextOption::DelimiterTab)
      out_ += QLatin1String("\\tqdec");
    out_ += QStringLiteral("\\tx%1").arg(twips(tab.position));
  }
  out_ += u' ';  // ends the last control word
  for (auto it = block.begin(); !it.atEnd(); ++it) writeFragment(it.fragment());
  out_ += end;
  out_ += QLatin1String("\r\n");
}

// Formats are written inside a group, so they end with it and the next fragment starts again from
// the size run() set and font 0.
void Writer::writeFragment(const QTextFragment& fragment) {
  const QTextCharFormat f = fragment.charFormat();
  if (f.isImageFormat()) return writeImage(f.toImageFormat());
  const qsizetype start = out_.size();
  out_ += u'{';
  const QString family = familyOf(f);
  const int charset = charsetOf(f);
  if ((!family.isEmpty() && family != defaultFamily_) || charset) out_ += QStringLiteral("\\f%1").arg(fontIndex(f));
  // \fs counts half points: 10.5 points become \fs21.
  if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
    out_ += QStringLiteral("\\fs%1").arg(qRound(f.fontPointSize() * 2));
  // RTF's bold is on or off, so weights above Medium, such as DemiBold, count as bold.
  if (f.fontWeight() > QFont::Medium) out_ += QLatin1String("\\b");
  if (f.fontItalic()) out_ += QLatin1String("\\i");
  if (f.fontUnderline()) out_ += QLatin1String("\\ul");
  if (f.fontStrikeOut()) out_ += QLatin1String("\\strike");
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    out_ += QStringLiteral("\\cf%1").arg(colorIndex(f.foreground().color()));
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
    out_ += QStringLiteral("\\highlight%1").arg(colorIndex(f.background().color()));
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) out_ += QLatin1String("\\super");
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) out_ += QLatin1String("\\sub");
  // If nothing was added after the brace, the text needs no group and the brace is taken back.
  // Otherwise a space ends the last control word, so that the text isn't read as part of it.
  const bool plain = out_.size() == start + 1;
  if (plain)
    out_.chop(1);
  else
    out_ += u' ';
  writeText(fragment.text(), charset > 1);
  if (!plain) out_ += u'}';
}

// Embeds the picture as PNG whatever its source format. The resource may be a QImage, a QPixmap or
// the bytes of an image file, tried in this order; if none gives an image, nothing is written.
void Writer::writeImage(const QTextImageFormat& f) {
  const QVariant resource = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
  QImage image = resource.value<QImage>();
  if (image.isNull()) image = resource.value<QPixmap>().toImage();
  if (image.isNull()) image.loadFromData(resource.toByteArray());
  if (image.isNull()) return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The size to show it at, in pixels, each side falling back to the image's own. \picw and \pich
  // keep the real pixel size, while the goals are in twips: 100 pixels become 1500.
  const qreal w = f.width() > 0 ? f.width() : image.width();
  const qreal h = f.height() > 0 ? f.height() : image.height();
  // A picture's font size sets the height of its line.
  const bool sized = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0;
  if (sized) out_ += QStringLiteral("{\\fs%1").arg(qRound(f.fontPointSize() * 2));
  out_ += QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\r\n")
              .arg(image.width())
              .arg(image.height())
              .arg(twips(w))
              .arg(twips(h));
  const QByteArray hex = png.toHex();
  // 128 hex digits, or 64 bytes, to a line; readers skip line breaks within picture data.
  for (qsizetype i = 0; i < hex.size(); i += 128) {
    out_ += QLatin1String(hex.mid(i, 128));
    out_ += QLatin1String("\r\n");
  }
  out_ += QLatin1String(sized ? "}}" : "}");
}

// Escapes text into plain ASCII. With unicodeOnly set, characters outside ASCII skip code page
// 1252. The order of the tests matters: the tab must be caught before the other control characters
// are dropped.
void Writer::writeText(QStringView text, bool unicodeOnly) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c >= 0x20 && c < 0x80) {
      if (c == '\\' || c == '{' || c == '}') out_ += u'\\';
      out_ += qc;
    } else if (c == '\t') {
      out_ += QLatin1String("\\tab ");
    } else if (c == 0x2028 || c == 0x2029) {
      // Qt's line and paragraph separators inside a fragment become line breaks, which keeps the
      // block a single paragraph.
      out_ += QLatin1String("\\line ");
    } else if (c < 0x20 || c == 0xFFFC) {
      // U+FFFC is the placeholder for an embedded object and has no text to show.
      continue;
    } else if (const int b = unicodeOnly ? -1 : toCp1252(c); b >= 0) {
      // The byte as two hex digits: 0xE9 comes out as \'e9.
      out_ += QLatin1String("\\'");
      out_ += QLatin1Char(kHex[b >> 4]);
      out_ += QLatin1Char(kHex[b & 15]);
    } else {
      out_ += QStringLiteral("\\u%1?").arg(c > 0x7FFF ? int(c) - 65536 : int(c));
    }
  }
}

// The order is fixed: numbering, body, header. The closing brace added to the body belongs to the
// group that writeHeader() opens.
QString Writer::run() {
  collect();
  out_.reserve(doc_.characterCount() * 2 + 1024);
  // Text without a size of its own has the document's default size; RTF's is 12 points.
  const QFont font = doc_.defaultFont();
  // A font sized in pixels has a point size of -1; 16 pixels then count as 12 points, or \fs24.
  const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
  out_ += QStringLiteral("\\fs%1\r\n").arg(std::max(2, qRound(points * 2)));
  writeItems(frameItems(doc_.rootFrame()->begin()), 0);
  out_ += u'}';
  QString head;
  writeHeader(head);
  return head + out_;
}

}  // namespace

QString writeRtfMarkup(const QTextDocument& doc) { return Writer(doc).run(); }

}  // namespace vs::rtf
