// The one gateway to libpq: the only header that includes libpq-fe.h.
//
// Connection wraps one PGconn with a cache of prepared statements. SQL is
// written as for SQLite, with "?" for each value; the statement is prepared
// once under a name of its own with the "?"s numbered. Values are sent as
// text and typed by the server from where they stand; results come back as
// text and are turned into QVariants of the field's kind by the caller.
#pragma once

#include <libpq-fe.h>

#include <QString>
#include <QVariant>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/Status.h"

namespace vs::pg {

class Result {
 public:
  Result() = default;
  explicit Result(PGresult* r) : r_(r, &PQclear) {}
  bool ok() const;  // the command or query succeeded
  int rows() const { return r_ ? PQntuples(r_.get()) : 0; }
  bool isNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
  QString text(int row, int col) const;
  qint64 number(int row, int col) const;
  qint64 affected() const;  // rows changed by an INSERT, UPDATE or DELETE
  // The server's SQLSTATE ("23505"), empty for none.
  QString state() const;
  QString error() const;
  PGresult* get() const { return r_.get(); }

 private:
  std::shared_ptr<PGresult> r_;
};

// Seconds a connection attempt waits for a server that does not answer,
// unless the URI or PGCONNECT_TIMEOUT says otherwise.
inline constexpr int kConnectTimeout = 10;

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects (blocking, at most kConnectTimeout seconds per server address);
  // false with libpq's text in *error.
  bool open(const QString& uri, QString* error);
  void close();
  bool isOpen() const { return conn_ != nullptr; }
  // The connection is gone (the server stopped or the network broke).
  bool broken() const { return conn_ && PQstatus(conn_) == CONNECTION_BAD; }
  PGconn* raw() const { return conn_; }
  // Inside a transaction (also one that failed and waits for its rollback).
  bool inTransaction() const;

  // Text of one or more statements without values (simple protocol).
  Result exec(const QString& sql);
  // One statement with "?" values, prepared once and kept.
  Result run(const QString& sql, const QVariantList& values);
  // The same for a statement run once on a connection (the open's
  // questions): sent with its values in one round trip, not kept.
  Result once(const QString& sql, const QVariantList& values);
  QString errorText() const;
  int backendPid() const { return conn_ ? PQbackendPID(conn_) : 0; }
  // The notifications received since the last call, their payloads, from
  // other server processes than this connection's.
  std::vector<QString> notifications();

 private:
  PGconn* conn_ = nullptr;
  struct Hash {
    size_t operator()(const QString& s) const { return qHash(s); }
  };
  std::unordered_map<QString, QByteArray, Hash> prepared_;  // SQL -> statement name
  int nextName_ = 0;
};

// A Status for a failed result: Duplicate, Busy, ReadOnly or IO, with the
// server's text.
Status statusOf(const Result& r, const Connection& c);
// The parts of a connection URI or string; false when libpq cannot read it.
struct Target {
  QString host, database, user;
  bool hasPassword = false;
};
bool parseTarget(const QString& uri, Target* target, QString* error);

}  // namespace vs::pg
