#include "data/SqlText.h"

namespace vs::sqltext {

namespace {

struct Term {
  QString column;
  QString param;
  bool descending;
};

// "The rows after/before a bound" for an order, as SQL with parameters.
// For forward the rows that come after the bound in the order (inclusive
// when inclusive), else those before it. values: for a prefix of terms.
void seekCondition(const std::vector<Term>& terms, const std::vector<QVariant>& values, bool forward, bool inclusive,
                   bool rowComparison, QString* sql, QVariantList* params) {
  const size_t n = values.size();
  if (n == 0) return;
  auto op = [&](size_t i, bool strict) {
    const bool greater = (forward != terms[i].descending);  // ascending+forward -> greater
    if (strict) return greater ? QStringLiteral(" > ") : QStringLiteral(" < ");
    return greater ? QStringLiteral(" >= ") : QStringLiteral(" <= ");
  };
  bool oneWay = rowComparison && n > 1;
  for (size_t i = 1; oneWay && i < n; ++i) oneWay = terms[i].descending == terms[0].descending;
  if (oneWay) {
    QString left, right;
    for (size_t i = 0; i < n; ++i) {
      left += (i ? QStringLiteral(", ") : QString()) + terms[i].column;
      right += (i ? QStringLiteral(", ") : QString()) + terms[i].param;
      params->push_back(values[i]);
    }
    *sql = QStringLiteral("((") + left + QStringLiteral(")") + op(0, !inclusive) + QStringLiteral("(") + right +
           QStringLiteral("))");
    return;
  }
  // The first term as a range (so an index can serve it) ...
  QString s = QStringLiteral("(") + terms[0].column + op(0, n == 1 && !inclusive) + terms[0].param;
  params->push_back(values[0]);
  if (n > 1) {
    // ... then the whole lexicographic comparison.
    QString lex;
    for (size_t i = 0; i < n; ++i) {
      QString part;
      for (size_t j = 0; j < i; ++j) {
        part += terms[j].column + QStringLiteral(" = ") + terms[j].param + QStringLiteral(" AND ");
        params->push_back(values[j]);
      }
      const bool last = (i + 1 == n);
      part += terms[i].column + op(i, !(last && inclusive)) + terms[i].param;
      params->push_back(values[i]);
      lex += (i ? QStringLiteral(" OR (") : QStringLiteral("(")) + part + QStringLiteral(")");
    }
    s += QStringLiteral(" AND (") + lex + QStringLiteral(")");
  }
  s += QStringLiteral(")");
  *sql = s;
}

QString whereOf(const Dialect& d, const Condition* filter, QVariantList* params) {
  if (!filter || filter->sql.isEmpty()) return {};
  const Condition c = d.condition(*filter);
  *params += c.params;
  return QStringLiteral("(") + c.sql + QStringLiteral(")");
}

}  // namespace

QString selectList(const Dialect& d, const std::vector<int>& fields) {
  QString s = d.rowid();
  for (int f : fields) s += QLatin1Char(',') + d.column(f);
  return s;
}

QString page(const Dialect& d, const PageRequest& req, QVariantList* params, bool* backward) {
  using From = PageRequest::From;
  *backward = (req.from == From::End || req.from == From::Before || req.from == From::AtOrBefore);

  // The order with the row identity as the last term.
  std::vector<Term> terms;
  for (const SortTerm& t : req.order) terms.push_back({d.sortColumn(t.field), d.param(t.field), t.descending});
  const bool fullBound = req.bound.size() == req.order.size() && req.boundRecno > 0;
  std::vector<Term> seekTerms = terms;
  std::vector<QVariant> seekValues = req.bound;
  if ((req.from == From::After || req.from == From::Before) || fullBound) {
    seekTerms.push_back({d.rowid(), QStringLiteral("?"), false});
    seekValues.push_back(req.boundRecno);
  }

  QString where = whereOf(d, req.filter, params);
  if (req.from != From::Start && req.from != From::End) {
    QString seek;
    const bool inclusive = (req.from == From::AtOrAfter || req.from == From::AtOrBefore);
    if (req.from == From::AtOrBefore && !fullBound) {
      // Locator on a prefix, read backward: everything at or before the
      // prefix values, the rows equal to them included.
      seekCondition(seekTerms, seekValues, false, true, d.rowComparison(), &seek, params);
    } else {
      seekCondition(seekTerms, seekValues, !*backward, inclusive, d.rowComparison(), &seek, params);
    }
    if (!seek.isEmpty()) where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + seek;
  }
  QString sql = QStringLiteral("SELECT ") + selectList(d, req.fields) + QStringLiteral(" FROM ") + d.table();
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  sql += QStringLiteral(" ORDER BY ");
  for (const Term& t : terms)
    sql += t.column + ((t.descending != *backward) ? QStringLiteral(" DESC, ") : QStringLiteral(", "));
  sql += d.rowid() + (*backward ? QStringLiteral(" DESC") : QString());
  sql += QStringLiteral(" LIMIT ?");
  params->push_back(qint64(req.limit));
  return sql;
}

QString position(const Dialect& d, const SortOrder& order, const Condition* filter, QVariantList* params) {
  QString sql = QStringLiteral("SELECT ") + d.rowid() + QStringLiteral(" FROM ") + d.table();
  const QString where = whereOf(d, filter, params);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  sql += QStringLiteral(" ORDER BY ");
  for (const SortTerm& t : order)
    sql += d.sortColumn(t.field) + (t.descending ? QStringLiteral(" DESC, ") : QStringLiteral(", "));
  sql += d.rowid() + QStringLiteral(" LIMIT 1 OFFSET ?");
  return sql;
}

QString count(const Dialect& d, const Condition* filter, QVariantList* params) {
  QString sql = QStringLiteral("SELECT count(*) FROM ") + d.table();
  const QString where = whereOf(d, filter, params);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return sql;
}

QString findFirst(const Dialect& d, const KeyDef& k) {
  QString sql =
      QStringLiteral("SELECT ") + d.rowid() + QStringLiteral(" FROM ") + d.table() + QStringLiteral(" WHERE ");
  for (size_t i = 0; i < k.components.size(); ++i) {
    if (i) sql += QStringLiteral(" AND ");
    const int f = k.components[i].field;
    sql += d.sortColumn(f) + QStringLiteral(" = ") + d.param(f);
  }
  sql += QStringLiteral(" ORDER BY ") + d.rowid() + QStringLiteral(" LIMIT 1");
  return sql;
}

}  // namespace vs::sqltext
