// Display pictures: how a field's value is shown in lists, forms and reports.
//
//   "@N014"  14 digits, zero-filled      "@N3"   whole number, up to 3 digits
//   "@S25"   25 characters of text       "@D10"  date as yyyy/mm/dd
//   "@T4"   time of day, twelve-hour form "5:30:00PM"
// A picture is given with or without its leading "@", any case. A number
// that does not fit its picture shows as "#" across the width; a date of 0
// shows as blank; text loses its trailing blanks and is cut to the width.
#pragma once

#include <QString>
#include <QVariant>

namespace vs::pictures {

QString format(const QString& picture, const QVariant& value);
// Width in characters the picture shows (for sizing entries).
int width(const QString& picture);

}  // namespace vs::pictures
