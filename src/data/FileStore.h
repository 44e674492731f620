// FileStore: the SQLite side of one record file in one context.
//
// Owns the connection, knows the file's schema (table, columns, indexes),
// runs the open algorithm's checks (owner password, damaged keys, write
// access) and builds the SQL for ordered reads. FileManager (Store.h) is its
// only user; it shows the messages and keeps the record buffer.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "data/Dictionary.h"
#include "data/Sqlite.h"
#include "data/Status.h"
#include "data/Store.h"

namespace vs {

class FileStore {
 public:
  FileStore(FileId id, const StoreConfig& config);

  const FileDef& def() const { return fileDef(id_); }
  const QString& path() const;
  sql::Connection& db() { return db_; }
  bool isOpen() const { return db_.isOpen(); }
  bool readOnly() const { return readOnly_; }
  // The file at the path is no longer the one this connection opened: it was
  // replaced (a key repair by copy in another window or program sets the
  // damaged file aside and puts the rebuilt one in its place) or removed.
  // Work on the old one would go into the file set aside.
  bool replaced() const;

  // NotADatabase: SQLite does not see a database in the file at all (a
  // damaged header, or another kind of file).
  enum class OpenResult { Ok, Missing, CreateFailed, Denied, Corrupt, NotADatabase, Failed };
  // One step of the open algorithm; *error gets the store's text. Before
  // SQLite looks at the file it notes whether the file was left unclosed
  // (a log or journal with changes and nobody using the file) and whether
  // that log is this file's (see leftoverLog()).
  OpenResult open(bool readOnly, QString* error);
  // Creates the file complete with its schema and an identity of its own
  // and puts it in place without replacing anything; Ok also when another
  // connection created it at the same moment. The caller holds the gate
  // exclusively.
  OpenResult create(QString* error);
  // Opens the file for writing as it stands (no checks), to repair it.
  Status openForRepair();
  // A log or rollback journal beside the file holds changes not yet in it.
  bool hasUnfinishedJournal() const;

  // What the log beside a file nobody has open holds: nothing, changes of
  // this file (a crash of its own), or the log of another file (left when
  // record files were copied or restored), which must never be applied.
  enum class Log { None, Own, Foreign };
  Log leftoverLog() const;
  // Moves a foreign log aside (never deleting it); *keptAs gets its name.
  // The caller holds the gate exclusively.
  Status setLogAside(QString* keptAs);
  // The file was not closed cleanly the last time (seen by the last open).
  bool leftUnclosed() const { return leftUnclosed_; }
  // Removes what failed or killed creations and repairs left beside the
  // file (".new-*", ".rebuild-*"): whether there is any; and removing them,
  // which needs the gate held exclusively.
  bool hasLeftovers() const;
  void removeLeftovers();

  // Looks for damaged keys.
  Status checkKeys();
  // REINDEX, and where that does not help, copy the rows by a table scan into
  // a fresh file, keeping the damaged one beside it; where the scan fails too,
  // salvage what can be read (*salvaged then says how much). The caller holds
  // the gate exclusively.
  struct Salvaged {
    bool happened = false;
    qint64 saved = 0, unreadable = 0;
    QString keptAs;  // the damaged file's new name
  };
  Status repairKeys(Salvaged* salvaged);
  // A file SQLite cannot open as a database at all (a damaged header):
  // salvage what can be read. NotFound when nothing can (it is left as it is).
  Status salvage(Salvaged* salvaged);
  // Closes the connection. When the file at the path is no longer the one it
  // opened, the connection leaves the log at the path alone (it belongs to
  // the file now there). Takes the gate shared unless the caller holds it.
  void close();
  void setGateHeld(bool held) { gateHeld_ = held; }

  // SQL pieces.
  QString table() const;                                     // quoted table name
  QString column(int field) const;                           // quoted column name
  QString selectList(const std::vector<int>& fields) const;  // rowid first
  bool rowidIsRecordNumber() const { return def().recordNumberField() >= 0; }
  QString rowid() const;  // column used as the row identity

  // The statements every record operation uses, built once per file:
  // every field of one record by rowid; the highest record number; a new
  // record with only its number; a whole record (every column, in field
  // order); a whole record written over a rowid; a record deleted by rowid.
  struct Texts {
    QString selectRecord, selectMaxNumber, insertNumber, insertRecord, updateRecord, deleteRecord;
  };
  const Texts& sqlTexts() const { return texts_; }

