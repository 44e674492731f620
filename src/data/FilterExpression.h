// Filter expressions: the system's own filter texts compiled into a store
// Condition.
//
// A filter names fields of one file with their prefix ("PNO:RecNumber"),
// bound locals by their names ("Loc:RRecNumber", "LOC:SDate"), string
// literals in single or double quotes (a doubled quote stands for itself)
// and number literals, joined by = <> < <= > >=, AND, OR, NOT and
// parentheses; keywords and names are matched without regard to case. The
// result is SQL text over the file's column names with every value, literal
// or local, as a bound "?" parameter: no value is ever spliced into the SQL.
// String values compared with a text field lose their trailing blanks, as
// the store keeps text fields. An empty filter compiles to an empty
// Condition (every record passes). Anything else that does not parse, or
// names a field of another file or an unbound local, is a programming error:
// compile() returns Status::Invalid with a text naming the filter and the
// place, and leaves *out untouched.
#pragma once

#include <QString>
#include <QVariant>
#include <map>

#include "data/Dictionary.h"
#include "data/Status.h"
#include "data/Store.h"

namespace vs {

// Named local values ("Loc:RRecNumber"), names matched without regard to case.
class Locals {
 public:
  void set(const QString& name, const QVariant& value) { values_[name.toUpper()] = value; }
  bool has(const QString& name) const { return values_.count(name.toUpper()) != 0; }
  // The value, or an invalid QVariant when the name is not bound.
  QVariant value(const QString& name) const {
    auto it = values_.find(name.toUpper());
    return it == values_.end() ? QVariant() : it->second;
  }
  QString text(const QString& name) const { return value(name).toString(); }

 private:
  std::map<QString, QVariant> values_;
};

namespace filter {

Status compile(const QString& text, FileId file, const Locals& locals, Condition* out);

}  // namespace filter
}  // namespace vs
