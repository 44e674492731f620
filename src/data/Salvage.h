// Salvage: the records that can still be read from a damaged record file,
// copied into a fresh one.
//
// salvageRecords only reads the damaged file. It reads the file as it
// stands when SQLite can (taking no lock, making no file beside it);
// otherwise, and when a log beside the file holds newer pages, it reads a
// private copy (in the temporary folder, else beside the file; removed
// afterwards) with the log folded in, the header rebuilt if SQLite refuses
// it and a page cut short left off. When the schema page itself is lost,
// the copy's first page is rebuilt from the dictionary around the table's
// root, found among the pages.
//
// The table is walked in record-number order, stepping over the numbers
// whose pages cannot be read; the records an intact key names are then
// looked up one by one, and the pieces of the table that hang below a
// damaged page are read as tables of their own. A key read to its end counts
// the unreadable records exactly; without one they are estimated from the
// numbers stepped over. Every record read whole goes into the caller's
// fresh file under its own number, in one savepoint there (a transaction of
// its own, or part of the caller's). The caller owns both connections and has
// made the fresh file's schema; its table should be empty. Fails with
// Corrupt when not one record can be read, with IO when the file cannot be
// read or copied or the fresh file cannot be written; nothing is then
// written, and *result still counts what was found unreadable.
#pragma once

#include <QString>

#include "data/Dictionary.h"
#include "data/Sqlite.h"
#include "data/Status.h"

namespace vs {

struct SalvageResult {
  qint64 saved = 0;         // records written to the fresh file, whole
  qint64 unreadable = 0;    // records known to exist (or numbers in skipped ranges) that could not be read
  bool countExact = false;  // unreadable counted from an intact key, not estimated from skipped number ranges
};

Status salvageRecords(const FileDef& def, const QString& damagedPath, sql::Connection& fresh, SalvageResult* result);

}  // namespace vs
