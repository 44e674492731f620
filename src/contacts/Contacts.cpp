/*
 * Connects the procedure names Contacts and UpdContacts to windows and registers the tagging
 * processes and reports. Windows are opened by name, so registration comes before any call.
 */
#include "contacts/Contacts.h"

#include "Resources.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

namespace vs::contacts {

void registerProcedures() {
  initResources();
  Procedures::define(QStringLiteral("Contacts"), [](ProcedureCall call) {
    // Built on the first call and reused by every later one.
    static const ListConfig config = contactsConfig();
    ListWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("UpdContacts"), [](ProcedureCall call) {
    static const FormConfig config = updContactsConfig();
    FormWindow::open(config, std::move(call));
  });
  defineProcess(tagAllConfig());
  defineProcess(untagAllConfig());
  defineReport(printSelectedContactConfig());
  defineReport(printTaggedContactsConfig());
}

}  // namespace vs::contacts
