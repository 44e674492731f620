/*
 * Flattens a text frame into a list of blocks and tables, finds tables at any depth and works out
 * which border a cell side shows. Tables are listed as single items and not opened: a caller gets
 * a cell's content by calling frameItems() again with the cell's iterator.
 */
#include "shell/richtext/TextFrames.h"

#include <QTextTable>

namespace vs::rtf {

namespace {

// Other frames are entered in place, so their blocks keep the document's order.
void collect(QTextFrame::iterator it, std::vector<FrameItem>& out) {
  for (; !it.atEnd(); ++it) {
    if (QTextFrame* f = it.currentFrame()) {
      if (auto* table = qobject_cast<QTextTable*>(f))
        out.push_back({QTextBlock(), table});
      else
        collect(f->begin(), out);
    } else {
      out.push_back({it.currentBlock(), nullptr});
    }
  }
}

}  // namespace

std::vector<FrameItem> frameItems(QTextFrame::iterator it) {
  std::vector<FrameItem> items;
  collect(it, items);
  return items;
}

// A length of 1 is the separator alone. An empty list item isn't a lead, since its marker shows.
bool isTableLead(const std::vector<FrameItem>& items, size_t i) {
  return i == 0 && items.size() > 1 && !items[0].table && items[1].table && items[0].block.length() == 1 &&
         !items[0].block.textList();
}

void forEachTable(QTextFrame* frame, const std::function<void(QTextTable*)>& f) {
  for (QTextFrame* child : frame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) f(table);
    forEachTable(child, f);
  }
}

// A width set on the cell decides the side even when it is 0, which hides the table's border
// there. Only a cell without one falls back to the table's.
CellBorder cellBorder(const QTextTable& table, const QTextTableCellFormat& f, int side) {
  static constexpr QTextFormat::Property kWidth[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                                     QTextFormat::TableCellBottomBorder,
                                                     QTextFormat::TableCellRightBorder};
  static constexpr QTextFormat::Property kStyle[] = {
      QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
      QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
  static constexpr QTextFormat::Property kBrush[] = {
      QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
      QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
  CellBorder b;
  if (f.hasProperty(kWidth[side])) {
    b.width = f.doubleProperty(kWidth[side]);
    // A width without a style still means a visible line, so it counts as solid.
    b.style = f.hasProperty(kStyle[side]) ? QTextFrameFormat::BorderStyle(f.intProperty(kStyle[side]))
                                          : QTextFrameFormat::BorderStyle_Solid;
    b.brush = f.brushProperty(kBrush[side]);
    return b;
  }
  const QTextTableFormat tf = table.format();
  if (tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None) {
    b.width = tf.border();
    b.style = QTextFrameFormat::BorderStyle_Solid;
    b.brush = tf.borderBrush();
  }
  return b;
}

}  // namespace vs::rtf
