// The SQLite backend: one file of the working folder per record file, the
// open algorithm with its checks and repairs (Store.h tells it), the writes
// under SQLite's write lock.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QMutex>
#include <QSet>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "data/Backend.h"
#include "data/FileLocks.h"
#include "data/FileStore.h"
#include "data/SqlText.h"

namespace vs {

namespace {

// What this run knows of each file (by path): opened already (the first
// open decides on the background check), and damage met by any context or
// found in the background (the next open of any context checks the file in
// full and repairs it).
QMutex g_stateMutex;
QSet<QString> g_seen;
QSet<QString> g_mustCheck;
std::atomic<int> g_mustCheckCount{0};  // g_mustCheck's size, read without the lock

bool firstOpenInRun(const QString& path) {
  QMutexLocker lock(&g_stateMutex);
  if (g_seen.contains(path)) return false;
  g_seen.insert(path);
  return true;
}
void reportDamage(const QString& path) {
  QMutexLocker lock(&g_stateMutex);
  g_mustCheck.insert(path);
  g_mustCheckCount = int(g_mustCheck.size());
}
bool damageReported(const QString& path) {
  if (g_mustCheckCount.load(std::memory_order_relaxed) == 0) return false;  // every operation asks
  QMutexLocker lock(&g_stateMutex);
  return g_mustCheck.contains(path);
}
void clearDamage(const QString& path) {
  QMutexLocker lock(&g_stateMutex);
  g_mustCheck.remove(path);
  g_mustCheckCount = int(g_mustCheck.size());
}

// Full checks of files opened in this run, one at a time, on a thread and a
// connection of their own, at idle priority: the user works meanwhile, and
// damage found is repaired at the file's next use.
class BackgroundChecks {
 public:
  static BackgroundChecks& instance() {
    static BackgroundChecks checks;
    return checks;
  }
  ~BackgroundChecks() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      if (current_) sqlite3_interrupt(current_);
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }
  void schedule(FileId id, const StoreConfig& config) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    queue_.push_back({id, config});
    ++pending_;
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_all();
  }
  bool waitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return pending_ == 0; });
  }

 private:
  void run() {
    // Idle priority for the processor and the disk, for this thread only.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 19);
    ::syscall(SYS_ioprio_set, 1 /* a thread */, int(::syscall(SYS_gettid)), 3 << 13 /* the idle class */);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      const auto item = queue_.front();
      queue_.pop_front();
      // Let the start-up have the disk first.
      wake_.wait_for(lock, std::chrono::milliseconds(item.second.backgroundCheckDelayMs), [this] { return stop_; });
      if (stop_) return;
      lock.unlock();
      check(item.first, item.second);
      lock.lock();
      if (--pending_ == 0) idle_.notify_all();
    }
  }
  void check(FileId id, const StoreConfig& config) {
    FileStore store(id, config);
    QString error;
    if (store.open(true, &error) != FileStore::OpenResult::Ok) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) {
        store.close();
        return;
      }
      current_ = store.db().db();
    }
    const Status s = store.checkKeys();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current_ = nullptr;
    }
    store.close();
    if (s.code() == Status::Corrupt) reportDamage(store.path());
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::pair<FileId, StoreConfig>> queue_;
  int pending_ = 0;
  bool stop_ = false;
  sqlite3* current_ = nullptr;
  std::thread worker_;
};

class SqliteBackend final : public Backend, public sqltext::Dialect {
 public:
  SqliteBackend(FileId id, const StoreConfig& config)
      : id_(id), config_(config), store_(std::make_unique<FileStore>(id, config)) {}

  // Dialect
  const FileDef& def() const override { return fileDef(id_); }
  QString table() const override { return store_->table(); }
  QString column(int field) const override { return store_->column(field); }
  QString rowid() const override { return store_->rowid(); }

  FileId file() const override { return id_; }
  bool isOpen() const override { return store_->isOpen(); }
  bool readOnly() const override { return store_->readOnly(); }
  void close() override { store_->close(); }
  Status open(MessageSink& sink, const MessageArgs& args, bool* replaced) override;
  Status check(MessageSink& sink, const MessageArgs& args, bool* replaced) override {
    forceCheck_ = true;
    reopen_ = true;
    return open(sink, args, replaced);
  }
  Status afterFailure(const Status& s) override {
    if (s.code() == Status::Corrupt) {
      // Damage found while working: check and repair on the next use (of
      // any window of the run). The connection is closed then, not now: a
      // statement of it may be in use.
      reportDamage(store_->path());
      forceCheck_ = true;
      reopen_ = true;
    }
    return s;
  }
  bool leaveReplacedFile() override;

