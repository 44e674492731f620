#include "data/Store.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "data/FileLocks.h"
#include "data/FileStore.h"

namespace vs {

namespace {

// The owner password of the record files. A setting of the store, not a
// secret the user knows; the environment may override it.
constexpr const char* kBuiltInOwnerPassword = "vsp";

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

constexpr int kAttemptsPerRound = 3;

ChangeHook& changeHook() {
  static ChangeHook hook;
  return hook;
}
TextExtractor& textExtractor() {
  static TextExtractor extractor;
  return extractor;
}

}  // namespace

void setChangeHook(ChangeHook hook) { changeHook() = std::move(hook); }
void setTextExtractor(TextExtractor extractor) { textExtractor() = std::move(extractor); }
bool hasTextExtractor() { return bool(textExtractor()); }
QString memoText(const QString& stored) { return textExtractor() ? textExtractor()(stored) : stored; }

QString ownerPasswordSetting() {
  const QByteArray env = qgetenv("VELLUMSTONE_OWNER_PASSWORD");
  return env.isEmpty() ? QString::fromLatin1(kBuiltInOwnerPassword) : QString::fromUtf8(env);
}

bool waitForBackgroundChecks(int timeoutMs) { return BackgroundChecks::instance().waitIdle(timeoutMs); }

SortOrder keyOrder(KeyRef key) {
  SortOrder order;
  for (const KeyComponent& c : key.def().components) order.push_back({c.field, c.descending});
  return order;
}

// ---------------------------------------------------------------------------

FileManager::FileManager(FileId id, const StoreConfig& config, MessageSink& sink, const QString* procedure)
    : id_(id),
      config_(config),
      sink_(sink),
      procedure_(procedure),
      record_(id),
      watched_(id),
      store_(std::make_unique<FileStore>(id, config)) {}

FileManager::~FileManager() {
  if (reserved_) cancelPrime();
}

void FileManager::open() { ++openCount_; }

void FileManager::close() {
  if (openCount_ == 0) return;
  if (--openCount_ == 0) {
    if (reserved_) cancelPrime();
    store_->close();
    hasWatched_ = false;
    transaction_ = false;
    pendingChanges_.clear();
  }
}

bool FileManager::isReallyOpen() const { return store_->isOpen(); }
bool FileManager::isReadOnly() const { return store_->readOnly(); }

MessageArgs FileManager::messageArgs() const {
  MessageArgs args;
  args.file = QString::fromLatin1(def().label);
  if (procedure_) args.procedure = *procedure_;
  return args;
}

Status FileManager::ensureOpen() {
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
  MessageArgs args = messageArgs();
  auto fatal = [&](MsgId id, const QString& text) {
    args.errorText = text;
    sink_.show(id, args);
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
    sink_.show(MsgId::FileSalvaged, a);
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
        sink_.show(MsgId::ForeignLogSetAside, a);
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
          sink_.show(MsgId::AccessDenied, args);
          continue;
        }
        return fatal(MsgId::FileAccessError, error);
      case FileStore::OpenResult::Corrupt:
      case FileStore::OpenResult::NotADatabase: {
        const bool header = r == FileStore::OpenResult::NotADatabase;
        if (repaired) return fatal(header ? MsgId::FileAccessError : MsgId::KeyNotBuilt, error);
        if (!header) sink_.show(MsgId::InvalidKey, args);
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
        sink_.show(MsgId::InvalidKey, args);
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
    if (repaired && changeHook()) {
      quint64 identity = 0;
      qint64 generation = 0;
      changeCount(&identity, &generation);
      changeHook()(StoreChange{config_, id_, ChangeKind::Replaced, 0, nullptr, identity, generation});
    }
    return Status::ok();
  }
  return fatal(MsgId::FileAccessError, QStringLiteral("the file could not be opened"));
}

Status FileManager::beginWrite(int waitMs) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Status s = ensureOpen(); !s) return s;
    bool replaced = false;
    const Status s = store_->begin(&replaced, waitMs);
    // The log was taken away under the connection: nothing is written to
    // it, and the next use opens the file again (with a log of its own).
    if (!s && !replaced && !store_->logStillOurs()) reopen_ = true;
    if (!replaced) return s;
    // A repair elsewhere put another file in place while this one waited
    // for the write lock: the change goes into the file now at the path.
    leaveReplacedFile();
  }
  return Status::error(Status::Busy, QStringLiteral("the file keeps being replaced"));
}

