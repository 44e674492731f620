// Export and import of whole record files in open formats.
//
// Export reads every record of a file in record order (memos included) and
// writes it as CSV (RFC 4180: CRLF between records, a header of prefixed
// field names), JSON Lines (one object per line), vCard 4.0 (Contacts) or
// iCalendar (RProgram, BStudy), all UTF-8. A file is written under a
// temporary name and renamed when complete, so a failed export leaves no
// partial file and an existing one untouched.
//
// Import reads CSV, JSON Lines or vCards (3.0 and 4.0) into a file. Every
// record is checked before any is added: values are parsed as `list`
// writes them, text is cut to its field as the store cuts it (each cut is
// reported), a number outside its field, a date that is not one, an RTF memo
// over its maximum or a record that cannot be read is an error of its line.
// By default every record is numbered as the program numbers a new one
// (highest + 1, in the order of the file); keepNumbers takes the record
// numbers given instead, and a number in use or given twice is an error of
// its line. Setup's number is always taken as given, and checked so. With any error nothing is added, unless skipBad:
// then the records without errors are added. The records are added in one transaction on a store context of the
// import's own: when an add fails (another writer holds the file past the wait, a full disk) the transaction is undone
// and nothing is added.
#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <functional>
#include <vector>

#include "data/Store.h"

namespace vs::exchange {

enum class Format { Csv, JsonLines, VCard, ICalendar };

// "csv", "jsonl", "vcf", "ics" (any case; "json", "vcard", "ical" too).
bool formatFromName(QStringView name, Format* out);
// By a path's extension (.csv, .jsonl, .vcf, .ics); false when none fits.
bool formatFromPath(const QString& path, Format* out);
// Why a file cannot be written or read in a format ("" when it can).
QString formatRefusal(FileId file, Format format);

struct ExportOptions {
  bool taggedOnly = false;                            // Contacts: only records tagged ">"
  QDateTime stamp = QDateTime::currentDateTimeUtc();  // iCalendar's DTSTAMP
};

struct ExportResult {
  qint64 written = 0;
  QStringList notes;  // records left out, and why
  QString error;      // empty: done
};

// Writes the file's records to out; the file manager's buffer is untouched.
ExportResult exportRecords(FileManager& file, Format format, const ExportOptions& options, QIODevice& out);
// The same into a file at path (temporary name, then renamed).
ExportResult exportToFile(FileManager& file, Format format, const ExportOptions& options, const QString& path);

struct ImportOptions {
  bool keepNumbers = false;
  bool skipBad = false;
  // How far the import has got: every record is checked, then added; done
  // counts both steps, of total (twice the records read).
  std::function<void(qint64 done, qint64 total)> progress;
};

struct LineNote {
  int line = 0;  // 0: the file as a whole
  QString text;
};

struct ImportResult {
  qint64 added = 0;
  std::vector<LineNote> errors;  // lines not added
  std::vector<LineNote> cuts;    // values cut to their fields
  QString failure;               // empty unless the import as a whole failed
  bool ok() const { return failure.isEmpty(); }
};

// Imports UTF-8 bytes into the file of the folder in config. Messages the
// store shows (a failed add) go to sink.
ImportResult importBytes(const StoreConfig& config, MessageSink& sink, FileId file, Format format,
                         const QByteArray& bytes, const ImportOptions& options);

}  // namespace vs::exchange
