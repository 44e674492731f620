// "mailto:" URLs for the user's mail program.
#include <QSet>

#include "contacts/Contacts.h"

namespace vs::contacts {

namespace {

// An address as it may stand in a mailto URL: every byte of its UTF-8 but
// the unreserved characters and "@" percent-encoded, so "&", "?", "=", ","
// and "+" stay part of the address and can neither start a header nor be
// read as a blank.
QByteArray encodedAddress(const QString& address) { return QUrl::toPercentEncoding(address.trimmed(), "@"); }

}  // namespace

QUrl mailtoUrl(const QString& address) {
  if (address.trimmed().isEmpty()) return QUrl();
  return QUrl::fromEncoded(QByteArrayLiteral("mailto:") + encodedAddress(address), QUrl::StrictMode);
}

QUrl mailtoBccUrl(const QStringList& addresses) {
  QByteArrayList encoded;
  QSet<QString> seen;
  for (const QString& a : addresses) {
    const QString address = a.trimmed();
    if (address.isEmpty() || seen.contains(address.toCaseFolded())) continue;
    seen.insert(address.toCaseFolded());
    encoded << encodedAddress(address);
  }
  if (encoded.isEmpty()) return QUrl();
  return QUrl::fromEncoded(QByteArrayLiteral("mailto:?bcc=") + encoded.join(','), QUrl::StrictMode);
}

}  // namespace vs::contacts
