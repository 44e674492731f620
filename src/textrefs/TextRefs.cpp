/*
 * Registers the pictures, then ties each procedure name to the list, form or report that it opens.
 */
#include "textrefs/TextRefs.h"

#include "Resources.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

// The subsystem's pictures live in this static library: registered by a call.
static void initTextRefsResources() { Q_INIT_RESOURCE(textrefs); }

namespace vs::textrefs {

void registerProcedures() {
  initResources();
  initTextRefsResources();
  Procedures::define(QStringLiteral("TextReferences"), [](ProcedureCall call) {
    // Built when the list is first opened and kept for the rest of the run, so later calls reuse
    // the same configuration.
    static const ListConfig config = textReferencesConfig();
    ListWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("UpdTextReferences"), [](ProcedureCall call) {
    static const FormConfig config = updTextReferencesConfig();
    FormWindow::open(config, std::move(call));
  });
  defineReport(printTextReferencesConfig());
}

}  // namespace vs::textrefs
