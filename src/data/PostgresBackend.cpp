// The PostgreSQL backend: the ten files as ten tables of one database that
// several stations share.
//
// Each file is a table named by its label with one column per field, a
// unique index per unique key and an index per other key (the row identity
// last). Text is ordered and compared as the SQLite files do, as if in
// capitals: vs_fold(), made with the first table from this program's own
// case mapping (one translate() of every letter that has a capital), gives
// the capitals, and key columns keep them in a stored generated column
// ("k_Name") compared byte by byte (COLLATE "C"), which is code point
// order. A writer holds the file's advisory lock for its whole transaction,
// as SQLite's write lock is held: numbering (highest + 1) and the "changed
// by another station" check cannot interleave, and a writer waits at most
// the store's busy wait (lock_timeout). Every change counts one in
// _vs_files and tells the other stations by NOTIFY, which their data
// version follows.
//
// A connection lost at work (the server restarted or stopped, the network
// broke) is made again at the next operation, without the open algorithm's
// messages: those are fatal, and a passing outage must not end the program
// with a form half filled in. A read, or the start of a write, that finds
// its connection gone makes it again and runs once more (nothing was done
// yet); while the server stays away each operation fails on its own, the
// writes with their own messages and the server's or libpq's text.
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

#include "data/Backend.h"
#include "data/Postgres.h"
#include "data/SqlText.h"

namespace vs {

namespace {

// Advisory lock keys: (kLockClass, file index) for a file's writers,
// (kLockClass, -1) while a table is made.
constexpr int kLockClass = 0x56530001;
constexpr int kSchemaLock = -1;

QString quoted(const QString& name) { return u'"' + name + u'"'; }

// Every code point with a capital of its own, and the capitals, in the
// same order: the case mapping the store orders text by.
const std::pair<QString, QString>& foldTable() {
  static const std::pair<QString, QString> table = [] {
    QString from, to;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const char32_t up = c < 0x80 ? ((c >= 'a' && c <= 'z') ? c - 32 : c) : QChar::toUpper(c);
      if (up == c) continue;
      from += QString::fromUcs4(&c, 1);
      to += QString::fromUcs4(&up, 1);
    }
    return std::make_pair(from, to);
  }();
  return table;
}

// The commits of this process, by database and file: another window of
// the program sees a change at once, where the server's notification
// arrives a moment after the commit.
QMutex g_commitsMutex;
QHash<QString, qint64> g_commits;

qint64 processCommits(const QString& key, bool add) {
  QMutexLocker lock(&g_commitsMutex);
  qint64& n = g_commits[key];
  if (add) ++n;
  return n;
}

bool inSomeKey(const FileDef& d, int field) {
  for (const KeyDef& k : d.keys)
    for (const KeyComponent& c : k.components)
      if (c.field == field) return true;
  return false;
}

class PostgresBackend final : public Backend, public sqltext::Dialect {
 public:
  PostgresBackend(FileId id, const StoreConfig& config) : id_(id), config_(config) {}

  // Dialect
  const FileDef& def() const override { return fileDef(id_); }
  QString table() const override { return quoted(QString::fromLatin1(def().label)); }
  QString column(int field) const override { return quoted(QString::fromLatin1(def().fields[size_t(field)].name)); }
  QString sortColumn(int field) const override {
    const FieldDef& f = def().fields[size_t(field)];
    if (f.isMemo()) return column(field) + QStringLiteral(" COLLATE \"C\"");
    if (!f.isText()) return column(field);
    if (inSomeKey(def(), field)) return quoted(QStringLiteral("k_") + QString::fromLatin1(f.name));
    return QStringLiteral("(vs_fold(") + column(field) + QStringLiteral(") COLLATE \"C\")");
  }
  QString param(int field) const override {
    const FieldDef& f = def().fields[size_t(field)];
    return f.isText() && !f.isMemo() ? QStringLiteral("vs_fold(?)") : QStringLiteral("?");
  }
  QString rowid() const override {
    const int rec = def().recordNumberField();
    return rec >= 0 ? column(rec) : QStringLiteral("vs_rowid");
  }
  Condition condition(const Condition& c) const override;
  bool rowComparison() const override { return true; }

  FileId file() const override { return id_; }
  bool isOpen() const override { return db_.isOpen(); }
  bool readOnly() const override { return readOnly_; }
  void close() override {
    closeConnection();
    opened_ = false;
    lost_.clear();
  }
  Status open(MessageSink& sink, const MessageArgs& args, bool* replaced) override;
  Status check(MessageSink& sink, const MessageArgs& args, bool* replaced) override;
  Status afterFailure(const Status& s) override {
    // A connection the server or the network dropped is made again at the
    // next use; a transaction on it is gone.
    if (db_.broken() || (db_.isOpen() && PQstatus(db_.raw()) != CONNECTION_OK)) closeConnection();
    return s;
  }

