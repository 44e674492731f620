/*
 * Turns one layout item into the text it shows, taken from its fixed text, the page number, the
 * stamps, the record or the locals. A missing stamp or record gives an empty text and not an
 * error.
 */
#include "shell/report/ReportValues.h"

#include <QLocale>

#include "data/Dates.h"
#include "data/Pictures.h"

namespace vs::report {

Stamps Stamps::at(const QDateTime& moment) {
  const QLocale locale;
  return Stamps{locale.toString(moment.date(), QLocale::ShortFormat),
                locale.toString(moment.time(), QLocale::ShortFormat)};
}

// Three places are a minimum: 1234 is printed in full. The prefix stays outside the pattern, so a
// "%1" in it is left alone.
QString pageNumberText(const QString& prefix, int page) { return prefix + QStringLiteral("%1").arg(page, 3); }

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
        // A field of another file than the record's shows nothing.
        if (!v.record || v.record->file() != item.field->file) return QString();
        const QVariant& value = v.record->value(*item.field);
        if (item.kind == K::Box) return value.toString();
        if (!item.picture.isEmpty()) return pictures::format(item.picture, value);
        // A date is held as a number, which would be printed bare without this.
        if (item.field->def().type == FieldType::Date) return dates::formatSlashes(value.toLongLong());
        return value.toString();
      }
      const QVariant value = v.locals ? v.locals->value(item.local) : QVariant();
      return item.picture.isEmpty() ? value.toString() : pictures::format(item.picture, value);
    }
    case K::HLine:
    case K::VLine:
      return QString();
  }
  return QString();
}

}  // namespace vs::report
