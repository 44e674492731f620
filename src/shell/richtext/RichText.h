// Rich text: our RTF reader and writer over QTextDocument.
//
// Memos edited with the rich-text editor hold RTF markup. readRtf() fills a
// document from RTF (or from plain text, when the memo does not start with
// "{\rtf"); it never fails outright: broken or hostile input gives as much
// text as can be recovered, in time linear in its length. writeRtf() gives RTF
// that WordPad, Word and LibreOffice read, and that readRtf() reads back to the
// same text and formatting.
//
// What the reader understands and the writer writes: bold, italic, underline,
// strike-out, font family and size, foreground and highlight colours, super-
// and subscript; paragraph alignment, indents, spacing and tab stops; lists
// (bullets, decimal, lower/upper letters, lower/upper roman) and pictures
// (PNG, JPEG and device-independent bitmaps read, PNG written). Footnotes are
// read as paragraphs after the body, the text of text boxes (\shptxt) as
// paragraphs where the box is anchored. A font's RTF charset is kept on the
// character format as the integer property kFontCharsetProperty (absent for
// ANSI). A list's first number (\levelstartat, \pnstart) is kept on its
// QTextListFormat as the integer property kListStartProperty (absent when the
// list starts at 1).
//
// Tables are read into QTextTable (cell widths, the row's left edge and gap,
// cells merged across and down, nested tables, cell borders, shading and
// vertical alignment) and written back as RTF rows that Word and LibreOffice
// read as the same table. Text without a size of its own is 12 points, as in
// RTF; the writer gives the document's default size to text without one.
//
// writeHtml() gives HTML that other programs (pandoc, LibreOffice, browsers)
// read with the lists, list numbers and tables the program shows: lists are
// nested elements, and a list that goes on after other paragraphs opens again
// with the number of its next item (<ol start="4">); tables are <table>
// elements with spans, widths, borders and shading. writePlainText() gives
// the text as a word processor's text export does.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextBlock;
class QTextDocument;
class QTextList;

namespace vs::rtf {

inline constexpr int kFontCharsetProperty = QTextFormat::UserProperty + 0x5254;
inline constexpr int kListStartProperty = QTextFormat::UserProperty + 0x5255;

// The number a list counts from (kListStartProperty, 1 when absent).
int listStart(const QTextList& list);
// The label of the block's item in its list ("5.", "c.", "iv."), counting from
// the list's start; empty for bullets and blocks outside the list.
QString listItemLabel(const QTextList& list, const QTextBlock& block);

// True when the text is RTF markup (starts with "{\rtf", leading blanks allowed).
bool isRtf(const QString& text);
bool isRtf(const QByteArray& bytes);
// Replaces the document's content with the memo's text, RTF or plain.
void readRtf(const QString& memo, QTextDocument* doc);
// The same for file contents; plain text is taken as UTF-8 when it is valid
// UTF-8 and as code page 1252 otherwise.
void readRtf(const QByteArray& bytes, QTextDocument* doc);
// Plain text from file contents: UTF-8 when valid, otherwise code page 1252.
QString plainText(const QByteArray& bytes);
// The document as RTF; every character outside code page 1252 as \uN?, so the
// result is plain ASCII.
QString writeRtf(const QTextDocument& doc);
// The document as a whole HTML page (UTF-8; pictures as PNG data: URLs).
QString writeHtml(const QTextDocument& doc);
// The text: each list item after its label and a tab, line breaks as line
// ends, pictures left out; each table row as a line of its cells' text
// parted by tabs (an empty field where a merged cell covers a column).
QString writePlainText(const QTextDocument& doc);

}  // namespace vs::rtf
