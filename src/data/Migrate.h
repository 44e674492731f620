// Copying records between stores: from the SQLite files of a folder onto a
// database server and back, and a server file's backup copy.
//
// Everything goes through FileManager, so either store can be the source or
// the target. A file is copied in storage (record-number) order, each record
// keeping its number (a file without a record-number field keeps its order,
// as records are added in it), memos whole, in one transaction held on the
// target, into a target file that must be empty. The source is read while
// other stations may work on it: its change count is read before and after
// the copy, and a copy during which it moved is undone (the target's
// transaction is given up) and made again, a few times at most. Afterwards
// the count and a digest of the records are read from both stores and
// compared; a difference is a failure (Corrupt) with the file's name.
//
// The digest is SHA-256 over every field value of every record in storage
// order, each value in its field's stored form (text cut and trimmed as the
// record buffer keeps it, whole numbers as numbers, memos as they are), so
// that the same records give the same digest on either store. Row identities
// of files without a record-number field are not part of it.
//
// The target's messages (a duplicate key, an insert that failed) go to the
// target context's sink; failures come back as a Status. The target file's
// manager must be used by the copy alone (nobody else has it open): giving
// up its transaction closes it.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "data/Dictionary.h"
#include "data/Status.h"
#include "data/Store.h"

namespace vs::migrate {

struct FileResult {
  FileId file = FileId::PNotas;
  qint64 sourceRecords = 0, targetRecords = 0;
  QByteArray sourceDigest, targetDigest;  // hex SHA-256
  int attempts = 0;                       // copies made (more than one: the source changed meanwhile)
  bool equal() const { return sourceRecords == targetRecords && sourceDigest == targetDigest; }
};

struct Progress {
  // Records of file copied so far, of total (at each page).
  std::function<void(FileId file, qint64 done, qint64 total)> step;
  // A file copied and compared.
  std::function<void(const FileResult& result)> fileDone;
};

// The count and digest of a file's records, read in storage order.
Status digestFile(FileManager& file, qint64* records, QByteArray* digest);

// Copies one file's records from source to target (the same file of two
// contexts). Invalid when the target holds records or is read-only; Busy
// when the source kept changing; Corrupt when the comparison differs.
Status copyFile(FileManager& source, FileManager& target, FileResult* result, const Progress& progress = {});

// Copies the ten files. Every target file is looked at first: when any
// holds records nothing is copied (Invalid, naming them). Stops at the first
// file that fails; the files copied before it stay in the target. results
// gets one entry per file copied.
Status copyStore(StoreContext& source, StoreContext& target, std::vector<FileResult>* results,
                 const Progress& progress = {});

// A fresh SQLite record file at target (which must not exist) holding the
// records of source, a file of a server store: its backup copy, made with
// copyFile in a folder of its own beside target and moved there when the
// comparison holds. The file has the owner password of config.
Status copyToRecordFile(FileManager& source, const StoreConfig& config, const QString& target);

}  // namespace vs::migrate