  Status readRecord(qint64 recno, RecordBuffer& into, RecordBuffer& spent) override;
  Status readFields(qint64 recno, const std::vector<int>& fields, std::vector<QVariant>* values) override;
  Status findFirst(KeyRef key, const RecordBuffer& values, qint64* recno) override;
  Status readPage(const PageRequest& req, std::vector<Row>* rows) override;
  Status recordAt(const SortOrder& order, const Condition* filter, qint64 offset, qint64* recno) override;
  Status count(const Condition* filter, qint64* n) override;

  Status beginWrite(int waitMs) override;
  Status commit() override;
  void rollback() override;
  Status highestNumber(qint64* number) override;
  Status addNext(const QVariantList* values, qint64 limit, qint64* number) override;
  Status addNumber(qint64 number) override;
  Status addRecord(const QVariantList& values, qint64* rowid) override;
  Status writeFields(qint64 rowid, const std::vector<int>& fields, const QVariantList& values) override;
  Status removeRecord(qint64 rowid) override;

  void hold() override {
    ++holdNumber_;
    held_ = true;
    inChange_ = false;
  }
  Status release() override;
  bool held() const override { return held_ && db_.isOpen() && db_.inTransaction(); }
  quint64 holdNumber() const override { return holdNumber_; }
  bool transactionOpen() const override { return db_.inTransaction(); }

  qint64 dataVersion() override;
  void noteOwnChange() override { ++ownChanges_; }
  quint64 identity() const override { return identity_; }
  qint64 generation() const override { return generation_; }
  Status readGeneration(qint64* generation) override;
  Status backupTo(const QString& target) override;

 private:
  void closeConnection() {
    if (db_.isOpen()) ++ownChanges_;  // what was read may be out of date now
    db_.close();
    held_ = inChange_ = false;
  }
  // A failed statement's Status; a dropped connection is closed.
  Status failed(const pg::Result& r) {
    if (!r.get() && !db_.isOpen())
      return Status::error(Status::IO, lost_.isEmpty()
                                           ? QStringLiteral("no connection to the database server")
                                           : QStringLiteral("no connection to the database server: ") + lost_);
    return afterFailure(pg::statusOf(r, db_));
  }
  // The checks of the open algorithm without its messages; *failure: the
  // message the first open shows when they fail.
  Status connect(MsgId* failure);
  // The connection made again after it was lost; false (lost_ says why)
  // when the server cannot be reached.
  bool reconnect();
  // A statement outside a transaction on a connection that was open: when
  // the connection turns out lost, it is made again and the statement run
  // once more.
  pg::Result query(const QString& sql, const QVariantList& values);
  bool lost() const { return !db_.isOpen() || db_.broken(); }
  QVariant valueOf(const pg::Result& r, int row, int col, int field) const;
  Status createTable();
  Status createTableLocked();
  QString label() const { return QString::fromLatin1(def().label); }
  QString commitsKey() const { return config_.database + u'\n' + label(); }

