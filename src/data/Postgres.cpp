/*
 * Wraps a libpq connection and its results for SQL written with "?" parameters. Connection::run()
 * and once() renumber the marks with numbered(), turn the values into text with valuePointers()
 * and return a Result; statusOf() maps that Result to the store's Status by its SQLSTATE. run()
 * keeps a prepared statement per SQL text for as long as the connection lives, while once()
 * prepares nothing. parseTarget() only takes a connection text apart and does not connect.
 */
#include "data/Postgres.h"

namespace vs::pg {

namespace {

// "?" -> "$1", "$2" ... outside quoted text and names.
QByteArray numbered(const QString& sql, int* count) {
  QString out;
  out.reserve(sql.size() + 16);
  QChar quote;
  int n = 0;
  // A quoted stretch ends at the same quote that began it, so a "?" inside is copied: a = ? AND b
  // = '?' becomes a = $1 AND b = '?' with a count of 1. A doubled quote closes and reopens the
  // stretch, which comes to the same.
  for (QChar c : sql) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u'?') {
      out += u'$' + QString::number(++n);
      continue;
    }
    out += c;
  }
  *count = n;
  return out.toUtf8();
}

QByteArray valueText(const QVariant& v, bool* null) {
  *null = false;
  switch (v.typeId()) {
    case QMetaType::UnknownType:
      *null = true;
      return {};
    case QMetaType::Bool:
      return v.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float:
      // Seventeen significant digits bring a double back unchanged.
      return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return QByteArray::number(v.toLongLong());
    default:
      // A null QString is sent as empty text, not as NULL; other types that are null become NULL.
      if (v.isNull() && v.typeId() != QMetaType::QString) {
        *null = true;
        return {};
      }
      return v.toString().toUtf8();
  }
}

// The values as text for libpq, nullptr for NULL; *texts holds them.
std::vector<const char*> valuePointers(const QVariantList& values, std::vector<QByteArray>* texts) {
  // The pointers lead into these byte arrays, so the caller must keep texts alive and unchanged
  // until libpq has returned. An empty array still gives a non-null pointer, which keeps empty
  // text apart from NULL.
  texts->assign(size_t(values.size()), QByteArray());
  std::vector<const char*> pointers(size_t(values.size()));
  for (int i = 0; i < values.size(); ++i) {
    bool null = false;
    (*texts)[size_t(i)] = valueText(values[i], &null);
    pointers[size_t(i)] = null ? nullptr : (*texts)[size_t(i)].constData();
  }
  return pointers;
}

}  // namespace

