/*
 * Runs each file's work for one context: opening on first use, finding and paging records,
 * numbering, writing, and telling the change hook. A fetch resolves a key to a record number,
 * reads the record into the buffer and keeps a copy as read; update compares that copy with the
 * stored record and writes the fields that differ. Insert, update and remove begin a write, act
 * through the backend, commit or roll back, and call the hook only afterwards. While a transaction
 * is held, those calls are queued until its commit. A reservation made by prime lasts until
 * insert, remove, cancelPrime or the last close ends it.
 */
#include "data/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "data/Backend.h"
#include "data/Migrate.h"

namespace vs {

namespace {

// The owner password of the record files. A setting of the store, not a
// secret the user knows; the environment may override it.
constexpr const char* kBuiltInOwnerPassword = "vsp";

// How many failed tries numberAndAdd makes before it asks the user whether to go on.
constexpr int kAttemptsPerRound = 3;

// The hook is a local static, so it is built on first use and can be set even while other globals
// are still being constructed. An empty hook means nobody listens, and callers test it before
// calling.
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
  // A variable that is set but empty counts as not set.
  const QByteArray env = qgetenv("VELLUMSTONE_OWNER_PASSWORD");
  return env.isEmpty() ? QString::fromLatin1(kBuiltInOwnerPassword) : QString::fromUtf8(env);
}

// The first source with a value wins: the environment, then the INI file, then the constant. An
// empty value falls through to the next source, so the result is not empty.
QString databaseSetting(const QString& folder) {
  const QByteArray env = qgetenv("VELLUMSTONE_DATABASE");
  if (!env.isEmpty()) return QString::fromUtf8(env);
  const QString ini = QDir(folder).filePath(QStringLiteral("Vellumstone.INI"));
  if (QFileInfo::exists(ini)) {
    QSettings settings(ini, QSettings::IniFormat);
    const QString connection = settings.value(QStringLiteral("Database/Connection")).toString().trimmed();
    if (!connection.isEmpty()) return connection;
  }
  return QString::fromLatin1(kFilesDatabase);
}

bool usesServer(const StoreConfig& config) {
  // Blanks around the setting and its case do not matter: " Files " is trimmed to "Files",
  // compares equal to "files" and gives false, as an empty setting does.
  const QString d = config.database.trimmed();
  return !d.isEmpty() && d.compare(QLatin1String(kFilesDatabase), Qt::CaseInsensitive) != 0;
}

QString storeDescription(const StoreConfig& config) {
  if (usesServer(config)) return postgresDescription(config.database);
  return QStringLiteral("Records: the files in %1").arg(QDir::toNativeSeparators(config.folder));
}

// The terms keep the order of the key's components, so values gathered from the same components
// match them position by position, as fetchAtOrAfter needs.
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
      store_(usesServer(config) ? makePostgresBackend(id, config) : makeSqliteBackend(id, config)) {}

// A reservation still open is removed here, or its blank record would stay in the file. The body
// runs before the members are destroyed, so store_ can still be used. The destructor is defined in
// this file because the header only declares Backend.
FileManager::~FileManager() {
  if (reserved_) cancelPrime();
}

void FileManager::open() { ++openCount_; }

void FileManager::close() {
  if (openCount_ == 0) return;
  // Only the close that matches the first open does the work: after two opens, the first close
  // just lowers the count to 1.
  if (--openCount_ == 0) {
    // This must come before the store closes, because removing the reserved record is itself a
    // write.
    if (reserved_) cancelPrime();
    store_->close();
    hasWatched_ = false;
    transaction_ = false;
    // These changes were never committed, so the hook must not hear of them.
    pendingChanges_.clear();
  }
}

bool FileManager::isReallyOpen() const { return store_->isOpen(); }
bool FileManager::isReadOnly() const { return store_->readOnly(); }

MessageArgs FileManager::messageArgs() const {
  MessageArgs args;
  args.file = QString::fromLatin1(def().label);
  // The name is read through the pointer each time, so a message shows the procedure set last, not
  // the one current when the manager was made.
  if (procedure_) args.procedure = *procedure_;
  return args;
}

// Nearly every operation calls this first, so any of them may be the one that really opens the
// file. A replacement is passed on to the hook only when the open succeeded.
Status FileManager::ensureOpen() {
  bool replaced = false;
  const Status s = store_->open(sink_, messageArgs(), &replaced);
  if (s && replaced) tellReplaced();
  return s;
}

Status FileManager::check() {
  bool replaced = false;
  const Status s = store_->check(sink_, messageArgs(), &replaced);
  if (s && replaced) tellReplaced();
  return s;
}

// The change concerns the whole file, so it carries record number 0 and no record. The generation
// is read from the store here instead of using the value the store remembers.
void FileManager::tellReplaced() {
  if (!changeHook() || !config_.tellChanges) return;
  qint64 generation = 0;
  store_->readGeneration(&generation);
  changeHook()(StoreChange{config_, id_, ChangeKind::Replaced, 0, nullptr, store_->identity(), generation});
}

Status FileManager::beginWrite(int waitMs) {
  if (Status s = ensureOpen(); !s) return s;
  return store_->beginWrite(waitMs);
}

// --- reading ---------------------------------------------------------------

namespace {

std::vector<int> allFields(const FileDef& d) {
  std::vector<int> f(d.fields.size());
  for (size_t i = 0; i < f.size(); ++i) f[i] = int(i);
  return f;
}

// The fixed fields (no memos) of each file, made once.
const std::vector<int>& fixedFieldsOf(const FileDef& d) {
  // The table is built on the first call and shared by all managers. It is indexed by file id, and
  // the references handed out stay valid for the rest of the run.
  static const std::array<std::vector<int>, kFileCount> fixed = [] {
    std::array<std::vector<int>, kFileCount> a;
    for (const FileDef& f : dictionary())
      for (size_t i = 0; i < f.fields.size(); ++i)
        if (!f.fields[i].isMemo()) a[size_t(f.id)].push_back(int(i));
    return a;
  }();
  return fixed[size_t(d.id)];
}

}  // namespace

Status FileManager::fetchRecord(qint64 recno) {
  if (Status s = ensureOpen(); !s) return s;
  // Only the memos of the copy as read give their memory back: watch()
  // below replaces the rest of it anyway.
  if (Status s = store_->readRecord(recno, record_, watched_); !s) return s;
  // The position and the copy as read move only after a successful read; after a failure they
  // still belong to the earlier record.
  currentRowid_ = recno;
  watch();
  return Status::ok();
}

Status FileManager::readFields(qint64 recno, const std::vector<int>& fields, std::vector<QVariant>* values) {
  if (Status s = ensureOpen(); !s) return s;
  return store_->readFields(recno, fields, values);
}

// Works in two steps: the key values in the buffer give a record number, then fetchRecord reads
// that record whole. When nothing matches it returns before the second step, so the buffer is not
// touched.
Status FileManager::fetch(KeyRef key) {
  if (Status s = ensureOpen(); !s) return s;
  qint64 rowid = 0;
  if (Status s = store_->findFirst(key, record_, &rowid); !s) return s;
  return fetchRecord(rowid);
}

Status FileManager::fetchAtOrAfter(KeyRef key) {
  PageRequest req;
  req.order = keyOrder(key);
  req.from = PageRequest::From::AtOrAfter;
  // One bound value per term of the order, in the same sequence. boundRecno stays 0, so the
  // position is set by the values alone.
  for (const KeyComponent& c : key.def().components) req.bound.push_back(record_.value(c.field));
  req.limit = 1;
  req.fields = {};
  std::vector<Row> rows;
  if (Status s = readPage(req, &rows); !s) return s;
  if (rows.empty()) return Status::error(Status::NotFound, QStringLiteral("no record at or after the value"));
  // The page only served to find the record number; the record is now read again, whole, because
  // the page carries no memos.
  return fetchRecord(rows.front().recno);
}

Status FileManager::readPage(const PageRequest& req, std::vector<Row>* rows) {
  // Cleared before the open, so a file that cannot be opened leaves no rows of an earlier page
  // with the caller.
  rows->clear();
  if (Status s = ensureOpen(); !s) return s;
  if (!req.fields.empty()) return store_->readPage(req, rows);
  PageRequest withFields = req;
  withFields.fields = fixedFieldsOf(def());
  return store_->readPage(withFields, rows);
}

// Turns the position into a record number first and then reads the fields of that record. The
// caller's row is filled only when both steps succeed.
Status FileManager::rowAt(const SortOrder& order, const Condition* filter, qint64 offset,
                          const std::vector<int>& fieldsIn, Row* row) {
  if (Status s = ensureOpen(); !s) return s;
  qint64 rowid = 0;
  if (Status s = store_->recordAt(order, filter, offset, &rowid); !s) return s;
  std::vector<QVariant> values;
  if (Status s = readFields(rowid, fieldsIn.empty() ? fixedFieldsOf(def()) : fieldsIn, &values); !s) return s;
  row->recno = rowid;
  row->values = std::move(values);
  return Status::ok();
}

Status FileManager::count(const Condition* filter, qint64* n) {
  if (Status s = ensureOpen(); !s) return s;
  return store_->count(filter, n);
}

qint64 FileManager::dataVersion() { return store_->dataVersion(); }

Status FileManager::afterFailure(const Status& s) { return store_->afterFailure(s); }

Status FileManager::backupTo(const QString& target) {
  if (Status s = ensureOpen(); !s) return s;
  if (usesServer(config_)) return migrate::copyToRecordFile(*this, config_, target);
  return store_->backupTo(target);
}

// --- writing ---------------------------------------------------------------

Status FileManager::beginTransaction(int waitMs) {
  // Transactions do not nest: a second begin is refused and the first one goes on.
  if (transaction_) return Status::error(Status::Invalid, QStringLiteral("a transaction is already open"));
  if (Status s = beginWrite(waitMs); !s) return s;
  // The hold is taken only once the write has begun, so a failed begin leaves the manager
  // committing change by change.
  store_->hold();
  transaction_ = true;
  return Status::ok();
}

Status FileManager::commitTransaction() {
  if (!transaction_) return Status::ok();
  // The flag and the queue are reset before the outcome is known, so the next transaction starts
  // clean on every path out of here.
  transaction_ = false;
  std::vector<std::pair<qint64, bool>> pending;
  pending.swap(pendingChanges_);
  // The store may have lost the transaction on its own. The queued changes are then dropped
  // without telling the hook, since none of them is in the file.
  if (!store_->held())
    return Status::error(Status::IO, QStringLiteral("the transaction ended before it was committed; its changes "
                                                    "were undone"));
  const Status s = store_->release();
  if (s && changeHook() && config_.tellChanges) {
    // Changes are told in the order they were made: a record written and then deleted gives
    // Written, then Removed. No buffer goes with them, because record_ may hold another record by
    // now.
    for (const auto& [recno, removed] : pending)
      changeHook()(StoreChange{config_, id_, removed ? ChangeKind::Removed : ChangeKind::Written, recno, nullptr,
                               store_->identity(), store_->generation()});
  }
  return s ? s : afterFailure(s);
}

// Both tests are needed: transaction_ stays set until commitTransaction runs, even when the store
// has already lost the transaction.
bool FileManager::inTransaction() const { return transaction_ && store_->held(); }

// Both results are set to 0 first, so a failed open does not leave old values with the caller.
Status FileManager::changeCount(quint64* identity, qint64* generation) {
  *identity = 0;
  *generation = 0;
  if (Status s = ensureOpen(); !s) return s;
  *identity = store_->identity();
  return store_->readGeneration(generation);
}

// Call this only after the commit, and with record_ holding the record as stored: outside a
// transaction the hook is called at once and is given a pointer to that buffer.
void FileManager::changed(qint64 recno, bool removed) {
  if (!changeHook() || !config_.tellChanges) return;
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
  // A hold number of 0 marks a copy read outside any held transaction, for which update has to
  // compare with the stored record again.
  watchedInHold_ = store_ && store_->held() ? store_->holdNumber() : 0;
}

// Reads nothing and relies on the caller having filled the whole buffer. The number matters most
// for files without a record-number field, where update and remove find the record by
// currentRowid_ alone.
void FileManager::adopt(qint64 recno) {
  currentRowid_ = recno;
  watch();
}

namespace {

// The values of a record in column order, for INSERT and UPDATE.
QVariantList columnValues(const RecordBuffer& r) {
  // Position i holds field i, memos included, so a caller can replace one value by its field
  // number.
  QVariantList v;
  for (size_t i = 0; i < r.def().fields.size(); ++i) v.push_back(r.value(int(i)));
  return v;
}

}  // namespace

Status Backend::addNext(const QVariantList* values, qint64 limit, qint64* number) {
  qint64 highest = 0;
  // NotFound serves here as a signal that the read failed, not the add; numberAndAdd depends on it
  // to stop instead of trying again.
  if (const Status rs = highestNumber(&highest); !rs)
    return Status::error(Status::NotFound, rs.text());  // reading failed: not an add failure
  // With a limit of 99, a highest number of 98 still gives 99, while 99 would give 100 and is
  // refused. Numbers free below the highest are not used.
  if (highest + 1 > limit) return Status::error(Status::IO, QStringLiteral("no record number is left"));
  Status s;
  if (values) {
    // The number goes into a copy, so the caller's values stay as they were and can serve the next
    // attempt.
    QVariantList record = *values;
    record[fileDef(file()).recordNumberField()] = highest + 1;
    qint64 rowid = 0;
    s = addRecord(record, &rowid);
  } else {
    s = addNumber(highest + 1);
  }
  if (s) *number = highest + 1;
  return s;
}

Status FileManager::numberOnce(qint64* number, const RecordBuffer* whole) {
  // The file must have a record-number field, because the result is used as an index below; prime
  // and insert both test for it before they get here.
  const int recField = def().recordNumberField();
  // The write begins before the highest number is read. Otherwise another station could take the
  // same number between the read and the add.
  Status s = beginWrite();
  if (!s) return s;
  qint64 next = 0;
  const QVariantList values = whole ? columnValues(*whole) : QVariantList();
  s = store_->addNext(whole ? &values : nullptr, def().fields[size_t(recField)].maxValue(), &next);
  if (s) s = store_->commit();
  if (!s) {
    store_->rollback();
    return s;
  }
  *number = next;
  return Status::ok();
}

// Ends in one of three ways: a number was added, the highest number could not be read, or the user
// did not answer Yes. Each Yes starts a new round, so attempts 4 to 6 follow the first message.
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
        // Changed to IO, because to callers NotFound means that a record is missing.
        return Status::error(Status::IO, last.text());
      }
    }
    args.errorText = last.text();
    if (sink_.show(MsgId::AutoIncrementError, args) != Answer::Yes)
      return Status::error(Status::Cancelled, last.text());
  }
}

