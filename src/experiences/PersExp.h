// The personal experiences: the list PersonalExperienceNotes, the form
// UpdPersExp, the scan window WnScan2PDF and the one-experience report
// PrintPersonalExperience, all over the PersExp file.
//
// Every experience has its own scanned document: "Scan" + its record number
// + ".Pdf" in the scans folder (platform/ScansFolder.h). The form names it
// in PER:FileName each time it opens and the scan window writes it; both
// take the number from the record buffer of their own context, so a form
// opened elsewhere never changes the file another form scans into. Record
// numbers are given out again (a cancelled insert, the last record
// deleted), so a document never stays behind under a number: deleting an
// experience sets its document aside into the scans folder's "Deleted"
// folder, and a new experience whose document name is taken sets that file
// aside too, saying so, before the form names it. "&View Scan" hands only a
// name ending in ".pdf" to the document launcher.
#pragma once

#include <QString>

#include "data/RecordBuffer.h"
#include "shell/report/ReportProcedure.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"
#include "shell/windows/ScanWindow.h"

namespace vs::experiences {

ListConfig personalExperienceNotesConfig();
FormConfig updPersExpConfig();
ScanWindowConfig wnScan2PdfConfig();
ReportConfig printPersonalExperienceConfig();

// "Scan12.Pdf" for record 12.
QString scanFileName(qint64 recno);
// The scans folder with its separator at the end (the working folder when
// none is set), followed by scanFileName().
QString standardScanPath(qint64 recno);
// Does the name end in ".pdf" (any case)?
bool isPdfName(const QString& path);

// The report's heading: "Date: 2008/03/16 - Particulars: ...", cut to 55.
QString dateParticulars(const RecordBuffer& experience);

// Object names of the list's own widgets.
inline constexpr char kViewScanButton[] = "viewScan";
inline constexpr char kPrintButton[] = "printSelectedNotes";
inline constexpr char kNoScanNotice[] = "noScanNotice";
inline constexpr char kScanButton[] = "scan";

void registerPersExp();

}  // namespace vs::experiences
