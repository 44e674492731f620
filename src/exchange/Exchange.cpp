/*
 * Moves records between a store file and CSV, JSON lines, vCard or iCalendar text. Export reads
 * the file page by page and writes each record as it comes; exportToFile() puts that behind a file
 * that is replaced only on success. Import turns the bytes into text records, checks them in
 * memory, and then adds them in one transaction, so a failure leaves nothing added. Bad records
 * either stop the import or, with skipBad, are listed and passed over.
 */
#include "exchange/Exchange.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

#include "data/Fields.h"
#include "exchange/ICalendar.h"
#include "exchange/RecordText.h"
#include "exchange/VCard.h"

namespace vs::exchange {

namespace {

// Lists the field indexes in order, so a row read with this list has each value at its field's own
// index.
std::vector<int> allFields(const FileDef& d) {
  std::vector<int> f(d.fields.size());
  for (size_t i = 0; i < f.size(); ++i) f[i] = int(i);
  return f;
}

// A short write counts as a failure too; the caller must stop when this returns false, since
// r->error is already set.
bool write(QIODevice& out, const QString& text, ExportResult* r) {
  const QByteArray b = text.toUtf8();
  if (out.write(b) != b.size()) {
    r->error = QStringLiteral("cannot write: %1").arg(out.errorString());
    return false;
  }
  return true;
}

qsizetype codePoints(QStringView s) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < s.size(); ++i, ++n)
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
  return n;
}

// Puts one value given as text into the buffer as the store would hold it.
// False with *error when it is not a value of the field; *cut says how a
// text was shortened to fit.
bool putValue(RecordBuffer& rec, int field, const QString& text, QString* error, QString* cut) {
  const FieldDef& f = rec.def().fields[size_t(field)];
  QVariant v;
  if (!parseFieldValue(f, text, &v, error)) return false;
  // Parsing alone does not check the range, so numbers are compared with the field's limits here
  // before they reach the buffer.
  switch (f.type) {
    case FieldType::Long:
    case FieldType::Byte:
    case FieldType::Decimal:
      if (v.toLongLong() < f.minValue() || v.toLongLong() > f.maxValue()) {
        *error = rangeError(f, text.trimmed());
        return false;
      }
      break;
    case FieldType::Real:
      if (!std::isfinite(v.toDouble())) {
        *error = QStringLiteral("%1 is not a finite number").arg(text.trimmed());
        return false;
      }
      break;
    case FieldType::String:
    case FieldType::PString:
    case FieldType::Memo: {
      // Trailing blanks do not count except in a memo: 35 letters and 5 blanks fit a field of 35
      // characters without a note.
      QStringView meant(text);
      if (!f.isMemo())
        while (!meant.isEmpty() && meant.back() == u' ') meant.chop(1);
      const qsizetype n = codePoints(meant);
      // This only words the note; the text itself is not shortened here.
      if (n > f.maxChars()) {
        if (f.richText) {
          // Cutting markup would corrupt the text.
          *error = QStringLiteral("the formatted text is longer than %1 characters").arg(f.maxChars());
          return false;
        }
        *cut = QStringLiteral("cut from %1 to %2 characters").arg(n).arg(f.maxChars());
      }
      // Formatted text goes in as given, not as the parsed value.
      if (f.richText) {
        rec.setRaw(field, text);
        return true;
      }
      break;
    }
    default:
      break;
  }
  rec.set(field, v);
  return true;
}

// Whether a record with the number is on file: by the record number, or
// for Setup by its key on the number.
bool onFile(FileManager& fm, int field, qint64 n) {
  if (fm.def().recordNumberField() >= 0) return bool(fm.fetchRecord(n));
  fm.record().clear();
  fm.record().set(field, n);
  return bool(fm.fetch(KeyRef{fm.id(), 0}));
}

// A record that passed the checks, with its line kept for errors found later.
struct Checked {
  int line;
  RecordBuffer record;
};

}  // namespace

bool formatFromName(QStringView name, Format* out) {
  const QString n = name.toString().toLower();
  if (n == QLatin1String("csv"))
    *out = Format::Csv;
  else if (n == QLatin1String("jsonl") || n == QLatin1String("json"))
    *out = Format::JsonLines;
  else if (n == QLatin1String("vcf") || n == QLatin1String("vcard"))
    *out = Format::VCard;
  else if (n == QLatin1String("ics") || n == QLatin1String("ical"))
    *out = Format::ICalendar;
  else
    return false;
  return true;
}

// Stricter than formatFromName(): vcard and ical are accepted as format names but not as file
// endings, so a.vcf gives VCard and a.vcard gives false.
bool formatFromPath(const QString& path, Format* out) {
  const QString ext = QFileInfo(path).suffix();
  return !ext.isEmpty() && ext.compare(QLatin1String("vcard"), Qt::CaseInsensitive) != 0 &&
         ext.compare(QLatin1String("ical"), Qt::CaseInsensitive) != 0 && formatFromName(ext, out);
}

