// The RTF builder's tables: a table's rows and cells, as read, into one
// QTextTable.
#include <QTextTable>
#include <algorithm>

#include "shell/richtext/RtfBuilder.h"

namespace vs::rtf {

namespace {

constexpr qreal kTwipsPerPixel = 15.0;
// The width of a cell that has no boundary of its own (\cellx missing, or not
// right of the cell's left edge).
constexpr int kDefaultCellTwips = 1440;

const CellDef kNoCellDef;

// One cell of the QTextTable: where it is, how far it spans, and the RTF cells
// it holds (merged cells go on after the first).
struct Span {
  int row = 0, col = 0, rows = 1, cols = 1;
  const CellDef* def = &kNoCellDef;
  std::vector<const RtfCell*> cells;
  bool mergesDown = false;  // started by \clvmgf: cells below marked \clvmrg join it
};

struct Grid {
  std::vector<int> bounds;  // the column edges, in twips
  std::vector<Span> spans;  // row by row, left to right
  int rows = 0, cols = 0;
};

Grid layoutGrid(const RtfTable& table) {
  Grid g;
  g.rows = int(table.rows.size());
  std::vector<std::vector<int>> edges;
  edges.reserve(table.rows.size());
  size_t widest = 0;
  for (const RtfRow& row : table.rows) {
    edges.push_back(cellEdges(row));
    if (edges.back().size() > edges[widest].size()) widest = edges.size() - 1;
    g.bounds.insert(g.bounds.end(), edges.back().begin(), edges.back().end());
  }
  std::sort(g.bounds.begin(), g.bounds.end());
  g.bounds.erase(std::unique(g.bounds.begin(), g.bounds.end()), g.bounds.end());
  // Too many distinct edges: cells go by their index in the row, with the
  // widths of the row that has the most cells, and merge with none.
  const bool byIndex = g.bounds.size() > size_t(kMaxTableColumns) + 1;
  if (byIndex) g.bounds = edges[widest];
  g.cols = int(g.bounds.size()) - 1;
  auto column = [&g](int x) { return int(std::lower_bound(g.bounds.begin(), g.bounds.end(), x) - g.bounds.begin()); };

  std::vector<int> openAbove(size_t(g.cols), -1), openHere(size_t(g.cols), -1);
  for (int r = 0; r < g.rows; ++r) {
    const RtfRow& row = table.rows[size_t(r)];
    // The row's cells, those merged across (\clmgf, \clmrg) taken together.
    std::vector<Span> items;
    for (size_t k = 0; k < row.cells.size(); ++k) {
      const CellDef* def = k < row.def.cells.size() ? &row.def.cells[k] : &kNoCellDef;
      const int c0 = byIndex ? int(k) : column(edges[size_t(r)][k]);
      const int c1 = byIndex ? int(k) + 1 : column(edges[size_t(r)][k + 1]);
      if (!byIndex && def->merged && !items.empty() && items.back().col + items.back().cols == c0) {
        items.back().cols = c1 - items.back().col;
        items.back().cells.push_back(&row.cells[k]);
        continue;
      }
      Span s;
      s.row = r;
      s.col = c0;
      s.cols = c1 - c0;
      s.def = def;
      s.cells.push_back(&row.cells[k]);
      items.push_back(std::move(s));
    }
    // Cells merged down (\clvmrg) join the cell above when it covers the same columns.
    std::fill(openHere.begin(), openHere.end(), -1);
    for (Span& item : items) {
      const int above = openAbove[size_t(item.col)];
      if (!byIndex && item.def->vmerged && above >= 0 && g.spans[size_t(above)].cols == item.cols) {
        Span& s = g.spans[size_t(above)];
        ++s.rows;
        s.cells.insert(s.cells.end(), item.cells.begin(), item.cells.end());
        openHere[size_t(item.col)] = above;
        continue;
      }
      item.mergesDown = !byIndex && item.def->vmergeFirst;
      g.spans.push_back(std::move(item));
      if (g.spans.back().mergesDown) openHere[size_t(g.spans.back().col)] = int(g.spans.size()) - 1;
    }
    std::swap(openAbove, openHere);
  }
  return g;
}

qreal pixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

std::vector<int> cellEdges(const RtfRow& row) {
  std::vector<int> edges;
  edges.reserve(row.cells.size() + 1);
  int x = row.def.left;
  edges.push_back(x);
  for (size_t k = 0; k < row.cells.size(); ++k) {
    int right = k < row.def.cells.size() ? row.def.cells[k].right : x;
    if (right <= x) right = x + kDefaultCellTwips;
    edges.push_back(x = right);
  }
  return edges;
}

QTextTableCellFormat RtfBuilder::cellFormat(QTextTableCellFormat f, const CellDef& def) const {
  for (int side = 0; side < 4; ++side) {
    const BorderProps& b = def.borders[side];
    if (b.style == QTextFrameFormat::BorderStyle_None) continue;
    const qreal width = std::max<qreal>(1, pixels(b.twips));
    const QColor c = color(b.color);
    const QBrush brush(c.isValid() ? c : QColor(Qt::black));
    const auto style = QTextFrameFormat::BorderStyle(b.style);
    switch (side) {
      case 0:
        f.setTopBorder(width);
        f.setTopBorderStyle(style);
        f.setTopBorderBrush(brush);
        break;
      case 1:
        f.setLeftBorder(width);
        f.setLeftBorderStyle(style);
        f.setLeftBorderBrush(brush);
        break;
      case 2:
        f.setBottomBorder(width);
        f.setBottomBorderStyle(style);
        f.setBottomBorderBrush(brush);
        break;
      default:
        f.setRightBorder(width);
        f.setRightBorderStyle(style);
        f.setRightBorderBrush(brush);
        break;
    }
  }
  // Shading: the pattern colour over the background colour, by its percentage.
  QColor background = color(def.background);
  if (const QColor pattern = color(def.foreground); pattern.isValid() && def.shading > 0) {
    const QColor base = background.isValid() ? background : QColor(Qt::white);
    const qreal p = std::min(def.shading, 10000) / 10000.0;
    background = QColor::fromRgbF(float(base.redF() * (1 - p) + pattern.redF() * p),
                                  float(base.greenF() * (1 - p) + pattern.greenF() * p),
                                  float(base.blueF() * (1 - p) + pattern.blueF() * p));
    background = QColor(background.rgb());  // 8 bits a channel, as a colour table holds them
  }
  if (background.isValid()) f.setBackground(background);
  if (def.valign == 1) f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  if (def.valign == 2) f.setVerticalAlignment(QTextCharFormat::AlignBottom);
  return f;
}

void RtfBuilder::fillCell(QTextCursor at, const std::vector<const RtfCell*>& cells) {
  cursor_ = at;
  blockPending_ = false;
  blockHasContent_ = false;
  for (const RtfCell* cell : cells) {
    if (cell != cells.front() && cell->empty()) continue;
    replay(cell->content);
    closeParagraph(cell->end.para, cell->end.list, cell->end.text);
  }
}

void RtfBuilder::appendTable(const RtfTable& table) {
  if (table.rows.empty()) return;
  const Grid g = layoutGrid(table);
  flush();
  const RowDef& first = table.rows.front().def;
  QTextTableFormat tf;
  tf.setBorder(0);
  tf.setBorderCollapse(true);
  tf.setCellSpacing(0);
  const int gap = first.gap >= 0                                             ? first.gap
                  : !first.cells.empty() && first.cells.front().padLeft >= 0 ? first.cells.front().padLeft
                                                                             : 0;
  tf.setCellPadding(pixels(gap));
  if (g.bounds.front() != 0) tf.setLeftMargin(pixels(g.bounds.front()));
  if (first.align == 1) tf.setAlignment(Qt::AlignHCenter);
  if (first.align == 2) tf.setAlignment(Qt::AlignRight);
  QList<QTextLength> widths;
  widths.reserve(g.cols);
  for (int c = 0; c < g.cols; ++c)
    widths << QTextLength(QTextLength::FixedLength, pixels(g.bounds[size_t(c) + 1] - g.bounds[size_t(c)]));
  tf.setColumnWidthConstraints(widths);

  QTextTable* t = cursor_.insertTable(g.rows, g.cols, tf);
  for (const Span& s : g.spans)
    if (s.rows > 1 || s.cols > 1) t->mergeCells(s.row, s.col, s.rows, s.cols);
  for (const Span& s : g.spans) {
    QTextTableCell cell = t->cellAt(s.row, s.col);
    if (s.def != &kNoCellDef) {
      const QTextTableCellFormat before = cell.format().toTableCellFormat();
      if (const QTextTableCellFormat after = cellFormat(before, *s.def); after != before) cell.setFormat(after);
    }
    fillCell(cell.firstCursorPosition(), s.cells);
  }
  cursor_ = t->lastCursorPosition();
  cursor_.movePosition(QTextCursor::NextBlock);
  blockPending_ = false;
  blockHasContent_ = false;
}

}  // namespace vs::rtf
