/*
 * Tells RTF markup from plain text and fills a document from either, then turns documents back
 * into RTF or plain text. Markup goes to readRtfMarkup() and writeRtfMarkup(); the rest is done
 * here. For the plain-text export appendLines() walks a frame's items and reaches itself again
 * through cellText(), so a table nested in a cell ends up inside that cell's single field. List
 * labels are worked out from the list's start number and the item's position.
 */
#include "shell/richtext/RichText.h"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "shell/richtext/RtfCodePages.h"
#include "shell/richtext/RtfReader.h"
#include "shell/richtext/RtfWriter.h"
#include "shell/richtext/TextFrames.h"

namespace vs::rtf {

namespace {

template <typename Chars>
bool startsWithRtf(const Chars& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  static constexpr char kMagic[] = "{\\rtf";
  for (int k = 0; k < 5; ++k, ++i)
    if (i >= text.size() || text[i] != kMagic[k]) return false;
  return true;
}

// Plain text as the document shows it: without control characters (other than
// tab and line ends) or object marks, which no text of ours contains.
void setPlainText(QString text, QTextDocument* doc) {
  text.removeIf([](QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFC;
  });
  doc->setPlainText(text);
}

QString letters(int n, char16_t a) {
  QString s;
  // There is no digit for zero, so 1 is taken off before each division: 28 gives 'b' and leaves 1,
  // which gives 'a', hence "ab". Zero and negative numbers give an empty string.
  for (; n > 0; n = (n - 1) / 26) s.prepend(QChar(char16_t(a + (n - 1) % 26)));
  return s;
}

QString roman(int n, bool upper) {
  // Largest first, with the subtractive pairs as entries of their own, so plain repeated
  // subtraction is enough: 14 takes "x", then "iv".
  static constexpr struct {
    int value;
    const char* digits;
  } kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  QString s;
  for (const auto& d : kDigits)
    for (; n >= d.value; n -= d.value) s += QLatin1String(d.digits);
  return upper ? s.toUpper() : s;
}

QString itemLabel(const QTextBlock& b) {
  const QTextList* list = b.textList();
  if (!list) return QString();
  switch (list->format().style()) {
    case QTextListFormat::ListDisc:
      return QStringLiteral("\u2022");
    case QTextListFormat::ListCircle:
      return QStringLiteral("\u25e6");
    case QTextListFormat::ListSquare:
      return QStringLiteral("\u25aa");
    default:
      return listItemLabel(*list, b);
  }
}

QString blockText(const QTextBlock& b) {
  QString text = b.text();
  text.remove(QChar::ObjectReplacementCharacter);
  return text.replace(QChar::LineSeparator, u'\n').replace(QChar::Nbsp, u' ');
}

void appendLines(const std::vector<FrameItem>& items, QStringList& lines);

// A cell's text on one line: its paragraphs (and nested tables' cells)
// parted by spaces, tabs and line breaks as spaces.
QString cellText(const QTextTableCell& cell) {
  QStringList lines;
  appendLines(frameItems(cell.begin()), lines);
  // The tabs are replaced only after the join, because appendLines() itself adds them after list
  // labels and between nested cells; one left in would look like another column of the outer row.
  QString text = lines.join(u' ');
  return text.replace(u'\t', u' ').replace(u'\n', u' ');
}

void appendLines(const std::vector<FrameItem>& items, QStringList& lines) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (isTableLead(items, i)) continue;
    if (const QTextTable* table = items[i].table) {
      for (int r = 0; r < table->rows(); ++r) {
        QStringList fields;
        for (int c = 0; c < table->columns(); ++c) {
          const QTextTableCell cell = table->cellAt(r, c);
          // cellAt() returns the same merged cell for every position it covers, so its text is
          // written only at its top left corner. A cell over the first two of three columns gives
          // "A", "" and "B", which keeps B in the third field.
          fields << (cell.row() == r && cell.column() == c ? cellText(cell) : QString());
        }
        lines << fields.join(u'\t');
      }
      continue;
    }
    const QString label = itemLabel(items[i].block);
    lines << (label.isEmpty() ? QString() : label + u'\t') + blockText(items[i].block);
  }
}

}  // namespace

int listStart(const QTextList& list) {
  const QVariant start = list.format().property(kListStartProperty);
  return start.isValid() ? start.toInt() : 1;
}

QString listItemLabel(const QTextList& list, const QTextBlock& block) {
  const int index = list.itemNumber(block);
  // itemNumber() is negative for a block outside the list.
  if (index < 0) return QString();
  // The index counts from 0: the third item of a list starting at 4 is 6, shown as "6.", "f." or
  // "vi.".
  const int n = listStart(list) + index;
  QString label;
  switch (list.format().style()) {
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
      label = n > 0 ? letters(n, list.format().style() == QTextListFormat::ListLowerAlpha ? u'a' : u'A')
                    : QString::number(n);
      break;
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
      // Roman numerals have no zero, and from 4000 on they would only grow by more m's, so such
      // numbers are shown as digits, as letter lists do below 1.
      label =
          n > 0 && n < 4000 ? roman(n, list.format().style() == QTextListFormat::ListUpperRoman) : QString::number(n);
      break;
    case QTextListFormat::ListDecimal:
      label = QString::number(n);
      break;
    default:
      return QString();
  }
  return label + u'.';
}

bool isRtf(const QString& text) { return startsWithRtf(text); }
bool isRtf(const QByteArray& bytes) { return startsWithRtf(bytes); }

void readRtf(const QString& memo, QTextDocument* doc) {
  if (isRtf(memo)) return readRtfMarkup(memo, doc);
  setPlainText(memo, doc);
}

void readRtf(const QByteArray& bytes, QTextDocument* doc) {
  // Latin-1 turns each byte into the character of the same value, so bytes above 127 reach the
  // markup reader undecoded.
  if (isRtf(bytes)) return readRtfMarkup(QString::fromLatin1(bytes), doc);
  setPlainText(plainText(bytes), doc);
}

QString plainText(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
  // further call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() converts only when its result becomes a QString, so hasError() has to be asked after
  // this line.
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    // The failed attempt may have left text with replacement characters, and appendDecoded() adds
    // to what is there.
    text.clear();
    appendDecoded(text, bytes, 1252);
  }
  return text;
}

QString writeRtf(const QTextDocument& doc) { return writeRtfMarkup(doc); }

QString writePlainText(const QTextDocument& doc) {
  QStringList lines;
  appendLines(frameItems(doc.rootFrame()->begin()), lines);
  return lines.join(u'\n');
}

}  // namespace vs::rtf
