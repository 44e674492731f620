// Values on the command line and in the CLI's output.
//
// A FIELD=VALUE argument is taken only as a value the field holds as it is,
// as a form's picture takes only what fits: whole numbers within the field's
// range (REAL: any finite number), dates as YYYY/MM/DD or YYYYMMDD or blank
// (0), text no longer than the field (trailing blanks of STRING and PSTRING
// values are not part of the value). Nothing is cut or clamped; anything
// else is refused with a message naming the field. VALUE "@path" is read
// from the file, never more than the field can hold plus a little (a larger
// file is refused unread); the file must be UTF-8 without NUL characters (a
// byte-order mark at its start is not part of the value). "@@text" is the
// value "@text". RTF memos are checked when they are put into the buffer:
// an over-long one is refused, as a form refuses to save it. Output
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
#include "exchange/RecordText.h"

namespace vs::cli {

struct Assignment {
  int field = -1;
  QString text;  // the value as given (after reading @path)
};

// "PNO:Book=Romans" for a file: false with *error for a bad name, a missing
// "=", or an @path that cannot be read, is too large for the field, is not
// UTF-8 or holds a NUL character.
bool parseAssignment(const FileDef& file, const QString& arg, Assignment* out, QString* error);
// False with *error (without the field's name) when a value parsed by
// parseFieldValue from text is not one the field holds as it is: a number
// outside its range or not finite, text longer than the field. RTF memos
// are left to applyAssignment.
bool fitsField(const FieldDef& field, const QString& text, const QVariant& value, QString* error);
// Puts a value into the buffer; false with *error when it is not a value of
// the field (not a number, not a date, an RTF memo over its maximum).
bool applyAssignment(RecordBuffer& record, const Assignment& a, QString* error);

// The values and records as text: one writer and reader for list, export
// and import (exchange/RecordText.h).
using exchange::csvHeader;
using exchange::csvLine;
using exchange::formatValue;
using exchange::jsonObject;
using exchange::parseFieldValue;

// True when bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool isUtf8(QByteArrayView bytes);

}  // namespace vs::cli
