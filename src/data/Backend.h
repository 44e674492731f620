// The store's backends: where one record file of one context is kept.
//
// FileManager (Store.h) keeps the record buffer, the copy as read, the
// reservation, the messages of writes and the change hook; a Backend keeps
// the records. Two exist: the SQLite files of the working folder (the
// default) and a PostgreSQL database shared by several stations
// (StoreConfig::database). Both give the same orders (text compared as if in
// capitals, the record number last), number records the same way and
// serialise writers per file, so nothing above FileManager knows which is in
// use.
//
// The writing calls (highestNumber ... removeRecord) run between
// beginWrite() and commit() or rollback(); while a transaction is held
// (hold() ... release()) those frame a savepoint inside it.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "data/Dictionary.h"
#include "data/Messages.h"
#include "data/RecordBuffer.h"
#include "data/Status.h"
#include "data/Store.h"

namespace vs {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual FileId file() const = 0;

  virtual bool isOpen() const = 0;
  virtual bool readOnly() const = 0;
  // The file manager's last close (or a failure that asks for a new start).
  virtual void close() = 0;
  // The open algorithm, its messages shown through sink with args; Ok when
  // already open. *replaced: the records were replaced as a whole on the
  // way (a repair); derived data must read the file again.
  virtual Status open(MessageSink& sink, const MessageArgs& args, bool* replaced) = 0;
  // The full check of the file; repairs as open does.
  virtual Status check(MessageSink& sink, const MessageArgs& args, bool* replaced) = 0;
  // After a failed operation (damage found at work is checked on next use).
  virtual Status afterFailure(const Status& s) { return s; }
  // Outside a transaction: leaves a file that was replaced at its path, so
  // that the next use opens the one now there. True when it did.
  virtual bool leaveReplacedFile() { return false; }

  // Reads. NotFound when there is no such record.
  // Every field of recno into into, the memos' memory reused from spent.
  virtual Status readRecord(qint64 recno, RecordBuffer& into, RecordBuffer& spent) = 0;
  virtual Status readFields(qint64 recno, const std::vector<int>& fields, std::vector<QVariant>* values) = 0;
  // The lowest record number whose key components equal values' fields.
  virtual Status findFirst(KeyRef key, const RecordBuffer& values, qint64* recno) = 0;
  // req.fields already filled in (never empty).
  virtual Status readPage(const PageRequest& req, std::vector<Row>* rows) = 0;
  virtual Status recordAt(const SortOrder& order, const Condition* filter, qint64 offset, qint64* recno) = 0;
  virtual Status count(const Condition* filter, qint64* n) = 0;

  // Writes. waitMs: how long to wait for another writer (< 0: the configured wait).
  virtual Status beginWrite(int waitMs) = 0;
  virtual Status commit() = 0;
  virtual void rollback() = 0;
  // The highest record number (0 for none). A failure to read comes back as is.
  virtual Status highestNumber(qint64* number) = 0;
  // Highest + 1, added at once: the record (values in field order, its
  // number filled in) or, without values, the number alone; *number gets
  // it. NotFound when the highest number could not be read; IO when no
  // number up to limit is left. By default highestNumber() and then
  // addRecord() or addNumber(); a server does it in one statement.
  virtual Status addNext(const QVariantList* values, qint64 limit, qint64* number);
  // A record with only its number.
  virtual Status addNumber(qint64 number) = 0;
  // A whole record, values in field order; *rowid its storage identity.
  virtual Status addRecord(const QVariantList& values, qint64* rowid) = 0;
  // fields empty: every field, values in field order; else the fields given.
  // NotFound when no record has that identity.
  virtual Status writeFields(qint64 rowid, const std::vector<int>& fields, const QVariantList& values) = 0;
  virtual Status removeRecord(qint64 rowid) = 0;

  virtual void hold() = 0;
  virtual Status release() = 0;
  virtual bool held() const = 0;
  virtual quint64 holdNumber() const = 0;
  virtual bool transactionOpen() const = 0;

  // Moves whenever a change is committed to the file (by anyone).
  virtual qint64 dataVersion() = 0;
  virtual void noteOwnChange() = 0;
  // The file's identity and its count of committed changes (Store.h).
  virtual quint64 identity() const = 0;
  virtual qint64 generation() const = 0;
  virtual Status readGeneration(qint64* generation) = 0;
  virtual Status backupTo(const QString& target) = 0;
};

std::unique_ptr<Backend> makeSqliteBackend(FileId id, const StoreConfig& config);
std::unique_ptr<Backend> makePostgresBackend(FileId id, const StoreConfig& config);
// "Records: database D on H (PostgreSQL)" for a connection URI.
QString postgresDescription(const QString& uri);

}  // namespace vs
