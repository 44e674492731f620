// Contacts as vCards: written as vCard 4.0 (RFC 6350), read from 4.0 and
// 3.0 (RFC 2426).
//
// A contact becomes N (surname; given name), FN (given name and surname, or
// when both are blank the e-mail address, code or a number), TEL typed work/voice,
// cell and work/fax, EMAIL, NOTE (the memo) and, for what no vCard property
// holds, X-VELLUMSTONE-CODE and X-VELLUMSTONE-TAG. Empty fields are left
// out. Reading maps the same properties back: N (or, when N names nobody,
// FN's last word as the surname, unless FN only repeats an address, code
// or number), the first TEL typed fax, the first typed cell,
// the first other one (a work number before the rest), the first EMAIL, every NOTE; other properties are ignored. A
// card that cannot be read (no END, another version, a line that is not a property, no name at all) is one record with
// its BEGIN line and the reason; reading goes on after it.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "exchange/RecordText.h"

namespace vs::exchange {

// One card, CRLF line ends, folded; values are the Contacts record's fields
// in field order.
QString vcard(const std::vector<QVariant>& contact);
// The cards of a text as Contacts records (no record numbers).
std::vector<TextRecord> readVCards(const QString& text);

}  // namespace vs::exchange
