#include "data/FileStore.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "data/FileLocks.h"
#include "data/Salvage.h"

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

QString systemError(int error) { return QString::fromLocal8Bit(strerror(error)); }

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

quint32 bigEndian32(const uchar* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// The identity in a database header (application id at 68, user version at
// 60); false when the bytes are no SQLite header.
bool headerIdentity(const uchar* header, qint32* appId, qint32* userVersion) {
  if (memcmp(header, "SQLite format 3", 16) != 0) return false;
  *userVersion = qint32(bigEndian32(header + 60));
  *appId = qint32(bigEndian32(header + 68));
  return true;
}

bool fileIdentityOf(const QString& path, qint32* appId, qint32* userVersion) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray h = f.read(100);
  return h.size() == 100 && headerIdentity(reinterpret_cast<const uchar*>(h.constData()), appId, userVersion);
}

// What the committed part of a write-ahead log says about page 1, read as
// SQLite reads the log when it recovers it: frames count while their salts
// are the header's and their running checksum holds, up to the last frame
// that ends a transaction.
struct LogSummary {
  bool committed = false;  // the log holds at least one committed change
  bool pageOne = false;    // ... and page 1 among them
  qint32 appId = 0, userVersion = 0;
};

bool readLog(const QString& path, LogSummary* out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(32);
  if (head.size() != 32) return false;
  const auto* h = reinterpret_cast<const uchar*>(head.constData());
  const quint32 magic = bigEndian32(h);
  if (magic != 0x377f0682 && magic != 0x377f0683) return false;
  const bool bigEndianSums = magic & 1;
  quint32 pageSize = bigEndian32(h + 8);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1))) return false;
  const quint32 salt1 = bigEndian32(h + 16), salt2 = bigEndian32(h + 20);
  quint32 s0 = 0, s1 = 0;
  auto sum = [&](const uchar* p, qsizetype n) {
    for (qsizetype i = 0; i + 8 <= n; i += 8) {
      quint32 a, b;
      if (bigEndianSums) {
        a = bigEndian32(p + i), b = bigEndian32(p + i + 4);
      } else {
        a = quint32(p[i]) | quint32(p[i + 1]) << 8 | quint32(p[i + 2]) << 16 | quint32(p[i + 3]) << 24;
        b = quint32(p[i + 4]) | quint32(p[i + 5]) << 8 | quint32(p[i + 6]) << 16 | quint32(p[i + 7]) << 24;
      }
      s0 += a + s1;
      s1 += b + s0;
    }
  };
  sum(h, 24);
  if (s0 != bigEndian32(h + 24) || s1 != bigEndian32(h + 28)) return false;
  QByteArray frame;
  bool pendingPageOne = false;
  qint32 pendingApp = 0, pendingUser = 0;
  for (;;) {
    frame = f.read(24 + qint64(pageSize));
    if (frame.size() != 24 + qsizetype(pageSize)) break;
    const auto* fr = reinterpret_cast<const uchar*>(frame.constData());
    if (bigEndian32(fr + 8) != salt1 || bigEndian32(fr + 12) != salt2) break;
    sum(fr, 8);
    sum(fr + 24, pageSize);
    if (s0 != bigEndian32(fr + 16) || s1 != bigEndian32(fr + 20)) break;
    if (bigEndian32(fr) == 1) {
      pendingPageOne = headerIdentity(fr + 24, &pendingApp, &pendingUser);
    }
    if (bigEndian32(fr + 4) != 0) {  // the frame ends a transaction
      out->committed = true;
      if (pendingPageOne) {
        out->pageOne = true;
        out->appId = pendingApp;
        out->userVersion = pendingUser;
      }
    }
  }
  return true;
}

// Puts `from` at `to` only if nothing is there, in one step: a hard link
// (then the private name is removed), or where the file system has none a
// rename that never replaces. Never a copy. errno-style result: 0, EEXIST
// when something is already at `to`, another error.
int placeWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray f = nativePath(from), t = nativePath(to);
  if (::link(f.constData(), t.constData()) == 0) {
    ::unlink(f.constData());
    return 0;
  }
  const int e = errno;
  if (e == EEXIST) return EEXIST;
  if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

void removeWithSides(const QString& path) {
  for (const char* side : {"", "-wal", "-shm", "-journal"})
    ::unlink(nativePath(path + QLatin1String(side)).constData());
}

