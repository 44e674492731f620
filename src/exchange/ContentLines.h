// The content lines that vCard (RFC 6350, and 3.0's RFC 2426) and
// iCalendar (RFC 5545) share: NAME;PARAM=VALUE:value, folded at 75 octets,
// lines ended by CRLF, text values with \\, \, \; and \n escapes.
//
// Writing never splits a UTF-8 sequence when folding. Reading unfolds
// (a line end followed by a blank or a tab continues the line), accepts
// CRLF, LF or CR line ends, and keeps each logical line's first physical
// line number for messages. Parameter values may be quoted; a colon or
// semicolon inside quotes is part of the value.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vs::exchange {

// "\\", "\,", "\;" and "\n" for a text value (RFC 6350 3.4, RFC 5545 3.3.11).
QString escapeText(const QString& text);
// The reverse, with "\N" read as a line end too; other backslashes stay.
QString unescapeText(const QString& text);
// Splits a structured value at the semicolons that are not escaped; the
// parts keep their escapes.
QStringList splitStructured(const QString& value);
// NAME...:value as lines of at most 75 octets, each ended by CRLF.
QString foldedLine(const QString& line);

struct ContentLine {
  int line = 0;        // first physical line, 1-based
  QString name;        // upper case, without a group ("TEL" of "item1.TEL")
  QStringList types;   // TYPE values and bare parameters, lower case
  QStringList params;  // every other parameter as "NAME=value", name in upper case
  QString value;       // as written (escapes kept)
  QString error;       // empty: read
};

// The logical lines of a text; blank lines are left out.
std::vector<ContentLine> readContentLines(const QString& text);

}  // namespace vs::exchange