// --- reading ---------------------------------------------------------------

namespace {

std::vector<int> allFields(const FileDef& d) {
  std::vector<int> f(d.fields.size());
  for (size_t i = 0; i < f.size(); ++i) f[i] = int(i);
  return f;
}

// 0, 1, 2 ... for every field of the file, made once.
const std::vector<int>& allFieldsOf(const FileDef& d) {
  static const std::array<std::vector<int>, kFileCount> all = [] {
    std::array<std::vector<int>, kFileCount> a;
    for (const FileDef& f : dictionary()) a[size_t(f.id)] = allFields(f);
    return a;
  }();
  return all[size_t(d.id)];
}

std::vector<int> fixedFields(const FileDef& d) {
  std::vector<int> f;
  for (size_t i = 0; i < d.fields.size(); ++i)
    if (!d.fields[i].isMemo()) f.push_back(int(i));
  return f;
}

}  // namespace

Status FileManager::fetchRecord(qint64 recno) {
  if (Status s = ensureOpen(); !s) return s;
  {
    sql::Statement st = store_->db().prepare(store_->sqlTexts().selectRecord);
    if (!st) return store_->fromSqlite(store_->db().extendedError());
    st.bind(1, recno);
    const int rc = st.step();
    if (rc == SQLITE_DONE) return Status::error(Status::NotFound, QStringLiteral("record not found"));
    if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
    // Let go of the previous record's memos before the new ones are made,
    // so that large memos reuse their memory instead of growing the heap.
    // Only the memos: watch() below replaces the rest of the copy anyway.
    const FileDef& d = def();
    for (int i = 0; i < int(d.fields.size()); ++i)
      if (d.fields[size_t(i)].isMemo()) watched_.takeText(i);
    for (int i = 0; i < int(d.fields.size()); ++i) {
      if (d.fields[size_t(i)].isMemo()) {
        QString text = record_.takeText(i);
        st.columnText(i + 1, &text);
        record_.setRaw(i, text);
      } else {
        record_.set(i, st.column(i + 1));
      }
    }
  }
  currentRowid_ = recno;
  watch();
  return Status::ok();
}

Status FileManager::readFields(qint64 recno, const std::vector<int>& fields, std::vector<QVariant>* values) {
  if (Status s = ensureOpen(); !s) return s;
  const bool whole =
      fields.size() == def().fields.size() && std::equal(fields.begin(), fields.end(), allFieldsOf(def()).begin());
  sql::Statement st =
      store_->db().prepare(whole ? store_->sqlTexts().selectRecord
                                 : QStringLiteral("SELECT ") + store_->selectList(fields) + QStringLiteral(" FROM ") +
                                       store_->table() + QStringLiteral(" WHERE rowid = ?"));
  if (!st) return store_->fromSqlite(store_->db().extendedError());
  st.bind(1, recno);
  const int rc = st.step();
  if (rc == SQLITE_DONE) return Status::error(Status::NotFound, QStringLiteral("record not found"));
  if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
  values->clear();
  for (size_t i = 0; i < fields.size(); ++i) values->push_back(st.column(int(i) + 1));
  return Status::ok();
}

Status FileManager::fetch(KeyRef key) {
  if (Status s = ensureOpen(); !s) return s;
  const KeyDef& k = key.def();
  QString sql = QStringLiteral("SELECT rowid FROM ") + store_->table() + QStringLiteral(" WHERE ");
  for (size_t i = 0; i < k.components.size(); ++i) {
    if (i) sql += QStringLiteral(" AND ");
    sql += store_->column(k.components[i].field) + QStringLiteral(" = ?");
  }
  sql += QStringLiteral(" ORDER BY rowid LIMIT 1");
  qint64 rowid = 0;
  {
    sql::Statement st = store_->db().prepare(sql);
    if (!st) return store_->fromSqlite(store_->db().extendedError());
    for (size_t i = 0; i < k.components.size(); ++i) st.bind(int(i) + 1, record_.value(k.components[i].field));
    const int rc = st.step();
    if (rc == SQLITE_DONE) return Status::error(Status::NotFound, QStringLiteral("record not found"));
    if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
    rowid = st.columnInt(0);
  }
  return fetchRecord(rowid);
}

