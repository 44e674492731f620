// writeHtml(): the HTML writer.
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include "shell/richtext/RichText.h"
#include "shell/richtext/TextFrames.h"

namespace vs::rtf {

namespace {

// Rounds to two decimals, then writes the shortest form: 12.3456 becomes 1235 / 100, so "12.35px",
// and 4.0 becomes "4px".
QString px(qreal v) { return QString::number(qRound(v * 100) / 100.0) + QLatin1String("px"); }

// Chooses between ol and ul. openItem() and closeLists() both ask it, so the closing tag matches
// the opening one.
bool isNumbered(QTextListFormat::Style s) {
  return s == QTextListFormat::ListDecimal || s == QTextListFormat::ListLowerAlpha ||
         s == QTextListFormat::ListUpperAlpha || s == QTextListFormat::ListLowerRoman ||
         s == QTextListFormat::ListUpperRoman;
}

// The list's type attribute, as HTML readers without CSS know it.
const char* typeOf(QTextListFormat::Style s) {
  switch (s) {
    case QTextListFormat::ListLowerAlpha:
      return "a";
    case QTextListFormat::ListUpperAlpha:
      return "A";
    case QTextListFormat::ListLowerRoman:
      return "i";
    case QTextListFormat::ListUpperRoman:
      return "I";
    case QTextListFormat::ListDisc:
      return "disc";
    case QTextListFormat::ListCircle:
      return "circle";
    case QTextListFormat::ListSquare:
      return "square";
    // Decimal ends up here too and needs no type, being what an ol shows by default.
    default:
      return nullptr;
  }
}

const char* cssListType(QTextListFormat::Style s) {
  switch (s) {
    case QTextListFormat::ListDisc:
      return "disc";
    case QTextListFormat::ListCircle:
      return "circle";
    case QTextListFormat::ListSquare:
      return "square";
    case QTextListFormat::ListDecimal:
      return "decimal";
    case QTextListFormat::ListLowerAlpha:
      return "lower-alpha";
    case QTextListFormat::ListUpperAlpha:
      return "upper-alpha";
    case QTextListFormat::ListLowerRoman:
      return "lower-roman";
    case QTextListFormat::ListUpperRoman:
      return "upper-roman";
    // A style without a case above is written as a ul without a marker.
    default:
      return "none";
  }
}

const char* cssBorderStyle(QTextFrameFormat::BorderStyle s) {
  switch (s) {
    case QTextFrameFormat::BorderStyle_Dotted:
      return "dotted";
    // CSS has no dash-dot borders, so these patterns become plain dashes.
    case QTextFrameFormat::BorderStyle_Dashed:
    case QTextFrameFormat::BorderStyle_DotDash:
    case QTextFrameFormat::BorderStyle_DotDotDash:
      return "dashed";
    case QTextFrameFormat::BorderStyle_Double:
      return "double";
    case QTextFrameFormat::BorderStyle_Groove:
      return "groove";
    case QTextFrameFormat::BorderStyle_Ridge:
      return "ridge";
    case QTextFrameFormat::BorderStyle_Inset:
      return "inset";
    case QTextFrameFormat::BorderStyle_Outset:
      return "outset";
    // BorderStyle_None would also end up here as solid; writeTable() skips such sides before it
    // asks.
    default:
      return "solid";
  }
}

// The names stand in single quotes because the style attribute around them uses double ones.
// Quotes inside a name are dropped, since one would end the name early: O'Font becomes 'OFont'.
QString fontFamilies(const QStringList& families) {
  QStringList quoted;
  for (QString f : families) quoted << u'\'' + f.remove(u'\'') + u'\'';
  return quoted.join(QLatin1String(", "));
}

// Escapes <, >, & and the double quote but leaves single quotes, so the quoted names of
// fontFamilies() come through unchanged.
QString attribute(const QString& value) { return value.toHtmlEscaped(); }

// Qt's reader takes a paragraph's alignment from the align attribute only.
QString alignAttribute(const QTextBlock& block) {
  const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignJustify) return QStringLiteral(" align=\"justify\"");
  if (align & Qt::AlignHCenter) return QStringLiteral(" align=\"center\"");
  if (align & (Qt::AlignRight | Qt::AlignTrailing)) return QStringLiteral(" align=\"right\"");
  // Left alignment is the default and gets no attribute.
  return QString();
}

// Builds the page in one pass by appending to out_. run() writes the frame of the page and hands
// the document's items to writeItems(), which sends paragraphs to writeBlock() and tables to
// writeTable(); that calls writeItems() again for each cell, so nested tables come out by
// recursion. List tags are left open between blocks, and lists_ records which ones still have to
// be closed.
class HtmlWriter {
 public:
  explicit HtmlWriter(const QTextDocument& doc) : doc_(doc) {}
  QString run();

