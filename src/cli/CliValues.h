// Values on the command line and in the CLI's output.
//
// A FIELD=VALUE argument is read into a record buffer the way a form would
// put it there: numbers must be whole numbers (REAL: any number), dates are
// YYYY/MM/DD or YYYYMMDD or blank (0), text is cut to the field by the
// buffer; VALUE "@path" is read from the file (UTF-8). RTF memos are never
// cut: an over-long one is refused, as a form refuses to save it. Output
// writes dates as YYYY/MM/DD ("" for none), text without trailing blanks,
// records as one JSON object keyed by prefixed field name (record order) or
// as CSV with a header line.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "data/Dictionary.h"
#include "data/RecordBuffer.h"

namespace vs::cli {

struct Assignment {
  int field = -1;
  QString text;  // the value as given (after reading @path)
};

// "PNO:Book=Romans" for a file: false with *error for a bad name, a missing
// "=" or an unreadable @path.
bool parseAssignment(const FileDef& file, const QString& arg, Assignment* out, QString* error);
// Puts a value into the buffer; false with *error when it is not a value of
// the field (not a number, not a date, an RTF memo over its maximum).
bool applyAssignment(RecordBuffer& record, const Assignment& a, QString* error);

// One field's value as text for output ("" for a blank date).
QString formatValue(const FieldDef& field, const QVariant& value);
// A typed value for a locator on a field: false when it does not parse.
bool parseFieldValue(const FieldDef& field, const QString& text, QVariant* out, QString* error);

// {"PNO:RecNumber":1,"PNO:Book":"Romans",...} for the given fields.
QString jsonObject(const FileDef& file, const std::vector<int>& fields, const std::vector<QVariant>& values);
QString csvHeader(const FileDef& file, const std::vector<int>& fields);
QString csvLine(const FileDef& file, const std::vector<int>& fields, const std::vector<QVariant>& values);

}  // namespace vs::cli
