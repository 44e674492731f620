#include "cli/CliValues.h"

#include <QFile>
#include <QLocale>

#include "data/Dates.h"

namespace vs::cli {

bool parseAssignment(const FileDef& file, const QString& arg, Assignment* out, QString* error) {
  const qsizetype eq = arg.indexOf(QLatin1Char('='));
  if (eq <= 0) {
    *error = QStringLiteral("expected FIELD=VALUE, got \"%1\"").arg(arg);
    return false;
  }
  const QString name = arg.left(eq);
  FieldRef ref;
  if (!findField(name, &ref) || ref.file != file.id) {
    *error = QStringLiteral("%1 has no field %2").arg(QLatin1String(file.label), name);
    return false;
  }
  out->field = ref.index;
  out->text = arg.mid(eq + 1);
  if (out->text.startsWith(QLatin1Char('@'))) {
    QFile f(out->text.mid(1));
    if (!f.open(QIODevice::ReadOnly)) {
      *error = QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString());
      return false;
    }
    out->text = QString::fromUtf8(f.readAll());
  }
  return true;
}

bool parseFieldValue(const FieldDef& field, const QString& text, QVariant* out, QString* error) {
  switch (field.type) {
    case FieldType::Long:
    case FieldType::Byte:
    case FieldType::Decimal: {
      bool ok = false;
      const qint64 v = text.trimmed().isEmpty() ? 0 : text.trimmed().toLongLong(&ok);
      if (!ok && !text.trimmed().isEmpty()) {
        *error = QStringLiteral("\"%1\" is not a whole number").arg(text);
        return false;
      }
      *out = v;
      return true;
    }
    case FieldType::Real: {
      bool ok = false;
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
    record.setRaw(a.field, a.text);
    return true;
  }
  record.set(a.field, v);
  return true;
}

QString formatValue(const FieldDef& field, const QVariant& value) {
  switch (field.type) {
    case FieldType::Date:
      return dates::formatSlashes(value.toLongLong());
    case FieldType::Real:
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

namespace {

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

QString csvField(const QString& s) {
  if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
      !s.contains(QLatin1Char('\r')))
    return s;
  QString q = s;
  q.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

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

}  // namespace vs::cli
