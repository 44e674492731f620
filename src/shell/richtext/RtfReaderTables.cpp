// The RTF reader's tables: where document text goes (the body or a cell), the
// ends of cells and rows, and the row definitions (\trowd ... \cellx).
//
// A paragraph belongs to a table when it has \intbl (or \itapN, N > 0), at
// nesting level \itapN (1 when not given). A table's content is kept until
// the outermost table ends (a paragraph of the body comes, or the document
// ends), then handed to the builder in one piece. \cell ends a cell of the
// outermost table and \row its row; \nestcell and \nestrow those of the table
// the paragraph's level names. The row definition in force when a row ends is
// the row's, so definitions before the cells and those after them (Word's
// {\*\nesttableprops ...}) both serve.
#include <algorithm>
#include <iterator>

#include "shell/richtext/RtfParser.h"

namespace vs::rtf::detail {

// A table's column grid has at most this many places for each cell of the
// text (and a few rows' worth more): a row that would make more starts a new
// table. Rows whose cells are cut at different places make a grid of all the
// places; rows of one or two cells cut at a different place each would make a
// grid of kMaxTableColumns columns for a few bytes of text per row.
constexpr qsizetype kMaxPlacesPerCell = 8;

int Parser::tableLevel(const ParaProps& p) {
  if (!p.inTable && p.itap <= 0) return 0;
  return std::clamp(p.itap, 1, kMaxTableDepth);
}

void Parser::addText(std::vector<ContentEvent>& to, QStringView text, const CharProps& ch) {
  if (text.isEmpty()) return;
  if (!to.empty() && to.back().kind == ContentEvent::Text && to.back().ch == ch) {
    to.back().text += text;
    return;
  }
  ContentEvent e;
  e.text = text.toString();
  e.ch = ch;
  to.push_back(std::move(e));
}

bool Parser::holdSpace(QStringView text, const CharProps& ch) {
  if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; })) return false;
  heldSpace_ += text;
  heldProps_ = ch;
  return true;
}

void Parser::releaseSpace() {
  if (heldSpace_.isEmpty()) return;
  builder_.appendText(heldSpace_, heldProps_);
  heldSpace_.clear();
}

void Parser::bodyText(QStringView text, const CharProps& ch, const ParaProps& para) {
  const int level = tableLevel(para);
  if (level == 0 && !tables_.empty() && holdSpace(text, ch)) return;
  if (RtfCell* cell = cellAt(level)) return addText(cell->content, text, ch);
  builder_.appendText(text, ch);
}

void Parser::bodyParagraph(const ParaProps& para) {
  ContentEvent e;
  e.kind = ContentEvent::Paragraph;
  e.list = listFor(para);
  if (e.list.key.isEmpty()) e.text = pnText_;
  pnText_.clear();
  if (RtfCell* cell = cellAt(tableLevel(para))) {
    e.para = para;
    cell->content.push_back(std::move(e));
    return;
  }
  builder_.endParagraph(para, e.list, e.text);
}

void Parser::bodyImage(const QImage& image, QSizeF size, const CharProps& ch, const ParaProps& para) {
  RtfCell* cell = cellAt(tableLevel(para));
  if (!cell) return builder_.appendImage(image, size, ch);
  ContentEvent e;
  e.kind = ContentEvent::Image;
  e.image = image;
  e.size = size;
  e.ch = ch;
  cell->content.push_back(std::move(e));
}

bool Parser::paragraphHasContent() const {
  const size_t level = size_t(tableLevel(top().para));
  if (level == 0 || tables_.size() < level) return tables_.empty() && builder_.paragraphHasContent();
  const std::vector<ContentEvent>& content = tables_[level - 1].cell.content;
  return !content.empty() && content.back().kind != ContentEvent::Paragraph;
}

RtfCell* Parser::cellAt(int level) {
  if (level == 0) {
    endTables(0);
    releaseSpace();
    return nullptr;
  }
  heldSpace_.clear();
  endTables(size_t(level));
  while (tables_.size() < size_t(level)) {
    if (tables_.empty() && builder_.paragraphHasContent()) {
      // Text of the body before the table's first cell stays a paragraph of its own.
      ParaProps p = top().para;
      p.inTable = false;
      p.itap = 0;
      builder_.endParagraph(p, ListRef(), QString());
    }
    OpenTable t;
    if (!tables_.empty()) {
      ContentEvent e;
      e.kind = ContentEvent::Table;
      e.table = t.table;
      tables_.back().cell.content.push_back(std::move(e));
    }
    tables_.push_back(std::move(t));
  }
  return &tables_.back().cell;
}