// Returns the reason why the file cannot use the format, or an empty string when it can.
QString formatRefusal(FileId file, Format format) {
  if (format == Format::VCard && file != FileId::Contacts) return QStringLiteral("only Contacts has vCards");
  if (format == Format::ICalendar && !hasCalendarEvents(file))
    return QStringLiteral("only RProgram and BStudy have calendar events");
  return QString();
}

// Refusals come before the first write, so a refused export leaves the device untouched. A later
// failure can leave part of the text written; exportToFile() discards it.
ExportResult exportRecords(FileManager& fm, Format format, const ExportOptions& options, QIODevice& out) {
  ExportResult r;
  const FileDef& d = fm.def();
  if (const QString why = formatRefusal(d.id, format); !why.isEmpty()) {
    r.error = why;
    return r;
  }
  if (options.taggedOnly && d.id != FileId::Contacts) {
    r.error = QStringLiteral("only Contacts has tagged records");
    return r;
  }
  const std::vector<int> fields = allFields(d);
  if (format == Format::Csv && !write(out, csvHeader(d, fields) + QLatin1String("\r\n"), &r)) return r;
  if (format == Format::ICalendar && !write(out, calendarBegin(), &r)) return r;
  PageRequest req;
  req.fields = fields;
  req.limit = 200;
  std::vector<Row> rows;
  for (;;) {
    if (Status s = fm.readPage(req, &rows); !s) {
      r.error = QStringLiteral("cannot read %1: %2").arg(QLatin1String(d.label), s.text());
      return r;
    }
    for (const Row& row : rows) {
      // The tag is looked up by its field index, which works because the request names the fields
      // in order. The check above has made sure that the file is Contacts.
      if (options.taggedOnly && row.values[size_t(COT::Tag.index)].toString().trimmed() != QLatin1String(">")) continue;
      QString text;
      switch (format) {
        case Format::Csv:
          text = csvLine(d, fields, row.values) + QLatin1String("\r\n");
          break;
        case Format::JsonLines:
          text = jsonObject(d, fields, row.values) + QLatin1Char('\n');
          break;
        case Format::VCard:
          text = vcard(row.values);
          break;
        case Format::ICalendar:
          text = calendarEvent(d.id, row.values, options.stamp);
          if (text.isEmpty()) {
            r.notes << QStringLiteral("record %1 has no date and is left out").arg(row.recno);
            // Goes on with the next row, past the write and the count, so written holds just the
            // records put out.
            continue;
          }
          break;
      }
      if (!write(out, text, &r)) return r;
      ++r.written;
    }
    // A page that is not full is the last. With 400 records the second page is full, so a third
    // read finds no rows and ends the loop. Past this line rows is not empty, and back() is valid.
    if (rows.size() < size_t(req.limit)) break;
    req.from = PageRequest::From::After;
    req.boundRecno = rows.back().recno;
  }
  if (format == Format::ICalendar && !write(out, calendarEnd(), &r)) return r;
  return r;
}

ExportResult exportToFile(FileManager& fm, Format format, const ExportOptions& options, const QString& path) {
  // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed export
  // leaves an existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    ExportResult r;
    r.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return r;
  }
  ExportResult r = exportRecords(fm, format, options, file);
  if (!r.error.isEmpty()) {
    file.cancelWriting();
    return r;
  }
  if (!file.commit()) r.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  return r;
}

