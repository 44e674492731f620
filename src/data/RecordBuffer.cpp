/*
 * Holds one record's values in the form its fields store. Clearing and setting go through
 * normalized, which returns a fitting value unchanged and otherwise converts, cuts or clamps it.
 * setRaw and takeText bypass that step, so text put back raw keeps its length and trailing blanks.
 */
#include "data/RecordBuffer.h"

#include <cmath>

#include "data/Text.h"

namespace vs {

RecordBuffer::RecordBuffer(FileId file) : file_(file) { clear(); }

void RecordBuffer::clear() {
  const FileDef& d = def();
  values_.assign(d.fields.size(), QVariant());
  // An empty QVariant converts to empty text or zero, so each slot has its field's type from the
  // start; takeText depends on that.
  for (size_t i = 0; i < d.fields.size(); ++i) values_[i] = normalized(d.fields[i], QVariant());
}

QVariant RecordBuffer::normalized(const FieldDef& d, const QVariant& value) {
  // Values that already fit (every value read back from the store) are
  // taken as they are.
  if (d.isText() && value.typeId() == QMetaType::QString) {
    const QString& s = *static_cast<const QString*>(value.constData());
    // size() counts UTF-16 units, never fewer than the code points, so this shortcut cannot pass
    // an over-long text.
    if (s.size() <= d.maxChars() && (d.isMemo() || s.isEmpty() || s.back() != QLatin1Char(' '))) return value;
  } else if (value.typeId() == QMetaType::LongLong && d.type != FieldType::Real) {
    const qint64 v = value.toLongLong();
    if (v >= d.minValue() && v <= d.maxValue()) return value;
  }
  switch (d.type) {
    case FieldType::String:
    case FieldType::PString:
      return text::withoutTrailingBlanks(text::leftChars(value.toString(), d.maxChars()));
    case FieldType::Memo:
      return text::leftChars(value.toString(), d.maxChars());
    case FieldType::Real: {
      const double v = value.toDouble();
      return std::isfinite(v) ? v : 0.0;
    }
    default: {
      qint64 v = 0;
      if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double r = value.toDouble();
        // Converting a double beyond the qint64 range is undefined, hence the limits just inside
        // 2^63; other values truncate toward zero, 2.9 to 2.
        if (!std::isfinite(r))
          v = 0;
        else if (r >= 9.0e18)
          v = d.maxValue();
        else if (r <= -9.0e18)
          v = d.minValue();
        else
          v = qint64(r);
      } else {
        v = value.toLongLong();
      }
      if (v < d.minValue()) v = d.minValue();
      if (v > d.maxValue()) v = d.maxValue();
      return v;
    }
  }
}

void RecordBuffer::set(int field, const QVariant& value) {
  values_[size_t(field)] = normalized(def().fields[size_t(field)], value);
}

void RecordBuffer::setRaw(int field, const QString& text) { values_[size_t(field)] = text; }

QString RecordBuffer::takeText(int field) {
  QVariant& v = values_[size_t(field)];
  if (v.typeId() != QMetaType::QString) return QString();
  QString s = std::move(*static_cast<QString*>(v.data()));
  v = QString();
  return s;
}

// Both buffers must belong to the same file, since other is indexed by this one's fields.
bool RecordBuffer::sameFixed(const RecordBuffer& other) const {
  const FileDef& d = def();
  for (size_t i = 0; i < d.fields.size(); ++i)
    if (!d.fields[i].isMemo() && values_[i] != other.values_[i]) return false;
  return true;
}

}  // namespace vs
