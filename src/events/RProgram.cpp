/*
 * Ties the names of the religious events procedures to handlers that open the matching window with
 * the call they receive; the report is defined from its configuration alone.
 */
#include "events/RProgram.h"

#include "Resources.h"
#include "shell/windows/DialogWindow.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

namespace vs::events {

void registerRProgram() {
  initResources();
  Procedures::define(QStringLiteral("ReligiousProgram"), [](ProcedureCall call) {
    // Built at the first call and kept until the program ends, so later calls reuse the same
    // object.
    static const ListConfig config = religiousProgramConfig();
    ListWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("UpdReligiousWindow"), [](ProcedureCall call) {
    static const FormConfig config = updReligiousWindowConfig();
    FormWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("GetReligiousEventsDateRange"), [](ProcedureCall call) {
    static const DialogConfig config = getReligiousEventsDateRangeConfig();
    DialogWindow::open(config, std::move(call));
  });
  defineReport(printReligiousEventsConfig());
}

}  // namespace vs::events
