// TextFrames: a document's content as the writers walk it (internal to the
// rich-text writers).
//
// A frame's content is its blocks and tables in document order; the content
// of other frames counts as the frame's own. Qt keeps an empty paragraph
// before a table that starts a frame or a table cell; isTableLead() tells
// such a paragraph, which holds nothing of the text.
#pragma once

#include <QBrush>
#include <QTextBlock>
#include <QTextFrame>
#include <functional>
#include <vector>

class QTextTable;
class QTextTableCellFormat;

namespace vs::rtf {

struct FrameItem {
  QTextBlock block;
  QTextTable* table = nullptr;
};

std::vector<FrameItem> frameItems(QTextFrame::iterator it);
bool isTableLead(const std::vector<FrameItem>& items, size_t i);
// Every table of the frame, nested ones after the table holding them.
void forEachTable(QTextFrame* frame, const std::function<void(QTextTable*)>& f);

// One side of a cell's border (0 top, 1 left, 2 bottom, 3 right) as the
// writers give it: the cell's own, else the table's border (drawn by Qt as a
// one-line grid around every cell, whatever 3-D style its outer edge has).
struct CellBorder {
  qreal width = 0;  // 0: none
  QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
  QBrush brush;  // NoBrush: the reader's default colour
};
CellBorder cellBorder(const QTextTable& table, const QTextTableCellFormat& f, int side);

}  // namespace vs::rtf
