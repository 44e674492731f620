#include "data/FileStore.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

namespace vs {

namespace {

QString quoted(const char* name) { return QLatin1Char('"') + QString::fromLatin1(name) + QLatin1Char('"'); }

// The device and inode of the file at a path; false when there is none.
bool fileIdentity(const QString& path, quint64* device, quint64* inode) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  *device = quint64(st.st_dev);
  *inode = quint64(st.st_ino);
  return true;
}

QByteArray passwordHash(const QByteArray& salt, const QString& password) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(salt);
  h.addData(password.toUtf8());
  return h.result();
}

}  // namespace

FileStore::FileStore(FileId id, const StoreConfig& config) : id_(id), config_(config) {
  const FileDef& d = def();
  std::vector<int> all(d.fields.size());
  QString columns, marks, assignments;
  for (size_t i = 0; i < all.size(); ++i) {
    all[i] = int(i);
    columns += (i ? QStringLiteral(", ") : QString()) + column(int(i));
    marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    assignments += (i ? QStringLiteral(", ") : QString()) + column(int(i)) + QStringLiteral(" = ?");
  }
  texts_.selectRecord = QStringLiteral("SELECT ") + selectList(all) + QStringLiteral(" FROM ") + table() +
                        QStringLiteral(" WHERE rowid = ?");
  texts_.insertRecord = QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + columns +
                        QStringLiteral(") VALUES (") + marks + QStringLiteral(")");
  texts_.updateRecord =
      QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET ") + assignments + QStringLiteral(" WHERE rowid = ?");
  texts_.deleteRecord = QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE rowid = ?");
  if (const int rec = d.recordNumberField(); rec >= 0) {
    texts_.selectMaxNumber = QStringLiteral("SELECT ") + column(rec) + QStringLiteral(" FROM ") + table() +
                             QStringLiteral(" ORDER BY ") + column(rec) + QStringLiteral(" DESC LIMIT 1");
    texts_.insertNumber =
        QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + column(rec) + QStringLiteral(") VALUES (?)");
  }
}

QString FileStore::path() const {
  return QDir(config_.folder).filePath(QString::fromLatin1(def().physical) + QStringLiteral(".db"));
}

QString FileStore::table() const { return quoted(def().label); }
QString FileStore::column(int field) const { return quoted(def().fields[size_t(field)].name); }

QString FileStore::rowid() const {
  return rowidIsRecordNumber() ? column(def().recordNumberField()) : QStringLiteral("rowid");
}

QString FileStore::selectList(const std::vector<int>& fields) const {
  QString s = QStringLiteral("rowid");
  for (int f : fields) s += QLatin1Char(',') + column(f);
  return s;
}

Status FileStore::fromSqlite(int rc) const {
  const QString text = db_.errorText();
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return Status::ok();
    case SQLITE_CONSTRAINT:
      return Status::error(Status::Duplicate, text);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Status::error(Status::Corrupt, text);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Status::error(Status::Busy, text);
    case SQLITE_READONLY:
      return Status::error(Status::ReadOnly, text);
    default:
      return Status::error(Status::IO, text);
  }
}

