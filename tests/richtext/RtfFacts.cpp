/*
 * Turns the contents of a text document into short strings and compares them. A fact is split into
 * kind, subject and value; the kind picks the block, table or character lookup, and what is found
 * is compared as text. Comparing two documents checks the text first, then pairs up summary
 * strings of blocks, tables and characters. Both ways share the naming and rounding helpers and
 * one table walk, so table numbers mean the same in each. Documents are only read: the const_casts
 * are there because QTextCursor takes a non-const document.
 */
#include "RtfFacts.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <functional>

namespace vs::test {

namespace {

QString styleName(QTextListFormat::Style s) {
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
      return "loweralpha";
    case QTextListFormat::ListUpperAlpha:
      return "upperalpha";
    case QTextListFormat::ListLowerRoman:
      return "lowerroman";
    case QTextListFormat::ListUpperRoman:
      return "upperroman";
    default:
      return QString::number(int(s));
  }
}

// The start number is read from a custom property of the list format; a list without it reads as
// starting at 1.
int listStartOf(const QTextList& list) {
  const QVariant start = list.format().property(QTextFormat::UserProperty + 0x5255);
  return start.isValid() ? start.toInt() : 1;
}

QString alignName(Qt::Alignment a) {
  // Drops the vertical bits. With no horizontal flag left the result is left, so unset and
  // explicit left alignment compare equal.
  a &= Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignJustify) return "justify";
  if (a & Qt::AlignHCenter) return "center";
  if (a & (Qt::AlignRight | Qt::AlignTrailing)) return "right";
  return "left";
}

// Rounds to one decimal so that noise from unit conversion is no difference: 7.23 gives
// qRound(72.3) / 10.0, shown as 7.2, and 48.04 shows as 48.
QString number(qreal v) { return QString::number(qRound(v * 10) / 10.0); }

QString charFact(const QTextDocument& doc, const QString& kind, const QString& word, const QString& value) {
  // find() ignores case and gives the first hit, so a fact needs a word that does not also occur
  // earlier, even inside another word.
  const QTextCursor found = doc.find(word);
  if (found.isNull()) return "word not found";
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  // A cursor's charFormat() is that of the character before it, so one past the start reads the
  // word's first character. The rest of the word is not checked.
  c.setPosition(found.selectionStart() + 1);
  const QTextCharFormat f = c.charFormat();
  if (kind == "b") return f.fontWeight() >= QFont::Bold ? "" : "not bold";
  if (kind == "i") return f.fontItalic() ? "" : "not italic";
  if (kind == "u") return f.fontUnderline() ? "" : "not underlined";
  if (kind == "s") return f.fontStrikeOut() ? "" : "not struck out";
  if (kind == "sup") return f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? "" : "not superscript";
  if (kind == "sub") return f.verticalAlignment() == QTextCharFormat::AlignSubScript ? "" : "not subscript";
  QString got;
  // Only a size set on the text itself counts here; text relying on the default font gives none,
  // whereas charSummary() fills in the default.
  if (kind == "fs") got = f.hasProperty(QTextFormat::FontPointSize) ? number(f.fontPointSize()) : "none";
  if (kind == "ff") got = f.fontFamilies().toStringList().value(0, "none");
  if (kind == "fg") got = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : "none";
  if (kind == "bg") got = f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name() : "none";
  return got == value ? "" : got;
}