void Parser::endTables(size_t keep) {
  while (tables_.size() > keep) {
    const int level = int(tables_.size());
    OpenTable& t = tables_.back();
    // A cell or row left open ends with its table.
    if (!t.cell.empty()) {
      t.cell.end.kind = ContentEvent::Paragraph;
      if (tableLevel(top().para) == level) t.cell.end.para = top().para;
      pushCell(t);
    }
    if (!t.row.cells.empty()) {
      t.row.def = defs_[level - 1];
      t.table->rows.push_back(std::move(t.row));
    }
    const std::shared_ptr<RtfTable> table = std::move(t.table);
    tables_.pop_back();
    if (tables_.empty()) builder_.appendTable(*table);
  }
}

void Parser::endCell(int level) {
  RtfCell* cell = cellAt(level);
  const ParaProps& para = top().para;
  cell->end.kind = ContentEvent::Paragraph;
  cell->end.para = para;
  cell->end.list = listFor(para);
  if (cell->end.list.key.isEmpty()) cell->end.text = pnText_;
  pnText_.clear();
  pushCell(tables_.back());
}

void Parser::pushCell(OpenTable& t) {
  if (t.row.cells.size() < size_t(kMaxTableColumns)) {
    t.row.cells.push_back(std::move(t.cell));
  } else {
    // A row has at most kMaxTableColumns cells: the text of those after goes
    // on in the last one, after a tab.
    RtfCell& last = t.row.cells.back();
    addText(last.content, u"\t", CharProps());
    std::move(t.cell.content.begin(), t.cell.content.end(), std::back_inserter(last.content));
    last.end = std::move(t.cell.end);
  }
  t.cell = RtfCell();
}

void Parser::endRow(int level) {
  if (tables_.size() < size_t(level)) return;
  endTables(size_t(level));
  OpenTable& t = tables_.back();
  if (!t.cell.empty()) endCell(level);  // text after the last \cell
  if (t.row.cells.empty()) return;
  RtfRow row = std::move(t.row);
  t.row = RtfRow();
  row.def = defs_[level - 1];
  if (widensTooMuch(t, row)) {
    startTable(level);
    widensTooMuch(tables_[size_t(level) - 1], row);
  }
  OpenTable& into = tables_[size_t(level) - 1];
  into.table->rows.push_back(std::move(row));
  // A full table ends; the next row starts another after it.
  if (into.table->rows.size() >= size_t(kMaxTableRows)) startTable(level);
}

bool Parser::widensTooMuch(OpenTable& t, const RtfRow& row) {
  t.cells += qsizetype(row.cells.size());
  t.widest = std::max(t.widest, qsizetype(row.cells.size()));
  if (t.edges.size() <= size_t(kMaxTableColumns) + 1) {
    const std::vector<int> edges = cellEdges(row);
    std::vector<int> merged;
    std::set_union(t.edges.begin(), t.edges.end(), edges.begin(), edges.end(), std::back_inserter(merged));
    t.edges = std::move(merged);
  }
  const qsizetype columns = t.edges.size() <= size_t(kMaxTableColumns) + 1 ? qsizetype(t.edges.size()) - 1 : t.widest;
  const qsizetype places = qsizetype(t.table->rows.size() + 1) * columns;
  return !t.table->rows.empty() && places > kMaxPlacesPerCell * t.cells + 4 * kMaxTableColumns;
}

// The table at the level ends where it is; what follows at the level goes
// into a new table after it.
void Parser::startTable(int level) {
  OpenTable& t = tables_[size_t(level) - 1];
  if (t.table->rows.empty()) return;
  if (level == 1) {
    RtfRow row = std::move(t.row);
    RtfCell cell = std::move(t.cell);
    t.row = RtfRow();
    t.cell = RtfCell();
    endTables(0);
    cellAt(1);
    tables_[0].row = std::move(row);
    tables_[0].cell = std::move(cell);
  } else {
    t.table = std::make_shared<RtfTable>();
    ContentEvent e;
    e.kind = ContentEvent::Table;
    e.table = t.table;
    tables_[size_t(level) - 2].cell.content.push_back(std::move(e));
  }
  OpenTable& fresh = tables_[size_t(level) - 1];
  fresh.edges.clear();
  fresh.cells = fresh.widest = 0;
}

RowDef* Parser::rowDef() {
  const ParaProps& p = top().para;
  if (p.itap > kMaxTableDepth) return nullptr;
  return &defs_[std::max(tableLevel(p), 1) - 1];
}

