// RtfWriter: a QTextDocument as RTF (the writer behind writeRtf()).
//
// One pass collects the fonts, colours and lists the document uses; the
// second writes "{\rtf1\ansi\ansicpg1252\deff0" with \fonttbl (font 0 is the
// document's default font), \colortbl, \listtable and \listoverridetable, the
// document's default size (\fsN: RTF's own is 12 points), then one
// \pard ... \par per block. Each text fragment is a group carrying its own
// character formats. List paragraphs carry \ls/\ilvl and, for readers without
// list tables, the \pntext number and a {\*\pn ...} description. Characters
// outside code page 1252 (and every non-ASCII character in a font with a
// charset of its own) are written as \uN?, so the output is plain ASCII.
//
// A table is written row by row: \trowd with the gap (\trgaph, the cell
// padding), the left edge (\trleft), the alignment and one \cellx per column,
// every row having every column: a cell spanning columns is a first cell
// (\clmgf) and merged ones (\clmrg), one spanning rows a first cell (\clvmgf)
// above merged ones (\clvmrg). Columns without a fixed width share the width
// of an A4 page's text. Cells carry their borders (their own, else the
// table's), shading and vertical alignment; their paragraphs have \intbl and
// end with \cell, then \row ends the row. A nested table's paragraphs carry
// \itapN and end with \nestcell, its rows' definitions follow their cells in
// {\*\nesttableprops ... \nestrow}, with {\nonesttables\par} for readers of
// one level only.
#pragma once

#include <QString>

class QTextDocument;

namespace vs::rtf {

QString writeRtfMarkup(const QTextDocument& doc);

}  // namespace vs::rtf
