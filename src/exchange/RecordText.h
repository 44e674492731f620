// Field values as text, and records as CSV and JSON Lines.
//
// The one place where a record becomes text and text becomes a field value:
// `vellumstone-cli list`, `export` and `import` and the list windows'
// "Export..." all write and read through it. Dates are YYYY/MM/DD ("" for
// none), whole numbers in decimal, REAL values in their shortest exact form,
// text without trailing blanks, memos as stored. A record is one JSON object
// keyed by prefixed field name ({"PNO:RecNumber":1,...}) or one CSV record
// (RFC 4180: a field holding a comma, a quote or a line end is quoted, its
// quotes doubled) under a header of prefixed field names. Line terminators
// are the caller's: csvLine() writes none.
//
// The readers take UTF-8 text and never throw: a record they cannot read
// comes back with its line number and the reason, and reading goes on with
// the next record.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "data/Dictionary.h"

namespace vs::exchange {

// One field's value as text for output ("" for a blank date).
QString formatValue(const FieldDef& field, const QVariant& value);
// A typed value from text: false with *error when it does not parse (not a
// whole number, not a number, not a date). Text fields take any text.
bool parseFieldValue(const FieldDef& field, const QString& text, QVariant* out, QString* error);
// "1500 does not fit the field's 3 digits (0 to 999)": a whole number given
// as text that lies outside a number field's range.
QString rangeError(const FieldDef& field, const QString& text);

QString jsonObject(const FileDef& file, const std::vector<int>& fields, const std::vector<QVariant>& values);
QString csvHeader(const FileDef& file, const std::vector<int>& fields);
QString csvLine(const FileDef& file, const std::vector<int>& fields, const std::vector<QVariant>& values);

// One record read from a file: the line it starts on (1-based), its values
// as text by field index, or the reason it could not be read.
struct TextRecord {
  int line = 0;
  std::vector<std::pair<int, QString>> values;
  QString error;  // empty: read
};

// The records of a CSV text whose header names prefixed fields of `file`
// (any subset, any order, any case; fields not named are left blank).
// Blank lines are skipped. A record with more or fewer fields than the
// header is an error of that record; a header naming a field twice, a field
// of another file or no field at all makes *headerError and no records.
std::vector<TextRecord> readCsv(const FileDef& file, const QString& text, QString* headerError);
// The records of a JSON Lines text: one object per line keyed by prefixed
// field name; numbers and strings are taken as values, null as blank.
std::vector<TextRecord> readJsonLines(const FileDef& file, const QString& text);

}  // namespace vs::exchange
