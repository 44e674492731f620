/*
 * Derives an experience's document path from its record number and registers the windows and the
 * report that work with it. The path is worked out afresh at each call, so it follows a change of
 * the scans folder.
 */
#include "experiences/PersExp.h"

#include <QDir>

#include "Resources.h"
#include "platform/ScansFolder.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

namespace vs::experiences {

QString scanFileName(qint64 recno) { return QStringLiteral("Scan%1.Pdf").arg(recno); }

QString standardScanPath(qint64 recno) {
  QString folder = platform::scansFolder();
  if (folder.isEmpty()) folder = QDir::currentPath();
  // Both separators are tested because Qt paths use "/" while the platform's own may differ; a
  // second one is not added.
  if (!folder.endsWith(u'/') && !folder.endsWith(QDir::separator())) folder += QDir::separator();
  return (folder + scanFileName(recno)).left(250);
}

bool isPdfName(const QString& path) { return path.trimmed().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); }

void registerPersExp() {
  initResources();
  Procedures::define(QStringLiteral("PersonalExperienceNotes"), [](ProcedureCall call) {
    // Built when the list is first opened and then shared by every later opening.
    static const ListConfig config = personalExperienceNotesConfig();
    ListWindow::open(config, std::move(call));
  });
  Procedures::define(QStringLiteral("UpdPersExp"), [](ProcedureCall call) {
    static const FormConfig config = updPersExpConfig();
    FormWindow::open(config, std::move(call));
  });
  defineScanWindow(wnScan2PdfConfig());
  defineReport(printPersonalExperienceConfig());
}

}  // namespace vs::experiences
