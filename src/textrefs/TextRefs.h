// The Bible text references: the list TextReferences, the form
// UpdTextReferences and the one-reference report PrintTextReferences, all
// over the TextRef file.
//
// The list shows the references in the order they were entered (record
// number), with their key words cut to 25 characters, the passage, and
// beside it the highlighted reference's text as formatted text in a
// read-only pane; "&Print Text Reference" prints the highlighted reference.
// The form edits one reference: the book typed or picked with the Old and
// New Testament lookups, the text in the rich-text editor with its toolbar;
// whenever it opens it copies the record number into the key record, which
// is saved with the record. The report prints the reference it is given,
// headed by its key words and its reference line. The configurations are
// plain values, so a test or the command line can read them;
// registerProcedures() defines the three procedures.
#pragma once

#include <QString>

#include "data/RecordBuffer.h"
#include "shell/report/ReportProcedure.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"

namespace vs::textrefs {

ListConfig textReferencesConfig();
FormConfig updTextReferencesConfig();
ReportConfig printTextReferencesConfig();

// The report's reference line: "John - Chapter   3 Verse/s 16-18" (the
// chapter right-aligned in three places), cut to 70 characters.
QString textReference(const RecordBuffer& ref);

// Object name of the list's print button.
inline constexpr char kPrintButton[] = "printTextReference";

// Defines the three procedures in the starter's table.
void registerProcedures();

}  // namespace vs::textrefs
