// RtfBuilder: puts what the RTF reader understood into a QTextDocument.
//
// The reader hands over text runs with their character properties, pictures,
// the end of each paragraph with its paragraph properties and list, and whole
// tables; the builder turns the properties into Qt formats (cached, since runs
// repeat the same properties), keeps one QTextList per RTF list and level, and
// leaves out the empty paragraph a final \par (or a \par before \cell) would
// otherwise add. Lengths are converted from twips to the document's pixels (96
// per inch). Text without a size of its own is 12 points, RTF's default.
// finish() must be called once at the end.
//
// A table is handed over when it has ended, since its column grid is known
// only from all its rows: the cell boundaries (\cellx) of every row together
// make the columns, a cell spanning several of them (or merged with \clmgf /
// \clmrg, \clvmgf / \clvmrg) becomes a merged QTextTable cell, and what merged
// cells hold goes on in the cell they were merged into. Past kMaxTableColumns
// distinct columns a table's cells are placed by their index in the row.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextFormat>
#include <QTextListFormat>
#include <memory>
#include <vector>

#include "shell/richtext/RtfReader.h"

class QTextDocument;
class QTextList;

namespace vs::rtf {

struct RtfFont {
  QString name;
  QString altName;
  int charset = -1;    // -1: not given
  int styleHint = -1;  // QFont::StyleHint; -1: not given (\fnil)
};

struct CharProps {
  bool bold = false, italic = false, underline = false, strike = false;
  int halfPoints = 0;  // 0: not given
  int font = -1;
  int foreground = 0, background = 0;  // colour table indexes; 0 is automatic
  int vertical = 0;                    // QTextCharFormat::VerticalAlignment
  bool operator==(const CharProps&) const = default;
};

struct TabStopProps {
  int twips = 0;
  int type = 0;  // QTextOption::TabType
};

struct ParaProps {
  int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
  int leftTwips = 0, rightTwips = 0, firstTwips = 0, beforeTwips = 0, afterTwips = 0;
  QList<TabStopProps> tabs;
  bool inTable = false;  // \intbl
  int itap = 0;          // \itapN: the table nesting level (1 the outermost)
  int ls = 0, ilvl = 0;  // \listtable list (0: none) and level
  int pnLevel = 0;       // \pn outline level 1-9, 10 bullet, 11 body, 12 continue; 0: none
  int pnStyle = 0;       // QTextListFormat::Style for \pn lists
  int pnStart = 1;       // \pnstart: the number a \pn list counts from
};

// A paragraph's list: which list (key) at which nesting level and style.
struct ListRef {
  QString key;  // empty: not in a list
  QTextListFormat::Style style = QTextListFormat::ListDisc;
  int indent = 1;
  int start = 1;  // the number a new list counts from
};

struct BorderProps {
  int twips = 0;  // \brdrwN
  int style = 0;  // QTextFrameFormat::BorderStyle; 0: no border
  int color = 0;  // \brdrcfN
};

// One cell of a row definition (\trowd ... \cellx).
struct CellDef {
  int right = 0;                                    // \cellxN: the cell's right edge, in twips from the left margin
  bool mergeFirst = false, merged = false;          // \clmgf, \clmrg
  bool vmergeFirst = false, vmerged = false;        // \clvmgf, \clvmrg
  int valign = 0;                                   // 0 top, 1 centre, 2 bottom
  BorderProps borders[4];                           // top, left, bottom, right
  int background = 0, foreground = 0, shading = 0;  // \clcbpat, \clcfpat, \clshdng (hundredths of a percent)
  int padLeft = -1;                                 // \clpadl in twips; -1: not given
};

struct RowDef {
  int left = 0;   // \trleftN: the left edge of the row's first cell
  int gap = -1;   // \trgaphN: the space between a cell's edge and its text; -1: not given
  int align = 0;  // 0 left, 1 centre, 2 right
  std::vector<CellDef> cells;
};

struct RtfTable;

// What the reader keeps of text it cannot put into the document yet (a
// footnote, a table's cells): runs, paragraph ends, pictures and tables.
struct ContentEvent {
  enum Kind { Text, Paragraph, Image, Table } kind = Text;
  QString text;  // text; list number text for a paragraph
  CharProps ch;
  ParaProps para;
  ListRef list;
  QImage image;
  QSizeF size;
  std::shared_ptr<const RtfTable> table;
};

struct RtfCell {
  std::vector<ContentEvent> content;
  ContentEvent end;  // the cell's last paragraph, which \cell ends
  bool empty() const { return content.empty() && end.text.isEmpty(); }
};

struct RtfRow {
  RowDef def;
  std::vector<RtfCell> cells;
};

struct RtfTable {
  std::vector<RtfRow> rows;
};

// The edges of a row's cells in twips, left to right: the row's left edge,
// then each cell's right edge (a cell without one of its own, or not right of
// its left edge, is an inch wide). The edges of all rows make a table's columns.
std::vector<int> cellEdges(const RtfRow& row);

class RtfBuilder {
 public:
  explicit RtfBuilder(QTextDocument* doc);

  void setFonts(const QHash<int, RtfFont>* fonts) { fonts_ = fonts; }
  void setColors(const QList<QColor>* colors) { colors_ = colors; }
  void setDefaultFont(int font) { defaultFont_ = font; }

  void appendText(QStringView text, const CharProps& props);
  void appendImage(const QImage& image, QSizeF size, const CharProps& props);
  // Ends the paragraph; leading is list number text a list-less paragraph shows.
  void endParagraph(const ParaProps& props, const ListRef& list, const QString& leading);
  // A table after what was handed over so far; content after it goes into a
  // new paragraph after the table.
  void appendTable(const RtfTable& table);
  // Hands over kept content in its order.
  void replay(const std::vector<ContentEvent>& events);
  // Ends the last paragraph (if it has content) and flushes everything.
  void finish(const ParaProps& props, const ListRef& list, const QString& leading);
  // True while the last paragraph has not been ended.
  bool paragraphOpen() const { return !blockPending_; }
  // True when text or a picture went into the last paragraph since it began.
  bool paragraphHasContent() const { return !blockPending_ && blockHasContent_; }

 private:
  void flush();
  void startContent();
  void applyParagraph(const ParaProps& props, const ListRef& list, const QString& leading);
  // Ends the last paragraph as the end of a cell or of the document does: an
  // ended paragraph is not followed by an empty one.
  void closeParagraph(const ParaProps& props, const ListRef& list, const QString& leading);
  void fillCell(QTextCursor at, const std::vector<const RtfCell*>& cells);
  QTextTableCellFormat cellFormat(QTextTableCellFormat f, const CellDef& def) const;
  QTextCharFormat charFormat(const CharProps& props);
  QColor color(int index) const;

  QTextDocument* doc_;
  QTextCursor cursor_;
  const QHash<int, RtfFont>* fonts_ = nullptr;
  const QList<QColor>* colors_ = nullptr;
  int defaultFont_ = -1;

  QString pending_;
  CharProps pendingProps_;
  CharProps cachedProps_;
  QTextCharFormat cachedFormat_;
  bool cacheValid_ = false;

  bool blockPending_ = false;  // a \par ended the last block; the next content opens one
  bool blockHasContent_ = false;
  int images_ = 0;
  QHash<QString, QTextList*> lists_;
  QString lastListKey_;
};

}  // namespace vs::rtf