 private:
  // One list element whose last item is still open; the indent is the level it was opened at, 1 or
  // more.
  struct OpenList {
    QTextList* list;
    int indent;
  };
  void writeItems(const std::vector<FrameItem>& items);
  void writeBlock(const QTextBlock& block);
  void openItem(const QTextBlock& block, QTextList* list);
  void closeLists(size_t keep);
  void writeTable(const QTextTable& table);
  QString blockStyle(const QTextBlock& block) const;
  void writeContent(const QTextBlock& block);
  void writeFragment(const QTextFragment& fragment);
  void writeImage(const QTextImageFormat& f);
  void writeText(QStringView text);

  // Held by reference, so the document must outlive the writer.
  const QTextDocument& doc_;
  QString out_;
  std::vector<OpenList> lists_;  // the lists open where the writer is, the outermost first
  int depth_ = 0;                // of the tables being written
};

QString HtmlWriter::run() {
  // Only a guess at the size to save reallocations: 1000 characters reserve 4024. Longer output
  // still grows the string.
  out_.reserve(doc_.characterCount() * 3 + 1024);
  // The qrichtext mark tells Qt's reader that the page is of its own kind. The pre-wrap rule keeps
  // tabs and runs of spaces, which HTML would otherwise fold into one space.
  out_ += QLatin1String(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\" /><meta name=\"qrichtext\" content=\"1\" />"
      "<title></title>\n<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head>\n");
  const QFont font = doc_.defaultFont();
  QStringList families = font.families();
  if (families.isEmpty()) families << font.family();
  out_ += QStringLiteral("<body style=\"font-family:%1;").arg(attribute(fontFamilies(families)));
  // A font sized in pixels reports a point size of -1, so the body then names no size.
  if (font.pointSizeF() > 0) out_ += QStringLiteral(" font-size:%1pt;").arg(font.pointSizeF());
  out_ += QLatin1String("\">\n");
  writeItems(frameItems(doc_.rootFrame()->begin()));
  out_ += QLatin1String("</body></html>\n");
  return out_;
}

// Writes the content of the document or of one cell. It leaves no list open at its end, which the
// callers need before they write their own closing tag.
void HtmlWriter::writeItems(const std::vector<FrameItem>& items) {
  // A length of 1 is the paragraph separator alone. An empty list item does not count as empty,
  // since its marker shows.
  auto empty = [&items](size_t i) {
    return !items[i].table && items[i].block.length() == 1 && !items[i].block.textList();
  };
  // A cell of one empty paragraph is an empty cell.
  if (items.size() == 1 && empty(0)) return;
  for (size_t i = 0; i < items.size(); ++i) {
    // HTML readers give a table a paragraph after it, as Qt does: an empty one is theirs.
    if (isTableLead(items, i) || (i > 0 && items[i - 1].table && empty(i))) continue;
    if (items[i].table) {
      // A table ends all open lists. If one of them goes on below the table, openItem() opens it
      // anew with the number it has reached.
      closeLists(0);
      writeTable(*items[i].table);
    } else {
      writeBlock(items[i].block);
    }
  }
  closeLists(0);
}

// Closes lists from the innermost outwards until keep of them are left. Each closing tag pair also
// ends the list's last item, which was left open.
void HtmlWriter::closeLists(size_t keep) {
  for (; lists_.size() > keep; lists_.pop_back())
    out_ += QLatin1String(isNumbered(lists_.back().list->format().style()) ? "</li></ol>\n" : "</li></ul>\n");
}

// A list item goes on in the list open at its level, else opens its list
// there: inside the item before it when the list is deeper, with the number
// the item shows when the list started earlier.
void HtmlWriter::openItem(const QTextBlock& block, QTextList* list) {
  // Levels start at 1, so a list without an indent counts as level 1.
  const int indent = std::max(1, list->format().indent());
  // Closes what this item can't stand in: deeper lists, and another list at the same level. With A
  // open at 1 and B at 2, an item of A closes B only; an item of a new list C at 1 closes both; an
  // item at 3 closes nothing and nests inside B's open item.
  while (!lists_.empty() &&
         (lists_.back().indent > indent || (lists_.back().indent == indent && lists_.back().list != list)))
    closeLists(lists_.size() - 1);
  if (!lists_.empty() && lists_.back().list == list) {
    // The same list goes on, so only its previous item has to end.
    out_ += QLatin1String("</li>\n");
  } else {
    const QTextListFormat::Style style = list->format().style();
    const bool numbered = isNumbered(style);
    out_ += QLatin1String(numbered ? "<ol" : "<ul");
    if (numbered) {
      // itemNumber() counts from 0: in a list that starts at 1, the third item gives 1 + 2 = 3.
      // That is written when a table or paragraph cut the list before it; a 1 is the default and
      // left out.
      if (const int n = listStart(*list) + list->itemNumber(block); n != 1)
        out_ += QStringLiteral(" start=\"%1\"").arg(n);
    }
    if (const char* type = typeOf(style)) out_ += QStringLiteral(" type=\"%1\"").arg(QLatin1String(type));
    // The -qt-list-indent property gives Qt's reader the level itself, as nesting alone can't tell
    // a list at level 3 directly inside one at level 1.
    out_ += QStringLiteral(
                " style=\"margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-list-indent:%1; "
                "list-style-type:%2;\">\n")
                .arg(indent)
                .arg(QLatin1String(cssListType(style)));
    lists_.push_back({list, indent});
  }
  // The li stays open here; the next item of the list or closeLists() ends it.
  out_ += QStringLiteral("<li%1 style=\"%2\">").arg(alignAttribute(block), blockStyle(block));
}

void HtmlWriter::writeBlock(const QTextBlock& block) {
  if (QTextList* list = block.textList()) {
    openItem(block, list);
    writeContent(block);  // the item stays open for a deeper list that follows
    return;
  }
  // A paragraph outside any list ends all open lists, as a p written now would otherwise belong to
  // the last item.
  closeLists(0);
  QString style = blockStyle(block);
  // Qt's reader takes this mark as an empty paragraph. The br written below gives the paragraph
  // its line height in other readers, where an empty p would collapse.
  if (block.length() == 1) style.prepend(QLatin1String("-qt-paragraph-type:empty; "));
  out_ += QStringLiteral("<p%1 style=\"%2\">").arg(alignAttribute(block), style);
  if (block.length() == 1)
    out_ += QLatin1String("<br />");
  else
    writeContent(block);
  out_ += QLatin1String("</p>\n");
}

QString HtmlWriter::blockStyle(const QTextBlock& block) const {
  const QTextBlockFormat f = block.blockFormat();
  qreal left = f.leftMargin();
  // Indent steps become part of the left margin: a margin of 10 and 2 steps of 40 give 90px. A
  // list item gets no such addition, as openItem() writes the level of its list.
  if (!block.textList()) left += f.indent() * doc_.indentWidth();
  QString s = QStringLiteral("margin-top:%1; margin-bottom:%2; margin-left:%3; margin-right:%4; text-indent:%5;")
                  .arg(px(f.topMargin()), px(f.bottomMargin()), px(left), px(f.rightMargin()), px(f.textIndent()));
  // The same alignment as in alignAttribute(), this time for readers that go by CSS; the two must
  // agree.
  const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignJustify)
    s += QLatin1String(" text-align:justify;");
  else if (align & Qt::AlignHCenter)
    s += QLatin1String(" text-align:center;");
  else if (align & (Qt::AlignRight | Qt::AlignTrailing))
    s += QLatin1String(" text-align:right;");
  return s;
}

