/*
 * Compares UTF-8 text without regard to case and runs SQL through cached prepared statements.
 * Connection::open() makes the handle and registers the collation on it; prepare() then lends
 * statements out of cache_, which a Statement binds, steps and reads. The cache owns them until
 * close() finalizes them, so a Statement must not outlive that call. SQLite's failures come back
 * as result codes or as an empty Statement.
 */
#include "data/Sqlite.h"

#include <QChar>
#include <QStringDecoder>
#include <chrono>
#include <thread>

#include "data/FileLocks.h"

namespace vs::sql {

namespace {

// Decodes one UTF-8 code point; invalid bytes are taken one at a time as
// themselves, so every byte string has a total order.
char32_t decode(const unsigned char* p, int n, int* used) {
  const unsigned c = p[0];
  if (c < 0x80) {
    *used = 1;
    return c;
  }
  // The lead byte gives the length and the top bits: for C3 A9, len is 2 and cp starts at 3, and
  // the loop makes (3 << 6) | 0x29 = 0xE9.
  int len = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0)
    len = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0)
    len = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0)
    len = 4, cp = c & 0x07;
  else {
    *used = 1;
    return 0xDC00 + c;  // a lone byte: map into the low-surrogate range
  }
  // A character cut off by the end of the text must not be read past n.
  if (len > n) {
    *used = 1;
    return 0xDC00 + c;
  }
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      *used = 1;
      return 0xDC00 + c;
    }
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  *used = len;
  return cp;
}

int collate(void*, int na, const void* va, int nb, const void* vb) {
  return compareCaseless(static_cast<const char*>(va), na, static_cast<const char*>(vb), nb);
}

}  // namespace

int compareCaseless(const char* a, int na, const char* b, int nb) {
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  int i = 0, j = 0;
  // ASCII fast path.
  while (i < na && j < nb && pa[i] < 0x80 && pb[j] < 0x80) {
    unsigned ca = pa[i], cb = pb[j];
    // Folding to capitals, not small letters, decides the order too: "a" (as 0x41) comes before
    // "_" (0x5F). Both loops must fold alike, and indexes already stored depend on this order.
    if (ca >= 'a' && ca <= 'z') ca -= 32;
    if (cb >= 'a' && cb <= 'z') cb -= 32;
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i, ++j;
  }
  // The rest by code point, each mapped to its capital.
  while (i < na && j < nb) {
    int ua = 0, ub = 0;
    char32_t ca = decode(pa + i, na - i, &ua);
    char32_t cb = decode(pb + j, nb - j, &ub);
    ca = ca < 0x80 ? ((ca >= 'a' && ca <= 'z') ? ca - 32 : ca) : QChar::toUpper(char32_t(ca));
    cb = cb < 0x80 ? ((cb >= 'a' && cb <= 'z') ? cb - 32 : cb) : QChar::toUpper(char32_t(cb));
    if (ca != cb) return ca < cb ? -1 : 1;
    i += ua, j += ub;
  }
  // One text is the start of the other here, and the shorter comes first: "AB" before "abc".
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}

void registerCollation(sqlite3* db) {
  sqlite3_create_collation_v2(db, "VSCASE", SQLITE_UTF8, nullptr, collate, nullptr);
}

void Statement::reset() {
  sqlite3_reset(s_);
  // sqlite3_reset keeps the bound values, so they are cleared separately.
  sqlite3_clear_bindings(s_);
}

// An invalid QVariant becomes NULL, but a null QString still has a string type and is bound as
// empty text.
void Statement::bind(int index, const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      sqlite3_bind_double(s_, index, v.toDouble());
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::Bool:
      sqlite3_bind_int64(s_, index, v.toLongLong());
      break;
    case QMetaType::UnknownType:
      sqlite3_bind_null(s_, index);
      break;
    default: {
      const QByteArray utf8 = v.toString().toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone before the statement is
      // stepped.
      sqlite3_bind_text(s_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
  }
}

int Statement::step() { return sqlite3_step(s_); }

QVariant Statement::column(int i) const {
  switch (sqlite3_column_type(s_, i)) {
    case SQLITE_INTEGER:
      return QVariant(qint64(sqlite3_column_int64(s_, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(s_, i));
    case SQLITE_NULL:
      return QVariant();
    default: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
      return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(s_, i)));
    }
  }
}

void Statement::columnText(int i, QString* text) const {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
  const int n = sqlite3_column_bytes(s_, i);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // requiredSpace() is an upper bound, so the text is cut to the decoded length afterwards.
  text->resize(qsizetype(utf8.requiredSpace(n)));
  QChar* end = utf8.appendToBuffer(text->data(), QByteArrayView(t, n));
  text->resize(end - text->constData());
}

Connection::~Connection() { close(); }

int Connection::open(const QString& path, int flags) {
  close();
  locks::installSqliteLockHooks();
  const QByteArray p = path.toUtf8();
  const int rc = sqlite3_open_v2(p.constData(), &db_, flags, nullptr);
  // isOpen() can be true after a failure, so callers must go by the returned code.
  if (rc != SQLITE_OK) {
    // Keep the handle so errorText() can tell why; close() frees it.
    return rc;
  }
  // Later calls return extended codes, such as 517 (SQLITE_BUSY_SNAPSHOT), whose low byte is the
  // plain code, 5.
  sqlite3_extended_result_codes(db_, 1);
  registerCollation(db_);
  return rc;
}

void Connection::close() {
  for (auto& [sql, s] : cache_) sqlite3_finalize(s);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Connection::keepLogOnClose() {
  int keep = 1;
  if (db_) sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
}

void Connection::setBusyTimeout(int ms) {
  busyTimeoutMs_ = ms;
  // The handler belongs to the handle, so this must be called again after each open(). With 0 or
  // less, a lock fails at once.
  if (db_) sqlite3_busy_handler(db_, ms > 0 ? &Connection::onBusy : nullptr, this);
}

int Connection::onBusy(void* self, int count) {
  auto* c = static_cast<Connection*>(self);
  const qint64 now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (count == 0) c->busySinceNs_ = now;
  // Widened first because 5000 ms is 5,000,000,000 ns, too much for an int. Returning 0 ends the
  // wait, and SQLite reports the file as busy.
  if (now - c->busySinceNs_ >= qint64(c->busyTimeoutMs_) * 1000000) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

int Connection::exec(const QString& sql) {
  if (!db_) return SQLITE_MISUSE;
  return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

int Connection::execCached(const QString& sql) {
  Statement st = prepare(sql);
  if (!st) return extendedError();
  int rc;
  while ((rc = st.step()) == SQLITE_ROW) {
  }
  // Rows are discarded, and SQLITE_DONE is turned into SQLITE_OK so that callers test the result
  // as they do with exec().
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Equal texts share one sqlite3_stmt: preparing a text again while a Statement of it is still
// being read resets that read. Texts stay cached until close(), so values belong in parameters,
// not in the SQL.
Statement Connection::prepare(const QString& sql) {
  if (!db_) return Statement();
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK)
      return Statement();
    it = cache_.emplace(sql, s).first;
  }
  Statement st(it->second);
  st.reset();
  return st;
}

QString Connection::errorText() const {
  if (!db_) return QStringLiteral("out of memory");
  return QString::fromUtf8(sqlite3_errmsg(db_));
}

}  // namespace vs::sql
