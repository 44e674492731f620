// The SQL of ordered reads, shared by the store's backends.
//
// A backend spells its table, its columns and its row identity, and how a
// text field is ordered and compared (SQLite: the column, which declares the
// program's caseless collation; PostgreSQL: the column's caseless form in
// byte order). The builders return SQL with "?" for every value, in the
// order of *params; a backend that numbers its parameters renumbers them.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "data/Dictionary.h"
#include "data/Store.h"

namespace vs::sqltext {

class Dialect {
 public:
  virtual ~Dialect() = default;
  virtual const FileDef& def() const = 0;
  virtual QString table() const = 0;
  virtual QString column(int field) const = 0;  // as read and written
  // As ordered and compared in a key; a value compared with it is written
  // as param(field) (its caseless form where the backend needs one).
  virtual QString sortColumn(int field) const { return column(field); }
  virtual QString param(int /*field*/) const { return QStringLiteral("?"); }
  virtual QString rowid() const = 0;
  // A condition (FilterExpression's SQL) as the backend runs it.
  virtual Condition condition(const Condition& c) const { return c; }
  // The rows after a bound in an order whose terms all run one way are
  // asked for as one row comparison, "(a, b) > (?, ?)", which the server
  // seeks in the key's index (the spelled-out OR form is only a filter
  // after the first term's range there).
  virtual bool rowComparison() const { return false; }
};

// rowid first, then the fields.
QString selectList(const Dialect& d, const std::vector<int>& fields);
// The page of req (req.fields filled in); *backward: the rows come in
// reverse order and are to be turned round.
QString page(const Dialect& d, const PageRequest& req, QVariantList* params, bool* backward);
// The identity of the row at ? (the offset, the last parameter) in an order.
QString position(const Dialect& d, const SortOrder& order, const Condition* filter, QVariantList* params);
QString count(const Dialect& d, const Condition* filter, QVariantList* params);
// The identity of the first record with the key's components equal to ?s.
QString findFirst(const Dialect& d, const KeyDef& key);

}  // namespace vs::sqltext