void HtmlWriter::writeContent(const QTextBlock& block) {
  for (auto it = block.begin(); !it.atEnd(); ++it) writeFragment(it.fragment());
}

// Only properties set on the fragment itself go into the span; the rest is inherited from the
// body. Tags such as b and i go inside the span and are closed in reverse order, so the elements
// nest properly.
void HtmlWriter::writeFragment(const QTextFragment& fragment) {
  const QTextCharFormat f = fragment.charFormat();
  // An image is a single placeholder character in the text, which writeText() would drop.
  if (f.isImageFormat()) return writeImage(f.toImageFormat());
  QStringList css;
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.first().isEmpty()) css << QLatin1String("font-family:") + fontFamilies(families);
  if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
    css << QStringLiteral("font-size:%1pt").arg(f.fontPointSize());
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    css << QLatin1String("color:") + f.foreground().color().name();
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
    css << QLatin1String("background-color:") + f.background().color().name();
  QStringList tags;
  // Medium is 500, so DemiBold (600) and heavier become b, while 500 itself is written as normal
  // text.
  if (f.fontWeight() > QFont::Medium) tags << QStringLiteral("b");
  if (f.fontItalic()) tags << QStringLiteral("i");
  if (f.fontUnderline()) tags << QStringLiteral("u");
  if (f.fontStrikeOut()) tags << QStringLiteral("s");
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) tags << QStringLiteral("sup");
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) tags << QStringLiteral("sub");
  if (!css.isEmpty()) out_ += QStringLiteral("<span style=\"%1;\">").arg(attribute(css.join(QLatin1String("; "))));
  for (const QString& tag : tags) out_ += u'<' + tag + u'>';
  writeText(fragment.text());
  for (auto it = tags.crbegin(); it != tags.crend(); ++it) out_ += QLatin1String("</") + *it + u'>';
  if (!css.isEmpty()) out_ += QLatin1String("</span>");
}

