// The step locator and column-header sorting: what a typed character or a
// header click does to a list's position and order.
//
// locatorBound(): the value the locator field is set to for a typed
// character, or nothing when the list does not move: a text field takes the
// character in capitals (a descending text term takes the character followed
// by the highest character, so the list lands at or before every value that
// begins with it); a number field takes a typed digit as its value and
// ignores other characters; a character equal to the first character of the
// highlighted row's value (any case) does nothing. A sort order without a
// locator field has no locator (the caller does not ask).
//
// keyLocator(): the locator of a tab's order: the field a typed character
// is matched against and its direction in the key, or nothing when the order
// has no locator (no key, or a locator field that is not the key's first
// component: the list is positioned by a prefix of the order). Unset
// `locator` means the key's first component.
//
// headerSortClick(): the header sort after a click on a column's field:
// a plain click sorts by that column ascending, or reverses it when it is the
// only column sorted already; Ctrl+click adds it as a further column, or
// reverses it when already in the set; Shift+click clears the header sort.
#pragma once

#include <QChar>
#include <QVariant>
#include <optional>

#include "data/Dictionary.h"
#include "data/Store.h"

namespace vs {

std::optional<QVariant> locatorBound(const FieldDef& field, bool descending, QChar typed, const QVariant& highlighted);

std::optional<SortTerm> keyLocator(std::optional<KeyRef> key, std::optional<FieldRef> locator);

SortOrder headerSortClick(const SortOrder& current, int field, Qt::KeyboardModifiers modifiers);

}  // namespace vs