QString blockFact(const QTextDocument& doc, const QString& kind, const QString& index, const QString& value) {
  if (kind == "samelist") {
    const QStringList two = index.split(',');
    const QTextList* a = doc.findBlockByNumber(two.value(0).toInt()).textList();
    const QTextList* b = doc.findBlockByNumber(two.value(1).toInt()).textList();
    // Two blocks outside any list both give null, so without the test on a they would count as one
    // list. Qt keeps one QTextList object per list, so comparing pointers is enough.
    return a && a == b ? "" : "different lists";
  }
  const QTextBlock block = doc.findBlockByNumber(index.toInt());
  if (!block.isValid()) return "no such block";
  const QTextBlockFormat f = block.blockFormat();
  QString got;
  if (kind == "align") got = alignName(f.alignment());
  if (kind == "li") got = number(f.leftMargin());
  if (kind == "ri") got = number(f.rightMargin());
  if (kind == "fi") got = number(f.textIndent());
  if (kind == "sb") got = number(f.topMargin());
  if (kind == "sa") got = number(f.bottomMargin());
  if (kind == "tabs") {
    QStringList tabs;
    for (const QTextOption::Tab& t : f.tabPositions())
      tabs << number(t.position) + (t.type == QTextOption::RightTab       ? "R"
                                    : t.type == QTextOption::CenterTab    ? "C"
                                    : t.type == QTextOption::DelimiterTab ? "D"
                                                                          : "L");
    got = tabs.join(',');
  }
  if (kind == "list") got = block.textList() ? styleName(block.textList()->format().style()) : "none";
  if (kind == "start") got = block.textList() ? QString::number(listStartOf(*block.textList())) : "none";
  if (kind == "indent") got = block.textList() ? QString::number(block.textList()->format().indent()) : "none";
  if (kind == "nolist") return block.textList() ? "in a list" : "";
  return got == value ? "" : got;
}

// Declared ahead because frameText() and textOfTable() call each other for tables nested in cells.
QString frameText(QTextFrame::iterator it);

QString textOfTable(QTextTable* table) {
  QStringList rows;
  for (int r = 0; r < table->rows(); ++r) {
    QStringList cells;
    for (int c = 0; c < table->columns(); ++c) {
      // cellAt() gives the cell covering the place, and its row() and column() are its top left
      // corner. For a 2x2 cell at 0,0 the places 0,1 and 1,1 show <, since the column is tested
      // first, and 1,0 shows ^.
      const QTextTableCell cell = table->cellAt(r, c);
      if (cell.column() != c)
        cells << "<";
      else if (cell.row() != r)
        cells << "^";
      else
        cells << frameText(cell.begin());
    }
    rows << cells.join('|');
  }
  return '[' + rows.join('/') + ']';
}

QString frameText(QTextFrame::iterator it) {
  QStringList items;
  for (; !it.atEnd(); ++it) {
    // The iterator stands on either a child frame or a block, and currentFrame() is null for a
    // block. A frame that is no table leaves no mark of its own in the text.
    if (QTextFrame* f = it.currentFrame()) {
      if (auto* t = qobject_cast<QTextTable*>(f))
        items << textOfTable(t);
      else
        items << frameText(f->begin());
    } else {
      items << it.currentBlock().text();
    }
  }
  return items.join('\n');
}

// Every table, nested ones after the cell that holds them.
QList<QTextTable*> tablesOf(const QTextDocument& doc) {
  QList<QTextTable*> tables;
  // A std::function, so that the lambda can call itself. A table is added before its children are
  // walked, which gives the numbering the facts use; other frames are walked too, so tables inside
  // them are found.
  std::function<void(QTextFrame*)> walk = [&](QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
      if (auto* t = qobject_cast<QTextTable*>(child)) tables << t;
      walk(child);
    }
  };
  walk(doc.rootFrame());
  return tables;
}

QString lengthName(const QTextLength& l) {
  if (l.type() == QTextLength::FixedLength) return number(l.rawValue());
  if (l.type() == QTextLength::PercentageLength) return number(l.rawValue()) + "%";
  return "v";
}

// side runs from 0 to 3 in the order of kWidth, which is the order the border fact prints. A
// cell's own width wins even when it is 0; only a missing property falls back to the table's
// border.
qreal borderWidth(const QTextTable& t, const QTextTableCellFormat& f, int side) {
  static constexpr QTextFormat::Property kWidth[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                                     QTextFormat::TableCellBottomBorder,
                                                     QTextFormat::TableCellRightBorder};
  if (f.hasProperty(kWidth[side])) return f.doubleProperty(kWidth[side]);
  return t.format().border();
}

