// vellumstone-cli export FILE --memos rtf|html DIR: each formatted memo of
// a file as a document of its own.
//
// For every record in record order and every memo the forms edit with the
// rich-text editor that is not empty, DIR receives one file named
// "<File>-<record number, 14 digits>-<memo field>.rtf" (or .html):
// "PNotas-00000000000012-Notes.rtf". RTF memos are written as stored when
// they are plain ASCII markup, otherwise through our reader and writer; HTML
// comes from our writer, which other programs read with the lists and
// tables the program shows. DIR is made when missing; each file is written
// under a temporary name and renamed, so a failure leaves no partial file.
// Prints how many files it wrote. Exit codes: 0 done, 1 a file could not be
// written or the records not read, 2 bad usage (a file without formatted
// memos among them). Needs a QGuiApplication.
#pragma once

#include <QString>
#include <QStringList>

int runMemoExport(const QString& folder, const QStringList& args);
