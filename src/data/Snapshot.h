// Copies of record files for backups and restores: the only way code above
// the store reads a record file whole or puts one in place.
//
// snapshotFile copies one file of a working folder, through a context of its
// own, with SQLite's online backup: one committed state, while other windows
// and programs go on reading and writing. inspectCopy looks at a copy that
// nobody else uses (a file of a staging folder, named as in the working
// folder): integrity, owner password, table, record count and a digest of
// its schema. putCopyInPlace puts a checked copy at its file's name in a
// working folder under the file's exclusive gate and write lock, keeping the
// file that was there beside it ("<file>.db.<tag>-<time>-<random>"), as a
// repair keeps a damaged file; windows and programs that have the old file
// open go on with the new one. Failures come back as a Status with the
// store's text; nothing here shows a message.
#pragma once

#include <QString>

#include "data/Dictionary.h"
#include "data/Status.h"
#include "data/Store.h"

namespace vs {

// What a copy holds.
struct CopyFacts {
  qint64 records = 0;
  QString schema;  // a hex digest of the file's tables and indexes
};

// "PNotas.db": the file's name in a working folder.
QString recordFileName(FileId id);
// A record file of the folder is there (looked at, not opened).
bool recordFilePresent(const QString& folder, FileId id);

// Copies file id of config.folder to target (a new file named
// recordFileName(id), in a staging folder) and
// tells what the copy holds. The file is opened as any window opens it (a
// missing one is created empty, a damaged key rebuilt; its messages go to
// sink). On failure nothing is left at target.
Status snapshotFile(const StoreConfig& config, MessageSink& sink, FileId id, const QString& target, CopyFacts* facts);

// Looks at the copy of file id in folder (recordFileName(id) there), under
// ownerPassword (empty: the store's setting). With integrity, SQLite's
// integrity_check runs first. Corrupt: damaged; Invalid: not a record file
// of this program, another owner password; NotFound: no such file.
Status inspectCopy(FileId id, const QString& folder, const QString& ownerPassword, bool integrity, CopyFacts* facts);

// Puts the file at copy (in the same file system as config.folder) in the
// place of file id of config.folder. *keptAs gets the name the file that
// was there is kept under (empty when there was none). An empty copy puts
// an empty record file in place. Busy when another
// program holds the file's write lock longer than the store's wait.
Status putCopyInPlace(const StoreConfig& config, FileId id, const QString& copy, const char* tag, QString* keptAs);

}  // namespace vs