  // Transactions: BEGIN IMMEDIATE with the busy wait, which also rewrites
  // the file's header (so that every committed change carries the file's
  // identity into the log); COMMIT; ROLLBACK. begin fails with IO when the
  // connection's log was taken away (its locks were lost) and the change
  // would not reach the file.
  // *replacedMeanwhile: the file at the path is another one (nothing begun).
  // waitMs: how long to wait for another writer (< 0: the configured wait).
  // While a transaction is held (below), begin, commit and rollback frame
  // one change as a savepoint inside it instead.
  Status begin(bool* replacedMeanwhile = nullptr, int waitMs = -1);
  Status commit();
  void rollback();
  // A transaction held open across many changes: hold() after a successful
  // begin() keeps it open; release() commits it. When SQLite ends it by
  // itself (a failure that undoes the whole transaction) or the connection
  // closes, it is no longer held and lost() tells so until the next hold().
  void hold();
  Status release();
  bool held() const { return held_; }
  // Which held transaction this is: a new number at each hold(), 0 before
  // the first.
  quint64 holdNumber() const { return holdNumber_; }
  // SQLite has a transaction open on the connection (it ends one by itself
  // after some failures, before held() notices).
  bool transactionOpen() const;
  bool lost() const { return lost_; }
  // The connection's log is still the one at the path, in use as it should
  // be: false when another program removed it.
  bool logStillOurs() const;

  // Every write transaction counts one change in the file itself
  // (_vs_generation), whoever makes it: derived data (the search index)
  // knows from the count and the identity whether it missed a change. The
  // count is kept in the upper bits (from kChangeCountShift up, Store.h);
  // the lower ones are a random mark of the last change, so that an older
  // copy of the file brought back and changed as often again never shows
  // the value seen before. generation() is the value of the last
  // transaction this connection began.
  Status readGeneration(qint64* generation);
  qint64 generation() const { return generation_; }
  quint64 identity() const { return quint64(quint32(appId_)) << 32 | quint32(userVersion_); }

  Status fromSqlite(int rc) const;  // a Status with the connection's error text
  void noteOwnChange() { ++ownChanges_; }
  qint64 dataVersion();

  // Backups and restores (Snapshot.h is their user).
  // A copy of what is committed in the open file, made with SQLite's online
  // backup in one read snapshot (writers go on meanwhile), at target, which
  // must not exist; it keeps no log. On failure nothing is left at target.
  Status backupTo(const QString& target);
  // Looks at the file at the path as a copy nobody else uses (it is opened
  // read-only and closed again): with integrity, SQLite's integrity_check
  // with the program's collation; always the owner password, the table and
  // its columns, *records and *schema (a digest of the file's schema).
  Status inspect(bool integrity, qint64* records, QString* schema);
  // Puts the file at copy (in the same file system) at the path, with an
  // identity of its own: where a file is there, under its write lock, the
  // file and its log kept beside it as "<file>.db.<tag>-<time>-<random>"
  // (*keptAs, the name alone; empty when there was none). The caller holds
  // the gate exclusively. Connections of other windows and programs find
  // the file replaced and go on with the new one. An empty copy puts an
  // empty record file in place.
  Status putInPlace(const QString& copy, const char* tag, QString* keptAs);

 private:
  // The held transaction is gone (SQLite ended it after a failure): no
  // longer held, and lost. True when that was found now.
  bool noteHeldEnded();
  // Counts the change begun now (see readGeneration).
  Status countChange();
  // SQLITE_OK with *present, or the error of reading the schema.
  int schemaPresent(bool* present);
  Status createSchema();
  Status createSchemaOn(sql::Connection& db);
  Status storePasswordOn(sql::Connection& db);
  // Ok, Failed (another owner password, not a record file) or Denied (busy).
  OpenResult checkPassword(QString* error);
  Status checkKeysInSnapshot();
  Status storePassword();
  // The identity in the header: read it, and give one to a file without.
  Status readIdentity();
  Status giveIdentity(sql::Connection& db);
  // A complete empty record file at path (schema, owner, identity), closed.
  Status buildFresh(const QString& path);
  // A private name beside the file: "<file>.db.<what>-<pid>-<random>".
  QString privateName(const char* what) const;
  // Puts the fresh file in the damaged one's place, the damaged one and its
  // log kept under "<file>.db.<tag>-<time>-<random>" (*keptAs).
  Status replaceWith(const QString& fresh, QString* keptAs, const char* tag = "damaged");
  // Folds the log kept with a damaged file into it (keptAs: its name).
  void foldLogOfDamaged(const QString& keptAs);

  FileId id_;
  const StoreConfig& config_;
  mutable QString path_;
  sql::Connection db_;
  bool readOnly_ = false;
  bool gateHeld_ = false;
  bool leftUnclosed_ = false;
  bool logMode_ = false;  // the connection writes through a write-ahead log
  // The identity (device, inode) of the file the connection opened.
  quint64 device_ = 0, inode_ = 0;
  // The file's identity (header: application id, user version).
  qint32 appId_ = 0, userVersion_ = 0;
  qint64 ownChanges_ = 0;
  qint64 generation_ = 0;
  bool held_ = false;      // a transaction is held open across changes
  bool inChange_ = false;  // a change's savepoint is open inside it
  bool lost_ = false;      // the held transaction ended without release()
  quint64 holdNumber_ = 0;
  Texts texts_;
};

}  // namespace vs
