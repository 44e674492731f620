// The contacts subsystem: the list Contacts and its form UpdContacts, the
// tagging processes TagAll and UntagAll, and the contact reports
// PrintSelectedContact and PrintTaggedContacts, all over the Contacts file.
//
// A contact is tagged when its tag holds ">" and untagged when it is blank;
// the tagged set lives in the file. F6 in the list toggles the highlighted
// contact's stored tag, the processes tag or untag every contact in one
// pass, and the tagged report prints the tagged contacts in order of entry.
// "&Send Email" and "E-&mail Tagged" open the user's own mail program on a
// new message through the document launcher (the program sends no mail):
// the URLs are built here, every address percent-encoded, so no address can
// add a header, a recipient or a body of its own. The configurations are
// plain values, so tests and the command line can read them;
// registerProcedures() defines the seven procedures.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "data/Status.h"
#include "shell/report/ProcessProcedure.h"
#include "shell/report/ReportProcedure.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"

namespace vs::contacts {

void registerProcedures();

ListConfig contactsConfig();
FormConfig updContactsConfig();
ProcessConfig tagAllConfig();
ProcessConfig untagAllConfig();
ReportConfig printSelectedContactConfig();
ReportConfig printTaggedContactsConfig();

// "mailto:" URLs: one message to `address`, or one with every address as
// Bcc (blank ones left out, each address once whatever its letter case).
// Invalid (empty) when no address is left.
QUrl mailtoUrl(const QString& address);
QUrl mailtoBccUrl(const QStringList& addresses);

// The F6 toggle on the list's highlighted contact: re-read by record
// number, ">" blanked and anything else made ">", written at once, the list
// read again on the same contact. A contact that can no longer be read
// (another window deleted it) is told, nothing is written and the list is
// read again.
void toggleTag(ListWindow& list);

// The e-mail addresses of the tagged contacts, in order of entry.
Status taggedAddresses(FileManager& file, QStringList* addresses);

// Object names of the list's own buttons and its hint line.
inline constexpr char kSendEmailButton[] = "sendEmail";
inline constexpr char kEmailTaggedButton[] = "emailTagged";
inline constexpr char kTagAllButton[] = "tagAll";
inline constexpr char kUntagAllButton[] = "untagAll";
inline constexpr char kPrintSelectedButton[] = "printSelected";
inline constexpr char kPrintTaggedButton[] = "printTagged";
inline constexpr char kHintLabel[] = "tagHint";

inline const QString kTagged = QStringLiteral(">");
inline const QString kTelephoneImage = QStringLiteral(":/images/contacts-telephone.gif");

}  // namespace vs::contacts
