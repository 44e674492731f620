// RtfReader: RTF markup into a QTextDocument (the parser behind readRtf()).
//
// The markup is read as 16-bit units (see RtfLexer). Groups nest at most
// kMaxDepth deep; deeper groups are skipped whole. Pictures keep at most
// kMaxPictureBytes of data.
//
// Tables: a table holds at most kMaxTableRows rows (the next row starts a new
// table) and kMaxTableColumns columns: a row's further cells go on in its
// last cell, after tabs; a table whose rows' cell edges make more columns
// places cells by their index in the row, and a row whose edges would make the
// table's grid much larger than its cells fill starts a new table. Tables nest
// at most kMaxTableDepth deep (Qt lays out a nested table about twice as
// often as the table around it); deeper tables' cells go on as text of the
// deepest cell, parted by tabs.
//
// The document is cleared first; its undo history is left off while reading
// and restored after.
#pragma once

#include <QStringView>

class QTextDocument;

namespace vs::rtf {

inline constexpr int kMaxDepth = 400;
inline constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024;
inline constexpr int kMaxTableRows = 1000;
inline constexpr int kMaxTableColumns = 64;
inline constexpr int kMaxTableDepth = 6;

void readRtfMarkup(QStringView markup, QTextDocument* doc);

}  // namespace vs::rtf
