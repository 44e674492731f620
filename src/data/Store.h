// The data store: one StoreContext per window context, one FileManager per
// record file in it.
//
// The records are kept by a backend (Backend.h): by default each record
// file is one SQLite database in the working folder (physical name +
// ".db"), one table named by the file's label, one column per field, one
// index per key; or, for an office of several stations, the ten tables of
// one PostgreSQL database (StoreConfig::database), with the same orders,
// numbering and messages. What follows tells the SQLite files; the server's
// differences are told in PostgresBackend.cpp. A context owns a connection per file, opened on first
// use (the deferred open), and one RecordBuffer per file; two contexts share
// only what is on disk. Opening runs the system's open algorithm (create when
// missing, "Access Denied" and read-only, "Invalid Key" and rebuild, fatal
// errors) and shows its messages through the context's MessageSink. Record
// numbering (prime) shows "Auto Increment Error"; insert, update and remove
// show their failure messages ("Duplicate Key Error", "Record Insert Error",
// "Transaction cancelled", "Record was not updated", "Record was not
// deleted"). Every other failure is returned as a Status for the caller.
//
// Changes and deletes run inside BEGIN IMMEDIATE with a 2 s busy wait;
// numbering computes highest + 1 from the end of the record-number key and
// adds the record at once, so other contexts see the reserved number. On a
// file opened read-only every write fails with the store's error under the
// write's own message ("Record was not updated", "Record was not deleted",
// "Record Insert Error", or "Auto Increment Error" while numbering).
//
// Opening does not read the whole file: a file is checked in full (SQLite's
// quick check and each key's entry count) only when it was not closed
// cleanly (a log with changes and nobody using the file), when damage was
// met at work, on check(), and, where the program asks for it, in the
// background after its first open in a run. Damaged keys are repaired:
// REINDEX, else the records are copied by a table scan into a fresh file,
// else what can still be read is salvaged into one; the damaged file is
// kept beside it as "<file>.db.damaged-<time>-<random>". One process
// repairs a file at a time (FileLocks.h); the others wait, then use the
// repaired file. A log beside a file that is not the file's own (each file
// has an identity, carried into its log by every change) is set aside,
// never applied, with a message naming it.
// Not thread-safe: a context is used from the GUI thread only (or from one
// thread of a process such as the CLI). Several contexts and processes may
// use the same files at once.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "data/Dictionary.h"
#include "data/Messages.h"
#include "data/RecordBuffer.h"
#include "data/Status.h"

namespace vs {

class Backend;  // where one file of one context is kept (Backend.h)

struct StoreConfig {
  QString folder;         // the working folder holding the ten files
  QString ownerPassword;  // empty: ownerPasswordSetting()
  int busyTimeoutMs = 2000;
  // Check each file in full in the background after its first open in the
  // run (the program does; scripts and tests need not), that long after.
  bool backgroundCheck = false;
  int backgroundCheckDelayMs = 3000;
  // Where the records are kept: a PostgreSQL connection URI
  // ("postgresql://host/db?sslmode=verify-full"), kFilesDatabase for the
  // SQLite files in folder, or empty for databaseSetting(folder).
  QString database = QString();
  // Tell the change hook about this context's writes (a copy made for a
  // backup is nobody's working store, and derived data does not follow it).
  bool tellChanges = true;
};

inline constexpr const char* kFilesDatabase = "files";
// The store the working folder's program uses: VELLUMSTONE_DATABASE, else
// the Connection of the [Database] section of the folder's Vellumstone.INI,
// else kFilesDatabase.
QString databaseSetting(const QString& folder);
// The records are on a database server: config.database is a connection
// (a URI or libpq's "host=... dbname=..."), anything but kFilesDatabase (in
// any case). A mistyped setting is thus refused with libpq's message when
// the files open, never taken silently for the files of the folder.
bool usesServer(const StoreConfig& config);
// What the program tells the user about the store in use: "Records: the
// files in /x" or "Records: database db on host (PostgreSQL)"; never a
// password.
QString storeDescription(const StoreConfig& config);

// Waits until the background checks asked for so far have run; false when
// timeoutMs passed first.
bool waitForBackgroundChecks(int timeoutMs);

// Progress of full checks, for a command line that shows it: called at the
// start of each step of a file's check (step counts from 1 to steps) and
// again now and then while a long step runs, on the thread that checks.
// None by default; set it before any check starts.
using CheckProgress = std::function<void(FileId file, int step, int steps)>;
void setCheckProgress(CheckProgress progress);

// The owner password of the record files: the environment's
// VELLUMSTONE_OWNER_PASSWORD, else the built-in setting. Never shown.
QString ownerPasswordSetting();

// One term of an order; the store always adds the record number ascending as
// the last tie-breaker, so orders are total and paging is stable.
struct SortTerm {
  int field;
  bool descending = false;
};
using SortOrder = std::vector<SortTerm>;  // empty: storage (record-number) order
SortOrder keyOrder(KeyRef key);

// A condition over the file's columns: SQL text that names columns by field
// name and takes every value as a bound parameter (FilterExpression builds
// these; nothing else should).
struct Condition {
  QString sql;
  QVariantList params;
};

struct Row {
  qint64 recno = 0;              // the record's storage identity
  std::vector<QVariant> values;  // the requested fields, in request order
};

struct PageRequest {
  enum class From { Start, End, After, Before, AtOrAfter, AtOrBefore };
  SortOrder order;
  const Condition* filter = nullptr;
  From from = From::Start;
  // For After/Before: the sort values of a known row and its recno.
  // For AtOrAfter/AtOrBefore: values for a prefix of the order (a locator);
  // boundRecno counts only when it is > 0 and bound covers every term (to
  // position on one known record).
  std::vector<QVariant> bound;
  qint64 boundRecno = 0;
  int limit = 30;
  std::vector<int> fields;  // fields to read; empty: every fixed field (no memos)
};

class FileManager {
 public:
  FileManager(FileId id, const StoreConfig& config, MessageSink& sink, const QString* procedure);
  ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  FileId id() const { return id_; }
  const FileDef& def() const { return fileDef(id_); }
  RecordBuffer& record() { return record_; }
  const RecordBuffer& record() const { return record_; }