  FileId id_;
  const StoreConfig& config_;
  pg::Connection db_;
  bool readOnly_ = false;
  bool opened_ = false;  // the open algorithm ran (until close())
  QString lost_;         // why the connection could not be made again
  bool held_ = false;
  bool inChange_ = false;
  quint64 holdNumber_ = 0;
  quint64 identity_ = 0;
  qint64 generation_ = 0;
  qint64 ownChanges_ = 0;
  qint64 othersChanges_ = 0;
};

// --- conditions --------------------------------------------------------------

Condition PostgresBackend::condition(const Condition& c) const {
  // The conditions of FilterExpression: comparisons of a quoted column or
  // "?" with another, joined by AND, OR, NOT and parentheses; and rowid.
  // Text compared with a text field is compared as the keys are.
  struct Token {
    enum Kind { Name, Param, Op, Word, Other } kind;
    QString text;
  };
  std::vector<Token> tokens;
  const QString& s = c.sql;
  for (qsizetype i = 0; i < s.size();) {
    const QChar ch = s[i];
    if (ch == u'"') {
      const qsizetype end = s.indexOf(u'"', i + 1);
      const qsizetype stop = end < 0 ? s.size() : end + 1;
      tokens.push_back({Token::Name, s.mid(i, stop - i)});
      i = stop;
    } else if (ch == u'?') {
      tokens.push_back({Token::Param, QStringLiteral("?")});
      ++i;
    } else if (ch == u'=' || ch == u'<' || ch == u'>' || ch == u'!') {
      qsizetype j = i + 1;
      while (j < s.size() && (s[j] == u'=' || s[j] == u'>')) ++j;
      tokens.push_back({Token::Op, s.mid(i, j - i)});
      i = j;
    } else if (ch.isLetter() || ch == u'_') {
      qsizetype j = i + 1;
      while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
      tokens.push_back({Token::Word, s.mid(i, j - i)});
      i = j;
    } else {
      tokens.push_back({Token::Other, QString(ch)});
      ++i;
    }
  }
  auto fieldOf = [&](const Token& t) {
    if (t.kind != Token::Name) return -1;
    return def().fieldIndex(t.text.mid(1, t.text.size() - 2));
  };
  // Index of the nearest token that is not blank, before or after i.
  auto neighbour = [&](size_t i, int step) -> long {
    for (long j = long(i) + step; j >= 0 && j < long(tokens.size()); j += step)
      if (!(tokens[size_t(j)].kind == Token::Other && tokens[size_t(j)].text.trimmed().isEmpty())) return j;
    return -1;
  };
  std::vector<QString> out(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    out[i] = tokens[i].text;
    if (tokens[i].kind == Token::Word && tokens[i].text.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
      out[i] = rowid();
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != Token::Op) continue;
    const long l = neighbour(i, -1), r = neighbour(i, +1);
    if (l < 0 || r < 0) continue;
    const int lf = fieldOf(tokens[size_t(l)]), rf = fieldOf(tokens[size_t(r)]);
    const int field = lf >= 0 ? lf : rf;
    if (field < 0 || !def().fields[size_t(field)].isText()) continue;
    for (long side : {l, r}) {
      const int f = fieldOf(tokens[size_t(side)]);
      if (f >= 0)
        out[size_t(side)] = sortColumn(f);
      else if (tokens[size_t(side)].kind == Token::Param)
        out[size_t(side)] = param(field);
    }
  }
  Condition result;
  for (const QString& t : out) result.sql += t;
  result.params = c.params;
  return result;
}

// --- opening -----------------------------------------------------------------

Status PostgresBackend::open(MessageSink& sink, const MessageArgs& fileArgs, bool* replaced) {
  *replaced = false;
  if (db_.isOpen() && db_.broken() && !db_.inTransaction()) closeConnection();
  if (db_.isOpen()) return Status::ok();
  if (opened_) {
    // Lost at work: the operation fails with its own message when the
    // connection cannot be made again.
    reconnect();
    return Status::ok();
  }
  MsgId failure = MsgId::FileAccessError;
  if (const Status s = connect(&failure); !s) {
    MessageArgs args = fileArgs;
    args.errorText = s.text();
    sink.show(failure, args);
    return Status::error(Status::IO, s.text());
  }
  opened_ = true;
  lost_.clear();
  if (readOnly_) sink.show(MsgId::AccessDenied, fileArgs);
  return Status::ok();
}

bool PostgresBackend::reconnect() {
  closeConnection();
  MsgId failure = MsgId::FileAccessError;
  const Status s = connect(&failure);
  lost_ = s ? QString() : s.text();
  return bool(s);
}

pg::Result PostgresBackend::query(const QString& sql, const QVariantList& values) {
  const bool retry = db_.isOpen() && !db_.inTransaction();
  pg::Result r = db_.run(sql, values);
  if (!r.ok() && retry && lost() && reconnect()) r = db_.run(sql, values);
  return r;
}

Status PostgresBackend::connect(MsgId* failure) {
  auto refuse = [&](MsgId id, const QString& text) {
    db_.close();
    *failure = id;
    return Status::error(Status::IO, text);
  };
  pg::Target target;
  QString error;
  if (!pg::parseTarget(config_.database, &target, &error)) return refuse(MsgId::FileAccessError, error);
  if (target.hasPassword)
    return refuse(MsgId::FileAccessError,
                  QStringLiteral("the database connection names a password; keep it in ~/.pgpass, PGPASSWORD or a "
                                 "service file instead"));
  if (!db_.open(config_.database, &error)) return refuse(MsgId::FileAccessError, error);

  pg::Result r = db_.exec(QStringLiteral("SHOW server_encoding"));
  if (!r.ok()) return refuse(MsgId::FileAccessError, pg::statusOf(r, db_).text());
  if (r.text(0, 0) != QLatin1String("UTF8"))
    return refuse(
        MsgId::FileAccessError,
        QStringLiteral("the database keeps its text as %1; the records need a UTF8 database").arg(r.text(0, 0)));
  r = db_.once(QStringLiteral("SELECT to_regclass(?) IS NOT NULL, to_regclass('_vs_files') IS NOT NULL"), {table()});
  if (!r.ok()) return refuse(MsgId::FileAccessError, pg::statusOf(r, db_).text());
  if (r.text(0, 0) != QLatin1String("t") || r.text(0, 1) != QLatin1String("t")) {
    // A database without the file: it is made, as a missing file is.
    if (const Status s = createTable(); !s) return refuse(MsgId::FileCreationError, s.text());
  }
  r = db_.once(QStringLiteral("SELECT identity, generation FROM _vs_files WHERE file = ?"), {label()});
  if (!r.ok() || r.rows() == 0) {
    if (r.ok()) {
      if (const Status s = createTable(); !s) return refuse(MsgId::FileCreationError, s.text());
      r = db_.once(QStringLiteral("SELECT identity, generation FROM _vs_files WHERE file = ?"), {label()});
    }
    if (!r.ok() || r.rows() == 0)
      return refuse(MsgId::FileAccessError,
                    r.ok() ? QStringLiteral("the file has no entry in _vs_files") : pg::statusOf(r, db_).text());
  }
  identity_ = quint64(r.number(0, 0));
  generation_ = r.number(0, 1);

  // A role without the right to change the file, or a server that only
  // reads, opens it for reading, as a read-only file is.
  r = db_.once(QStringLiteral("SELECT has_table_privilege(?, 'SELECT'), "
                              "has_table_privilege(?, 'INSERT') AND has_table_privilege(?, 'UPDATE') AND "
                              "has_table_privilege(?, 'DELETE') AND has_table_privilege('_vs_files', 'UPDATE') AND "
                              "NOT pg_is_in_recovery()"),
               {table(), table(), table(), table()});
  if (!r.ok()) return refuse(MsgId::FileAccessError, pg::statusOf(r, db_).text());
  if (r.text(0, 0) != QLatin1String("t"))
    return refuse(MsgId::FileAccessError, QStringLiteral("permission denied for table %1").arg(label()));
  readOnly_ = r.text(0, 1) != QLatin1String("t");

  // Other stations' changes arrive as notifications (dataVersion).
  // A standby cannot listen: there the lists see this program's own changes
  // only (it opened read-only above).
  // A channel per file: a connection hears of its own file's changes only.
  r = db_.exec(QStringLiteral("LISTEN \"vellumstone_%1\"").arg(label()));
  if (!r.ok() && !readOnly_) return refuse(MsgId::FileAccessError, pg::statusOf(r, db_).text());
  ++ownChanges_;  // a new connection: what was read before may be out of date
  return Status::ok();
}

Status PostgresBackend::createTable() {
  // One station makes it; another one doing the same waits, then finds it
  // made. The lock is the session's, taken before the transaction begins, so
  // that the transaction sees what the one before it committed.
  pg::Result r = db_.exec(QStringLiteral("SELECT pg_advisory_lock(%1, %2)").arg(kLockClass).arg(kSchemaLock));
  if (!r.ok()) return failed(r);
  const Status s = createTableLocked();
  if (db_.isOpen()) db_.exec(QStringLiteral("SELECT pg_advisory_unlock(%1, %2)").arg(kLockClass).arg(kSchemaLock));
  return s;
}

Status PostgresBackend::createTableLocked() {
  const FileDef& d = def();
  const int rec = d.recordNumberField();
  pg::Result r = db_.exec(QStringLiteral("BEGIN"));
  auto fail = [&](const pg::Result& res) {
    const Status s = pg::statusOf(res, db_);
    db_.exec(QStringLiteral("ROLLBACK"));
    return s;
  };
  if (!r.ok()) return fail(r);
  // Made meanwhile by the station that had the lock: nothing to do. (DDL on
  // a table in use, even a CREATE ... IF NOT EXISTS, would take a lock that
  // its writers wait for.)
  r = db_.run(QStringLiteral("SELECT to_regclass('_vs_files') IS NOT NULL AND to_regclass(?) IS NOT NULL"), {table()});
  if (!r.ok()) return fail(r);
  if (r.text(0, 0) == QLatin1String("t")) {
    r = db_.run(QStringLiteral("SELECT count(*) FROM _vs_files WHERE file = ?"), {label()});
    if (!r.ok()) return fail(r);
    if (r.number(0, 0) > 0) {
      r = db_.exec(QStringLiteral("COMMIT"));
      return r.ok() ? Status::ok() : fail(r);
    }
  }
  r = db_.exec(QStringLiteral("SELECT to_regprocedure('vs_fold(text)') IS NULL"));
  if (!r.ok()) return fail(r);
  if (r.text(0, 0) == QLatin1String("t")) {
    const auto& [from, to] = foldTable();
    r = db_.exec(QStringLiteral("CREATE FUNCTION vs_fold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                                "PARALLEL SAFE AS $vs$SELECT translate($1, '%1', '%2')$vs$")
                     .arg(from, to));
    if (!r.ok()) return fail(r);
  }
  QString sql = QStringLiteral(
      "CREATE TABLE IF NOT EXISTS _vs_files (file text PRIMARY KEY, identity bigint NOT NULL, "
      "generation bigint NOT NULL DEFAULT 0);");
  sql += QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table() + QStringLiteral(" (");
  if (rec < 0) sql += QStringLiteral("vs_rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ");
  for (size_t i = 0; i < d.fields.size(); ++i) {
    const FieldDef& f = d.fields[i];
    if (i) sql += QStringLiteral(", ");
    sql += column(int(i));
    if (int(i) == rec) {
      sql += QStringLiteral(" bigint PRIMARY KEY");
      continue;
    }
    switch (f.type) {
      case FieldType::String:
      case FieldType::PString:
      case FieldType::Memo:
        sql += QStringLiteral(" text NOT NULL DEFAULT ''");
        break;
      case FieldType::Real:
        sql += QStringLiteral(" double precision NOT NULL DEFAULT 0");
        break;
      default:
        sql += QStringLiteral(" bigint NOT NULL DEFAULT 0");
        break;
    }
    if (f.isText() && !f.isMemo() && inSomeKey(d, int(i)))
      sql += QStringLiteral(", ") + sortColumn(int(i)) +
             QStringLiteral(" text COLLATE \"C\" GENERATED ALWAYS AS (vs_fold(") + column(int(i)) +
             QStringLiteral(")) STORED");
  }
  sql += QStringLiteral(");");
  for (const KeyDef& k : d.keys) {
    if (k.autoNumber) continue;  // the record-number key is the table's primary key
    sql += QStringLiteral("CREATE ") + (k.unique ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX IF NOT EXISTS ") + quoted(label() + u'_' + QString::fromLatin1(k.name)) +
           QStringLiteral(" ON ") + table() + QStringLiteral(" (");
    for (size_t c = 0; c < k.components.size(); ++c) {
      if (c) sql += QStringLiteral(", ");
      sql += sortColumn(k.components[c].field) + (k.components[c].descending ? QStringLiteral(" DESC") : QString());
    }
    if (!k.unique) sql += QStringLiteral(", ") + rowid();
    sql += QStringLiteral(");");
  }
  r = db_.exec(sql);
  if (!r.ok()) return fail(r);
  const qint64 identity = qint64(QRandomGenerator::system()->generate64() >> 1);
  r = db_.run(QStringLiteral("INSERT INTO _vs_files (file, identity) VALUES (?, ?) ON CONFLICT DO NOTHING"),
              {label(), identity});
  if (!r.ok()) return fail(r);
  r = db_.exec(QStringLiteral("COMMIT"));
  if (!r.ok()) return fail(r);
  return Status::ok();
}

Status PostgresBackend::check(MessageSink& sink, const MessageArgs& args, bool* replaced) {
  // The server keeps its indexes itself; what can differ is what the
  // program relies on: every key's index there and valid, and the server's
  // capitals the same as this program's. It starts on a connection of its
  // own, as a check of a file starts on the file afresh.
  closeConnection();
  if (Status s = open(sink, args, replaced); !s) return s;
  const FileDef& d = def();
  for (const KeyDef& k : d.keys) {
    if (k.autoNumber) continue;
    const QString name = label() + u'_' + QString::fromLatin1(k.name);
    pg::Result r = db_.run(QStringLiteral("SELECT count(*) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                          "WHERE c.relname = ? AND i.indisvalid AND i.indisready"),
                           {name});
    if (!r.ok()) return failed(r);
    if (r.number(0, 0) == 0)
      return Status::error(Status::Corrupt, QStringLiteral("the index %1 is missing or not valid").arg(name));
  }
  const auto& [from, to] = foldTable();
  pg::Result r = db_.run(QStringLiteral("SELECT vs_fold(?) = ?"), {from, to});
  if (!r.ok()) return failed(r);
  if (r.text(0, 0) != QLatin1String("t"))
    return Status::error(Status::Corrupt,
                         QStringLiteral("the server's capitals (vs_fold) are not this program's: the keys would "
                                        "order text differently"));
  r = db_.run(QStringLiteral("SELECT count(*) FROM ") + table(), {});
  if (!r.ok()) return failed(r);
  return Status::ok();
}

// --- reading -----------------------------------------------------------------

QVariant PostgresBackend::valueOf(const pg::Result& r, int row, int col, int field) const {
  const FieldDef& f = def().fields[size_t(field)];
  if (r.isNull(row, col)) return f.isText() ? QVariant(QString()) : QVariant(qint64(0));
  if (f.isText()) return r.text(row, col);
  if (f.type == FieldType::Real) return QByteArray(PQgetvalue(r.get(), row, col)).toDouble();
  return r.number(row, col);
}

Status PostgresBackend::readRecord(qint64 recno, RecordBuffer& into, RecordBuffer& spent) {
  const FileDef& d = def();
  std::vector<int> all(d.fields.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  const pg::Result r = query(QStringLiteral("SELECT ") + sqltext::selectList(*this, all) + QStringLiteral(" FROM ") +
                                 table() + QStringLiteral(" WHERE ") + rowid() + QStringLiteral(" = ?"),
                             {recno});
  if (!r.ok()) return failed(r);
  if (r.rows() == 0) return Status::error(Status::NotFound, QStringLiteral("record not found"));
  for (int i = 0; i < int(d.fields.size()); ++i) {
    if (d.fields[size_t(i)].isMemo()) {
      spent.takeText(i);
      into.setRaw(i, r.text(0, i + 1));
    } else {
      into.set(i, valueOf(r, 0, i + 1, i));
    }
  }
  return Status::ok();
}

Status PostgresBackend::readFields(qint64 recno, const std::vector<int>& fields, std::vector<QVariant>* values) {
  const pg::Result r = query(QStringLiteral("SELECT ") + sqltext::selectList(*this, fields) + QStringLiteral(" FROM ") +
                                 table() + QStringLiteral(" WHERE ") + rowid() + QStringLiteral(" = ?"),
                             {recno});
  if (!r.ok()) return failed(r);
  if (r.rows() == 0) return Status::error(Status::NotFound, QStringLiteral("record not found"));
  values->clear();
  for (size_t i = 0; i < fields.size(); ++i) values->push_back(valueOf(r, 0, int(i) + 1, fields[i]));
  return Status::ok();
}

Status PostgresBackend::findFirst(KeyRef key, const RecordBuffer& values, qint64* recno) {
  const KeyDef& k = key.def();
  QVariantList params;
  for (const KeyComponent& c : k.components) params.push_back(values.value(c.field));
  const pg::Result r = query(sqltext::findFirst(*this, k), params);
  if (!r.ok()) return failed(r);
  if (r.rows() == 0) return Status::error(Status::NotFound, QStringLiteral("record not found"));
  *recno = r.number(0, 0);
  return Status::ok();
}

Status PostgresBackend::readPage(const PageRequest& req, std::vector<Row>* rows) {
  QVariantList params;
  bool backward = false;
  const QString sql = sqltext::page(*this, req, &params, &backward);
  const pg::Result r = query(sql, params);
  if (!r.ok()) {
    const Status s = failed(r);
    return s.code() == Status::IO && !r.state().startsWith(QLatin1String("08")) && db_.isOpen()
               ? Status::error(Status::Invalid, s.text() + QStringLiteral(" in ") + sql)
               : s;
  }
  const int n = r.rows();
  rows->reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    Row row;
    row.recno = r.number(i, 0);
    row.values.reserve(req.fields.size());
    for (size_t f = 0; f < req.fields.size(); ++f) row.values.push_back(valueOf(r, i, int(f) + 1, req.fields[f]));
    rows->push_back(std::move(row));
  }
  if (backward) std::reverse(rows->begin(), rows->end());
  return Status::ok();
}

Status PostgresBackend::recordAt(const SortOrder& order, const Condition* filter, qint64 offset, qint64* recno) {
  QVariantList params;
  const QString sql = sqltext::position(*this, order, filter, &params);
  params.push_back(offset < 0 ? 0 : offset);
  const pg::Result r = query(sql, params);
  if (!r.ok()) return failed(r);
  if (r.rows() == 0) return Status::error(Status::NotFound, QStringLiteral("no record at that position"));
  *recno = r.number(0, 0);
  return Status::ok();
}

Status PostgresBackend::count(const Condition* filter, qint64* n) {
  QVariantList params;
  const pg::Result r = query(sqltext::count(*this, filter, &params), params);
  if (!r.ok()) return failed(r);
  *n = r.number(0, 0);
  return Status::ok();
}

// --- writing -----------------------------------------------------------------

Status PostgresBackend::beginWrite(int waitMs) {
  if (readOnly_)
    return Status::error(Status::ReadOnly, QStringLiteral("the database lets this station only read %1").arg(label()));
  if (held_) {
    if (db_.inTransaction()) {
      // A change inside the held transaction: the lock was taken when it began.
      const pg::Result r = db_.exec(QStringLiteral("SAVEPOINT vs_change"));
      inChange_ = r.ok();
      return r.ok() ? Status::ok() : failed(r);
    }
    held_ = false;  // it ended without release(): lost
  }
  const int wait = waitMs >= 0 ? waitMs : config_.busyTimeoutMs;
  // One message to the server: the transaction, the file's lock, and the
  // change counted and told to the other stations when it commits. (The
  // label is the dictionary's, quoted as a literal.)
  const QString file = u'\'' + QString(label()).replace(u'\'', QStringLiteral("''")) + u'\'';
  const QString begin =
      QStringLiteral(
          "BEGIN; SET LOCAL lock_timeout = %1; SELECT pg_advisory_xact_lock(%2, %3); "
          "WITH g AS (UPDATE _vs_files SET generation = (((generation >> %4) + 1) << %4) | %5 "
          "WHERE file = %6 RETURNING generation) SELECT generation, pg_notify('vellumstone_' || %6, %6) FROM g")
          .arg(std::max(1, wait))
          .arg(kLockClass)
          .arg(int(id_))
          .arg(kChangeCountShift)
          .arg(qint64(QRandomGenerator::global()->bounded(1 << kChangeCountShift)))
          .arg(file);
  const bool wasOpen = db_.isOpen();
  pg::Result r = db_.exec(begin);
  // A connection the server dropped since the last use (a restart): made
  // again, the write begins on the new one.
  if (!r.ok() && wasOpen && lost() && reconnect()) {
    if (readOnly_) return beginWrite(waitMs);
    r = db_.exec(begin);
  }
  if (!r.ok() || r.rows() == 0) {
    const Status s =
        r.ok() ? Status::error(Status::IO, QStringLiteral("the file's change count is missing")) : failed(r);
    if (db_.isOpen()) db_.exec(QStringLiteral("ROLLBACK"));
    return s.code() == Status::Busy ? Status::error(Status::Busy, QStringLiteral("the file is being changed by "
                                                                                 "another station"))
                                    : s;
  }
  generation_ = r.number(0, 0);
  return Status::ok();
}

Status PostgresBackend::commit() {
  if (held_ && db_.inTransaction()) {
    if (!inChange_) return Status::ok();
    inChange_ = false;
    const pg::Result r = db_.exec(QStringLiteral("RELEASE SAVEPOINT vs_change"));
    if (!r.ok()) return failed(r);
    ++ownChanges_;
    return Status::ok();
  }
  const pg::Result r = db_.exec(QStringLiteral("COMMIT"));
  if (!r.ok()) return failed(r);
  // COMMIT of a transaction that failed undoes it and says so.
  if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
    return Status::error(Status::IO, QStringLiteral("the change failed on the server and was undone"));
  ++ownChanges_;
  processCommits(commitsKey(), true);
  return Status::ok();
}

void PostgresBackend::rollback() {
  if (!db_.isOpen()) return;
  if (held_ && db_.inTransaction()) {
    // Only the change undoes itself; the held transaction goes on.
    if (inChange_) db_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT vs_change; RELEASE SAVEPOINT vs_change"));
    inChange_ = false;
    return;
  }
  if (db_.inTransaction()) db_.exec(QStringLiteral("ROLLBACK"));
}

Status PostgresBackend::release() {
  if (!held_ || !db_.inTransaction()) {
    held_ = inChange_ = false;
    return Status::error(Status::IO, QStringLiteral("the transaction had ended"));
  }
  held_ = inChange_ = false;
  const Status s = commit();
  if (!s) rollback();
  return s;
}

Status PostgresBackend::highestNumber(qint64* number) {
  *number = 0;
  const int rec = def().recordNumberField();
  const pg::Result r = db_.run(QStringLiteral("SELECT max(") + column(rec) + QStringLiteral(") FROM ") + table(), {});
  if (!r.ok()) return failed(r);
  if (r.rows() && !r.isNull(0, 0)) *number = r.number(0, 0);
  return Status::ok();
}

Status PostgresBackend::addNext(const QVariantList* values, qint64 limit, qint64* number) {
  // One statement: the highest number read and the next one added (the
  // file's lock, held since beginWrite, keeps other stations out between).
  const FileDef& d = def();
  const int rec = d.recordNumberField();
  QString columns, select;
  QVariantList params;
  for (int i = 0; i < int(d.fields.size()); ++i) {
    if (!values && i != rec) continue;
    columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + column(i);
    select += select.isEmpty() ? QString() : QStringLiteral(", ");
    if (i == rec) {
      select += QStringLiteral("n.next");
      continue;
    }
    const FieldDef& f = d.fields[size_t(i)];
    // Typed, as a value in a SELECT list is not typed by its column.
    select += f.isText()                  ? QStringLiteral("?::text")
              : f.type == FieldType::Real ? QStringLiteral("?::double precision")
                                          : QStringLiteral("?::bigint");
    params.push_back((*values)[i]);
  }
  params.push_back(limit);
  const pg::Result r = db_.run(
      QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + columns + QStringLiteral(") SELECT ") + select +
          QStringLiteral(" FROM (SELECT coalesce(max(") + column(rec) + QStringLiteral("), 0) + 1 AS next FROM ") +
          table() + QStringLiteral(") n WHERE n.next <= ? RETURNING ") + column(rec),
      params);
  if (!r.ok()) return failed(r);
  if (r.rows() == 0) return Status::error(Status::IO, QStringLiteral("no record number is left"));
  *number = r.number(0, 0);
  return Status::ok();
}

Status PostgresBackend::addNumber(qint64 number) {
  const pg::Result r = db_.run(QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") +
                                   column(def().recordNumberField()) + QStringLiteral(") VALUES (?)"),
                               {number});
  return r.ok() ? Status::ok() : failed(r);
}

Status PostgresBackend::addRecord(const QVariantList& values, qint64* rowidOut) {
  QString columns, marks;
  for (int i = 0; i < values.size(); ++i) {
    columns += (i ? QStringLiteral(", ") : QString()) + column(i);
    marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
  }
  const pg::Result r = db_.run(QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + columns +
                                   QStringLiteral(") VALUES (") + marks + QStringLiteral(") RETURNING ") + rowid(),
                               values);
  if (!r.ok()) return failed(r);
  *rowidOut = r.number(0, 0);
  return Status::ok();
}

Status PostgresBackend::writeFields(qint64 rowidValue, const std::vector<int>& fields, const QVariantList& values) {
  QString sql = QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET ");
  const int n = fields.empty() ? int(def().fields.size()) : int(fields.size());
  for (int k = 0; k < n; ++k)
    sql += (k ? QStringLiteral(", ") : QString()) + column(fields.empty() ? k : fields[size_t(k)]) +
           QStringLiteral(" = ?");
  sql += QStringLiteral(" WHERE ") + rowid() + QStringLiteral(" = ?");
  QVariantList all = values;
  all.push_back(rowidValue);
  const pg::Result r = db_.run(sql, all);
  if (!r.ok()) return failed(r);
  if (r.affected() == 0) return Status::error(Status::NotFound, QStringLiteral("the record is no longer in the file"));
  return Status::ok();
}

Status PostgresBackend::removeRecord(qint64 rowidValue) {
  const pg::Result r =
      db_.run(QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE ") + rowid() + QStringLiteral(" = ?"),
              {rowidValue});
  return r.ok() ? Status::ok() : failed(r);
}

// --- versions ----------------------------------------------------------------

qint64 PostgresBackend::dataVersion() {
  if (db_.isOpen() && !db_.inTransaction()) {
    for (const QString& file : db_.notifications())
      if (file == label()) ++othersChanges_;
    // The server went away: the list reads again (and the next read says so).
    if (db_.broken()) closeConnection();
  }
  // Each part only grows, so the sum moves whenever one of them does.
  return othersChanges_ + ownChanges_ + processCommits(commitsKey(), false);
}

Status PostgresBackend::readGeneration(qint64* generation) {
  *generation = 0;
  const pg::Result r = query(QStringLiteral("SELECT generation FROM _vs_files WHERE file = ?"), {label()});
  if (!r.ok()) return failed(r);
  if (r.rows()) *generation = r.number(0, 0);
  return Status::ok();
}

// A copy of a server's file is made by FileManager::backupTo through its
// records (Migrate.h), not by the backend.
Status PostgresBackend::backupTo(const QString&) {
  return Status::error(Status::Invalid, QStringLiteral("a file on a database server is copied by its records"));
}

}  // namespace

QString postgresDescription(const QString& uri) {
  pg::Target t;
  QString error;
  if (!pg::parseTarget(uri, &t, &error)) return QStringLiteral("Records: a database server (%1)").arg(error);
  const QString host = t.host.isEmpty() || t.host.startsWith(u'/') ? QStringLiteral("this computer") : t.host;
  return QStringLiteral("Records: database %1 on %2 (PostgreSQL)")
      .arg(t.database.isEmpty() ? QStringLiteral("(default)") : t.database, host);
}

std::unique_ptr<Backend> makePostgresBackend(FileId id, const StoreConfig& config) {
  return std::make_unique<PostgresBackend>(id, config);
}

}  // namespace vs
