// Display pictures: how a field's value is shown in lists, forms and reports.
//
//   "@N014"  14 digits, zero-filled      "@N3"   whole number, up to 3 digits
//   "@S25"   25 characters of text       "@D10"  date as yyyy/mm/dd
// A picture is given with or without its leading "@", any case.
#pragma once

#include <QString>
#include <QVariant>

namespace vs::pictures {

QString format(const QString& picture, const QVariant& value);
// Width in characters the picture shows (for sizing entries).
int width(const QString& picture);

}  // namespace vs::pictures