QString cellFact(const QTextTable& t, const QTextTableCell& cell, const QString& kind) {
  const QTextTableCellFormat f = cell.format().toTableCellFormat();
  if (kind == "span") return QString("%1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
  if (kind == "cellbg")
    return f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush
               ? f.background().color().name()
               : "none";
  if (kind == "border") {
    QStringList sides;
    for (int side = 0; side < 4; ++side) sides << number(borderWidth(t, f, side));
    return sides.join(',');
  }
  if (kind == "valign")
    return f.verticalAlignment() == QTextCharFormat::AlignMiddle   ? "middle"
           : f.verticalAlignment() == QTextCharFormat::AlignBottom ? "bottom"
                                                                   : "top";
  // Reached when a kind for whole tables is used with a cell, as in size:0@0,0.
  return "?";
}

QString tableFact(const QTextDocument& doc, const QString& kind, const QString& subject, const QString& value) {
  const QString index = subject.section('@', 0, 0);
  // value() gives a null pointer for an index past the last table.
  QTextTable* t = tablesOf(doc).value(index.toInt());
  if (!t) return "no such table";
  const QTextTableFormat tf = t->format();
  QString got;
  if (kind == "widths") {
    QStringList widths;
    for (const QTextLength& l : tf.columnWidthConstraints()) widths << lengthName(l);
    got = widths.join(',');
  }
  if (kind == "size") got = QString("%1x%2").arg(t->rows()).arg(t->columns());
  if (kind == "tableleft") got = number(tf.leftMargin());
  if (kind == "padding") got = number(tf.cellPadding());
  if (kind == "tablealign") got = alignName(tf.alignment());
  // What follows the @ is row,column, and cellFact() replaces anything found above. For 0@1,2 the
  // table is 0 and the cell is at row 1, column 2; a covered place gives the cell that covers it.
  if (subject.contains('@')) {
    const QStringList at = subject.section('@', 1).split(',');
    const QTextTableCell cell = t->cellAt(at.value(0).toInt(), at.value(1).toInt());
    if (!cell.isValid()) return "no such cell";
    got = cellFact(*t, cell, kind);
  }
  return got == value ? "" : got;
}

int imageCount(const QTextDocument& doc) {
  int n = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) n += it.fragment().charFormat().isImageFormat();
  return n;
}

}  // namespace

QString textOf(const QTextDocument& doc) { return frameText(doc.rootFrame()->begin()); }

QString tableText(const QTextDocument& doc, int index) {
  QTextTable* t = tablesOf(doc).value(index);
  return t ? textOfTable(t) : QString();
}

QList<int> columnTwips(const QTextDocument& doc, int index) {
  QList<int> widths;
  if (QTextTable* t = tablesOf(doc).value(index)) {
    const QList<QTextLength> constraints = t->format().columnWidthConstraints();
    // Runs over the table's columns, not the constraints, so the result has an entry for each
    // column: where a constraint is missing, value() gives a variable length and the entry is -1.
    for (int c = 0; c < t->columns(); ++c) {
      const QTextLength l = constraints.value(c);
      // With 1440 twips and 96 pixels to the inch a pixel is 15 twips, so 96 pixels give 1440.
      widths << (l.type() == QTextLength::FixedLength ? qRound(l.rawValue() * 15) : -1);
    }
  }
  return widths;
}

int tableCount(const QTextDocument& doc) { return int(tablesOf(doc).size()); }