Status FileManager::fetchAtOrAfter(KeyRef key) {
  PageRequest req;
  req.order = keyOrder(key);
  req.from = PageRequest::From::AtOrAfter;
  for (const KeyComponent& c : key.def().components) req.bound.push_back(record_.value(c.field));
  req.limit = 1;
  req.fields = {};
  std::vector<Row> rows;
  if (Status s = readPage(req, &rows); !s) return s;
  if (rows.empty()) return Status::error(Status::NotFound, QStringLiteral("no record at or after the value"));
  return fetchRecord(rows.front().recno);
}

namespace {

// Builds "the rows after/before a bound" for an order, as SQL with
// parameters. For forward = true the rows that come after the bound in the
// order (inclusive when inclusive), else those before it.
// terms: (column SQL, descending); values for a prefix of the terms.
void seekCondition(const std::vector<std::pair<QString, bool>>& terms, const std::vector<QVariant>& values,
                   bool forward, bool inclusive, QString* sql, QVariantList* params) {
  const size_t n = values.size();
  if (n == 0) return;
  // The first term as a range (so an index can serve it) ...
  auto op = [&](size_t i, bool strict) {
    const bool greater = (forward != terms[i].second);  // ascending+forward -> greater
    if (strict) return greater ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    return greater ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?");
  };
  QString s = QStringLiteral("(") + terms[0].first + op(0, n == 1 && !inclusive);
  params->push_back(values[0]);
  if (n > 1) {
    // ... then the whole lexicographic comparison.
    QString lex;
    for (size_t i = 0; i < n; ++i) {
      QString part;
      for (size_t j = 0; j < i; ++j) {
        part += terms[j].first + QStringLiteral(" = ? AND ");
        params->push_back(values[j]);
      }
      const bool last = (i + 1 == n);
      part += terms[i].first + op(i, !(last && inclusive));
      params->push_back(values[i]);
      lex += (i ? QStringLiteral(" OR (") : QStringLiteral("(")) + part + QStringLiteral(")");
    }
    s += QStringLiteral(" AND (") + lex + QStringLiteral(")");
  }
  s += QStringLiteral(")");
  *sql = s;
}

}  // namespace

