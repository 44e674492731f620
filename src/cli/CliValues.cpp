/*
 * Turns FIELD=VALUE words into values a record can hold, refusing what would not fit instead of
 * shortening it. parseAssignment splits the word, finds the field and, for an @path, reads the
 * text from a file with a bound on its size. fitsField then judges the parsed value by the field's
 * type, and applyAssignment parses the text once more and puts it into the record buffer. Failures
 * return false with a text in *error. Formatted text is the exception in this chain: its length is
 * checked on applying, not in fitsField.
 */
#include "cli/CliValues.h"

#include <QFile>
#include <cmath>

#include "exchange/RecordText.h"

namespace vs::cli {

namespace {

// Bytes an @path may hold for a field: its characters at four bytes each
// (the longest UTF-8 form) and a byte-order mark; a number or a date is
// one short line.
qint64 fileLimit(const FieldDef& f) { return f.isText() ? qint64(f.maxChars()) * 4 + 3 : 256; }

// Reads the value of an @path, never more than fileLimit(f) + 1 bytes, so
// that a file without end (/dev/zero) is refused as any large file is.
bool readValueFile(const FieldDef& f, const QString& path, QString* text, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return false;
  }
  const qint64 limit = fileLimit(f);
  // One byte more than allowed, so that an oversized file can be told from one that just fits: for
  // a text field of 20 characters the limit is 83, and an 84th byte means refusal.
  QByteArray bytes(limit + 1, Qt::Uninitialized);
  qint64 got = 0;
  // A read may deliver less than asked for, so it is repeated until the file ends or the limit is
  // passed.
  while (got <= limit) {
    const qint64 n = file.read(bytes.data() + got, limit + 1 - got);
    if (n < 0) {
      *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
      return false;
    }
    if (n == 0) break;
    got += n;
  }
  if (got > limit) {
    *error =
        f.isText()
            ? QStringLiteral("%1 holds more than the field's %2 characters").arg(path, QString::number(f.maxChars()))
            : QStringLiteral("%1 is too large for a value of the field").arg(path);
    return false;
  }
  bytes.truncate(got);
  if (bytes.contains('\0')) {
    *error = QStringLiteral("%1 holds a NUL character").arg(path);
    return false;
  }
  QByteArrayView view(bytes);
  // The mark is dropped only after the size test, which is why the limit allows three bytes for
  // it. view points into bytes and is valid only as long as that array is.
  if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
  // Must precede the conversion: fromUtf8 doesn't fail on bad bytes but puts replacement
  // characters in their place, which would alter the value unnoticed.
  if (!isUtf8(view)) {
    *error = QStringLiteral("%1 is not UTF-8 text").arg(path);
    return false;
  }
  *text = QString::fromUtf8(view);
  return true;
}

// Counts a surrogate pair as one character, where QString's size counts two: a letter and an emoji
// are 3 units but 2 characters. A lone surrogate counts as one.
qsizetype codePoints(QStringView s) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < s.size(); ++i, ++n)
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
  return n;
}

}  // namespace

bool parseAssignment(const FileDef& file, const QString& arg, Assignment* out, QString* error) {
  const qsizetype eq = arg.indexOf(QLatin1Char('='));
  // Refuses a missing "=" and an empty name alike. The split is at the first "=", so the value may
  // hold more of them.
  if (eq <= 0) {
    *error = QStringLiteral("expected FIELD=VALUE, got \"%1\"").arg(arg);
    return false;
  }
  const QString name = arg.left(eq);
  FieldRef ref;
  // A field can be found by name and yet belong to another file; its index would then point at the
  // wrong field here.
  if (!findField(name, &ref) || ref.file != file.id) {
    *error = QStringLiteral("%1 has no field %2").arg(QLatin1String(file.label), name);
    return false;
  }
  out->field = ref.index;
  out->text = arg.mid(eq + 1);
  // The doubled sign is tested first, since it also starts with a single one. "@@home" becomes the
  // text "@home", while "@home" reads the file home.
  if (out->text.startsWith(QLatin1String("@@"))) {
    out->text.remove(0, 1);
  } else if (out->text.startsWith(QLatin1Char('@'))) {
    // mid() makes a separate string for the path, so the call can write its result into the same
    // out->text.
    if (!readValueFile(file.fields[size_t(ref.index)], out->text.mid(1), &out->text, error)) {
      *error = file.qualifiedField(ref.index) + QStringLiteral(": ") + *error;
      return false;
    }
  }
  return true;
}

// Decodes each sequence and checks its value as well as its form. The lead byte gives the number
// of bytes to follow, its share of the value and the smallest value that needs such a length.
bool isUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p++;
    if (c < 0x80) continue;
    int more = 0;
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) {
      more = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the data is refused before its missing bytes would be read.
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (*p & 0x3F);
    }
    // Refuses values written longer than needed, surrogates and values beyond Unicode. C0 AF
    // decodes to 0x2F, below the 0x80 a two-byte form must reach; E2 82 AC gives 0x20AC and
    // passes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  }
  return true;
}

bool fitsField(const FieldDef& f, const QString& text, const QVariant& value, QString* error) {
  switch (f.type) {
    case FieldType::Long:
    case FieldType::Byte:
    case FieldType::Decimal:
      // The bounds come from the field's definition and both ends are allowed.
      if (value.toLongLong() < f.minValue() || value.toLongLong() > f.maxValue()) {
        *error = exchange::rangeError(f, text.trimmed());
        return false;
      }
      return true;
    case FieldType::Real:
      if (!std::isfinite(value.toDouble())) {
        *error = QStringLiteral("%1 is not a finite number").arg(text.trimmed());
        return false;
      }
      return true;
    case FieldType::String:
    case FieldType::PString:
    case FieldType::Memo: {
      if (f.richText) return true;
      // Trailing blanks are not part of a STRING or PSTRING value.
      QStringView meant(text);
      // Five letters and two blanks fit a PSTRING of 5 characters. In a memo the blanks count.
      if (!f.isMemo())
        while (!meant.isEmpty() && meant.back() == u' ') meant.chop(1);
      if (codePoints(meant) > f.maxChars()) {
        *error = QStringLiteral("the text is %1 characters, longer than the field's %2")
                     .arg(codePoints(meant))
                     .arg(f.maxChars());
        return false;
      }
      return true;
    }
    default:
      return true;
  }
}

bool applyAssignment(RecordBuffer& record, const Assignment& a, QString* error) {
  const FieldDef& f = record.def().fields[size_t(a.field)];
  const QString name = record.def().qualifiedField(a.field);
  QVariant v;
  if (!parseFieldValue(f, a.text, &v, error)) {
    *error = name + QStringLiteral(": ") + *error;
    return false;
  }
  if (f.isMemo() && f.richText) {
    // Cutting markup would corrupt the text.
    if (RecordBuffer::normalized(f, a.text).toString().size() != a.text.size()) {
      *error = QStringLiteral("%1: the formatted text is longer than %2 characters").arg(name).arg(f.maxChars());
      return false;
    }
    // Stores the text exactly as given; the parsed value v is used only for other fields.
    record.setRaw(a.field, a.text);
    return true;
  }
  record.set(a.field, v);
  return true;
}

}  // namespace vs::cli