void HtmlWriter::writeImage(const QTextImageFormat& f) {
  const QVariant resource = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
  // The resource may hold a QImage, a QPixmap or the bytes of an image file; each form is tried
  // while the image is still null.
  QImage image = resource.value<QImage>();
  if (image.isNull()) image = resource.value<QPixmap>().toImage();
  if (image.isNull()) image.loadFromData(resource.toByteArray());
  QString src = f.name();
  // The picture goes into the page itself, so the HTML can be used without the document's
  // resources. When none of the forms gives an image, src stays the image's name.
  if (!image.isNull()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    src = QLatin1String("data:image/png;base64,") + QLatin1String(png.toBase64());
  }
  out_ += QStringLiteral("<img src=\"%1\"").arg(attribute(src));
  // A size of 0 means none was set; without the attribute the reader uses the picture's own size.
  if (f.width() > 0) out_ += QStringLiteral(" width=\"%1\"").arg(qRound(f.width()));
  if (f.height() > 0) out_ += QStringLiteral(" height=\"%1\"").arg(qRound(f.height()));
  out_ += QLatin1String(" />");
}

void HtmlWriter::writeText(QStringView text) {
  for (QChar c : text) {
    switch (c.unicode()) {
      case '<':
        out_ += QLatin1String("&lt;");
        break;
      case '>':
        out_ += QLatin1String("&gt;");
        break;
      case '&':
        out_ += QLatin1String("&amp;");
        break;
      case '"':
        out_ += QLatin1String("&quot;");
        break;
      // Written as an entity so that it stays distinct from an ordinary space in the HTML source.
      case 0xA0:
        out_ += QLatin1String("&nbsp;");
        break;
      // 0x2028 is a line break inside a paragraph, so it becomes a br and not a new p.
      case 0x2028:
      case 0x2029:
        out_ += QLatin1String("<br />");
        break;
      // Needs a case of its own, since the default drops everything below 0x20.
      case '\t':
        out_ += c;
        break;
      default:
        // Drops other control characters and the image placeholder. The halves of a surrogate pair
        // pass one after the other and form the pair again in out_.
        if (c.unicode() >= 0x20 && c != QChar::ObjectReplacementCharacter) out_ += c;
        break;
    }
  }
}