Status FileManager::readPage(const PageRequest& req, std::vector<Row>* rows) {
  rows->clear();
  if (Status s = ensureOpen(); !s) return s;
  const std::vector<int> fields = req.fields.empty() ? fixedFields(def()) : req.fields;

  using From = PageRequest::From;
  const bool backward = (req.from == From::End || req.from == From::Before || req.from == From::AtOrBefore);

  // The order with the row identity as the last term.
  std::vector<std::pair<QString, bool>> terms;
  for (const SortTerm& t : req.order) terms.push_back({store_->column(t.field), t.descending});
  const bool fullBound = req.bound.size() == req.order.size() && req.boundRecno > 0;
  std::vector<std::pair<QString, bool>> seekTerms = terms;
  std::vector<QVariant> seekValues = req.bound;
  if ((req.from == From::After || req.from == From::Before) || fullBound) {
    seekTerms.push_back({QStringLiteral("rowid"), false});
    seekValues.push_back(req.boundRecno);
  }

  QString where;
  QVariantList params;
  if (req.filter && !req.filter->sql.isEmpty()) {
    where = QStringLiteral("(") + req.filter->sql + QStringLiteral(")");
    params = req.filter->params;
  }
  if (req.from != From::Start && req.from != From::End) {
    QString seek;
    QVariantList seekParams;
    const bool inclusive = (req.from == From::AtOrAfter || req.from == From::AtOrBefore);
    if (req.from == From::AtOrBefore && !fullBound) {
      // Locator on a prefix, read backward: everything at or before the
      // prefix values, the rows equal to them included.
      seekCondition(seekTerms, seekValues, false, true, &seek, &seekParams);
    } else {
      seekCondition(seekTerms, seekValues, !backward, inclusive, &seek, &seekParams);
    }
    if (!seek.isEmpty()) {
      where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + seek;
      params += seekParams;
    }
  }
  QString sql = QStringLiteral("SELECT ") + store_->selectList(fields) + QStringLiteral(" FROM ") + store_->table();
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  sql += QStringLiteral(" ORDER BY ");
  for (const auto& t : terms)
    sql += t.first + ((t.second != backward) ? QStringLiteral(" DESC, ") : QStringLiteral(", "));
  sql += backward ? QStringLiteral("rowid DESC") : QStringLiteral("rowid");
  sql += QStringLiteral(" LIMIT ?");
  params.push_back(qint64(req.limit));

  sql::Statement st = store_->db().prepare(sql);
  if (!st) return Status::error(Status::Invalid, store_->db().errorText() + QStringLiteral(" in ") + sql);
  for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
  int rc;
  while ((rc = st.step()) == SQLITE_ROW) {
    Row r;
    r.recno = st.columnInt(0);
    r.values.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) r.values.push_back(st.column(int(i) + 1));
    rows->push_back(std::move(r));
  }
  if (rc != SQLITE_DONE) {
    rows->clear();
    return afterFailure(store_->fromSqlite(rc));
  }
  if (backward) std::reverse(rows->begin(), rows->end());
  return Status::ok();
}

Status FileManager::rowAt(const SortOrder& order, const Condition* filter, qint64 offset,
                          const std::vector<int>& fieldsIn, Row* row) {
  if (Status s = ensureOpen(); !s) return s;
  const std::vector<int> fields = fieldsIn.empty() ? fixedFields(def()) : fieldsIn;
  // The position is counted through the key's index alone (it holds the key
  // columns and the record number), not over whole rows; the row found is
  // then read by its number.
  QString sql = QStringLiteral("SELECT rowid FROM ") + store_->table();
  QVariantList params;
  if (filter && !filter->sql.isEmpty()) {
    sql += QStringLiteral(" WHERE (") + filter->sql + QStringLiteral(")");
    params = filter->params;
  }
  sql += QStringLiteral(" ORDER BY ");
  for (const SortTerm& t : order)
    sql += store_->column(t.field) + (t.descending ? QStringLiteral(" DESC, ") : QStringLiteral(", "));
  sql += QStringLiteral("rowid LIMIT 1 OFFSET ?");
  params.push_back(offset < 0 ? 0 : offset);
  qint64 rowid = 0;
  {
    sql::Statement st = store_->db().prepare(sql);
    if (!st) return Status::error(Status::Invalid, store_->db().errorText());
    for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
    const int rc = st.step();
    if (rc == SQLITE_DONE) return Status::error(Status::NotFound, QStringLiteral("no record at that position"));
    if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
    rowid = st.columnInt(0);
  }
  std::vector<QVariant> values;
  if (Status s = readFields(rowid, fields, &values); !s) return s;
  row->recno = rowid;
  row->values = std::move(values);
  return Status::ok();
}

Status FileManager::count(const Condition* filter, qint64* n) {
  if (Status s = ensureOpen(); !s) return s;
  QString sql = QStringLiteral("SELECT count(*) FROM ") + store_->table();
  if (filter && !filter->sql.isEmpty()) sql += QStringLiteral(" WHERE (") + filter->sql + QStringLiteral(")");
  sql::Statement st = store_->db().prepare(sql);
  if (!st) return Status::error(Status::Invalid, store_->db().errorText());
  if (filter)
    for (int i = 0; i < filter->params.size(); ++i) st.bind(i + 1, filter->params[i]);
  const int rc = st.step();
  if (rc != SQLITE_ROW) return afterFailure(store_->fromSqlite(rc));
  *n = st.columnInt(0);
  return Status::ok();
}

