/*
 * Turns field values into text and back, and whole records into CSV or JSON Lines and back. On the
 * way out jsonObject() and csvLine() pass each value through formatValue() and then quote it as
 * their format needs. On the way in readCsv() and readJsonLines() only split the text and match
 * names to field indexes; the values stay text until parseFieldValue() gives them a type. Failures
 * come back as messages, either for the header or inside the record concerned.
 */
#include "exchange/RecordText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QSet>

#include "data/Dates.h"
#include "data/RecordBuffer.h"

namespace vs::exchange {

namespace {

// "-12", "+7", "123": a whole number, whatever its size.
bool looksWhole(QStringView t) {
  // Lets parseFieldValue() tell a number too big for 64 bits from text that is no number:
  // 99999999999999999999 passes, while "12a" and a lone "-" do not.
  if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) t = t.mid(1);
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Line ends must be escaped here, not only because JSON demands it: JSON Lines holds one object
// per line, and readJsonLines() splits at every line feed before it parses.
QString jsonString(const QString& s) {
  QString out;
  out.reserve(s.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : s) {
    switch (c.unicode()) {
      case '"':
        out += QLatin1String("\\\"");
        break;
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      default:
        if (c.unicode() < 0x20)
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

// Quotes only where a reader would otherwise split or misread the field: a"b becomes "a""b", while
// plain text goes out unchanged.
QString csvField(const QString& s) {
  if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
      !s.contains(QLatin1Char('\r')))
    return s;
  QString q = s;
  q.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// One CSV record from pos on: its fields, the position after its line end
// and the number of line ends inside it. False with *error for a quote
// left open or text after a closing quote.
bool nextCsvRecord(const QString& t, qsizetype* pos, QStringList* fields, int* lines, QString* error) {
  fields->clear();
  *lines = 0;
  // The caller must make sure that *pos is before the end of the text. At the end this would
  // return one empty field and true without moving on, and a loop over it would not stop.
  QString cell;
  qsizetype i = *pos;
  const qsizetype n = t.size();
  for (;;) {
    cell.clear();
    // A quote is special only as the first character of a field; further on, as in 5" pipe, it is
    // ordinary text.
    if (i < n && t[i] == u'"') {
      ++i;
      for (;;) {
        // An open quote swallows the rest of the text, so *pos goes to the end and no further
        // record is read.
        if (i >= n) {
          *error = QStringLiteral("a quoted field is not closed");
          *pos = n;
          return false;
        }
        if (t[i] == u'"') {
          // A doubled quote stands for one quote and the field goes on; a single one closes it.
          if (i + 1 < n && t[i + 1] == u'"') {
            cell += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (t[i] == u'\n') ++*lines;
        cell += t[i++];
      }
      // The rest of the broken line is skipped, so that the next call starts on a fresh line and
      // not in the middle of this record.
      if (i < n && t[i] != u',' && t[i] != u'\n' && t[i] != u'\r') {
        *error = QStringLiteral("text after the closing quote of field %1").arg(fields->size() + 1);
        while (i < n && t[i] != u'\n') ++i;
        *pos = i < n ? i + 1 : n;
        ++*lines;
        return false;
      }
    } else {
      while (i < n && t[i] != u',' && t[i] != u'\n' && t[i] != u'\r') cell += t[i++];
    }
    fields->append(cell);
    // A comma always opens another field, even at the end of the text: "a," gives two fields, the
    // second empty.
    if (i < n && t[i] == u',') {
      ++i;
      continue;
    }
    if (i < n && t[i] == u'\r') ++i;
    if (i < n && t[i] == u'\n') ++i;
    // Counts the record's own end as well, also when the text stops without one. A record with two
    // line feeds inside quotes thus reports 3.
    ++*lines;
    *pos = i;
    return true;
  }
}

}  // namespace

// A Decimal holds 2 * size - 1 digits: size 2 gives 3 digits, size 1 gives 1 and the singular. The
// text should be a plain number, since the chained arg() calls would also replace a %2 inside it.
QString rangeError(const FieldDef& f, const QString& text) {
  if (f.type == FieldType::Decimal)
    return QStringLiteral("%1 does not fit the field's %2 digit%3 (%4 to %5)")
        .arg(text)
        .arg(2 * f.size - 1)
        .arg(f.size == 1 ? QString() : QStringLiteral("s"))
        .arg(f.minValue())
        .arg(f.maxValue());
  return QStringLiteral("%1 is outside the field's range, %2 to %3").arg(text).arg(f.minValue()).arg(f.maxValue());
}

// True means only that the text parsed. A value that fits 64 bits but not the field, such as 1500
// for a 3-digit Decimal, still returns true, so the caller has to check the range. On false *out
// is not set.
bool parseFieldValue(const FieldDef& field, const QString& text, QVariant* out, QString* error) {
  switch (field.type) {
    case FieldType::Long:
    case FieldType::Byte:
    case FieldType::Decimal: {
      bool ok = false;
      const qint64 v = text.trimmed().isEmpty() ? 0 : text.trimmed().toLongLong(&ok);
      // Blank text counts as 0 and leaves ok false, hence the second test.
      if (!ok && !text.trimmed().isEmpty()) {
        *error = looksWhole(text.trimmed()) ? rangeError(field, text.trimmed())
                                            : QStringLiteral("\"%1\" is not a whole number").arg(text);
        return false;
      }
      *out = v;
      return true;
    }
    case FieldType::Real: {
      bool ok = false;
      // QString's own conversion ignores the system locale: "1.5" parses and "1,5" does not, on
      // every machine.
      const double v = text.trimmed().isEmpty() ? 0.0 : text.trimmed().toDouble(&ok);
      if (!ok && !text.trimmed().isEmpty()) {
        *error = QStringLiteral("\"%1\" is not a number").arg(text);
        return false;
      }
      *out = v;
      return true;
    }
    case FieldType::Date: {
      qint64 day = 0;
      // The two-argument arg() below fills both places in one pass, so a "%2" typed in the text
      // stays as it is.
      if (!dates::parseEntry(text, &day)) {
        *error = QStringLiteral("\"%1\" is not a date: %2").arg(text, dates::entryError());
        return false;
      }
      *out = day;
      return true;
    }
    default:
      *out = text;
      return true;
  }
}

QString formatValue(const FieldDef& field, const QVariant& value) {
  switch (field.type) {
    case FieldType::Date:
      return dates::formatSlashes(value.toLongLong());
    case FieldType::Real:
      // The shortest digits that read back as the same double: 0.1 is written as 0.1, without
      // rounding noise.
      return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Long:
    case FieldType::Byte:
    case FieldType::Decimal:
      return QString::number(value.toLongLong());
    case FieldType::Memo:
      // As stored, as the program reads it: an export never cuts a memo.
      return value.toString();
    default:
      return RecordBuffer::normalized(field, value).toString();
  }
}

// values runs parallel to fields, not to the file's field order: for fields {0, 4}, values[1]
// belongs to field 4. csvLine() expects the same.
QString jsonObject(const FileDef& file, const std::vector<int>& fields, const std::vector<QVariant>& values) {
  QString out = QStringLiteral("{");
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = file.fields[size_t(fields[i])];
    if (i) out += QLatin1Char(',');
    out += jsonString(file.qualifiedField(fields[i])) + QLatin1Char(':');
    const QString text = formatValue(f, values[i]);
    const bool number = f.type == FieldType::Long || f.type == FieldType::Byte || f.type == FieldType::Decimal ||
                        f.type == FieldType::Real;
    out += number ? text : jsonString(text);
  }
  out += QLatin1Char('}');
  return out;
}

QString csvHeader(const FileDef& file, const std::vector<int>& fields) {
  QStringList names;
  for (int f : fields) names << csvField(file.qualifiedField(f));
  return names.join(QLatin1Char(','));
}

QString csvLine(const FileDef& file, const std::vector<int>& fields, const std::vector<QVariant>& values) {
  QStringList cells;
  for (size_t i = 0; i < fields.size(); ++i) cells << csvField(formatValue(file.fields[size_t(fields[i])], values[i]));
  return cells.join(QLatin1Char(','));
}

std::vector<TextRecord> readCsv(const FileDef& file, const QString& text, QString* headerError) {
  std::vector<TextRecord> out;
  headerError->clear();
  qsizetype pos = 0;
  int line = 1;
  QStringList cells;
  int lines = 0;
  QString error;
  // The header: the first line that is not blank.
  for (;;) {
    // Also reached when the text holds nothing but blank lines.
    if (pos >= text.size()) {
      *headerError = QStringLiteral("the file is empty: no header line of field names");
      return out;
    }
    const int at = line;
    if (!nextCsvRecord(text, &pos, &cells, &lines, &error)) {
      *headerError = QStringLiteral("line %1: %2").arg(at).arg(error);
      return out;
    }
    line += lines;
    if (!(cells.size() == 1 && cells.front().trimmed().isEmpty())) break;
  }
  std::vector<int> columns;
  QSet<int> seen;
  for (const QString& c : cells) {
    FieldRef ref;
    const QString name = c.trimmed();
    // findField() can return a field of another file, so the file is compared too.
    if (!findField(name, &ref) || ref.file != file.id) {
      *headerError = QStringLiteral("the header names %1, which is not a field of %2")
                         .arg(name.isEmpty() ? QStringLiteral("an empty column") : name, QLatin1String(file.label));
      return out;
    }
    // Compared by field index, so two spellings that resolve to the same field are caught as well.
    if (seen.contains(ref.index)) {
      *headerError = QStringLiteral("the header names %1 twice").arg(file.qualifiedField(ref.index));
      return out;
    }
    seen.insert(ref.index);
    columns.push_back(ref.index);
  }
  while (pos < text.size()) {
    TextRecord r;
    r.line = line;
    const bool ok = nextCsvRecord(text, &pos, &cells, &lines, &error);
    // Moved on before the result is tested, so that a bad record does not shift the line numbers
    // of those after it.
    line += lines;
    if (!ok) {
      r.error = error;
      out.push_back(r);
      continue;
    }
    if (cells.size() == 1 && cells.front().isEmpty()) continue;  // a blank line
    if (cells.size() != qsizetype(columns.size())) {
      r.error = QStringLiteral("%1 field%2, but the header names %3")
                    .arg(cells.size())
                    .arg(cells.size() == 1 ? QString() : QStringLiteral("s"))
                    .arg(columns.size());
      out.push_back(r);
      continue;
    }
    for (size_t i = 0; i < columns.size(); ++i) r.values.emplace_back(columns[i], cells[qsizetype(i)]);
    out.push_back(r);
  }
  return out;
}

std::vector<TextRecord> readJsonLines(const FileDef& file, const QString& text) {
  std::vector<TextRecord> out;
  // Splitting first is sound because JSON allows no raw line feed inside a string. The carriage
  // return of a CRLF file goes with trimmed(), and blank lines still count in the line numbers.
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString l = lines[i].trimmed();
    if (l.isEmpty()) continue;
    TextRecord r;
    r.line = int(i + 1);
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(l.toUtf8(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
      r.error = pe.error != QJsonParseError::NoError
                    ? QStringLiteral("not JSON: %1 at character %2").arg(pe.errorString()).arg(pe.offset + 1)
                    : QStringLiteral("not a JSON object");
      out.push_back(r);
      continue;
    }
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
      FieldRef ref;
      if (!findField(it.key(), &ref) || ref.file != file.id) {
        r.error = QStringLiteral("%1 is not a field of %2").arg(it.key(), QLatin1String(file.label));
        break;
      }
      const QJsonValue v = it.value();
      QString value;
      if (v.isString()) {
        value = v.toString();
      } else if (v.isDouble()) {
        const double d = v.toDouble();
        const FieldDef& f = ref.def();
        // A fraction for a whole-number field is kept as text, so that parseFieldValue() refuses
        // 2.5 instead of cutting it to 2. Whole values go through qint64, as 'g' may write an
        // exponent such as 1e+18, which does not parse as a whole number.
        value = f.type == FieldType::Real || d != double(qint64(d))
                    ? QString::number(d, 'g', QLocale::FloatingPointShortest)
                    : QString::number(qint64(d));
      } else if (!v.isNull()) {
        // Null passes with an empty value; true, false, arrays and objects are refused.
        r.error = QStringLiteral("%1: a value must be a string or a number").arg(it.key());
        break;
      }
      r.values.emplace_back(ref.index, value);
    }
    // Values gathered before the error are dropped, so a record carries either values or a reason,
    // not both.
    if (!r.error.isEmpty()) r.values.clear();
    out.push_back(r);
  }
  return out;
}

}  // namespace vs::exchange
