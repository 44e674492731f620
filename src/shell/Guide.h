// The user guide "Bible.Pdf": the program's help texts and a picture of each
// of its main windows, written by the report machinery as a PDF file with a
// table of contents and bookmarks.
//
// The chapters follow the frame's menu bar: every entry that starts a
// procedure which is defined and opens a window gets a chapter with the
// window's picture, the help text of that window and the help text of the
// form it calls (when the help table has them). Entries whose procedure is
// not defined, or opens no window, are left out, so windows added later
// appear without a change here. The pictures are taken of the real windows,
// opened on an empty scratch working folder (nothing of the user's is read
// or shown; a message gets its default answer and a dialog is cancelled,
// nobody being there to answer) under whatever platform the caller runs (the build and the
// command line use the offscreen one). Each chapter is one rich-text box of
// a report band (the pictures are memo pictures), paginated by the
// pre-renderer; the contents page lists each chapter's page and the PDF
// outline has one bookmark for each chapter, pointing at its heading.
//
// writeGuide() needs a QApplication and the procedures defined
// (registerAllProcedures). The file is written under a temporary name
// beside `path` and renamed over it; on failure nothing is left at `path`
// and the Status says why.
#pragma once

#include <QString>
#include <QStringList>

#include "data/Status.h"

namespace vs {

inline constexpr char kGuideTitle[] = "Vellumstone User Guide";

struct GuideChapter {
  QString title;      // "Bible Notes"
  QString procedure;  // "BrowsePNotas"; empty for the opening chapters
  int page = 0;       // 1-based page of its heading
};

// Writes the guide; `chapters`, when given, receives the chapters in order.
Status writeGuide(const QString& path, std::vector<GuideChapter>* chapters = nullptr);

// Copies the guide that came with the program into `folder` as "Bible.Pdf"
// when the folder has none (a fresh working folder): the one beside the
// executable (a build tree), else the installed one (share/vellumstone
// beside the bin folder). A guide already there, the user's own included,
// is never replaced; nothing is said when there is none to copy.
void provideGuide(const QString& folder);

}  // namespace vs