  Status readRecord(qint64 recno, RecordBuffer& into, RecordBuffer& spent) override;
  Status readFields(qint64 recno, const std::vector<int>& fields, std::vector<QVariant>* values) override;
  Status findFirst(KeyRef key, const RecordBuffer& values, qint64* recno) override;
  Status readPage(const PageRequest& req, std::vector<Row>* rows) override;
  Status recordAt(const SortOrder& order, const Condition* filter, qint64 offset, qint64* recno) override;
  Status count(const Condition* filter, qint64* n) override;

  Status beginWrite(int waitMs) override;
  Status commit() override { return store_->commit(); }
  void rollback() override { store_->rollback(); }
  Status highestNumber(qint64* number) override;
  Status addNumber(qint64 number) override;
  Status addRecord(const QVariantList& values, qint64* rowid) override;
  Status writeFields(qint64 rowid, const std::vector<int>& fields, const QVariantList& values) override;
  Status removeRecord(qint64 rowid) override;

  void hold() override { store_->hold(); }
  Status release() override { return store_->release(); }
  bool held() const override { return store_->held(); }
  quint64 holdNumber() const override { return store_->holdNumber(); }
  bool transactionOpen() const override { return store_->transactionOpen(); }

  qint64 dataVersion() override {
    // The connection's version sees no change made to the file that
    // replaced the one it has open.
    leaveReplacedFile();
    return store_->dataVersion();
  }
  void noteOwnChange() override { store_->noteOwnChange(); }
  quint64 identity() const override { return store_->identity(); }
  qint64 generation() const override { return store_->generation(); }
  Status readGeneration(qint64* generation) override { return store_->readGeneration(generation); }
  Status backupTo(const QString& target) override { return store_->backupTo(target); }

 private:
  // Runs one statement that writes; NotFound when it changed no record.
  Status runWrite(const QString& text, const QVariantList& values, bool mustChange);

  FileId id_;
  const StoreConfig& config_;
  std::unique_ptr<FileStore> store_;
  bool reopen_ = false;      // close the connection at the next use
  bool forceCheck_ = false;  // damage was met: check the file in full at the next open
  // The UPDATE texts that write some fields only, by the set of fields.
  QHash<quint64, QString> partialUpdates_;
};

}  // namespace

