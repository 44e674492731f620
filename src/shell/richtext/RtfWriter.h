// RtfWriter: a QTextDocument as RTF (the writer behind writeRtf()).
//
// One pass collects the fonts, colours and lists the document uses; the
// second writes "{\rtf1\ansi\ansicpg1252\deff0" with \fonttbl (font 0 is the
// document's default font), \colortbl, \listtable and \listoverridetable, then
// one \pard ... \par per block. Each text fragment is a group carrying its own
// character formats. List paragraphs carry \ls/\ilvl and, for readers without
// list tables, the \pntext number and a {\*\pn ...} description. Characters
// outside code page 1252 (and every non-ASCII character in a font with a
// charset of its own) are written as \uN?, so the output is plain ASCII.
#pragma once

#include <QString>

class QTextDocument;

namespace vs::rtf {

QString writeRtfMarkup(const QTextDocument& doc);

}  // namespace vs::rtf
