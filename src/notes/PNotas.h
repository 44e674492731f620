// The personal notes on Bible verses: the list BrowsePNotas, the form
// UpdatePNotas and the one-note report PrintPersonalBibleNotes, all over the
// PNotas file.
//
// The list shows book, chapter and verses (and the hidden record number) in
// three orders, one per tab, with the highlighted note's two memos beside it
// as formatted text in read-only panes; its "Print Selected Topic" button
// prints the highlighted note. The form edits one note, with the formatting
// toolbar on the note and the Old and New Testament book lookups beside the
// book. The report prints the note of the record number it is given, headed
// by its book, chapter and verses. The configurations are plain values, so a
// test or the command line can read them; registerPNotas() defines the three
// procedures.
#pragma once

#include <QString>

#include "data/RecordBuffer.h"
#include "shell/report/ReportProcedure.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"

namespace vs::notes {

ListConfig browsePNotasConfig();
FormConfig updatePNotasConfig();
ReportConfig printPersonalBibleNotesConfig();

// The report's heading line: "Romans - Chapter: 8 Verse: 28-30", cut to 60.
QString bookAndVerse(const RecordBuffer& note);

// Object names of the list's own widgets (the panes are named by their fields).
inline constexpr char kPrintButton[] = "printSelectedTopic";

void registerPNotas();

}  // namespace vs::notes