  // Counted per context; the real open follows on first use. open() returns
  // the result of the real open when it has already happened.
  void open();
  void close();
  int openCount() const { return openCount_; }
  bool isReallyOpen() const;
  bool isReadOnly() const;
  // Runs the open algorithm now (if not yet done); the result of it.
  Status ensureOpen();

  // Reads the first record (lowest record number) whose key components equal
  // the buffer's values into the buffer. NotFound leaves the buffer as it was.
  Status fetch(KeyRef key);
  Status fetchRecord(qint64 recno);
  // Reads the first record at or after the buffer's values of the key's
  // components in key order (the lookup's "exact or the next").
  Status fetchAtOrAfter(KeyRef key);

  // Clears the buffer and reserves the next record number (adds the record
  // at once). Shows "Auto Increment Error" after three failed adds in a row.
  // Files without an auto-numbered key only clear the buffer.
  Status prime();
  bool hasReservation() const { return reserved_ != 0; }
  qint64 reservedNumber() const { return reserved_; }
  // Removes the reserved record again, silently.
  void cancelPrime();
  // Writes the buffer over the reserved record, or adds it. A record of an
  // auto-numbered file that was not primed and holds no number (0) is
  // numbered and added whole in one transaction.
  Status insert();
  // Writes the buffer over the stored record with the same record number
  // (for Setup: the record last read). With checkChanged, fails with Changed
  // (nothing written, no message) when the stored record differs from the
  // one last read into this buffer by fetch/fetchRecord/readPage-to-buffer.
  Status update(bool checkChanged = true);
  // Deletes the stored record of the buffer.
  Status remove();
  // One transaction around many changes (a process's whole run): begun
  // with BEGIN IMMEDIATE, waiting at most waitMs for another writer. Until
  // commitTransaction() every insert, update and remove of this manager runs
  // inside it, each in a savepoint of its own, so that a failed change
  // undoes only itself and shows its message as ever. Other connections see
  // none of the changes, and wait to write, until the commit. When it cannot
  // be begun (Busy, ReadOnly, the store's error) nothing is held and changes
  // commit one by one. Closing the file with it open undoes it.
  Status beginTransaction(int waitMs);
  // Commits it; Ok when none was begun. IO when it ended before (a failure
  // that made SQLite undo it, or the file closed): its changes are lost.
  Status commitTransaction();
  bool inTransaction() const;

  // Remembers the buffer as "the record as read", for update's check.
  void watch();
  // The caller filled the buffer with stored record recno, whole, from a
  // row it read (a report's or process's walk): from now on update and
  // remove work on that record, as after fetchRecord(recno).
  void adopt(qint64 recno);

  // Ordered reads. Each row carries the requested fields.
  Status readPage(const PageRequest& request, std::vector<Row>* rows);
  // The row at a position (0-based) in an order: for scroll-bar drags only.
  Status rowAt(const SortOrder& order, const Condition* filter, qint64 offset, const std::vector<int>& fields,
               Row* row);
  Status count(const Condition* filter, qint64* n);
  // Fills the buffer with a whole record (memos included) by recno.
  Status load(qint64 recno) { return fetchRecord(recno); }
  // Reads chosen fields (memos too) of one record without touching the buffer.
  Status readFields(qint64 recno, const std::vector<int>& fields, std::vector<QVariant>* values);

