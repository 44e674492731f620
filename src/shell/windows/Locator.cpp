/*
 * Works out where a typed character or a header click leads and hands back plain values, a bound
 * or a sort order; the functions keep no state and do not touch the list themselves.
 */
#include "shell/windows/Locator.h"

#include <algorithm>

namespace vs {

std::optional<QVariant> locatorBound(const FieldDef& field, bool descending, QChar typed, const QVariant& highlighted) {
  if (!typed.isPrint()) return std::nullopt;
  const QString current = highlighted.toString();
  // Number fields pass through this test too: with 42 highlighted, typing 4 gives no bound, while
  // typing 5 goes on and gives 5.
  if (!current.isEmpty() && current.at(0).toUpper() == typed.toUpper()) return std::nullopt;
  if (field.isNumber()) {
    if (!typed.isDigit()) return std::nullopt;
    return QVariant(qint64(typed.digitValue()));
  }
  QString value(typed.toUpper());
  if (descending) value += QChar(0xFFFF);  // at or before every value that begins with it
  return QVariant(value);
}

std::optional<SortTerm> keyLocator(std::optional<KeyRef> key, std::optional<FieldRef> locator) {
  if (!key || key->def().components.empty()) return std::nullopt;
  const KeyComponent& first = key->def().components.front();
  if (locator && locator->index != first.field) return std::nullopt;
  return SortTerm{first.field, first.descending};
}

SortOrder headerSortClick(const SortOrder& current, int field, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ShiftModifier) return {};
  auto it = std::find_if(current.begin(), current.end(), [&](const SortTerm& t) { return t.field == field; });
  if (modifiers & Qt::ControlModifier) {
    SortOrder next = current;
    if (it == current.end())
      next.push_back({field, false});
    else
      next[size_t(it - current.begin())].descending = !it->descending;
    return next;
  }
  // With several sorted columns, a plain click on one of them drops the rest and starts ascending
  // again.
  if (current.size() == 1 && it != current.end()) return {SortTerm{field, !it->descending}};
  return {SortTerm{field, false}};
}

}  // namespace vs