Status SqliteBackend::open(MessageSink& sink, const MessageArgs& fileArgs, bool* replaced) {
  *replaced = false;
  const QString& path = store_->path();
  if (damageReported(path) && !forceCheck_) {
    // Damage found elsewhere in this run: check the file again now.
    forceCheck_ = true;
    if (store_->isOpen() && sqlite3_get_autocommit(store_->db().db())) reopen_ = true;
  }
  if (reopen_) {
    reopen_ = false;
    store_->close();
  }
  leaveReplacedFile();
  if (store_->isOpen()) return Status::ok();
  MessageArgs args = fileArgs;
  auto fatal = [&](MsgId id, const QString& text) {
    args.errorText = text;
    sink.show(id, args);
    return Status::error(Status::IO, text);
  };
  // The gate of this file: shared while opening, exclusive while the file
  // at the path is made, replaced or its log set aside. Never held while a
  // message is shown (another window may need it meanwhile).
  auto gate = [&](locks::Gate::Mode mode) { return std::make_unique<locks::Gate>(config_.folder, int(id_), mode); };
  struct GateHold {
    FileStore& store;
    std::unique_ptr<locks::Gate> gate;
    GateHold(FileStore& s, std::unique_ptr<locks::Gate> g) : store(s), gate(std::move(g)) {
      store.setGateHeld(gate->held());
    }
    ~GateHold() { store.setGateHeld(false); }
  };
  auto salvagedMessage = [&](const FileStore::Salvaged& sv) {
    if (!sv.happened) return;
    MessageArgs a = args;
    a.message = QStringLiteral("%1 of its records were saved, %2 could not be read.").arg(sv.saved).arg(sv.unreadable);
    a.errorText = sv.keptAs;
    sink.show(MsgId::FileSalvaged, a);
  };
  // Repairs under the exclusive gate; another process may have repaired the
  // file while this one waited for it: then the file at the path is sound.
  auto repair = [&](FileStore::Salvaged* sv, bool headerDamaged) -> Status {
    GateHold hold(*store_, gate(locks::Gate::Exclusive));
    if (!hold.gate->held()) return Status::error(Status::IO, hold.gate->error());
    if (headerDamaged) {
      QString e;
      const FileStore::OpenResult again = store_->open(false, &e);
      store_->close();
      if (again != FileStore::OpenResult::NotADatabase) return Status::ok();
      return store_->salvage(sv);
    }
    Status rs = store_->openForRepair();
    if (rs && store_->checkKeys()) {
      store_->close();
      return Status::ok();
    }
    if (rs) rs = store_->repairKeys(sv);
    store_->close();
    return rs;
  };

  bool readOnly = false;
  bool repaired = false;
  for (int round = 0; round < 8; ++round) {
    QString error;
    FileStore::OpenResult r = FileStore::OpenResult::Failed;
    bool exclusiveWork = false;
    {
      GateHold hold(*store_, gate(locks::Gate::Shared));
      if (!hold.gate->held()) return fatal(MsgId::FileAccessError, hold.gate->error());
      exclusiveWork = store_->hasLeftovers() || store_->leftoverLog() == FileStore::Log::Foreign;
      if (!exclusiveWork) {
        r = store_->open(readOnly, &error);
        if (r == FileStore::OpenResult::Denied && !readOnly) {
          // A lock held by a program that went away: wait for it briefly and
          // try again before settling for reading only.
          for (int i = 0; i < 10 && r == FileStore::OpenResult::Denied && error != QLatin1String("access denied"); ++i)
            r = store_->open(false, &error);
        }
      }
    }
    if (exclusiveWork) {
      QString keptAs;
      {
        GateHold hold(*store_, gate(locks::Gate::Exclusive));
        if (!hold.gate->held()) return fatal(MsgId::FileAccessError, hold.gate->error());
        store_->removeLeftovers();
        if (store_->leftoverLog() == FileStore::Log::Foreign) {
          if (const Status s = store_->setLogAside(&keptAs); !s) return fatal(MsgId::FileAccessError, s.text());
        }
      }
      if (!keptAs.isEmpty()) {
        MessageArgs a = args;
        a.errorText = keptAs;
        sink.show(MsgId::ForeignLogSetAside, a);
      }
      continue;
    }
    switch (r) {
      case FileStore::OpenResult::Ok:
        break;
      case FileStore::OpenResult::Missing: {
        QString createError;
        GateHold hold(*store_, gate(locks::Gate::Exclusive));
        if (!hold.gate->held()) {
          createError = hold.gate->error();
        } else if (store_->create(&createError) == FileStore::OpenResult::Ok) {
          firstOpenInRun(path);  // a new file has nothing to check
          continue;
        }
        hold.gate.reset();
        store_->setGateHeld(false);
        return fatal(MsgId::FileCreationError, createError);
      }
      case FileStore::OpenResult::CreateFailed:
        return fatal(MsgId::FileCreationError, error);
      case FileStore::OpenResult::Denied:
        if (!readOnly) {
          readOnly = true;
          sink.show(MsgId::AccessDenied, args);
          continue;
        }
        return fatal(MsgId::FileAccessError, error);
      case FileStore::OpenResult::Corrupt:
      case FileStore::OpenResult::NotADatabase: {
        const bool header = r == FileStore::OpenResult::NotADatabase;
        if (repaired) return fatal(header ? MsgId::FileAccessError : MsgId::KeyNotBuilt, error);
        if (!header) sink.show(MsgId::InvalidKey, args);
        repaired = true;
        FileStore::Salvaged sv;
        const Status rs = repair(&sv, header);
        if (!rs) {
          // Not a record file SQLite can read at all: left as it is.
          if (header) return fatal(MsgId::FileAccessError, error);
          return fatal(MsgId::KeyNotBuilt, rs.text());
        }
        salvagedMessage(sv);
        continue;
      }
      case FileStore::OpenResult::Failed:
        return fatal(MsgId::FileAccessError, error);
    }
    // Open. A file not closed cleanly, or one with damage met, is checked in
    // full now; any other is checked in the background (where the program
    // asks for that) on its first open in the run.
    const bool first = firstOpenInRun(path);
    if (forceCheck_ || store_->leftUnclosed()) {
      const Status ck = store_->checkKeys();
      if (!ck) {
        store_->close();
        if (repaired) return fatal(MsgId::KeyNotBuilt, ck.text());
        sink.show(MsgId::InvalidKey, args);
        repaired = true;
        forceCheck_ = true;
        FileStore::Salvaged sv;
        const Status rs = repair(&sv, false);
        if (!rs) return fatal(MsgId::KeyNotBuilt, rs.text());
        salvagedMessage(sv);
        continue;
      }
      forceCheck_ = false;
      clearDamage(path);
    } else if (first && config_.backgroundCheck) {
      BackgroundChecks::instance().schedule(id_, config_);
    }
    if (repaired) {
      qint64 generation = 0;
      store_->readGeneration(&generation);
      *replaced = true;
    }
    return Status::ok();
  }
  return fatal(MsgId::FileAccessError, QStringLiteral("the file could not be opened"));
}

