// The one gateway to SQLite: the only header that includes sqlite3.h.
//
// Connection wraps one sqlite3 handle with a cache of prepared statements;
// Statement binds QVariants and reads columns as QVariants. The collation
// VSCASE (registered on every connection) compares text as if in capitals
// for every letter, ASCII fast and the rest through Unicode's case mapping;
// columns and indexes of text key fields declare it, so queries never name
// it. Tools that open a record file must register it too (registerCollation).
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QVariant>
#include <memory>
#include <unordered_map>

namespace vs::sql {

void registerCollation(sqlite3* db);
// The collation's comparison on UTF-8 bytes (exposed for tests and benches).
int compareCaseless(const char* a, int na, const char* b, int nb);

// A view of a cached prepared statement; resets it when it goes out of
// scope, so no read stays open (an unfinished read would hold a snapshot).
class Statement {
 public:
  explicit Statement(sqlite3_stmt* s = nullptr) : s_(s) {}
  ~Statement() {
    if (s_) sqlite3_reset(s_);
  }
  Statement(Statement&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept {
    if (this != &o) {
      if (s_) sqlite3_reset(s_);
      s_ = o.s_;
      o.s_ = nullptr;
    }
    return *this;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  void reset();
  void bind(int index, const QVariant& v);  // 1-based
  int step();                               // SQLITE_ROW, SQLITE_DONE or an error
  QVariant column(int i) const;
  // Column i as text into *text, reusing its memory when it is not shared
  // (large memos read one after another then need no new allocation).
  void columnText(int i, QString* text) const;
  qint64 columnInt(int i) const { return sqlite3_column_int64(s_, i); }

 private:
  sqlite3_stmt* s_;
};

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // flags as sqlite3_open_v2; path may be a file: URI when flags has SQLITE_OPEN_URI.
  int open(const QString& path, int flags);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* db() const { return db_; }

  // Waits up to ms for a lock held by another connection, trying again every
  // millisecond (SQLite's own wait backs off to 100 ms between tries, so a
  // connection that writes often can keep the lock from a waiting one).
  void setBusyTimeout(int ms);

  // Runs SQL without results; returns the SQLite result code.
  int exec(const QString& sql);
  // The same for one statement run often (BEGIN, COMMIT, SAVEPOINT): it is
  // prepared once and kept, as prepare() keeps its statements.
  int execCached(const QString& sql);
  // A cached prepared statement, reset and cleared; get() is null on error.
  Statement prepare(const QString& sql);
  QString errorText() const;
  int extendedError() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN; }
  // The last connection to close checkpoints the log and deletes the log
  // files by their names; after this call this one leaves them alone (for
  // a file that was replaced at its path: the names belong to the new one).
  void keepLogOnClose();

 private:
  static int onBusy(void* self, int count);
  sqlite3* db_ = nullptr;
  int busyTimeoutMs_ = 0;
  qint64 busySinceNs_ = 0;
  struct Hash {
    size_t operator()(const QString& s) const { return qHash(s); }
  };
  std::unordered_map<QString, sqlite3_stmt*, Hash> cache_;
};

}  // namespace vs::sql