Status FileManager::prime() {
  // A second call keeps the reservation and also leaves the buffer as it is, with whatever was
  // entered in it.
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
  // From here on the blank record is in the file, and insert, remove or cancelPrime has to settle
  // it.
  reserved_ = number;
  currentRowid_ = number;
  // The blank numbered record becomes the copy as read.
  watch();
  changed(number, false);
  return Status::ok();
}

void FileManager::cancelPrime() {
  if (!reserved_) return;
  const qint64 number = reserved_;
  // The reservation is forgotten before the removal is tried, so a failure is not tried again by a
  // later close or the destructor.
  reserved_ = 0;
  // The reserved record is in the file now at the path, also when that
  // replaced the one it was added to (a repair by copy takes it along).
  store_->leaveReplacedFile();
  if (!beginWrite()) return;
  if (!store_->removeRecord(number) || !store_->commit()) {
    store_->rollback();
    return;
  }
  changed(number, true);
}

namespace {

// Finds the key to name in the duplicate message by searching the store's error text: first for a
// quoted index name, then for the columns of the key. The first unique key that matches, in
// dictionary order, wins.
QString uniqueKeyOf(const FileDef& d, const QString& errorText) {
  // "UNIQUE constraint failed: PNotas.RecNumber" -> the key on that column
  // (a server names the key's index instead).
  for (size_t k = 0; k < d.keys.size(); ++k) {
    if (!d.keys[k].unique) continue;
    if (errorText.contains(QLatin1Char('"') + QLatin1String(d.keys[k].name) + QLatin1Char('"')))
      return d.qualifiedKey(int(k));
    // A key of several fields matches only when the text names every one of its columns.
    bool all = true;
    for (const KeyComponent& c : d.keys[k].components)
      if (!errorText.contains(QLatin1Char('.') + QLatin1String(d.fields[size_t(c.field)].name))) all = false;
    if (all) return d.qualifiedKey(int(k));
  }
  // The text named no known key, so the first unique key stands in; a file without one gives an
  // empty name.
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
    // An empty field list means the whole record, so the values must cover every column.
    result = store_->writeFields(reserved_, {}, values);
    if (result.code() == Status::NotFound) {
      // Someone removed the reserved record: add it instead.
      result = Status::ok();
      // Clearing the reservation sends the record to addRecord below. The values still carry the
      // number that was reserved, so it is added under that number.
      reserved_ = 0;
    }
  }
  qint64 lastRowid = 0;
  // Reached by files without record numbers, by records that brought their own number, and by
  // those whose reserved record was gone.
  if (result && (!reserved_ || recField < 0)) result = store_->addRecord(values, &lastRowid);
  if (result) result = store_->commit();
  if (!result) {
    // If writing over the reserved record failed, for instance on a duplicate key, reserved_ is
    // still set, so a corrected buffer can be inserted over the same reservation.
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
  // The record is a real one now. If the reservation stayed set, the next close would delete it.
  reserved_ = 0;
  watch();
  changed(currentRowid_, false);
  return Status::ok();
}

// Checks, writes and commits in one transaction, so nobody can change the record between the
// comparison and the write. Afterwards the buffer becomes the new copy as read.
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
    // Memos are compared too, so a change made elsewhere to a memo alone is noticed.
    const std::vector<int> fields = allFields(d);
    const Status rs = store_->readFields(rowid, fields, &stored);
    if (!rs) {
      store_->rollback();
      // A record deleted meanwhile is reported to the caller without a message; the same holds for
      // NotFound from the write below.
      if (rs.code() == Status::NotFound) return rs;
      args.errorText = rs.text();
      sink_.show(MsgId::RecordNotUpdated, args);
      return afterFailure(rs);
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      const QVariant mine = watched_.value(int(i));
      // Fixed fields are brought to the form the buffer keeps them in, or equal values could look
      // different.
      const QVariant theirs = d.fields[i].isMemo() ? stored[i] : RecordBuffer::normalized(d.fields[i], stored[i]);
      // Text fields count as equal when their text is: a null value and an empty string both read
      // as the empty string and are no change.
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
    // The list is ascending, so its last entry is the highest field number. Fields 2 and 63 are
    // written as two fields; with 2 and 64 the list is emptied and the whole record is written.
    if (!differing.empty() && differing.back() >= 64) differing.clear();  // beyond the sets a backend keeps
    QVariantList values;
    if (differing.empty()) {
      values = columnValues(record_);
    } else {
      // The values follow the order of the field numbers in differing, which is how writeFields
      // pairs them.
      for (int i : differing) values.push_back(record_.value(i));
    }
    s = store_->writeFields(rowid, differing, values);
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
  // Without this, a second update of the same buffer would take its own first write for a change
  // made by another station.
  watch();
  changed(rowid, false);
  return Status::ok();
}

Status FileManager::remove() {
  if (Status s = ensureOpen(); !s) return s;
  MessageArgs args = messageArgs();
  const int recField = def().recordNumberField();
  // The record is found by the number now in the buffer, not by the one last read, unless the file
  // has no record-number field.
  const qint64 rowid = recField >= 0 ? record_.number(recField) : currentRowid_;
  Status s = beginWrite();
  if (!s) {
    args.errorText = s.text();
    sink_.show(s.code() == Status::ReadOnly ? MsgId::RecordNotDeleted : MsgId::TransactionCancelled, args);
    return s;
  }
  s = store_->removeRecord(rowid);
  if (s) s = store_->commit();
  if (!s) {
    store_->rollback();
    args.errorText = s.text();
    sink_.show(MsgId::RecordNotDeleted, args);
    return afterFailure(s);
  }
  // The reserved record itself was deleted, so the close has nothing left to give back.
  if (reserved_ == rowid) reserved_ = 0;
  // The buffer keeps its values, but there is no longer a stored record to compare them with.
  hasWatched_ = false;
  changed(rowid, true);
  return Status::ok();
}
// ---------------------------------------------------------------------------

StoreContext::StoreContext(StoreConfig config, MessageSink& sink) : config_(std::move(config)), sink_(sink) {
  // Both settings must be complete before the managers are made: each one chooses its backend from
  // the database setting in its constructor, so a later change would not move it.
  if (config_.ownerPassword.isEmpty()) config_.ownerPassword = ownerPasswordSetting();
  if (config_.database.isEmpty()) config_.database = databaseSetting(config_.folder);
  // The managers keep references to this context's config_ and sink and a pointer to procedure_,
  // so they must not outlive the context.
  for (const FileDef& d : dictionary())
    files_[size_t(d.id)] = std::make_unique<FileManager>(d.id, config_, sink_, &procedure_);
}

// files_ is declared last and is therefore destroyed first, so a manager that still gives up a
// reservation finds the settings and the procedure name intact.
StoreContext::~StoreContext() = default;

}  // namespace vs