QString checkFact(const QTextDocument& doc, const QString& fact) {
  if (fact.startsWith("blocks=")) {
    const QString got = QString::number(doc.blockCount());
    return got == fact.mid(7) ? "" : got;
  }
  if (fact.startsWith("images=")) {
    const QString got = QString::number(imageCount(doc));
    return got == fact.mid(7) ? "" : got;
  }
  if (fact.startsWith("tables=")) {
    const QString got = QString::number(tablesOf(doc).size());
    return got == fact.mid(7) ? "" : got;
  }
  const bool negated = fact.startsWith('!');
  const QString body = negated ? fact.mid(1) : fact;
  const qsizetype colon = body.indexOf(':');
  const QString kind = body.left(colon);
  QString subject = body.mid(colon + 1), value;
  // The last = parts off the value, so a word may contain one: fs:a=b=14 looks for a=b at size 14.
  const qsizetype eq = subject.lastIndexOf('=');
  if (eq > 0) {
    value = subject.mid(eq + 1);
    subject = subject.left(eq);
  }
  // A new block or table kind has to be added here as well as in its function: a kind in neither
  // list goes to charFact(), which searches for its subject as a word.
  static const QStringList blockKinds{"align", "li",   "ri",    "fi",     "sb",     "sa",
                                      "tabs",  "list", "start", "indent", "nolist", "samelist"};
  static const QStringList tableKinds{"size", "widths", "tableleft", "padding", "tablealign",
                                      "span", "cellbg", "border",    "valign"};
  const QString result = blockKinds.contains(kind)   ? blockFact(doc, kind, subject, value)
                         : tableKinds.contains(kind) ? tableFact(doc, kind, subject, value)
                                                     : charFact(doc, kind, subject, value);
  if (negated) return result.isEmpty() ? "holds" : "";
  return result;
}

QString checkFacts(const QTextDocument& doc, const QStringList& facts) {
  QStringList failures;
  for (const QString& fact : facts)
    if (const QString r = checkFact(doc, fact); !r.isEmpty()) failures << fact + " -> " + r;
  return failures.join('\n');
}

}  // namespace vs::test