Status statusOf(int rc, const QString& text) {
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

Status execOn(sql::Connection& db, const QString& sqlText) {
  const int rc = db.exec(sqlText);
  return rc == SQLITE_OK ? Status::ok() : statusOf(rc, db.errorText());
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

const QString& FileStore::path() const {
  // The working folder of a context never changes: the path is made once.
  if (path_.isEmpty())
    path_ = QDir(config_.folder).filePath(QString::fromLatin1(def().physical) + QStringLiteral(".db"));
  return path_;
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

Status FileStore::fromSqlite(int rc) const { return statusOf(rc, db_.errorText()); }

int FileStore::schemaPresent(bool* present) {
  sql::Statement st = db_.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"));
  if (!st) return db_.extendedError();
  st.bind(1, QString::fromLatin1(def().label));
  const int rc = st.step();
  *present = rc == SQLITE_ROW && st.columnInt(0) > 0;
  return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

Status FileStore::createSchema() { return createSchemaOn(db_); }

Status FileStore::createSchemaOn(sql::Connection& db) {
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
  return execOn(db, sql);
}

Status FileStore::storePassword() { return storePasswordOn(db_); }

Status FileStore::storePasswordOn(sql::Connection& db) {
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
  sql::Statement st = db.prepare(QStringLiteral("INSERT INTO _vs_owner (salt, hash) VALUES (?, ?)"));
  if (!st) return statusOf(db.extendedError(), db.errorText());
  sqlite3_bind_blob(st.get(), 1, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
  const QByteArray hash =
      passwordHash(salt, config_.ownerPassword.isEmpty() ? ownerPasswordSetting() : config_.ownerPassword);
  sqlite3_bind_blob(st.get(), 2, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
  const int rc = st.step();
  return statusOf(rc, db.errorText());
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

Status FileStore::giveIdentity(sql::Connection& db) {
  // Two random numbers, neither 0 (0 and 0: a file from before identities).
  qint32 app = 0, user = 0;
  while (app == 0) app = qint32(QRandomGenerator::system()->generate());
  while (user == 0) user = qint32(QRandomGenerator::system()->generate());
  const Status s =
      execOn(db, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2").arg(app).arg(user));
  if (s && &db == &db_) appId_ = app, userVersion_ = user;
  return s;
}

Status FileStore::readIdentity() {
  sql::Statement a = db_.prepare(QStringLiteral("PRAGMA application_id"));
  int rc = a ? a.step() : db_.extendedError();
  if (rc != SQLITE_ROW) return fromSqlite(rc);
  appId_ = qint32(a.columnInt(0));
  a = sql::Statement();
  sql::Statement u = db_.prepare(QStringLiteral("PRAGMA user_version"));
  rc = u ? u.step() : db_.extendedError();
  if (rc != SQLITE_ROW) return fromSqlite(rc);
  userVersion_ = qint32(u.columnInt(0));
  return Status::ok();
}

QString FileStore::privateName(const char* what) const {
  return path() + QStringLiteral(".%1-%2-%3")
                      .arg(QLatin1String(what))
                      .arg(QCoreApplication::applicationPid())
                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

Status FileStore::buildFresh(const QString& target) {
  sql::Connection c;
  if (c.open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
    return Status::error(Status::IO, c.errorText());
  Status s = execOn(c, QStringLiteral("PRAGMA journal_mode=WAL"));
  if (s) s = execOn(c, QStringLiteral("BEGIN IMMEDIATE"));
  if (s) s = createSchemaOn(c);
  if (s) s = storePasswordOn(c);
  if (s) s = giveIdentity(c);
  if (s) s = execOn(c, QStringLiteral("COMMIT"));
  c.close();  // the last connection folds the log into the file
  if (!s) removeWithSides(target);
  return s;
}

FileStore::OpenResult FileStore::create(QString* error) {
  close();
  const QString p = path();
  const QString folder = QFileInfo(p).absolutePath();
  if (!QDir().mkpath(folder)) {
    *error = QStringLiteral("the folder %1 cannot be made").arg(folder);
    return OpenResult::CreateFailed;
  }
  // The new file is built complete under a private name and then put in
  // place without replacing anything, so another window or program that
  // creates the same file at the same moment never sees a half-made file and
  // never loses its own: the loser opens the winner's file.
  const QString fresh = privateName("new");
  if (const Status s = buildFresh(fresh); !s) {
    *error = s.text();
    return OpenResult::CreateFailed;
  }
  const int e = placeWithoutReplacing(fresh, p);
  if (e == 0) return OpenResult::Ok;
  removeWithSides(fresh);
  if (e == EEXIST) return OpenResult::Ok;
  *error = QStringLiteral("the new file could not be put in place (%1)").arg(systemError(e));
  return OpenResult::CreateFailed;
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
  if (!fileIdentity(path(), &device_, &inode_))
    return Status::error(Status::NotFound, QStringLiteral("the file is not there"));
  const int rc = db_.open(path(), SQLITE_OPEN_READWRITE);
  if (rc != SQLITE_OK) {
    const Status s = Status::error(Status::IO, db_.errorText());
    close();
    return s;
  }
  db_.setBusyTimeout(config_.busyTimeoutMs);
  logMode_ = false;  // a repair watches no log: it holds the write lock itself
  return Status::ok();
}

FileStore::OpenResult FileStore::open(bool readOnly, QString* error) {
  close();
  const QString p = path();
  {
    struct stat st;
    if (::stat(nativePath(p).constData(), &st) != 0) {
      if (errno != EACCES) return OpenResult::Missing;
      *error = QStringLiteral("the folder %1 cannot be read").arg(QFileInfo(p).absolutePath());
      return OpenResult::Failed;
    }
  }
  const QFileInfo fi(p);
  // Changes left in a log or journal by a program that did not close the
  // file, with nobody using it now: the file may need its full check.
  leftUnclosed_ = hasUnfinishedJournal() && !locks::lockedByAnyone(p, locks::kDbSharedFirst, locks::kDbSharedSize);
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
    if (primary == SQLITE_NOTADB) return OpenResult::NotADatabase;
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
    if (s) s = giveIdentity(db_);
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
    {
      // Where the file system cannot share the log's index, SQLite stays
      // with a rollback journal: then there is no log to keep watch on.
      sql::Statement mode = db_.prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
      logMode_ = mode && mode.step() == SQLITE_ROW && mode.column(0).toString() == QLatin1String("wal");
    }
    db_.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // A key whose index went missing is made again.
    Status s = createSchema();
    if (s) s = readIdentity();
    if (s && appId_ == 0 && userVersion_ == 0) {
      // A file from before identities gets one, folded into the file at
      // once, so that a log of the file never holds a header the file has
      // not.
      s = fromSqlite(db_.execCached(QStringLiteral("BEGIN IMMEDIATE")));
      if (s) s = readIdentity();
      if (s && appId_ == 0 && userVersion_ == 0) s = giveIdentity(db_);
      if (s) s = fromSqlite(db_.execCached(QStringLiteral("COMMIT")));
      if (!s) db_.exec(QStringLiteral("ROLLBACK"));
      if (s) db_.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    }
    if (!s) {
      *error = s.text();
      const Status::Code code = s.code();
      close();
      if (code == Status::Corrupt) return OpenResult::Corrupt;
      if (code == Status::Busy) return OpenResult::Denied;
      return OpenResult::Failed;
    }
  }
  return OpenResult::Ok;
}

FileStore::Log FileStore::leftoverLog() const {
  const QString p = path();
  const QString wal = p + QStringLiteral("-wal");
  if (QFileInfo(wal).size() < 32) return Log::None;
  // A log in use is the live log of whoever uses the file.
  if (locks::lockedByAnyone(p, locks::kDbSharedFirst, locks::kDbSharedSize)) return Log::None;
  LogSummary log;
  if (!readLog(wal, &log) || !log.committed) return Log::None;  // SQLite applies nothing of it either
  qint32 app = 0, user = 0;
  // A file whose header cannot be read, or one from before identities:
  // the log is applied as it always was.
  if (!fileIdentityOf(p, &app, &user) || (app == 0 && user == 0)) return Log::Own;
  // Every change this store commits rewrites the header, so a log of this
  // file holds page 1 with the file's identity.
  if (log.pageOne && log.appId == app && log.userVersion == user) return Log::Own;
  return Log::Foreign;
}

Status FileStore::setLogAside(QString* keptAs) {
  const QString wal = path() + QStringLiteral("-wal");
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
  for (int n = 0; n < 100; ++n) {
    const QString target = wal + QStringLiteral(".foreign-") + stamp + (n ? QStringLiteral("-%1").arg(n) : QString());
    if (::renameat2(AT_FDCWD, nativePath(wal).constData(), AT_FDCWD, nativePath(target).constData(),
                    RENAME_NOREPLACE) == 0) {
      *keptAs = QFileInfo(target).fileName();
      // The shared-memory index described the log; SQLite builds it again.
      ::unlink(nativePath(path() + QStringLiteral("-shm")).constData());
      return Status::ok();
    }
    if (errno != EEXIST) return Status::error(Status::IO, systemError(errno));
  }
  return Status::error(Status::IO, QStringLiteral("no name is free for the log"));
}

namespace {

// Names in the file's folder of what failed creations and repairs left:
// "<file>.new-*" and "<file>.rebuild-*" (read with readdir: this runs at
// every open, and wildcard filters would cost more than the open itself).
QStringList leftoversOf(const QString& path) {
  const QFileInfo fi(path);
  const QByteArray newPrefix = nativePath(fi.fileName() + QStringLiteral(".new-"));
  const QByteArray rebuildPrefix = nativePath(fi.fileName() + QStringLiteral(".rebuild-"));
  QStringList names;
  DIR* dir = ::opendir(nativePath(fi.absolutePath()).constData());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArrayView name(e->d_name);
    if (name.startsWith(newPrefix) || name.startsWith(rebuildPrefix)) names << QFile::decodeName(e->d_name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace

bool FileStore::hasLeftovers() const { return !leftoversOf(path()).isEmpty(); }

void FileStore::removeLeftovers() {
  // Only under the exclusive gate: a creation or repair in progress holds it,
  // so whatever is found belongs to one that failed or was killed.
  const QDir dir = QFileInfo(path()).dir();
  for (const QString& name : leftoversOf(path())) ::unlink(nativePath(dir.filePath(name)).constData());
}

bool FileStore::logStillOurs() const {
  if (!db_.isOpen() || readOnly_ || !logMode_) return true;
  const QString shm = path() + QStringLiteral("-shm");
  return locks::sqliteHasOpen(shm) && locks::lockedByAnyone(shm, locks::kShmInUseByte, 1);
}

bool FileStore::replaced() const {
  quint64 device = 0, inode = 0;
  return !fileIdentity(path(), &device, &inode) || device != device_ || inode != inode_;
}

void FileStore::close() {
  if (held_) {
    // Closing the connection undoes the held transaction.
    held_ = inChange_ = false;
    lost_ = true;
  }
  logMode_ = false;
  if (db_.isOpen()) {
    // No file is put at the path while a close decides what its log is.
    std::optional<locks::Gate> gate;
    if (!gateHeld_) gate.emplace(config_.folder, int(id_), locks::Gate::Shared);
    if (replaced()) db_.keepLogOnClose();
    db_.close();
  }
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

namespace {

CheckProgress& checkProgress() {
  static CheckProgress p;
  return p;
}

// Reports one step of a file's check, and again while it runs: SQLite calls
// the handler every so many instructions of the step's statement.
class CheckStep {
 public:
  CheckStep(sqlite3* db, FileId file, int step, int steps) : db_(db), file_(file), step_(step), steps_(steps) {
    if (!checkProgress()) return;
    checkProgress()(file_, step_, steps_);
    sqlite3_progress_handler(db_, kInstructions, &CheckStep::beat, this);
  }
  ~CheckStep() {
    if (checkProgress()) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  CheckStep(const CheckStep&) = delete;
  CheckStep& operator=(const CheckStep&) = delete;

 private:
  static constexpr int kInstructions = 1 << 20;
  static int beat(void* self) {
    auto* s = static_cast<CheckStep*>(self);
    checkProgress()(s->file_, s->step_, s->steps_);
    return 0;  // go on
  }
  sqlite3* db_;
  FileId file_;
  int step_, steps_;
};

}  // namespace

void setCheckProgress(CheckProgress progress) { checkProgress() = std::move(progress); }

Status FileStore::checkKeysInSnapshot() {
  int steps = 2;
  for (const KeyDef& k : def().keys) steps += k.autoNumber ? 0 : 1;
  int step = 0;
  {
    CheckStep progress(db_.db(), def().id, ++step, steps);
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
    CheckStep progress(db_.db(), def().id, ++step, steps);
    sql::Statement st = db_.prepare(QStringLiteral("SELECT count(*) FROM ") + table() + QStringLiteral(" NOT INDEXED"));
    if (!st) return fromSqlite(db_.extendedError());
    const int rc = st.step();
    if (rc != SQLITE_ROW) return fromSqlite(rc);
    rows = st.columnInt(0);
  }
  for (const KeyDef& k : def().keys) {
    if (k.autoNumber) continue;
    CheckStep progress(db_.db(), def().id, ++step, steps);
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

Status FileStore::replaceWith(const QString& fresh, QString* keptAs, const char* tag) {
  const QString p = path();
  const QString damaged = p + QLatin1Char('.') + QLatin1String(tag) + QLatin1Char('-') +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                          QStringLiteral("-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  // The damaged file gets a second name first, so the live name is never
  // missing; where the file system has no hard links it is renamed (nobody
  // opens the file meanwhile: the gate is held).
  if (::link(nativePath(p).constData(), nativePath(damaged).constData()) != 0 &&
      ::renameat2(AT_FDCWD, nativePath(p).constData(), AT_FDCWD, nativePath(damaged).constData(), RENAME_NOREPLACE) !=
          0)
    return Status::error(Status::IO,
                         QStringLiteral("could not set the damaged file aside (%1)").arg(systemError(errno)));
  // The rebuilt file takes the live name in one step. It holds everything
  // committed to the damaged one (whose writers are held off meanwhile).
  if (::rename(nativePath(fresh).constData(), nativePath(p).constData()) != 0) {
    const int e = errno;
    if (!QFileInfo::exists(p))
      ::renameat2(AT_FDCWD, nativePath(damaged).constData(), AT_FDCWD, nativePath(p).constData(), RENAME_NOREPLACE);
    return Status::error(Status::IO,
                         QStringLiteral("could not put the rebuilt file in place (%1)").arg(systemError(e)));
  }
  // The damaged file's log and index go with it. Should this program end
  // before they are moved, the next open finds a log that is not the new
  // file's and sets it aside (its changes are in the new file already);
  // the index goes first, so that no index of the old log is ever left
  // beside the new file without that log.
  for (const char* side : {"-shm", "-wal"}) {
    const QByteArray from = nativePath(p + QLatin1String(side)), to = nativePath(damaged + QLatin1String(side));
    ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
  }
  *keptAs = QFileInfo(damaged).fileName();
  return Status::ok();
}

Status FileStore::repairKeys(Salvaged* salvaged) {
  if (readOnly_) return Status::error(Status::ReadOnly, QStringLiteral("the file is open read-only"));
  {
    Status s = begin();
    if (s) {
      s = fromSqlite(db_.exec(QStringLiteral("REINDEX")));
      if (s) s = commit();
      if (!s) rollback();
    }
    if (s && checkKeys()) return Status::ok();
  }

  // REINDEX cannot mend garbage on an index page: copy the records by a
  // table scan into a fresh file and put it in the damaged one's place.
  // A second connection holds the file's write lock from before the copy
  // reads it until the fresh file is in place, so no change committed to
  // the damaged file after the copy is lost; writers waiting for it find
  // the file replaced and write to the new one.
  const QString p = path();
  sql::Connection hold;
  if (hold.open(p, SQLITE_OPEN_READWRITE) != SQLITE_OK) return Status::error(Status::IO, hold.errorText());
  hold.setBusyTimeout(config_.busyTimeoutMs);
  if (const Status s = execOn(hold, QStringLiteral("BEGIN IMMEDIATE")); !s) {
    hold.close();
    return s;
  }
  auto release = [&] {
    hold.exec(QStringLiteral("ROLLBACK"));
    if (replaced()) hold.keepLogOnClose();
    hold.close();
  };
  const QString fresh = privateName("rebuild");
  if (const Status s = buildFresh(fresh); !s) {
    release();
    return s;
  }
  Status s;
  {
    sql::Statement st = db_.prepare(QStringLiteral("ATTACH DATABASE ? AS fresh"));
    if (!st) {
      s = fromSqlite(db_.extendedError());
    } else {
      st.bind(1, fresh);
      s = fromSqlite(st.step());
    }
  }
  if (s) {
    // Each record keeps its storage identity.
    QString columns = rowidIsRecordNumber() ? QString() : QStringLiteral("rowid");
    for (size_t i = 0; i < def().fields.size(); ++i)
      columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + column(int(i));
    // The WHERE clause keeps SQLite from copying the b-trees as they are
    // (the transfer optimisation), which would read the damaged keys. The
    // owner's row is the damaged file's.
    s = fromSqlite(db_.exec(QStringLiteral("BEGIN; INSERT INTO fresh.") + table() + QStringLiteral(" (") + columns +
                            QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM main.") + table() +
                            QStringLiteral(" NOT INDEXED WHERE 1;") +
                            QStringLiteral("DELETE FROM fresh._vs_owner; INSERT INTO fresh._vs_owner SELECT salt, hash "
                                           "FROM main._vs_owner; COMMIT;")));
    if (!s) db_.exec(QStringLiteral("ROLLBACK"));
    db_.exec(QStringLiteral("DETACH DATABASE fresh"));
  }
  if (!s && s.code() == Status::Corrupt) {
    // The records themselves are damaged: keep what can still be read.
    sql::Connection out;
    SalvageResult r;
    if (out.open(fresh, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
      s = Status::error(Status::IO, out.errorText());
    } else {
      const Status ss = salvageRecords(def(), p, out, &r);
      out.close();
      if (ss) {
        s = Status::ok();
        salvaged->happened = true;
        salvaged->saved = r.saved;
        salvaged->unreadable = r.unreadable;
      } else {
        s = Status::error(Status::Corrupt, s.text() + QStringLiteral("; ") + ss.text());
      }
    }
  }
  if (s) s = replaceWith(fresh, &salvaged->keptAs);
  if (!s) removeWithSides(fresh);
  release();
  // The damaged file's connection leaves the log at the path alone.
  db_.keepLogOnClose();
  db_.close();
  if (s) foldLogOfDamaged(salvaged->keptAs);
  return s;
}

void FileStore::foldLogOfDamaged(const QString& keptAs) {
  // The damaged file's log went with it: folded into it by a connection of
  // its own name, which, as the last one, removes the log and its index.
  // Where another program still has the damaged file open, they stay.
  const QString damaged = QFileInfo(path()).dir().filePath(keptAs);
  if (!QFileInfo::exists(damaged + QStringLiteral("-wal")) && !QFileInfo::exists(damaged + QStringLiteral("-shm")))
    return;
  sql::Connection c;
  if (c.open(damaged, SQLITE_OPEN_READWRITE) == SQLITE_OK) c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

Status FileStore::salvage(Salvaged* salvaged) {
  close();
  const QString fresh = privateName("rebuild");
  if (const Status s = buildFresh(fresh); !s) return s;
  sql::Connection out;
  SalvageResult r;
  Status s = out.open(fresh, SQLITE_OPEN_READWRITE) == SQLITE_OK ? salvageRecords(def(), path(), out, &r)
                                                                 : Status::error(Status::IO, out.errorText());
  out.close();
  if (s && r.saved == 0) s = Status::error(Status::NotFound, QStringLiteral("no record can be read"));
  if (s) s = replaceWith(fresh, &salvaged->keptAs);
  if (!s) {
    removeWithSides(fresh);
    return s.code() == Status::IO ? s : Status::error(Status::NotFound, s.text());
  }
  foldLogOfDamaged(salvaged->keptAs);
  salvaged->happened = true;
  salvaged->saved = r.saved;
  salvaged->unreadable = r.unreadable;
  return Status::ok();
}

Status FileStore::begin(bool* replacedMeanwhile, int waitMs) {
  if (replacedMeanwhile) *replacedMeanwhile = false;
  if (held_ && !noteHeldEnded()) {
    // A change inside the held transaction: the write lock and the checks
    // below were taken when it began.
    const int rc = db_.execCached(QStringLiteral("SAVEPOINT vs_change"));
    inChange_ = rc == SQLITE_OK;
    return fromSqlite(rc);
  }
  if (waitMs >= 0) db_.setBusyTimeout(waitMs);
  int rc = db_.execCached(QStringLiteral("BEGIN IMMEDIATE"));
  if (waitMs >= 0) db_.setBusyTimeout(config_.busyTimeoutMs);
  if (rc != SQLITE_OK) return fromSqlite(rc);
  // The write lock is on the file this connection opened; a repair in
  // another window or program may have put another file at the path while
  // this one waited for it.
  if (replaced()) {
    rollback();
    if (replacedMeanwhile) *replacedMeanwhile = true;
    return Status::error(Status::Busy, QStringLiteral("the file was replaced"));
  }
  if (!logStillOurs()) {
    rollback();
    return Status::error(Status::IO,
                         QStringLiteral("the file's log was removed by another program while it was in use; "
                                        "nothing was written"));
  }
  // The header, rewritten as it is, goes into the log with every change.
  // Read under the write lock: nobody changes it meanwhile.
  if (const Status s = readIdentity(); !s) {
    rollback();
    return s;
  }
  sql::Statement st = db_.prepare(QStringLiteral("PRAGMA user_version = %1").arg(userVersion_));
  rc = st ? st.step() : db_.extendedError();
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    const Status s = fromSqlite(rc);
    st = sql::Statement();
    rollback();
    return s;
  }
  st = sql::Statement();
  if (const Status g = countChange(); !g) {
    rollback();
    return g;
  }
  return Status::ok();
}

Status FileStore::countChange() {
  // The table is made by the first change of a file from before it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    sql::Statement st = db_.prepare(
        QStringLiteral("UPDATE _vs_generation SET n = (((n >> %1) + 1) << %1) | ? RETURNING n").arg(kChangeCountShift));
    if (st) {
      st.bind(1, qint64(QRandomGenerator::global()->bounded(1 << kChangeCountShift)));
      const int rc = st.step();
      if (rc == SQLITE_ROW) {
        generation_ = st.columnInt(0);
        return Status::ok();
      }
      if (rc != SQLITE_DONE) return fromSqlite(rc);
    }
    const int rc = db_.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS _vs_generation (n INTEGER NOT NULL); "
                       "INSERT INTO _vs_generation (n) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM _vs_generation)"));
    if (rc != SQLITE_OK) return fromSqlite(rc);
  }
  return Status::error(Status::IO, QStringLiteral("the file's change count cannot be kept"));
}

Status FileStore::readGeneration(qint64* generation) {
  *generation = 0;
  sql::Statement st = db_.prepare(QStringLiteral("SELECT n FROM _vs_generation LIMIT 1"));
  if (!st) return Status::ok();  // no change counted yet
  const int rc = st.step();
  if (rc == SQLITE_ROW) *generation = st.columnInt(0);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? Status::ok() : fromSqlite(rc);
}

bool FileStore::noteHeldEnded() {
  if (!held_ || (db_.isOpen() && !sqlite3_get_autocommit(db_.db()))) return false;
  held_ = inChange_ = false;
  lost_ = true;
  return true;
}

bool FileStore::transactionOpen() const { return db_.isOpen() && sqlite3_get_autocommit(db_.db()) == 0; }

void FileStore::hold() {
  ++holdNumber_;
  held_ = true;
  inChange_ = false;
  lost_ = false;
}

Status FileStore::release() {
  if (noteHeldEnded() || !held_) return Status::error(Status::IO, QStringLiteral("the transaction had ended"));
  held_ = inChange_ = false;
  const Status s = commit();
  if (!s) rollback();
  return s;
}

Status FileStore::commit() {
  if (held_ && !noteHeldEnded()) {
    if (!inChange_) return Status::ok();
    inChange_ = false;
    const int rc = db_.execCached(QStringLiteral("RELEASE vs_change"));
    if (rc == SQLITE_OK) ++ownChanges_;
    noteHeldEnded();
    return fromSqlite(rc);
  }
  const int rc = db_.execCached(QStringLiteral("COMMIT"));
  if (rc == SQLITE_OK) ++ownChanges_;
  if (rc == SQLITE_OK && !logStillOurs())
    return Status::error(Status::IO,
                         QStringLiteral("the file's log was removed by another program while it was in use; "
                                        "the change may not have reached the file"));
  return fromSqlite(rc);
}

void FileStore::rollback() {
  if (held_ && !noteHeldEnded()) {
    // Only the change undoes itself; the held transaction goes on.
    if (inChange_) db_.exec(QStringLiteral("ROLLBACK TO vs_change; RELEASE vs_change"));
    inChange_ = false;
    noteHeldEnded();
    return;
  }
  if (db_.isOpen() && !sqlite3_get_autocommit(db_.db())) db_.exec(QStringLiteral("ROLLBACK"));
}

qint64 FileStore::dataVersion() {
  if (!db_.isOpen()) return ownChanges_;
  sql::Statement st = db_.prepare(QStringLiteral("PRAGMA data_version"));
  qint64 v = 0;
  if (st && st.step() == SQLITE_ROW) v = st.columnInt(0);
  return (v << 20) + ownChanges_;
}

// --- backups and restores --------------------------------------------------

Status FileStore::backupTo(const QString& target) {
  if (!db_.isOpen()) return Status::error(Status::Invalid, QStringLiteral("the file is not open"));
  if (QFileInfo::exists(target)) return Status::error(Status::Invalid, QStringLiteral("%1 exists").arg(target));
  sql::Connection out;
  Status s;
  if (out.open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
    s = Status::error(Status::IO, out.errorText());
  } else if (sqlite3_backup* b = sqlite3_backup_init(out.db(), "main", db_.db(), "main")) {
    // All pages in one step: one read transaction on the file, so the copy
    // is one committed state of it. A writer holding the file exclusively
    // (a rollback journal being written) is waited for.
    int rc = SQLITE_OK;
    for (int waited = 0;; waited += 5) {
      rc = sqlite3_backup_step(b, -1);
      if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= config_.busyTimeoutMs) break;
      sqlite3_sleep(5);
    }
    sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE) {
      s = Status::ok();
    } else {
      // The system's reason says more than SQLite's "disk I/O error".
      const int e = sqlite3_system_errno(out.db());
      s = statusOf(rc, out.errorText() + (e ? QStringLiteral(" (%1)").arg(systemError(e)) : QString()));
    }
    // The copy stands alone: no log beside it to carry along.
    if (s) s = execOn(out, QStringLiteral("PRAGMA journal_mode=DELETE"));
  } else {
    s = Status::error(Status::IO, out.errorText());
  }
  out.close();
  if (!s) removeWithSides(target);
  return s;
}

Status FileStore::inspect(bool integrity, qint64* records, QString* schema) {
  close();
  struct Closer {
    FileStore& f;
    ~Closer() { f.db_.close(); }
  } closer{*this};
  const QString p = path();
  if (!QFileInfo::exists(p)) return Status::error(Status::NotFound, QStringLiteral("the file is missing"));
  if (db_.open(p, SQLITE_OPEN_READONLY) != SQLITE_OK) return Status::error(Status::Invalid, db_.errorText());
  auto notOurs = [] { return Status::error(Status::Invalid, QStringLiteral("not a record file of this program")); };
  {
    sql::Statement st = db_.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const int rc = st ? st.step() : db_.extendedError();
    if (rc != SQLITE_ROW) {
      if ((rc & 0xFF) == SQLITE_NOTADB) return notOurs();
      return fromSqlite(rc);
    }
  }
  if (integrity) {
    sql::Statement st = db_.prepare(QStringLiteral("PRAGMA integrity_check(20)"));
    if (!st) return fromSqlite(db_.extendedError());
    QStringList problems;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) problems << st.column(0).toString();
    if (rc != SQLITE_DONE) return Status::error(Status::Corrupt, QStringLiteral("damaged: ") + db_.errorText());
    if (problems != QStringList{QStringLiteral("ok")})
      return Status::error(Status::Corrupt, QStringLiteral("damaged: ") + problems.join(QStringLiteral("; ")));
  }
  bool present = false;
  if (schemaPresent(&present) != SQLITE_OK) return Status::error(Status::Corrupt, db_.errorText());
  if (!present) return notOurs();
  {
    // The table holds the dictionary's fields, in its order.
    sql::Statement st = db_.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    if (!st) return fromSqlite(db_.extendedError());
    st.bind(1, QString::fromLatin1(def().label));
    QStringList names;
    while (st.step() == SQLITE_ROW) names << st.column(0).toString();
    QStringList expected;
    for (const FieldDef& f : def().fields) expected << QString::fromLatin1(f.name);
    if (names != expected) return notOurs();
  }
  QString error;
  if (checkPassword(&error) != OpenResult::Ok) return Status::error(Status::Invalid, error);
  {
    sql::Statement st = db_.prepare(QStringLiteral("SELECT count(*) FROM ") + table());
    const int rc = st ? st.step() : db_.extendedError();
    if (rc != SQLITE_ROW) return fromSqlite(rc);
    *records = st.columnInt(0);
  }
  {
    QCryptographicHash h(QCryptographicHash::Sha256);
    sql::Statement st =
        db_.prepare(QStringLiteral("SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master ORDER BY name"));
    if (!st) return fromSqlite(db_.extendedError());
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
      for (int i = 0; i < 4; ++i) {
        h.addData(st.column(i).toString().toUtf8());
        h.addData(QByteArrayView("\n", 1));
      }
    }
    if (rc != SQLITE_DONE) return fromSqlite(rc);
    *schema = QString::fromLatin1(h.result().toHex());
  }
  return Status::ok();
}

Status FileStore::putInPlace(const QString& given, const char* tag, QString* keptAs) {
  keptAs->clear();
  close();
  QString copy = given;
  if (copy.isEmpty()) {
    // An empty record file, as a missing one would be made on first use.
    copy = privateName("new");
    if (const Status s = buildFresh(copy); !s) return s;
  }
  struct RemoveLeft {
    QString path;
    bool ours;
    ~RemoveLeft() {
      if (ours && QFileInfo::exists(path)) removeWithSides(path);
    }
  } left{copy, given.isEmpty()};
  {
    // A log ever left beside the new file by a connection to the old one
    // must not count as the new file's own.
    sql::Connection c;
    Status s =
        c.open(copy, SQLITE_OPEN_READWRITE) == SQLITE_OK ? giveIdentity(c) : Status::error(Status::IO, c.errorText());
    c.close();
    if (!s) return s;
  }
  const QString p = path();
  if (!QFileInfo::exists(p)) {
    const int e = placeWithoutReplacing(copy, p);
    if (e == 0) return Status::ok();
    return Status::error(Status::IO, QStringLiteral("the file could not be put in place (%1)").arg(systemError(e)));
  }
  // The file's write lock, held until the new file is in place: no change
  // committed to the old one goes missing between. A file SQLite cannot use
  // at all is replaced as it is (nobody can write to it).
  sql::Connection hold;
  bool holding = false;
  if (hold.open(p, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
    hold.setBusyTimeout(config_.busyTimeoutMs);
    const int rc = hold.exec(QStringLiteral("BEGIN IMMEDIATE"));
    holding = rc == SQLITE_OK;
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
      const Status s = Status::error(Status::Busy, hold.errorText());
      hold.close();
      return s;
    }
  }
  Status s = replaceWith(copy, keptAs, tag);
  if (holding) hold.exec(QStringLiteral("ROLLBACK"));
  if (s) hold.keepLogOnClose();  // the log at the path is the new file's now
  hold.close();
  if (s) foldLogOfDamaged(*keptAs);
  return s;
}

}  // namespace vs
