// Text as the system counts it: in characters (Unicode code points), a
// surrogate pair being one character that is never split, and STRING
// values without their trailing blanks.
#pragma once

#include <QString>

namespace vs::text {

// The first n characters of text (all of it when it is shorter).
QString leftChars(const QString& text, int n);
// text without the blanks (U+0020) at its end.
QString withoutTrailingBlanks(QString text);

}  // namespace vs::text
