// vellumstone-cli convert: rich text from one format to another.
//
//   vellumstone-cli convert IN OUT
//
// The formats go by the files' extensions: .rtf (our RTF reader and writer),
// .html or .htm (read by QTextDocument::setHtml, written by vs::rtf::writeHtml,
// which other programs read with the program's list labels and tables), .txt
// (plain text, read as UTF-8, or code page 1252 when it is not valid UTF-8;
// written as UTF-8 by vs::rtf::writePlainText: list items after their labels,
// table rows as lines of tab-separated cells, pictures left out). .rtf to .rtf
// rewrites the file through our reader and writer. Needs a QGuiApplication (the offscreen platform will do; main
// selects it). Exit codes: 0 written; 1 IN cannot be read (missing, unreadable, or a .rtf file that holds no RTF) or
// OUT cannot be written, with a message on standard error; 2 bad usage or an unknown extension. A failed run leaves OUT
// as it was.
#pragma once

#include <QStringList>

int runConvert(const QStringList& args);
