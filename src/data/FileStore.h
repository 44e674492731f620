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
  QString path() const;
  sql::Connection& db() { return db_; }
  bool isOpen() const { return db_.isOpen(); }
  bool readOnly() const { return readOnly_; }
  // The file at the path is no longer the one this connection opened: it was
  // replaced (a key repair by copy in another window or program sets the
  // damaged file aside and puts the rebuilt one in its place) or removed.
  // Work on the old one would go into the file set aside.
  bool replaced() const;

  enum class OpenResult { Ok, Missing, CreateFailed, Denied, Corrupt, Failed };
  // One step of the open algorithm; *error gets the store's text.
  OpenResult open(bool readOnly, QString* error);
  // Creates the file complete with its schema; Ok also when another
  // connection created it at the same moment.
  OpenResult create(QString* error);
  // Opens the file for writing as it stands (no checks), to repair it.
  Status openForRepair();
  // A log or rollback journal beside the file holds changes not yet in it.
  bool hasUnfinishedJournal() const;
  // Looks for damaged keys; run on the first open of a file in a process.
  Status checkKeys();
  // REINDEX, and where that does not help, copy the rows by a table scan into
  // a fresh file, keeping the damaged one beside it.
  Status repairKeys();
  void close();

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

  // Transactions: BEGIN IMMEDIATE with the busy wait; COMMIT; ROLLBACK.
  Status begin();
  Status commit();
  void rollback();

  Status fromSqlite(int rc) const;  // a Status with the connection's error text
  void noteOwnChange() { ++ownChanges_; }
  qint64 dataVersion();

 private:
  // SQLITE_OK with *present, or the error of reading the schema.
  int schemaPresent(bool* present);
  Status createSchema();
  // Ok, Failed (another owner password, not a record file) or Denied (busy).
  OpenResult checkPassword(QString* error);
  Status checkKeysInSnapshot();
  Status storePassword();

  FileId id_;
  const StoreConfig& config_;
  sql::Connection db_;
  bool readOnly_ = false;
  // The identity (device, inode) of the file the connection opened.
  quint64 device_ = 0, inode_ = 0;
  qint64 ownChanges_ = 0;
  Texts texts_;
};

}  // namespace vs
