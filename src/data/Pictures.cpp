/*
 * Turns a picture text into a kind, a fill flag and a width with parse(), and format() then
 * renders the value by that kind. A picture that parse() cannot read leaves the kind null, and
 * format() falls back to the value's plain text.
 */
#include "data/Pictures.h"

#include <QDate>
#include <QTime>

#include "data/Dates.h"
#include "data/Text.h"

namespace vs::pictures {

namespace {

struct Parsed {
  QChar kind;  // 'N', 'S', 'D', 'T' or null for an unknown picture
  bool zeroFill = false;
  int width = 0;
};

Parsed parse(const QString& picture) {
  QString p = picture.trimmed().toUpper();
  if (p.startsWith(QLatin1Char('@'))) p.remove(0, 1);
  Parsed out;
  if (p.isEmpty()) return out;
  const QChar kind = p.at(0);
  QString digits = p.mid(1);
  // A zero asks for filling only when more digits follow: "N014" fills to width 14, while "N0" is
  // a plain width of 0.
  if (kind == QLatin1Char('N') && digits.startsWith(QLatin1Char('0')) && digits.size() > 1) {
    out.zeroFill = true;
    digits.remove(0, 1);
  }
  bool ok = false;
  const int w = digits.toInt(&ok);
  if (!ok || w < 0) return out;
  if (kind != QLatin1Char('N') && kind != QLatin1Char('S') && kind != QLatin1Char('D') && kind != QLatin1Char('T'))
    return out;
  out.kind = kind;
  out.width = w;
  return out;
}

QString number(const Parsed& p, const QVariant& value) {
  bool ok = false;
  const qint64 n = value.toLongLong(&ok);
  // Text that is not a number shows as "#", but an empty value goes on as 0.
  if (!ok && !value.toString().trimmed().isEmpty()) return QString(p.width, QLatin1Char('#'));
  const QString digits = QString::number(n < 0 ? -n : n);
  // The minus sign takes one place of the width: under "N03", -7 has room for two digits and shows
  // as "-07", while -123 shows as "###".
  const int room = n < 0 ? p.width - 1 : p.width;
  if (digits.size() > room) return QString(p.width, QLatin1Char('#'));
  if (!p.zeroFill) return n < 0 ? QLatin1Char('-') + digits : digits;
  const QString filled = digits.rightJustified(room, QLatin1Char('0'));
  return n < 0 ? QLatin1Char('-') + filled : filled;
}

}  // namespace

QString format(const QString& picture, const QVariant& value) {
  const Parsed p = parse(picture);
  if (p.kind == QLatin1Char('N')) return number(p, value);
  if (p.kind == QLatin1Char('S')) {
    // Characters, not UTF-16 units: half of a pair shows as a broken glyph.
    return text::leftChars(text::withoutTrailingBlanks(value.toString()), p.width);
  }
  if (p.kind == QLatin1Char('D')) {
    if (value.userType() == QMetaType::QDate) return dates::formatSlashes(dates::fromDate(value.toDate()));
    return dates::formatSlashes(value.toLongLong());
  }
  if (p.kind == QLatin1Char('T')) {
    if (value.userType() == QMetaType::QTime) return dates::formatTime12(value.toTime());
    if (value.userType() == QMetaType::QDateTime) return dates::formatTime12(value.toDateTime().time());
    return QString();
  }
  return value.toString();
}

int width(const QString& picture) {
  const Parsed p = parse(picture);
  // The digits of a date or time picture do not count; "yyyy/mm/dd" and "12:30:00PM" both take 10
  // characters.
  if (p.kind == QLatin1Char('D')) return 10;
  if (p.kind == QLatin1Char('T')) return 10;
  return p.width;
}

}  // namespace vs::pictures
