// RecordBuffer: one record of one file, fixed fields and memos.
//
// Each context owns one buffer per file (StoreContext); two contexts never
// share one. Putting a value into a field cuts it to the field: STRING n to n
// characters, PSTRING n to n-1, MEMO to its maximum in characters (Unicode
// code points; RTF memos are the exception, see setRaw); trailing blanks of
// STRING and PSTRING values are dropped, so "Romans   " and "Romans" are the
// same value. Whole numbers outside a field's range are clamped to it, never
// wrapped. Values are QVariants: qint64 for LONG, BYTE, DECIMAL and DATE (day
// numbers), double for REAL, QString for text.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "data/Dictionary.h"

namespace vs {

class RecordBuffer {
 public:
  explicit RecordBuffer(FileId file);

  FileId file() const { return file_; }
  const FileDef& def() const { return fileDef(file_); }

  // Every field to its blank value: 0 or the empty text.
  void clear();

  // Put a value into a field, cutting or clamping it to the field.
  void set(int field, const QVariant& value);
  void set(FieldRef f, const QVariant& value) { set(f.index, value); }
  // Put a memo's text without cutting it; used for RTF memos, whose markup
  // must never be cut (the form refuses to save an over-long one instead).
  void setRaw(int field, const QString& text);
  // Moves a text field's value out (the field is left empty), so a reader
  // can fill it again in the same memory and put it back with setRaw.
  QString takeText(int field);

  const QVariant& value(int field) const { return values_[size_t(field)]; }
  const QVariant& value(FieldRef f) const { return value(f.index); }
  QString text(int field) const { return values_[size_t(field)].toString(); }
  QString text(FieldRef f) const { return text(f.index); }
  qint64 number(int field) const { return values_[size_t(field)].toLongLong(); }
  qint64 number(FieldRef f) const { return number(f.index); }
  double real(FieldRef f) const { return values_[size_t(f.index)].toDouble(); }

  // The fixed fields only (memos excluded) equal?
  bool sameFixed(const RecordBuffer& other) const;
  bool operator==(const RecordBuffer& other) const { return values_ == other.values_; }
  bool operator!=(const RecordBuffer& other) const { return !(*this == other); }

  // The value a field would hold after set(): the cut or clamped form.
  static QVariant normalized(const FieldDef& def, const QVariant& value);

 private:
  FileId file_;
  std::vector<QVariant> values_;
};

}  // namespace vs
