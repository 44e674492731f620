#include "shell/report/ReportValues.h"

#include <QDate>
#include <QLocale>

namespace vs::report {

Stamps Stamps::at(const QDateTime& moment) {
  const QLocale locale;
  return Stamps{locale.toString(moment.date(), QLocale::ShortFormat),
                locale.toString(moment.time(), QLocale::ShortFormat)};
}

QString pageNumberText(const QString& prefix, int page) { return prefix + QStringLiteral("%1").arg(page, 3); }

namespace {

// Display pictures as reports use them: @Sn (n characters), @Nn / @N0n
// (whole numbers, zero-filled with a leading 0), @D10 (yyyy/mm/dd, blank
// for no date). Anything else shows the value as held.
QString applyPicture(const QString& picture, const QVariant& value, bool isDate) {
  QString p = picture.trimmed().toUpper();
  if (p.startsWith(u'@')) p.remove(0, 1);
  if (p.isEmpty() && !isDate) return value.toString();
  const QChar kind = p.isEmpty() ? QChar(u'D') : p[0];
  const QString spec = p.mid(1);
  if (kind == u'S') {
    bool ok = false;
    const int n = spec.toInt(&ok);
    return ok ? value.toString().left(n) : value.toString();
  }
  if (kind == u'N') {
    const bool zeroFill = spec.startsWith(u'0');
    bool ok = false;
    const int n = spec.toInt(&ok);
    const QString digits = QString::number(value.toLongLong());
    if (!ok) return digits;
    return zeroFill ? digits.rightJustified(n, u'0') : digits;
  }
  if (kind == u'D') {
    const qint64 day = value.toLongLong();
    if (day <= 0) return QString();
    return QDate(1800, 12, 28).addDays(day).toString(QStringLiteral("yyyy/MM/dd"));
  }
  return value.toString();
}

}  // namespace

QString itemText(const Item& item, const BandValues& v) {
  using K = Item::Kind;
  switch (item.kind) {
    case K::Text:
      return item.text;
    case K::PageNumber:
      return pageNumberText(item.text, v.page);
    case K::DateStamp:
      return v.stamps ? v.stamps->date : QString();
    case K::TimeStamp:
      return v.stamps ? v.stamps->time : QString();
    case K::Field:
    case K::Box:
    case K::Local: {
      if (item.field) {
        if (!v.record || v.record->file() != item.field->file) return QString();
        const bool isDate = item.field->def().type == FieldType::Date;
        if (item.kind == K::Box) return v.record->text(*item.field);
        return applyPicture(item.picture, v.record->value(*item.field), isDate && item.picture.isEmpty());
      }
      const QVariant value = v.locals ? v.locals->value(item.local) : QVariant();
      return item.picture.isEmpty() ? value.toString() : applyPicture(item.picture, value, false);
    }
    case K::HLine:
    case K::VLine:
      return QString();
  }
  return QString();
}

}  // namespace vs::report
