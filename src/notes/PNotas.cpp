/*
 * Enters the personal notes list, form and report in the procedure table, so that callers reach
 * them by name.
 */
#include "notes/PNotas.h"

#include "Resources.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

namespace vs::notes {

void registerPNotas() {
  initResources();
  Procedures::define(QStringLiteral("BrowsePNotas"), [](ProcedureCall call) {
    // Built on the first call and kept, so later openings use the same configuration.
    static const ListConfig config = browsePNotasConfig();
    ListWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("UpdatePNotas"), [](ProcedureCall call) {
    static const FormConfig config = updatePNotasConfig();
    FormWindow::open(config, std::move(call));
  });
  defineReport(printPersonalBibleNotesConfig());
}

}  // namespace vs::notes