bool FileManager::leaveReplacedFile() {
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

qint64 FileManager::dataVersion() {
  // The connection's version sees no change made to the file that replaced
  // the one it has open.
  leaveReplacedFile();
  return store_->dataVersion();
}

Status FileManager::check() {
  forceCheck_ = true;
  reopen_ = true;
  return ensureOpen();
}

Status FileManager::afterFailure(const Status& s) {
  if (s.code() == Status::Corrupt) {
    // Damage found while working: check and repair on the next use (of any
    // window of the run). The connection is closed then, not now: a
    // statement of it may be in use.
    reportDamage(store_->path());
    forceCheck_ = true;
    reopen_ = true;
  }
  return s;
}

// --- writing ---------------------------------------------------------------

Status FileManager::beginTransaction(int waitMs) {
  if (transaction_) return Status::error(Status::Invalid, QStringLiteral("a transaction is already open"));
  if (Status s = beginWrite(waitMs); !s) return s;
  store_->hold();
  transaction_ = true;
  return Status::ok();
}

Status FileManager::commitTransaction() {
  if (!transaction_) return Status::ok();
  transaction_ = false;
  std::vector<std::pair<qint64, bool>> pending;
  pending.swap(pendingChanges_);
  if (!store_->held())
    return Status::error(Status::IO, QStringLiteral("the transaction ended before it was committed; its changes "
                                                    "were undone"));
  const Status s = store_->release();
  if (s && changeHook()) {
    for (const auto& [recno, removed] : pending)
      changeHook()(StoreChange{config_, id_, removed ? ChangeKind::Removed : ChangeKind::Written, recno, nullptr,
                               store_->identity(), store_->generation()});
  }
  return s ? s : afterFailure(s);
}

bool FileManager::inTransaction() const { return transaction_ && store_->held(); }

Status FileManager::changeCount(quint64* identity, qint64* generation) {
  *identity = 0;
  *generation = 0;
  if (Status s = ensureOpen(); !s) return s;
  *identity = store_->identity();
  return store_->readGeneration(generation);
}

void FileManager::changed(qint64 recno, bool removed) {
  if (!changeHook()) return;
  if (transaction_) {
    pendingChanges_.push_back({recno, removed});
    return;
  }
  changeHook()(StoreChange{config_, id_, removed ? ChangeKind::Removed : ChangeKind::Written, recno,
                           removed ? nullptr : &record_, store_->identity(), store_->generation()});
}

void FileManager::watch() {
  watched_ = record_;
  hasWatched_ = true;
  watchedInHold_ = store_ && store_->held() ? store_->holdNumber() : 0;
}

void FileManager::adopt(qint64 recno) {
  currentRowid_ = recno;
  watch();
}

namespace {

// The values of a record in column order, for INSERT and UPDATE.
QVariantList columnValues(const RecordBuffer& r) {
  QVariantList v;
  for (size_t i = 0; i < r.def().fields.size(); ++i) v.push_back(r.value(int(i)));
  return v;
}

}  // namespace

Status FileManager::numberOnce(qint64* number, const RecordBuffer* whole) {
  const int recField = def().recordNumberField();
  const FileStore::Texts& texts = store_->sqlTexts();
  Status s = beginWrite();
  if (!s) return s;
  qint64 next = 1;
  {
    // The end of the record-number key, without the memos.
    sql::Statement st = store_->db().prepare(texts.selectMaxNumber);
    if (!st) {
      store_->rollback();
      return store_->fromSqlite(store_->db().extendedError());
    }
    const int rc = st.step();
    if (rc == SQLITE_ROW)
      next = st.columnInt(0) + 1;
    else if (rc != SQLITE_DONE) {
      const Status e = store_->fromSqlite(rc);
      st = sql::Statement();
      store_->rollback();
      afterFailure(e);
      return Status::error(Status::NotFound, e.text());  // reading failed: not an add failure
    }
  }
  if (next > def().fields[size_t(recField)].maxValue()) {
    store_->rollback();
    return Status::error(Status::IO, QStringLiteral("no record number is left"));
  }
  {
    sql::Statement st = store_->db().prepare(whole ? texts.insertRecord : texts.insertNumber);
    if (!st) {
      store_->rollback();
      return store_->fromSqlite(store_->db().extendedError());
    }
    if (whole) {
      for (int i = 0; i < int(def().fields.size()); ++i)
        st.bind(i + 1, i == recField ? QVariant(next) : whole->value(i));
    } else {
      st.bind(1, next);
    }
    const int rc = st.step();
    if (rc != SQLITE_DONE) {
      const Status e = store_->fromSqlite(rc);
      st = sql::Statement();
      store_->rollback();
      return e;
    }
  }
  s = store_->commit();
  if (!s) {
    store_->rollback();
    return s;
  }
  *number = next;
  return Status::ok();
}

Status FileManager::numberAndAdd(const RecordBuffer* whole, qint64* number) {
  MessageArgs args = messageArgs();
  args.key = def().qualifiedKey(def().autoNumberKey());
  for (;;) {
    Status last;
    for (int attempt = 0; attempt < kAttemptsPerRound; ++attempt) {
      last = numberOnce(number, whole);
      if (last) return last;
      if (last.code() == Status::NotFound) {
        // Reading the highest number failed.
        args.errorText = last.text();
        sink_.show(MsgId::RecordRetrievalError, args);
        return Status::error(Status::IO, last.text());
      }
    }
    args.errorText = last.text();
    if (sink_.show(MsgId::AutoIncrementError, args) != Answer::Yes)
      return Status::error(Status::Cancelled, last.text());
  }
}

Status FileManager::prime() {
  if (reserved_) return Status::ok();
  record_.clear();
  hasWatched_ = false;
  currentRowid_ = 0;
  const int recField = def().recordNumberField();
  if (recField < 0) return Status::ok();
  if (Status s = ensureOpen(); !s) return s;
  qint64 number = 0;
  if (Status s = numberAndAdd(nullptr, &number); !s) return s;
  record_.clear();
  record_.set(recField, number);
  reserved_ = number;
  currentRowid_ = number;
  watch();
  changed(number, false);
  return Status::ok();
}

void FileManager::cancelPrime() {
  if (!reserved_) return;
  const qint64 number = reserved_;
  reserved_ = 0;
  // The reserved record is in the file now at the path, also when that
  // replaced the one it was added to (a repair by copy takes it along).
  leaveReplacedFile();
  if (!store_->isOpen()) {
    if (!ensureOpen()) return;
  }
  if (!beginWrite()) return;
  int rc = SQLITE_ERROR;
  {
    sql::Statement st = store_->db().prepare(store_->sqlTexts().deleteRecord);
    if (st) {
      st.bind(1, number);
      rc = st.step();
    }
  }
  if (rc != SQLITE_DONE || !store_->commit()) {
    store_->rollback();
    return;
  }
  changed(number, true);
}

namespace {

QString uniqueKeyOf(const FileDef& d, const QString& errorText) {
  // "UNIQUE constraint failed: PNotas.RecNumber" -> the key on that column.
  for (size_t k = 0; k < d.keys.size(); ++k) {
    if (!d.keys[k].unique) continue;
    bool all = true;
    for (const KeyComponent& c : d.keys[k].components)
      if (!errorText.contains(QLatin1Char('.') + QLatin1String(d.fields[size_t(c.field)].name))) all = false;
    if (all) return d.qualifiedKey(int(k));
  }
  for (size_t k = 0; k < d.keys.size(); ++k)
    if (d.keys[k].unique) return d.qualifiedKey(int(k));
  return QString();
}

}  // namespace

Status FileManager::insert() {
  if (Status s = ensureOpen(); !s) return s;
  MessageArgs args = messageArgs();
  const FileDef& d = def();
  const int recField = d.recordNumberField();
  if (recField >= 0 && !reserved_ && record_.number(recField) == 0) {
    // Not primed and no number given: number the record and add it whole in
    // one transaction (no window shows it meanwhile, so nothing needs to be
    // reserved first).
    qint64 number = 0;
    if (Status s = numberAndAdd(&record_, &number); !s) return s;
    store_->noteOwnChange();
    record_.set(recField, number);
    currentRowid_ = number;
    watch();
    changed(number, false);
    return Status::ok();
  }
  QVariantList values = columnValues(record_);
  Status result = beginWrite();
  if (result && reserved_ && recField >= 0) {
    // Write the record over the one reserved for it.
    values[recField] = reserved_;
    sql::Statement st = store_->db().prepare(store_->sqlTexts().updateRecord);
    if (!st) {
      result = store_->fromSqlite(store_->db().extendedError());
    } else {
      for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values[i]);
      st.bind(int(values.size()) + 1, reserved_);
      const int rc = st.step();
      result = store_->fromSqlite(rc);
      if (result && sqlite3_changes(store_->db().db()) == 0)
        result = Status::error(Status::NotFound, QStringLiteral("the reserved record is gone"));
    }
    if (result.code() == Status::NotFound) {
      // Someone removed the reserved record: add it instead.
      reserved_ = 0;
    }
  }
  if (result && (!reserved_ || recField < 0)) {
    sql::Statement st = store_->db().prepare(store_->sqlTexts().insertRecord);
    if (!st) {
      result = store_->fromSqlite(store_->db().extendedError());
    } else {
      for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values[i]);
      result = store_->fromSqlite(st.step());
    }
  }
  const qint64 lastRowid = sqlite3_last_insert_rowid(store_->db().db());
  if (result) result = store_->commit();
  if (!result) {
    store_->rollback();
    if (result.code() == Status::Duplicate) {
      args.message = uniqueKeyOf(d, result.text());
      sink_.show(MsgId::DuplicateKeyError, args);
    } else {
      args.errorText = result.text();
      sink_.show(MsgId::RecordInsertError, args);
    }
    return afterFailure(result);
  }
  store_->noteOwnChange();
  currentRowid_ = recField >= 0 ? record_.number(recField) : lastRowid;
  if (recField >= 0 && reserved_) {
    record_.set(recField, reserved_);
    currentRowid_ = reserved_;
  }
  reserved_ = 0;
  watch();
  changed(currentRowid_, false);
  return Status::ok();
}