namespace vs::test {

namespace {

QString charSummary(const QTextDocument& doc, const QTextCharFormat& f) {
  QStringList s;
  s << (f.fontWeight() >= QFont::DemiBold ? "b" : "") << (f.fontItalic() ? "i" : "") << (f.fontUnderline() ? "u" : "")
    << (f.fontStrikeOut() ? "s" : "");
  s << "fs=" + number(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : doc.defaultFont().pointSizeF());
  const QStringList families = f.fontFamilies().toStringList();
  s << "ff=" + (families.isEmpty() ? doc.defaultFont().family() : families.join('|'));
  if (f.hasProperty(QTextFormat::FontStyleHint)) s << "fh=" + QString::number(f.fontStyleHint());
  s << "fg=" + (f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString("-"));
  s << "bg=" + (f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name() : QString("-"));
  s << "v=" + QString::number(f.verticalAlignment());
  s << "cs=" + f.property(QTextFormat::UserProperty + 0x5254).toString();
  if (f.isImageFormat()) {
    const QTextImageFormat img = f.toImageFormat();
    s << "img=" + QString::number(qRound(img.width())) + "x" + QString::number(qRound(img.height()));
  }
  return s.join(' ');
}

QString blockSummary(const QTextBlock& b) {
  const QTextBlockFormat f = b.blockFormat();
  QStringList s;
  s << alignName(f.alignment()) << "li=" + number(f.leftMargin()) << "ri=" + number(f.rightMargin())
    << "fi=" + number(f.textIndent()) << "sb=" + number(f.topMargin()) << "sa=" + number(f.bottomMargin());
  QStringList tabs;
  for (const QTextOption::Tab& t : f.tabPositions()) tabs << number(t.position) + QString::number(int(t.type));
  s << "tabs=" + tabs.join(',');
  if (const QTextList* list = b.textList()) {
    s << "list=" + styleName(list->format().style()) << "indent=" + QString::number(list->format().indent())
      << "start=" + QString::number(listStartOf(*list));
    // List objects of two documents cannot be compared, so membership is shown relative to the
    // block before. A list taken up again after a plain paragraph therefore shows first, not cont.
    const QTextBlock prev = b.previous();
    s << (prev.isValid() && prev.textList() == list ? "cont" : "first");
  }
  return s.join(' ');
}

// A table's format and its cells' as RTF keeps them.
QStringList tableSummary(const QTextTable& t, const QTextTable& other) {
  const QTextTableFormat tf = t.format();
  QStringList s;
  s << "left=" + number(tf.leftMargin()) << "padding=" + number(tf.cellPadding()) << alignName(tf.alignment());
  const QList<QTextLength> mine = tf.columnWidthConstraints(), theirs = other.format().columnWidthConstraints();
  QStringList widths;
  for (int c = 0; c < t.columns(); ++c) {
    // A column fixed in one table and variable in the other has to give - in both summaries, or it
    // would count as a difference. That is why formatDifferences() calls this with the two tables
    // in both orders.
    const bool bothFixed =
        mine.value(c).type() == QTextLength::FixedLength && theirs.value(c).type() == QTextLength::FixedLength;
    widths << (bothFixed ? lengthName(mine.value(c)) : "-");
  }
  s << "widths=" + widths.join(',');
  for (int r = 0; r < t.rows(); ++r) {
    for (int c = 0; c < t.columns(); ++c) {
      const QTextTableCell cell = t.cellAt(r, c);
      // Places covered by a spanning cell are passed over, so a cell is listed once, at its top
      // left corner.
      if (cell.row() != r || cell.column() != c) continue;
      QStringList facts;
      for (const char* kind : {"span", "cellbg", "border", "valign"}) facts << cellFact(t, cell, kind);
      s << QString("%1,%2: %3").arg(r).arg(c).arg(facts.join(' '));
    }
  }
  return s;
}

}  // namespace

QString formatDifferences(const QTextDocument& expected, const QTextDocument& actual) {
  // Once the texts differ, blocks and positions no longer pair up, so nothing further is compared.
  if (textOf(expected) != textOf(actual)) return "text: " + textOf(expected) + " | " + textOf(actual);
  QStringList diffs;
  auto defaultFont = [](const QTextDocument& d) {
    return d.defaultFont().family() + '|' + d.defaultFont().families().mid(1).join('|');
  };
  if (defaultFont(expected) != defaultFont(actual))
    diffs << "default font: " + defaultFont(expected) + " | " + defaultFont(actual);
  QTextBlock a = expected.begin(), b = actual.begin();
  for (; a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
    if (const QString x = blockSummary(a), y = blockSummary(b); x != y)
      diffs << QString("block %1: %2 | %3").arg(a.blockNumber()).arg(x, y);
  }
  const QList<QTextTable*> ta = tablesOf(expected), tb = tablesOf(actual);
  for (int i = 0; i < std::min(ta.size(), tb.size()); ++i) {
    const QStringList x = tableSummary(*ta[i], *tb[i]), y = tableSummary(*tb[i], *ta[i]);
    for (int k = 0; k < std::min(x.size(), y.size()); ++k)
      if (x[k] != y[k]) diffs << QString("table %1: %2 | %3").arg(i).arg(x[k], y[k]);
  }
  QTextCursor ca(const_cast<QTextDocument*>(&expected)), cb(const_cast<QTextDocument*>(&actual));
  QString last;
  // Position 1 is the first with a character before it. characterCount() includes the last
  // paragraph mark, so the loop ends at the last valid position.
  for (int pos = 1; pos < expected.characterCount(); ++pos) {
    ca.setPosition(pos);
    cb.setPosition(pos);
    if (ca.atBlockStart()) continue;  // the paragraph mark's format
    const QString x = charSummary(expected, ca.charFormat()), y = charSummary(actual, cb.charFormat());
    // A wrong font on a ten-letter word would give ten equal lines; last lets only the first of
    // them through.
    if (x != y && x + y != last) {
      diffs << QString("char %1: %2 | %3").arg(pos).arg(x, y);
      last = x + y;
    }
    // The limit counts block and table differences too, but they are not cut short themselves.
    if (diffs.size() > 20) break;
  }
  return diffs.join('\n');
}

}  // namespace vs::test
