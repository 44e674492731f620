/*
 * Shortens strings from either end; the counting works on UTF-16 units but steps over a surrogate
 * pair as one.
 */
#include "data/Text.h"

namespace vs::text {

QString leftChars(const QString& text, int n) {
  int chars = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Tested before counting, so n = 0 gives an empty string.
    if (chars == n) return text.left(i);
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    ++chars;
  }
  return text;
}

QString withoutTrailingBlanks(QString text) {
  qsizetype n = text.size();
  while (n > 0 && text[n - 1] == QLatin1Char(' ')) --n;
  text.truncate(n);
  return text;
}

}  // namespace vs::text