Status FileManager::update(bool checkChanged) {
  if (Status s = ensureOpen(); !s) return s;
  MessageArgs args = messageArgs();
  const FileDef& d = def();
  const int recField = d.recordNumberField();
  const qint64 rowid = recField >= 0 ? record_.number(recField) : currentRowid_;

  Status s = beginWrite();
  if (!s) {
    // A file opened read-only refuses the transaction: that is the change
    // failing, not another window holding the file.
    args.errorText = s.text();
    sink_.show(s.code() == Status::ReadOnly ? MsgId::RecordNotUpdated : MsgId::TransactionCancelled, args);
    return s;
  }
  // The copy as read is of the record being written (not of another one
  // whose number was put into the buffer).
  const bool sameRecord = hasWatched_ && (recField >= 0 ? watched_.number(recField) : currentRowid_) == rowid;
  // Read inside the transaction still held (a process walking the file):
  // the record is as this buffer read it.
  const bool readUnderOurLock = sameRecord && watchedInHold_ != 0 && store_->held() &&
                                watchedInHold_ == store_->holdNumber() && store_->transactionOpen();
  if (checkChanged && hasWatched_ && !readUnderOurLock) {
    // Compare the stored record with the one this buffer read.
    std::vector<QVariant> stored;
    const std::vector<int> fields = allFields(d);
    const Status rs = readFields(rowid, fields, &stored);
    if (!rs) {
      store_->rollback();
      if (rs.code() == Status::NotFound) return rs;
      args.errorText = rs.text();
      sink_.show(MsgId::RecordNotUpdated, args);
      return rs;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      const QVariant mine = watched_.value(int(i));
      const QVariant theirs = d.fields[i].isMemo() ? stored[i] : RecordBuffer::normalized(d.fields[i], stored[i]);
      if (mine != theirs && !(mine.toString() == theirs.toString() && d.fields[i].isText())) {
        store_->rollback();
        return Status::error(Status::Changed, QStringLiteral("the record was changed by another station"));
      }
    }
  }
  {
    // With the record as read at hand, only the fields that differ from it
    // are written (a tag changed on a contact writes the tag, not its memo);
    // otherwise, or when none differs, the whole record.
    std::vector<int> differing;
    if (sameRecord)
      for (int i = 0; i < int(d.fields.size()); ++i)
        if (record_.value(i) != watched_.value(i)) differing.push_back(i);
    if (!differing.empty() && differing.back() >= 64) differing.clear();  // beyond the sets kept below
    QString text = store_->sqlTexts().updateRecord;
    if (!differing.empty()) {
      // One text per set of fields, made once.
      quint64 mask = 0;
      for (int i : differing) mask |= quint64(1) << i;
      QString& cached = partialUpdates_[mask];
      if (cached.isEmpty()) {
        cached = QStringLiteral("UPDATE ") + store_->table() + QStringLiteral(" SET ");
        for (size_t k = 0; k < differing.size(); ++k)
          cached += (k ? QStringLiteral(", ") : QString()) + store_->column(differing[k]) + QStringLiteral(" = ?");
        cached += QStringLiteral(" WHERE rowid = ?");
      }
      text = cached;
    }
    sql::Statement st = store_->db().prepare(text);
    int rc = SQLITE_ERROR;
    if (st) {
      int n = 0;
      if (differing.empty()) {
        const QVariantList values = columnValues(record_);
        for (const QVariant& v : values) st.bind(++n, v);
      } else {
        for (int i : differing) st.bind(++n, record_.value(i));
      }
      st.bind(n + 1, rowid);
      rc = st.step();
    }
    s = st ? store_->fromSqlite(rc) : store_->fromSqlite(store_->db().extendedError());
    if (s && sqlite3_changes(store_->db().db()) == 0)
      s = Status::error(Status::NotFound, QStringLiteral("the record is no longer in the file"));
  }
  if (s) s = store_->commit();
  if (!s) {
    store_->rollback();
    if (s.code() != Status::NotFound) {
      args.errorText = s.text();
      sink_.show(MsgId::RecordNotUpdated, args);
    }
    return afterFailure(s);
  }
  currentRowid_ = rowid;
  watch();
  changed(rowid, false);
  return Status::ok();
}

