// Restoring a backup (Backup.h) into a working folder, verified before
// anything is touched, and undone on request.
//
// verifyRestore reads the whole archive into a staging folder inside the
// target folder and checks it: the manifest is this program's; every entry
// is named in it, has its size and SHA-256, and nothing named is missing;
// each of the ten record files passes SQLite's integrity_check with the
// program's collation, opens under the owner password, holds the table of
// the dictionary, and has the manifest's record count and schema. It also
// counts the records of the files now in the folder. Each record file is
// checked on a thread of its own while the rest of the archive is read. Any
// fault refuses the archive with the reason, and the folder is as it was.
//
// applyRestore then puts the checked files in place: each record file under
// its exclusive gate and write lock, the file that was there kept beside it
// as "<file>.db.replaced-<time>-<random>" (Snapshot.h); the INI file and the
// scanned documents likewise (an identical scan is left alone). What it did
// is written to ".vellumstone-restore.json" in the folder; undoRestore reads
// that and puts the kept files back (the restored ones kept beside them as
// ".restored-..."). A failure half-way undoes what was done.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "backup/Backup.h"
#include "data/Dictionary.h"

class QTemporaryDir;

namespace vs::backup {

inline constexpr char kUndoName[] = ".vellumstone-restore.json";

struct Target {
  QString folder;         // the working folder to restore into
  QString ownerPassword;  // empty: the store's setting
  QString scansFolder;    // where scanned documents go; empty: left out
};

class RestorePlan {
 public:
  RestorePlan();
  ~RestorePlan();
  RestorePlan(RestorePlan&&) noexcept;
  RestorePlan& operator=(RestorePlan&&) noexcept;

  struct File {
    FileId id;
    qint64 recordsNow = -1;  // -1: no file there now
    qint64 recordsInBackup = 0;
  };
  Target target;
  QString archive;
  Manifest manifest;
  std::vector<File> files;
  QStringList scans;  // names of the scanned documents in the backup
  bool hasIni = false;

  // Any record file is in the target folder now.
  bool replacesFiles() const;
  // One line per file: "PNotas: 12 records now, 15 in the backup".
  QStringList summary() const;
  QString stagingFolder() const;

 private:
  friend Status verifyRestore(const QString&, const Target&, const Progress&, RestorePlan*);
  std::unique_ptr<QTemporaryDir> staging_;
};

Status verifyRestore(const QString& archive, const Target& target, const Progress& progress, RestorePlan* plan);

// Lines saying what was replaced and kept, for the user.
Status applyRestore(RestorePlan& plan, QStringList* report);

// Whether the folder has a restore to undo.
bool canUndoRestore(const QString& folder);
Status undoRestore(const Target& target, QStringList* report);

}  // namespace vs::backup