void Parser::onTableWord(Word w, int p) {
  const State& s = top();
  BorderProps* border = borderSide_ >= 0 ? &cellDef_.borders[borderSide_] : nullptr;
  auto borderStyle = [border](QTextFrameFormat::BorderStyle style) {
    if (border) border->style = style;
  };
  switch (w) {
    case Word::Cell:
      if (s.dest != Dest::Text) break;
      if (s.note)
        put(u'\t');
      else
        endCell(1);
      break;
    case Word::Nestcell:
      if (s.dest != Dest::Text) break;
      if (s.note || s.para.itap > kMaxTableDepth)
        put(u'\t');
      else
        endCell(std::max(2, tableLevel(s.para)));
      break;
    case Word::Row:
      if (s.dest != Dest::Text) break;
      if (s.note)
        endParagraph();
      else
        endRow(1);
      break;
    case Word::Nestrow:
      if (s.dest != Dest::Text) break;
      if (s.note || s.para.itap > kMaxTableDepth)
        endParagraph();
      else
        endRow(std::max(2, tableLevel(s.para)));
      break;
    case Word::Trowd:
      if (RowDef* d = rowDef()) *d = RowDef();
      cellDef_ = CellDef();
      borderSide_ = -1;
      break;
    case Word::Cellx:
      if (RowDef* d = rowDef(); d && d->cells.size() < size_t(kMaxTableColumns)) {
        cellDef_.right = clampTwips(p);
        d->cells.push_back(cellDef_);
      }
      cellDef_ = CellDef();
      borderSide_ = -1;
      break;
    case Word::Trleft:
      if (RowDef* d = rowDef()) d->left = clampTwips(p);
      break;
    case Word::Trgaph:
      if (RowDef* d = rowDef()) d->gap = std::clamp(p, 0, kMaxTwips);
      break;
    case Word::Trql:
    case Word::Trqc:
    case Word::Trqr:
      if (RowDef* d = rowDef()) d->align = w == Word::Trqc ? 1 : w == Word::Trqr ? 2 : 0;
      break;
    case Word::Clmgf:
      cellDef_.mergeFirst = true;
      break;
    case Word::Clmrg:
      cellDef_.merged = true;
      break;
    case Word::Clvmgf:
      cellDef_.vmergeFirst = true;
      break;
    case Word::Clvmrg:
      cellDef_.vmerged = true;
      break;
    case Word::Clvertalt:
    case Word::Clvertalc:
    case Word::Clvertalb:
      cellDef_.valign = w == Word::Clvertalc ? 1 : w == Word::Clvertalb ? 2 : 0;
      break;
    case Word::Clbrdrt:
    case Word::Clbrdrl:
    case Word::Clbrdrb:
    case Word::Clbrdrr:
      borderSide_ = int(w) - int(Word::Clbrdrt);
      cellDef_.borders[borderSide_] = BorderProps();
      break;
    case Word::BorderOther:
      borderSide_ = -1;
      break;
    case Word::Brdrs:
      borderStyle(QTextFrameFormat::BorderStyle_Solid);
      break;
    case Word::Brdrdb:
      borderStyle(QTextFrameFormat::BorderStyle_Double);
      break;
    case Word::Brdrdot:
      borderStyle(QTextFrameFormat::BorderStyle_Dotted);
      break;
    case Word::Brdrdash:
      borderStyle(QTextFrameFormat::BorderStyle_Dashed);
      break;
    case Word::Brdrdashd:
      borderStyle(QTextFrameFormat::BorderStyle_DotDash);
      break;
    case Word::Brdrdashdd:
      borderStyle(QTextFrameFormat::BorderStyle_DotDotDash);
      break;
    case Word::Brdrengrave:
      borderStyle(QTextFrameFormat::BorderStyle_Groove);
      break;
    case Word::Brdremboss:
      borderStyle(QTextFrameFormat::BorderStyle_Ridge);
      break;
    case Word::Brdrinset:
      borderStyle(QTextFrameFormat::BorderStyle_Inset);
      break;
    case Word::Brdroutset:
      borderStyle(QTextFrameFormat::BorderStyle_Outset);
      break;
    case Word::Brdrnone:
      borderStyle(QTextFrameFormat::BorderStyle_None);
      break;
    case Word::Brdrw:
      if (border) border->twips = std::clamp(p, 0, 1000);
      break;
    case Word::Brdrcf:
      if (border) border->color = std::clamp(p, 0, kMaxTableEntries);
      break;
    case Word::Clcbpat:
      cellDef_.background = std::clamp(p, 0, kMaxTableEntries);
      break;
    case Word::Clcfpat:
      cellDef_.foreground = std::clamp(p, 0, kMaxTableEntries);
      break;
    case Word::Clshdng:
      cellDef_.shading = std::clamp(p, 0, 10000);
      break;
    case Word::Clpadl:
      cellDef_.padLeft = std::clamp(p, 0, kMaxTwips);
      break;
    default:
      break;
  }
}

}  // namespace vs::rtf::detail
