// Checking what a document holds, for the rich-text tests: "facts" are short
// strings naming one property of the text around a word or of a block, e.g.
// "b:Bold" (the word Bold is bold), "!i:Plain", "fs:Big=14", "ff:Big=Arial",
// "fg:red=#ff0000", "bg:hl=#0000ff", "sup:x", "sub:y", "align:0=center",
// "li:0=48", "ri:0=24", "fi:0=-24", "sb:0=8", "sa:0=16", "tabs:0=48L,192R",
// "list:1=decimal", "start:1=5" (the number the list counts from), "indent:1=2", "nolist:0", "samelist:1,2",
// "images=1", "blocks=3". Tables are counted in document order, nested ones after the cell holding them:
// "tables=2", "size:0=3x2" (rows x columns), "widths:0=96,96,v" (fixed column widths in pixels; v variable, 30% a
// percentage), "tableleft:0=-7.2", "padding:0=7.2", "tablealign:0=center", "span:0@1,2=2x1" (rows x columns of the cell
// at row 1, column 2), "cellbg:0@0,0=#ffff00", "border:0@0,0=1,1,1,1" (top, left, bottom, right widths in pixels, the
// table's border where the cell has none), "valign:0@0,0=middle". checkFact() gives an empty string when the fact
// holds, otherwise what was found.
#pragma once

#include <QList>
#include <QString>

class QTextDocument;

namespace vs::test {

// The document's text with paragraphs ended by \n; line separators and
// no-break spaces are kept as they are. A table shows as [a|b/c|d], rows
// parted by /, cells by |, a cell's paragraphs by \n; a place covered by a
// cell to its left shows as <, by one above as ^.
QString textOf(const QTextDocument& doc);
QString checkFact(const QTextDocument& doc, const QString& fact);
// Table number index (as in the facts) as textOf() shows it, and its fixed
// column widths in twips (-1 for a column without a fixed width).
QString tableText(const QTextDocument& doc, int index);
QList<int> columnTwips(const QTextDocument& doc, int index);
int tableCount(const QTextDocument& doc);
// All failing facts, one per line; empty when every fact holds.
QString checkFacts(const QTextDocument& doc, const QStringList& facts);

}  // namespace vs::test

namespace vs::test {

// How two documents differ in text and in every formatting fact the RTF
// reader and writer handle (character formats by position, block formats,
// list kinds and membership, images, tables and their cells); empty when they
// agree. Font families and sizes are compared as shown, the document's
// default font standing for none; column widths only where both are fixed.
QString formatDifferences(const QTextDocument& expected, const QTextDocument& actual);

}  // namespace vs::test
