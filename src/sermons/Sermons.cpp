/*
 * Puts the two sermon windows and the report into the table from which procedures are started by
 * name. A window's configuration is built at its first start and reused by later ones; the
 * report's is built at registration.
 */
#include "sermons/Sermons.h"

#include "Resources.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

// The subsystem's picture lives in this static library: registered by a call.
static void initSermonsResources() { Q_INIT_RESOURCE(sermons); }

namespace vs::sermons {

void registerProcedures() {
  initResources();
  initSermonsResources();
  Procedures::define(QStringLiteral("Sermons"), [](ProcedureCall call) {
    static const ListConfig config = sermonsConfig();
    ListWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("UpdSermons"), [](ProcedureCall call) {
    static const FormConfig config = updSermonsConfig();
    FormWindow::open(config, std::move(call));
  });
  defineReport(printSermonsConfig());
}

}  // namespace vs::sermons