bool SqliteBackend::leaveReplacedFile() {
  // Another window or program repaired the file by copy (or it was removed):
  // work goes on with the file now at the path, never the one set aside.
  // Not inside a transaction of this connection (a change reading the stored
  // record): that one ends on the file it began on.
  if (!store_->isOpen() || !sqlite3_get_autocommit(store_->db().db()) || !store_->replaced()) return false;
  store_->close();
  // The records are now another file's: what was read from the old one is
  // out of date, and the next connection's data version is no continuation
  // of this one's.
  store_->noteOwnChange();
  return true;
}

Status SqliteBackend::beginWrite(int waitMs) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    bool replaced = false;
    const Status s = store_->begin(&replaced, waitMs);
    // The log was taken away under the connection: nothing is written to
    // it, and the next use opens the file again (with a log of its own).
    if (!s && !replaced && !store_->logStillOurs()) reopen_ = true;
    if (!replaced) return s;
    // A repair elsewhere put another file in place while this one waited
    // for the write lock: the change goes into the file now at the path.
    leaveReplacedFile();
    if (!store_->isOpen()) return Status::error(Status::Busy, QStringLiteral("the file was replaced"));
  }
  return Status::error(Status::Busy, QStringLiteral("the file keeps being replaced"));
}

Status SqliteBackend::readRecord(qint64 recno, RecordBuffer& into, RecordBuffer& spent) {
  sql::Statement st = store_->db().prepare(store_->sqlTexts().selectRecord);
  if (!st) return store_->fromSqlite(store_->db().extendedError());
  st.bind(1, recno);
  const int rc = st.step();
  if (rc == SQLITE_DONE) return Status::error(Status::NotFound, QStringLiteral("record not found"));
  if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
  // Let go of the previous record's memos before the new ones are made, so
  // that large memos reuse their memory instead of growing the heap.
  const FileDef& d = def();
  for (int i = 0; i < int(d.fields.size()); ++i)
    if (d.fields[size_t(i)].isMemo()) spent.takeText(i);
  for (int i = 0; i < int(d.fields.size()); ++i) {
    if (d.fields[size_t(i)].isMemo()) {
      QString text = into.takeText(i);
      st.columnText(i + 1, &text);
      into.setRaw(i, text);
    } else {
      into.set(i, st.column(i + 1));
    }
  }
  return Status::ok();
}

Status SqliteBackend::readFields(qint64 recno, const std::vector<int>& fields, std::vector<QVariant>* values) {
  bool whole = fields.size() == def().fields.size();
  for (size_t i = 0; whole && i < fields.size(); ++i) whole = fields[i] == int(i);
  sql::Statement st =
      store_->db().prepare(whole ? store_->sqlTexts().selectRecord
                                 : QStringLiteral("SELECT ") + sqltext::selectList(*this, fields) +
                                       QStringLiteral(" FROM ") + table() + QStringLiteral(" WHERE rowid = ?"));
  if (!st) return store_->fromSqlite(store_->db().extendedError());
  st.bind(1, recno);
  const int rc = st.step();
  if (rc == SQLITE_DONE) return Status::error(Status::NotFound, QStringLiteral("record not found"));
  if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
  values->clear();
  for (size_t i = 0; i < fields.size(); ++i) values->push_back(st.column(int(i) + 1));
  return Status::ok();
}

Status SqliteBackend::findFirst(KeyRef key, const RecordBuffer& values, qint64* recno) {
  const KeyDef& k = key.def();
  sql::Statement st = store_->db().prepare(sqltext::findFirst(*this, k));
  if (!st) return store_->fromSqlite(store_->db().extendedError());
  for (size_t i = 0; i < k.components.size(); ++i) st.bind(int(i) + 1, values.value(k.components[i].field));
  const int rc = st.step();
  if (rc == SQLITE_DONE) return Status::error(Status::NotFound, QStringLiteral("record not found"));
  if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
  *recno = st.columnInt(0);
  return Status::ok();
}

