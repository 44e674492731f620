/*
 * Binds the names of the schedule's windows and its report to their configurations:
 * registerBStudy() stores a function for each window, run at each call by name, while the report
 * is handed over as a ready configuration.
 */
#include "study/BStudy.h"

#include "Resources.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/DialogWindow.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

namespace vs::study {

void registerBStudy() {
  initResources();
  Procedures::define(QStringLiteral("BibleStudy"), [](ProcedureCall call) {
    // Built at the first call and shared by later ones, so nothing in a configuration may depend
    // on a single call.
    static const ListConfig config = bibleStudyConfig();
    ListWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("UpdateBibleStudy"), [](ProcedureCall call) {
    static const FormConfig config = updateBibleStudyConfig();
    FormWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("DisplayBibleStudyNotes"), [](ProcedureCall call) {
    static const CardConfig config = displayBibleStudyNotesConfig();
    CardWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("GetBibleStudyDateRange"), [](ProcedureCall call) {
    static const DialogConfig config = getBibleStudyDateRangeConfig();
    DialogWindow::open(config, std::move(call));
  });
  defineReport(printBibleStudyConfig());
}

}  // namespace vs::study