void HtmlWriter::writeTable(const QTextTable& table) {
  const QTextTableFormat tf = table.format();
  // The table has border 0 because each cell writes its own sides below. Collapsed borders leave
  // no gap, so the spacing is then 0 whatever the format says.
  out_ += QStringLiteral("<table border=\"0\" cellspacing=\"%1\" cellpadding=\"%2\"")
              .arg(tf.borderCollapse() ? 0 : qRound(tf.cellSpacing() * 100) / 100.0)
              .arg(qRound(tf.cellPadding() * 100) / 100.0);
  const Qt::Alignment align = tf.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignHCenter) out_ += QLatin1String(" align=\"center\"");
  if (align & (Qt::AlignRight | Qt::AlignTrailing)) out_ += QLatin1String(" align=\"right\"");
  // A fixed width is written in pixels and a percentage with its sign; a variable width gets no
  // attribute, and the reader sizes the table.
  if (tf.width().type() == QTextLength::FixedLength)
    out_ += QStringLiteral(" width=\"%1\"").arg(qRound(tf.width().rawValue()));
  if (tf.width().type() == QTextLength::PercentageLength)
    out_ += QStringLiteral(" width=\"%1%\"").arg(qRound(tf.width().rawValue()));
  out_ += QStringLiteral(" style=\"margin-left:%1;%2\">\n")
              .arg(px(tf.leftMargin()), QLatin1String(tf.borderCollapse() ? " border-collapse:collapse;" : ""));
  const QList<QTextLength> widths = tf.columnWidthConstraints();
  // The index is also the side number given to cellBorder(), so this order must match the
  // numbering there.
  static constexpr const char* kSide[] = {"top", "left", "bottom", "right"};
  // No text between the closing tags: Qt's reader would make paragraphs of it.
  ++depth_;
  for (int r = 0; r < table.rows(); ++r) {
    out_ += QLatin1String("<tr>");
    for (int c = 0; c < table.columns(); ++c) {
      const QTextTableCell cell = table.cellAt(r, c);
      // cellAt() returns the same cell for each place a span covers. With a cell over columns 0
      // and 1, column 1 gets a cell whose column() is 0 and is skipped, so it is written once.
      if (cell.row() != r || cell.column() != c) continue;
      out_ += QLatin1String("\n<td");
      if (cell.rowSpan() > 1) out_ += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
      if (cell.columnSpan() > 1) out_ += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
      // The cell's width when its columns have widths of one kind.
      qreal width = 0;
      // A column without a constraint counts as variable. Fixed widths of 100 and 50 under one
      // cell give 150; 100 fixed beside 20 percent have no common unit, so no width is written.
      QTextLength::Type type = widths.value(c).type();
      for (int k = c; k < c + cell.columnSpan(); ++k) {
        if (widths.value(k).type() != type) type = QTextLength::VariableLength;
        width += widths.value(k).rawValue();
      }
      if (type == QTextLength::FixedLength) out_ += QStringLiteral(" width=\"%1\"").arg(qRound(width));
      if (type == QTextLength::PercentageLength) out_ += QStringLiteral(" width=\"%1%\"").arg(qRound(width));
      const QTextTableCellFormat f = cell.format().toTableCellFormat();
      QStringList css;
      for (int side = 0; side < 4; ++side) {
        const CellBorder b = cellBorder(table, f, side);
        if (b.width <= 0 || b.style == QTextFrameFormat::BorderStyle_None) continue;
        QString border = QStringLiteral("border-%1:%2 %3")
                             .arg(QLatin1String(kSide[side]), px(b.width), QLatin1String(cssBorderStyle(b.style)));
        // Without a brush the colour is left out, and CSS then uses the text colour.
        if (b.brush.style() != Qt::NoBrush) border += u' ' + b.brush.color().name();
        css << border;
      }
      if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
        // Background and vertical alignment are written twice, as attributes for readers that
        // ignore CSS and as style for the others.
        out_ += QStringLiteral(" bgcolor=\"%1\"").arg(f.background().color().name());
        css << QLatin1String("background-color:") + f.background().color().name();
      }
      if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        out_ += QLatin1String(" valign=\"middle\"");
        css << QStringLiteral("vertical-align:middle");
      } else if (f.verticalAlignment() == QTextCharFormat::AlignBottom) {
        out_ += QLatin1String(" valign=\"bottom\"");
        css << QStringLiteral("vertical-align:bottom");
      }
      if (!css.isEmpty()) out_ += QStringLiteral(" style=\"%1;\"").arg(css.join(QLatin1String("; ")));
      out_ += u'>';
      // The cell gets a list stack of its own, so the closeLists(0) in its writeItems() can't
      // reach a list outside the table.
      std::vector<OpenList> outside;
      std::swap(outside, lists_);
      writeItems(frameItems(cell.begin()));
      std::swap(outside, lists_);
      // Takes off the line end after the cell's last paragraph or list, so the closing td follows
      // directly. An empty cell has none to take off.
      if (out_.endsWith(u'\n')) out_.chop(1);
      out_ += QLatin1String("</td>");
    }
    out_ += QLatin1String("</tr>\n");
  }
  // Removes the line end after the last row for the same reason.
  out_.chop(1);
  out_ += QLatin1String("</table>");
  // Only the outermost table ends its line; inside a cell the line end would count as text.
  if (--depth_ == 0) out_ += u'\n';
}

}  // namespace

// Each call uses a new writer, because run() appends to out_ and expects it empty.
QString writeHtml(const QTextDocument& doc) { return HtmlWriter(doc).run(); }

}  // namespace vs::rtf