Status FileManager::remove() {
  if (Status s = ensureOpen(); !s) return s;
  MessageArgs args = messageArgs();
  const int recField = def().recordNumberField();
  const qint64 rowid = recField >= 0 ? record_.number(recField) : currentRowid_;
  Status s = beginWrite();
  if (!s) {
    args.errorText = s.text();
    sink_.show(s.code() == Status::ReadOnly ? MsgId::RecordNotDeleted : MsgId::TransactionCancelled, args);
    return s;
  }
  {
    sql::Statement st = store_->db().prepare(store_->sqlTexts().deleteRecord);
    int rc = SQLITE_ERROR;
    if (st) {
      st.bind(1, rowid);
      rc = st.step();
    }
    s = st ? store_->fromSqlite(rc) : store_->fromSqlite(store_->db().extendedError());
  }
  if (s) s = store_->commit();
  if (!s) {
    store_->rollback();
    args.errorText = s.text();
    sink_.show(MsgId::RecordNotDeleted, args);
    return afterFailure(s);
  }
  if (reserved_ == rowid) reserved_ = 0;
  hasWatched_ = false;
  changed(rowid, true);
  return Status::ok();
}

// ---------------------------------------------------------------------------

StoreContext::StoreContext(StoreConfig config, MessageSink& sink) : config_(std::move(config)), sink_(sink) {
  if (config_.ownerPassword.isEmpty()) config_.ownerPassword = ownerPasswordSetting();
  for (const FileDef& d : dictionary())
    files_[size_t(d.id)] = std::make_unique<FileManager>(d.id, config_, sink_, &procedure_);
}

StoreContext::~StoreContext() = default;

}  // namespace vs