bool Result::ok() const {
  if (!r_) return false;
  const ExecStatusType s = PQresultStatus(r_.get());
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// libpq gives an empty string for NULL, so NULL reads as empty text here and as 0 in number().
QString Result::text(int row, int col) const {
  return QString::fromUtf8(PQgetvalue(r_.get(), row, col), PQgetlength(r_.get(), row, col));
}

qint64 Result::number(int row, int col) const { return QByteArray(PQgetvalue(r_.get(), row, col)).toLongLong(); }

// PQcmdTuples returns an empty string for a command that counts no rows, which becomes 0.
qint64 Result::affected() const { return r_ ? QByteArray(PQcmdTuples(r_.get())).toLongLong() : 0; }

QString Result::state() const {
  if (!r_) return {};
  // The field is missing when libpq itself raised the error, for example on a lost connection; the
  // state is then empty.
  const char* s = PQresultErrorField(r_.get(), PG_DIAG_SQLSTATE);
  return s ? QString::fromLatin1(s) : QString();
}

QString Result::error() const {
  if (!r_) return {};
  const char* primary = PQresultErrorField(r_.get(), PG_DIAG_MESSAGE_PRIMARY);
  // The primary message alone leaves out the severity and detail lines; the full text serves only
  // when the server sent no separate fields.
  if (primary) return QString::fromUtf8(primary);
  return QString::fromUtf8(PQresultErrorMessage(r_.get())).trimmed();
}

Connection::~Connection() { close(); }

bool Connection::open(const QString& uri, QString* error) {
  close();
  const QByteArray u = uri.toUtf8();
  // A server that does not answer (a station cut off from the network)
  // holds the caller at most kConnectTimeout seconds instead of the
  // system's TCP timeout of minutes. It stands before the URI, so that the
  // URI's own connect_timeout, and PGCONNECT_TIMEOUT, take its place.
  const QByteArray timeout =
      qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT") ? QByteArray::number(kConnectTimeout) : QByteArray();
  // Text goes both ways as UTF-8 whatever the client's locale says.
  const char* keys[] = {"connect_timeout", "dbname", "client_encoding", "application_name", nullptr};
  // These pointers borrow from timeout and u, which must outlive the connect call. libpq skips an
  // entry whose value is null. The final 1 has dbname read as a whole connection string, and the
  // encoding and application name, standing after it, override the URI's.
  const char* values[] = {timeout.isEmpty() ? nullptr : timeout.constData(), u.constData(), "UTF8", "vellumstone",
                          nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  // A failed attempt still returns a connection object that holds the error text, so the text is
  // read before close() frees it.
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    *error = conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("out of memory");
    close();
    return false;
  }
  // The server's notices ("already exists, skipping") are not the user's.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  return true;
}

void Connection::close() {
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  // Prepared statements belong to the server session and end with it; a name kept here would point
  // to nothing on the next connection.
  prepared_.clear();
}

bool Connection::inTransaction() const {
  if (!conn_) return false;
  const PGTransactionStatusType t = PQtransactionStatus(conn_);
  // A transaction that has failed still counts, since the server refuses further work in it until
  // it is rolled back.
  return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

// Sends the text as it stands: "?" is not renumbered here, and several statements may be joined by
// semicolons.
Result Connection::exec(const QString& sql) {
  if (!conn_) return Result();
  return Result(PQexec(conn_, sql.toUtf8().constData()));
}

Result Connection::run(const QString& sql, const QVariantList& values) {
  if (!conn_) return Result();
  // Looked up by the caller's own text with its "?" marks, so SQL that differs in a single blank
  // is prepared separately.
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    int count = 0;
    const QByteArray text = numbered(sql, &count);
    const QByteArray name = "vs" + QByteArray::number(++nextName_);
    Result r(PQprepare(conn_, name.constData(), text.constData(), count, nullptr));
    // A statement that fails to prepare is not remembered, so the next call with the same text
    // tries again under a new name.
    if (!r.ok()) return r;
    it = prepared_.emplace(sql, name).first;
  }
  std::vector<QByteArray> texts;
  const std::vector<const char*> pointers = valuePointers(values, &texts);
  return Result(
      PQexecPrepared(conn_, it->second.constData(), int(values.size()), pointers.data(), nullptr, nullptr, 0));
}

// Suits SQL whose text seldom repeats, since it adds nothing to the prepared statements. The
// parameter types are left to the server to infer.
Result Connection::once(const QString& sql, const QVariantList& values) {
  if (!conn_) return Result();
  int count = 0;
  const QByteArray text = numbered(sql, &count);
  std::vector<QByteArray> texts;
  const std::vector<const char*> pointers = valuePointers(values, &texts);
  return Result(
      PQexecParams(conn_, text.constData(), int(values.size()), nullptr, pointers.data(), nullptr, nullptr, 0));
}

QString Connection::errorText() const {
  return conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("not connected");
}

std::vector<QString> Connection::notifications() {
  std::vector<QString> out;
  // Takes in what has already arrived without waiting for more; a connection that fails here
  // yields an empty list.
  if (!conn_ || PQconsumeInput(conn_) == 0) return out;
  const int self = PQbackendPID(conn_);
  while (PGnotify* n = PQnotifies(conn_)) {
    // The server also delivers a session's own notifications back to it; they are dropped by
    // comparing the sender's process id.
    if (n->be_pid != self) out.push_back(QString::fromUtf8(n->extra));
    PQfreemem(n);
  }
  return out;
}

Status statusOf(const Result& r, const Connection& c) {
  if (r.ok()) return Status::ok();
  const QString state = r.state();
  // Without a result there is no error field to read, so the text comes from the connection, as it
  // does when the result's own text is empty.
  QString text = r.get() ? r.error() : c.errorText();
  if (text.isEmpty()) text = c.errorText();
  if (state == QLatin1String("23505")) return Status::error(Status::Duplicate, text);
  // Lock waits that ran out, deadlocks, serialisation failures.
  if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
    return Status::error(Status::Busy, text);
  // No right to change, or a server that only reads (a standby).
  if (state == QLatin1String("42501") || state == QLatin1String("25006")) return Status::error(Status::ReadOnly, text);
  // Also reached with an empty state, as when the connection broke before the server could answer.
  return Status::error(Status::IO, text);
}

bool parseTarget(const QString& uri, Target* target, QString* error) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &message);
  if (!options) {
    *error = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("the connection cannot be read");
    if (message) PQfreemem(message);
    return false;
  }
  *target = Target();
  // The array ends with an entry whose keyword is null. Options that were not given have no value
  // and leave the target's default in place.
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    const QString value = QString::fromUtf8(o->val);
    const QLatin1String key(o->keyword);
    // A host name wins over hostaddr in either order: hostaddr is taken only while host is empty,
    // and a later host replaces it.
    if (key == QLatin1String("host") || (key == QLatin1String("hostaddr") && target->host.isEmpty()))
      target->host = value;
    else if (key == QLatin1String("dbname"))
      target->database = value;
    else if (key == QLatin1String("user"))
      target->user = value;
    else if (key == QLatin1String("password") && !value.isEmpty())
      target->hasPassword = true;
  }
  PQconninfoFree(options);
  return true;
}

}  // namespace vs::pg