int FileStore::schemaPresent(bool* present) {
  sql::Statement st = db_.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"));
  if (!st) return db_.extendedError();
  st.bind(1, QString::fromLatin1(def().label));
  const int rc = st.step();
  *present = rc == SQLITE_ROW && st.columnInt(0) > 0;
  return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

Status FileStore::createSchema() {
  const FileDef& d = def();
  const int recField = d.recordNumberField();
  QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table() + QStringLiteral(" (");
  for (size_t i = 0; i < d.fields.size(); ++i) {
    const FieldDef& f = d.fields[i];
    if (i) sql += QStringLiteral(", ");
    sql += column(int(i));
    if (int(i) == recField) {
      sql += QStringLiteral(" INTEGER PRIMARY KEY");
      continue;
    }
    switch (f.type) {
      case FieldType::String:
      case FieldType::PString:
        sql += QStringLiteral(" TEXT NOT NULL DEFAULT '' COLLATE VSCASE");
        break;
      case FieldType::Memo:
        sql += QStringLiteral(" TEXT NOT NULL DEFAULT ''");
        break;
      case FieldType::Real:
        sql += QStringLiteral(" REAL NOT NULL DEFAULT 0");
        break;
      default:
        sql += QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
        break;
    }
  }
  sql += QStringLiteral(");");
  for (const KeyDef& k : d.keys) {
    if (k.autoNumber) continue;  // the record-number key is the table's primary key
    sql += QStringLiteral("CREATE ") + (k.unique ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX IF NOT EXISTS ") + quoted(k.name) + QStringLiteral(" ON ") + table() +
           QStringLiteral(" (");
    for (size_t c = 0; c < k.components.size(); ++c) {
      if (c) sql += QStringLiteral(", ");
      sql += column(k.components[c].field) + (k.components[c].descending ? QStringLiteral(" DESC") : QString());
    }
    sql += QStringLiteral(");");
  }
  sql += QStringLiteral("CREATE TABLE IF NOT EXISTS _vs_owner (salt BLOB NOT NULL, hash BLOB NOT NULL);");
  const int rc = db_.exec(sql);
  return fromSqlite(rc);
}

Status FileStore::storePassword() {
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
  sql::Statement st = db_.prepare(QStringLiteral("INSERT INTO _vs_owner (salt, hash) VALUES (?, ?)"));
  if (!st) return fromSqlite(db_.extendedError());
  sqlite3_bind_blob(st.get(), 1, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
  const QByteArray hash =
      passwordHash(salt, config_.ownerPassword.isEmpty() ? ownerPasswordSetting() : config_.ownerPassword);
  sqlite3_bind_blob(st.get(), 2, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
  return fromSqlite(st.step());
}

FileStore::OpenResult FileStore::checkPassword(QString* error) {
  sql::Statement st = db_.prepare(QStringLiteral("SELECT salt, hash FROM _vs_owner LIMIT 1"));
  const int rc = st ? st.step() : db_.extendedError();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE && st) {
      *error = db_.errorText();
      return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED ? OpenResult::Denied : OpenResult::Failed;
    }
    *error = QStringLiteral("the file is not a record file of this program");
    return OpenResult::Failed;
  }
  const QByteArray salt(static_cast<const char*>(sqlite3_column_blob(st.get(), 0)), sqlite3_column_bytes(st.get(), 0));
  const QByteArray hash(static_cast<const char*>(sqlite3_column_blob(st.get(), 1)), sqlite3_column_bytes(st.get(), 1));
  const QString pw = config_.ownerPassword.isEmpty() ? ownerPasswordSetting() : config_.ownerPassword;
  if (passwordHash(salt, pw) != hash) {
    *error = QStringLiteral("the owner password does not match");
    return OpenResult::Failed;
  }
  return OpenResult::Ok;
}

FileStore::OpenResult FileStore::create(QString* error) {
  close();
  const QString p = path();
  const QString folder = QFileInfo(p).absolutePath();
  if (!QDir().mkpath(folder)) {
    *error = QStringLiteral("the folder %1 cannot be made").arg(folder);
    return OpenResult::CreateFailed;
  }
  // The new file is built complete under a private name and then moved into
  // place without replacing anything, so another window or program that
  // creates the same file at the same moment never sees a half-made file and
  // never loses its own: the loser opens the winner's file.
  const QString fresh = p + QStringLiteral(".new-%1-%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  auto discard = [&] {
    close();
    for (const char* side : {"", "-wal", "-shm", "-journal"}) QFile::remove(fresh + QLatin1String(side));
  };
  int rc = db_.open(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (rc != SQLITE_OK) {
    *error = db_.errorText();
    discard();
    return OpenResult::CreateFailed;
  }
  Status s = fromSqlite(db_.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
  if (s) s = createSchema();
  if (s) s = storePassword();
  close();  // the last connection folds the log into the file
  if (!s) {
    *error = s.text();
    discard();
    return OpenResult::CreateFailed;
  }
  if (!QFile::rename(fresh, p)) {
    const bool someoneElse = QFileInfo::exists(p);
    discard();
    if (someoneElse) return OpenResult::Ok;
    *error = QStringLiteral("the new file could not be put in place");
    return OpenResult::CreateFailed;
  }
  return OpenResult::Ok;
}

bool FileStore::hasUnfinishedJournal() const {
  const QString p = path();
  for (const char* side : {"-wal", "-journal"}) {
    const QFileInfo fi(p + QLatin1String(side));
    if (fi.exists() && fi.size() > 0) return true;
  }
  return false;
}

Status FileStore::openForRepair() {
  close();
  const int rc = db_.open(path(), SQLITE_OPEN_READWRITE);
  if (rc != SQLITE_OK) {
    const Status s = Status::error(Status::IO, db_.errorText());
    close();
    return s;
  }
  db_.setBusyTimeout(config_.busyTimeoutMs);
  return Status::ok();
}

FileStore::OpenResult FileStore::open(bool readOnly, QString* error) {
  close();
  const QString p = path();
  const QFileInfo fi(p);
  if (!fi.exists()) return OpenResult::Missing;
  if (!readOnly) {
    // Write access needs the file and, for the write-ahead log, either the
    // folder or existing writable -wal and -shm files.
    const QFileInfo wal(p + QStringLiteral("-wal")), shm(p + QStringLiteral("-shm"));
    const bool folderOk = QFileInfo(fi.absolutePath()).isWritable();
    const bool sideFilesOk = wal.exists() && wal.isWritable() && shm.exists() && shm.isWritable();
    if (!fi.isWritable() || (!folderOk && !sideFilesOk)) {
      *error = QStringLiteral("access denied");
      return OpenResult::Denied;
    }
  }
  // Taken before the open: a file replaced in between makes the connection
  // look replaced, and the next use opens again.
  if (!fileIdentity(p, &device_, &inode_)) return OpenResult::Missing;
  int rc = db_.open(p, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  if (rc != SQLITE_OK) {
    *error = db_.errorText();
    close();
    return (rc & 0xFF) == SQLITE_BUSY ? OpenResult::Denied : OpenResult::Failed;
  }
  readOnly_ = readOnly;
  db_.setBusyTimeout(config_.busyTimeoutMs);
  // First read: makes SQLite look at the file's header and log.
  sql::Statement probe = db_.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
  rc = probe ? probe.step() : db_.extendedError();
  probe = sql::Statement();
  if (rc != SQLITE_ROW && readOnly && ((rc & 0xFF) == SQLITE_CANTOPEN || (rc & 0xFF) == SQLITE_READONLY)) {
    // A read-only folder without the log's shared-memory file: read the file
    // as it stands on disk. Only when no journal or log holds changes that
    // are not yet in the file: read past them, the file would look older
    // than it is, or half-written.
    if (hasUnfinishedJournal()) {
      *error = QStringLiteral(
          "the file has unfinished changes in its journal, which need write access to be "
          "completed");
      close();
      return OpenResult::Failed;
    }
    close();
    const QString uri = QUrl::fromLocalFile(p).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro&immutable=1");
    rc = db_.open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (rc == SQLITE_OK) {
      readOnly_ = true;
      probe = db_.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
      rc = probe ? probe.step() : db_.extendedError();
      probe = sql::Statement();
    }
  }
  if (rc != SQLITE_ROW) {
    *error = db_.errorText();
    const int primary = rc & 0xFF;
    close();
    if (primary == SQLITE_CORRUPT) return OpenResult::Corrupt;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return OpenResult::Denied;
    if (!readOnly && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)) return OpenResult::Denied;
    return OpenResult::Failed;
  }
  bool present = false;
  if (const int src = schemaPresent(&present); src != SQLITE_OK) {
    *error = db_.errorText();
    close();
    return (src & 0xFF) == SQLITE_BUSY || (src & 0xFF) == SQLITE_LOCKED ? OpenResult::Denied : OpenResult::Failed;
  }
  if (!present) {
    // An empty file (for example one of zero bytes) becomes an empty record file.
    sql::Statement any = db_.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const bool empty = any && any.step() == SQLITE_ROW && any.columnInt(0) == 0;
    any = sql::Statement();
    if (!empty || readOnly_) {
      *error = QStringLiteral("the file is not a record file of this program");
      close();
      return OpenResult::Failed;
    }
    db_.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    Status s = createSchema();
    if (s) s = storePassword();
    if (!s) {
      *error = s.text();
      close();
      return OpenResult::Failed;
    }
  }
  if (const OpenResult pr = checkPassword(error); pr != OpenResult::Ok) {
    close();
    return pr;
  }
  if (!readOnly_) {
    db_.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    db_.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // A key whose index went missing is made again.
    const Status s = createSchema();
    if (!s && s.code() == Status::Corrupt) {
      *error = s.text();
      close();
      return OpenResult::Corrupt;
    }
  }
  return OpenResult::Ok;
}

bool FileStore::replaced() const {
  quint64 device = 0, inode = 0;
  return !fileIdentity(path(), &device, &inode) || device != device_ || inode != inode_;
}

void FileStore::close() {
  db_.close();
  readOnly_ = false;
}

Status FileStore::checkKeys() {
  // One read transaction, so that every count comes from the same state of
  // the file while other connections go on writing.
  if (const int rc = db_.exec(QStringLiteral("BEGIN")); rc != SQLITE_OK) return fromSqlite(rc);
  const Status s = checkKeysInSnapshot();
  db_.exec(QStringLiteral("ROLLBACK"));
  return s;
}

Status FileStore::checkKeysInSnapshot() {
  {
    sql::Statement st = db_.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!st) return fromSqlite(db_.extendedError());
    const int rc = st.step();
    if (rc != SQLITE_ROW) return fromSqlite(rc);
    const QString result = st.column(0).toString();
    if (result != QLatin1String("ok")) return Status::error(Status::Corrupt, result);
  }
  // quick_check passes an index that has lost its entries: compare each
  // key's count with the table's.
  qint64 rows = -1;
  {
    sql::Statement st = db_.prepare(QStringLiteral("SELECT count(*) FROM ") + table() + QStringLiteral(" NOT INDEXED"));
    if (!st) return fromSqlite(db_.extendedError());
    const int rc = st.step();
    if (rc != SQLITE_ROW) return fromSqlite(rc);
    rows = st.columnInt(0);
  }
  for (const KeyDef& k : def().keys) {
    if (k.autoNumber) continue;
    // The condition keeps SQLite from counting the table instead of the key.
    sql::Statement st = db_.prepare(QStringLiteral("SELECT count(*) FROM ") + table() + QStringLiteral(" INDEXED BY ") +
                                    quoted(k.name) + QStringLiteral(" WHERE ") + column(k.components.front().field) +
                                    QStringLiteral(" IS NOT NULL"));
    if (!st) return Status::error(Status::Corrupt, QStringLiteral("key %1 is missing").arg(QLatin1String(k.name)));
    const int rc = st.step();
    if (rc != SQLITE_ROW) return fromSqlite(rc);
    if (st.columnInt(0) != rows)
      return Status::error(Status::Corrupt,
                           QStringLiteral("key %1 does not match the records").arg(QLatin1String(k.name)));
  }
  return Status::ok();
}

Status FileStore::repairKeys() {
  if (readOnly_) return Status::error(Status::ReadOnly, QStringLiteral("the file is open read-only"));
  if (db_.exec(QStringLiteral("REINDEX")) == SQLITE_OK && checkKeys()) return Status::ok();

  // REINDEX cannot mend garbage on an index page: copy the records by a
  // table scan into a fresh file and put it in the damaged one's place.
  const QString p = path();
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
  const QString fresh = p + QStringLiteral(".rebuild-") + stamp;
  QFile::remove(fresh);
  {
    sql::Connection out;
    if (out.open(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
      return Status::error(Status::IO, out.errorText());
  }
  const QString attach = QStringLiteral("ATTACH DATABASE ? AS fresh");
  {
    sql::Statement st = db_.prepare(attach);
    if (!st) return fromSqlite(db_.extendedError());
    st.bind(1, fresh);
    const int rc = st.step();
    if (rc != SQLITE_DONE) return fromSqlite(rc);
  }
  // The same schema in the fresh file.
  QString schema;
  {
    sql::Statement st = db_.prepare(QStringLiteral(
        "SELECT sql FROM main.sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY type='index'"));
    while (st && st.step() == SQLITE_ROW) {
      QString s = st.column(0).toString();
      // The object's name is the first quoted word, except for the owner table.
      if (s.startsWith(QLatin1String("CREATE TABLE _vs_owner")))
        s.insert(int(QLatin1String("CREATE TABLE ").size()), QStringLiteral("fresh."));
      else if (const qsizetype at = s.indexOf(QLatin1Char('"')); at >= 0)
        s.insert(at, QStringLiteral("fresh."));
      schema += s + QLatin1Char(';');
    }
  }
  Status s = fromSqlite(db_.exec(schema));
  if (s) {
    // The WHERE clause keeps SQLite from copying the b-trees as they are
    // (the transfer optimisation), which would read the damaged keys.
    s = fromSqlite(db_.exec(QStringLiteral("INSERT INTO fresh.") + table() + QStringLiteral(" SELECT * FROM main.") +
                            table() + QStringLiteral(" NOT INDEXED WHERE 1;") +
                            QStringLiteral("INSERT INTO fresh._vs_owner SELECT * FROM main._vs_owner;")));
  }
  db_.exec(QStringLiteral("DETACH DATABASE fresh"));
  if (!s) {
    QFile::remove(fresh);
    return s;
  }
  close();
  const QString damaged = p + QStringLiteral(".damaged-") + stamp;
  if (!QFile::rename(p, damaged)) {
    QFile::remove(fresh);
    return Status::error(Status::IO, QStringLiteral("could not set the damaged file aside"));
  }
  for (const char* side : {"-wal", "-shm"}) {
    const QString sp = p + QLatin1String(side);
    if (QFile::exists(sp)) QFile::rename(sp, damaged + QLatin1String(side));
  }
  if (!QFile::rename(fresh, p)) {
    QFile::rename(damaged, p);
    return Status::error(Status::IO, QStringLiteral("could not put the rebuilt file in place"));
  }
  return Status::ok();
}

Status FileStore::begin() {
  const int rc = db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
  return fromSqlite(rc);
}

Status FileStore::commit() {
  const int rc = db_.exec(QStringLiteral("COMMIT"));
  if (rc == SQLITE_OK) ++ownChanges_;
  return fromSqlite(rc);
}

void FileStore::rollback() { db_.exec(QStringLiteral("ROLLBACK")); }

qint64 FileStore::dataVersion() {
  if (!db_.isOpen()) return ownChanges_;
  sql::Statement st = db_.prepare(QStringLiteral("PRAGMA data_version"));
  qint64 v = 0;
  if (st && st.step() == SQLITE_ROW) v = st.columnInt(0);
  return (v << 20) + ownChanges_;
}

}  // namespace vs