// Works in stages: refuse the format, decode, read the records, check each alone, then open the
// store, check the numbers on file, and insert. Whole-import failures go to result.failure, faults
// of single records to result.errors with their line.
ImportResult importBytes(const StoreConfig& config, MessageSink& sink, FileId id, Format format,
                         const QByteArray& bytes, const ImportOptions& options) {
  ImportResult result;
  const FileDef& d = fileDef(id);
  if (format == Format::ICalendar) {
    result.failure = QStringLiteral("calendar files are written, not read");
    return result;
  }
  if (const QString why = formatRefusal(id, format); !why.isEmpty()) {
    result.failure = why;
    return result;
  }
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decode(bytes);
  if (decode.hasError()) {
    result.failure = QStringLiteral("the file is not UTF-8 text");
    return result;
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  std::vector<TextRecord> incoming;
  if (format == Format::Csv) {
    QString headerError;
    incoming = readCsv(d, text, &headerError);
    if (!headerError.isEmpty()) {
      result.failure = headerError;
      return result;
    }
  } else if (format == Format::JsonLines) {
    incoming = readJsonLines(d, text);
  } else {
    incoming = readVCards(text);
  }

  // Every record checked before any is added.
  // Setup's number is an ordinary field: kept always. It holds one record
  // per number, though its key allows more; a number on file or given twice
  // is refused as in the other files.
  const bool numbered = d.recordNumberField() >= 0;
  // Without a record number field, as in Setup, field 0 holds the number.
  const int recField = numbered ? d.recordNumberField() : 0;
  const bool keep = !numbered || (options.keepNumbers && format != Format::VCard);
  std::vector<Checked> good;
  QSet<qint64> given;
  // Progress counts each record twice, once when checked and once when added.
  const qint64 steps = 2 * qint64(incoming.size());
  qint64 step = 0;
  for (const TextRecord& in : incoming) {
    if (options.progress) options.progress(++step, steps);
    if (!in.error.isEmpty()) {
      result.errors.push_back({in.line, in.error});
      continue;
    }
    Checked c{in.line, RecordBuffer(id)};
    c.record.clear();
    QString error;
    // Stops at the first bad value, so a record reports one error. Notes of cuts made before it
    // stay in the result.
    for (const auto& [field, value] : in.values) {
      QString cut;
      if (!putValue(c.record, field, value, &error, &cut)) {
        error = d.qualifiedField(field) + QStringLiteral(": ") + error;
        break;
      }
      if (!cut.isEmpty()) result.cuts.push_back({in.line, d.qualifiedField(field) + QStringLiteral(": ") + cut});
    }
    if (error.isEmpty()) {
      const qint64 n = c.record.number(recField);
      if (!keep) {
        c.record.set(recField, 0);
      } else if (numbered && n >= d.fields[size_t(recField)].maxValue()) {
        error = QStringLiteral("%1: %2 is not a record number").arg(d.qualifiedField(recField)).arg(n);
      } else if ((n > 0 || !numbered) && given.contains(n)) {
        // In a numbered file 0 means no number was given, so several records may have it. In Setup
        // 0 is a number like the others and may come once.
        error = QStringLiteral("%1: record number %2 is given twice").arg(d.qualifiedField(recField)).arg(n);
      } else if (n > 0 || !numbered) {
        // Reached only by records without an error so far; a refused record does not reserve its
        // number for later ones.
        given.insert(n);
      }
    }
    if (!error.isEmpty()) {
      result.errors.push_back({in.line, error});
      continue;
    }
    good.push_back(std::move(c));
  }
  // Returns before the store is opened, so bad input never starts a transaction.
  if (!result.errors.empty() && !options.skipBad) {
    result.failure = QStringLiteral("nothing was added");
    return result;
  }

  StoreContext ctx(config, sink);
  FileManager& fm = ctx.file(id);
  fm.open();
  if (Status s = fm.ensureOpen(); !s) {
    result.failure = QStringLiteral("cannot open %1: %2").arg(QLatin1String(d.label), s.text());
    fm.close();
    return result;
  }
  if (Status s = fm.beginTransaction(config.busyTimeoutMs); !s) {
    result.failure = QStringLiteral("cannot begin a transaction on %1: %2").arg(QLatin1String(d.label), s.text());
    fm.close();
    return result;
  }
  if (keep) {
    // Inside the transaction: nobody adds a number between this look and the add.
    std::vector<Checked> free;
    // Keeps the records whose number is not on file; the others become errors, and good is
    // replaced by what remains.
    for (Checked& c : good) {
      const qint64 n = c.record.number(recField);
      if ((n > 0 || !numbered) && onFile(fm, recField, n)) {
        result.errors.push_back(
            {c.line, QStringLiteral("%1: record number %2 is in use").arg(d.qualifiedField(recField)).arg(n)});
        continue;
      }
      free.push_back(std::move(c));
    }
    good = std::move(free);
    // Closing without a commit gives up the transaction, in which nothing has been inserted yet.
    if (!result.errors.empty() && !options.skipBad) {
      fm.close();
      result.failure = QStringLiteral("nothing was added");
      return result;
    }
  }
  // Skips the steps of refused records so that progress still ends at the total. With 10 records
  // and 3 refused, steps is 20, counting resumes after 13 and the seventh insert reports 20.
  step = steps - qint64(good.size());
  for (Checked& c : good) {
    if (options.progress) options.progress(++step, steps);
    fm.record() = c.record;
    // One failed insert ends the whole import, even with skipBad, which covers just the checks.
    if (Status s = fm.insert(); !s) {
      fm.close();  // undoes the transaction
      result.added = 0;
      result.failure = QStringLiteral("line %1 could not be added (%2); nothing was added").arg(c.line).arg(s.text());
      return result;
    }
    ++result.added;
  }
  // Until this succeeds the inserts do not count, so a failure sets added back to 0.
  if (Status s = fm.commitTransaction(); !s) {
    result.added = 0;
    result.failure = QStringLiteral("the records could not be written (%1); nothing was added").arg(s.text());
  }
  fm.close();
  // Errors are sorted by line for the reader: the in-use checks come late.
  std::stable_sort(result.errors.begin(), result.errors.end(),
                   [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
  return result;
}

}  // namespace vs::exchange