Status SqliteBackend::readPage(const PageRequest& req, std::vector<Row>* rows) {
  QVariantList params;
  bool backward = false;
  const QString sql = sqltext::page(*this, req, &params, &backward);
  sql::Statement st = store_->db().prepare(sql);
  if (!st) return Status::error(Status::Invalid, store_->db().errorText() + QStringLiteral(" in ") + sql);
  for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
  int rc;
  const size_t n = req.fields.size();
  while ((rc = st.step()) == SQLITE_ROW) {
    Row r;
    r.recno = st.columnInt(0);
    r.values.reserve(n);
    for (size_t i = 0; i < n; ++i) r.values.push_back(st.column(int(i) + 1));
    rows->push_back(std::move(r));
  }
  if (rc != SQLITE_DONE) {
    rows->clear();
    return afterFailure(store_->fromSqlite(rc));
  }
  if (backward) std::reverse(rows->begin(), rows->end());
  return Status::ok();
}

Status SqliteBackend::recordAt(const SortOrder& order, const Condition* filter, qint64 offset, qint64* recno) {
  // The position is counted through the key's index alone (it holds the key
  // columns and the record number), not over whole rows.
  QVariantList params;
  const QString sql = sqltext::position(*this, order, filter, &params);
  params.push_back(offset < 0 ? 0 : offset);
  sql::Statement st = store_->db().prepare(sql);
  if (!st) return Status::error(Status::Invalid, store_->db().errorText());
  for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
  const int rc = st.step();
  if (rc == SQLITE_DONE) return Status::error(Status::NotFound, QStringLiteral("no record at that position"));
  if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
  *recno = st.columnInt(0);
  return Status::ok();
}

Status SqliteBackend::count(const Condition* filter, qint64* n) {
  QVariantList params;
  sql::Statement st = store_->db().prepare(sqltext::count(*this, filter, &params));
  if (!st) return Status::error(Status::Invalid, store_->db().errorText());
  for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
  const int rc = st.step();
  if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
  *n = st.columnInt(0);
  return Status::ok();
}

Status SqliteBackend::highestNumber(qint64* number) {
  // The end of the record-number key, without the memos.
  *number = 0;
  sql::Statement st = store_->db().prepare(store_->sqlTexts().selectMaxNumber);
  if (!st) return store_->fromSqlite(store_->db().extendedError());
  const int rc = st.step();
  if (rc == SQLITE_ROW)
    *number = st.columnInt(0);
  else if (rc != SQLITE_DONE)
    return afterFailure(store_->fromSqlite(rc));
  return Status::ok();
}

Status SqliteBackend::runWrite(const QString& text, const QVariantList& values, bool mustChange) {
  sql::Statement st = store_->db().prepare(text);
  if (!st) return store_->fromSqlite(store_->db().extendedError());
  for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values[i]);
  const Status s = store_->fromSqlite(st.step());
  if (s && mustChange && sqlite3_changes(store_->db().db()) == 0)
    return Status::error(Status::NotFound, QStringLiteral("the record is no longer in the file"));
  return s;
}

Status SqliteBackend::addNumber(qint64 number) { return runWrite(store_->sqlTexts().insertNumber, {number}, false); }

Status SqliteBackend::addRecord(const QVariantList& values, qint64* rowid) {
  const Status s = runWrite(store_->sqlTexts().insertRecord, values, false);
  if (s) *rowid = sqlite3_last_insert_rowid(store_->db().db());
  return s;
}

Status SqliteBackend::writeFields(qint64 rowid, const std::vector<int>& fields, const QVariantList& values) {
  QString text = store_->sqlTexts().updateRecord;
  if (!fields.empty()) {
    if (fields.back() >= 64) return Status::error(Status::Invalid, QStringLiteral("too many fields to write in part"));
    // One text per set of fields, made once.
    quint64 mask = 0;
    for (int i : fields) mask |= quint64(1) << i;
    QString& cached = partialUpdates_[mask];
    if (cached.isEmpty()) {
      cached = QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET ");
      for (size_t k = 0; k < fields.size(); ++k)
        cached += (k ? QStringLiteral(", ") : QString()) + column(fields[k]) + QStringLiteral(" = ?");
      cached += QStringLiteral(" WHERE rowid = ?");
    }
    text = cached;
  }
  QVariantList all = values;
  all.push_back(rowid);
  return runWrite(text, all, true);
}

Status SqliteBackend::removeRecord(qint64 rowid) { return runWrite(store_->sqlTexts().deleteRecord, {rowid}, false); }

bool waitForBackgroundChecks(int timeoutMs) { return BackgroundChecks::instance().waitIdle(timeoutMs); }

std::unique_ptr<Backend> makeSqliteBackend(FileId id, const StoreConfig& config) {
  return std::make_unique<SqliteBackend>(id, config);
}

}  // namespace vs