  // Changes whenever any connection commits a change to the file.
  qint64 dataVersion();
  // The file's own count of committed changes, kept in the file by every
  // writer (of any process), and the file's identity (a file rebuilt or put
  // in its place has another). Derived data compares both with what it saw.
  // The count is changeCountOf(generation); the generation's lower bits
  // mark the last change (an older copy changed as often again differs).
  Status changeCount(quint64* identity, qint64* generation);
  // The full check of the file (indexes included); repairs as open does.
  Status check();
  // Opens the file as for any use and copies what is committed in it to a
  // new SQLite record file at target (FileStore::backupTo; on a server, its
  // records copied into a fresh file, Migrate.h).
  Status backupTo(const QString& target);

 private:
  // One attempt at highest + 1: adds the number alone, or the whole record
  // when given. Read failures come back as NotFound.
  Status numberOnce(qint64* number, const RecordBuffer* whole);
  // Attempts in rounds of three with "Auto Increment Error" between them.
  Status numberAndAdd(const RecordBuffer* whole, qint64* number);
  // After a failed operation: damage found at work is checked and repaired
  // on the next use of the file.
  Status afterFailure(const Status& s);
  // The file opened and a write begun on it.
  Status beginWrite(int waitMs = -1);
  // %File and %Procedure for this file's messages.
  MessageArgs messageArgs() const;
  // The records were replaced as a whole (a repair): tells the change hook.
  void tellReplaced();

  FileId id_;
  const StoreConfig& config_;
  MessageSink& sink_;
  const QString* procedure_;
  RecordBuffer record_;
  RecordBuffer watched_;
  // The held transaction in which watched_ was read (0: none): while it is
  // still open, the write lock has been ours since, and nobody else can
  // have changed the record.
  quint64 watchedInHold_ = 0;
  bool hasWatched_ = false;
  int openCount_ = 0;
  qint64 reserved_ = 0;
  qint64 currentRowid_ = 0;   // storage identity of the record in the buffer
  bool transaction_ = false;  // beginTransaction succeeded and commitTransaction has not run
  // Changes made inside the held transaction, told when it commits.
  std::vector<std::pair<qint64, bool>> pendingChanges_;  // (record, removed)
  void changed(qint64 recno, bool removed);
  std::unique_ptr<Backend> store_;
};

class StoreContext {
 public:
  StoreContext(StoreConfig config, MessageSink& sink);
  ~StoreContext();

  FileManager& file(FileId id) { return *files_[size_t(id)]; }
  RecordBuffer& buffer(FileId id) { return files_[size_t(id)]->record(); }
  MessageSink& sink() { return sink_; }
  const StoreConfig& config() const { return config_; }

  // The procedure name the catalogue shows for %Procedure.
  void setProcedure(const QString& name) { procedure_ = name; }
  const QString& procedure() const { return procedure_; }

 private:
  StoreConfig config_;
  MessageSink& sink_;
  QString procedure_;
  std::array<std::unique_ptr<FileManager>, kFileCount> files_;
};

// --- Change hook and text extraction ----------------------------------------
//
// Layers above the store (the search index) follow its writes through one
// process-wide hook, called on the writing thread after each change is
// committed: a record written (inserted, changed, reserved; `record` holds
// it as stored), a record removed (deleted, a reservation given up), or the
// file replaced as a whole (repaired: read it again). Changes inside a
// transaction held across many (beginTransaction) are told at its commit
// and not at all when it is lost. The hook must not write to the file.
// Memo text may be RTF markup; the store knows no rich text, so the program
// gives it the function that turns a stored memo into its plain text.
enum class ChangeKind { Written, Removed, Replaced };

struct StoreChange {
  const StoreConfig& config;
  FileId file;
  ChangeKind kind;
  qint64 recno = 0;  // Written, Removed
  // Written: the record as stored; null after a held transaction (read it).
  const RecordBuffer* record = nullptr;
  quint64 identity = 0;  // FileManager::changeCount after the change
  qint64 generation = 0;
};
using ChangeHook = std::function<void(const StoreChange&)>;
// The count of changes a generation stands for (consecutive changes count
// one apart); the bits below are the last change's random mark.
inline constexpr int kChangeCountShift = 20;
inline qint64 changeCountOf(qint64 generation) { return generation >> kChangeCountShift; }
void setChangeHook(ChangeHook hook);  // replaces the one set before; {} for none

using TextExtractor = std::function<QString(const QString& stored)>;
void setTextExtractor(TextExtractor extractor);
bool hasTextExtractor();
// A memo's plain text: the extractor's answer, the stored text without one.
QString memoText(const QString& stored);

}  // namespace vs
