// Locks of the record files: SQLite's own, kept out of reach of the rest of
// the process, and the store's gate around opening, creating and repairing.
//
// SQLite's locks on Linux are POSIX record locks, which belong to the
// process: a close() of any descriptor of a record file by any code of the
// process (a file dialog sniffing file types, a thumbnailer, a copy) releases
// them without a word. Another process then believes it is alone with the
// file, checkpoints and deletes the log under a live connection, and both
// hand out the same record numbers. installSqliteLockHooks() turns SQLite's
// locks into open-file-description locks, all those of one file (inode) on
// one description of the store's own, opened when SQLite first locks the
// file and closed when SQLite closes its last descriptor of it. The owner is
// still the process as a whole, so SQLite's bookkeeping of its connections
// holds as before, but no other descriptor's close can drop a lock.
//
// The gate is one byte per record file in ".vellumstone.lock" in the working
// folder, taken shared while a file is opened or closed and exclusive while
// it is created, repaired, salvaged, or a foreign log is set aside, so that
// one process at a time changes which file sits at a path and no open or
// close sees it half done. Gates are process-independent descriptions, so
// two contexts of one process exclude each other as two processes do.
#pragma once

#include <QString>

namespace vs::locks {

// Idempotent; runs before SQLite opens its first file. False when SQLite's
// file layer is not the one these hooks know (the locks stay as SQLite has
// them).
bool installSqliteLockHooks();

// SQLite in this process has the file now at path open (the same inode).
bool sqliteHasOpen(const QString& path);

// Some process holds a lock on the file's bytes [start, start + length):
// asked from a description of its own, so this process's locks count too.
bool lockedByAnyone(const QString& path, qint64 start, qint64 length);

// The byte of a record file's shared-memory index ("-shm") every connection
// using the log keeps read-locked while it is open, and the database file's
// shared range every connection keeps read-locked in log mode.
inline constexpr qint64 kShmInUseByte = 128;
inline constexpr qint64 kDbSharedFirst = 0x40000000 + 2, kDbSharedSize = 510;

class Gate {
 public:
  enum Mode { Shared, Exclusive };
  // Waits (up to timeoutMs) for the gate of file number `index` of the
  // working folder. In a folder where the lock file can neither be opened
  // nor made (a read-only folder) nothing can change the files either: the
  // gate counts as held.
  Gate(const QString& folder, int index, Mode mode, int timeoutMs = 30 * 60 * 1000);
  ~Gate();
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  bool held() const { return held_; }
  Mode mode() const { return mode_; }
  // Changes the mode: releases the gate and waits for it again in the new
  // mode (others may go first in between; check again what was seen).
  bool change(Mode mode, int timeoutMs = 30 * 60 * 1000);
  const QString& error() const { return error_; }

 private:
  bool take(int timeoutMs);
  int fd_ = -1;
  int index_;
  Mode mode_;
  bool held_ = false;
  QString error_;
};

// The name of the lock file in a working folder.
QString gateFileName();

}  // namespace vs::locks
