// vellumstone-cli print: a report procedure run without windows.
//
//   vellumstone-cli print PROCEDURE [ARG...] --pdf FILE [--dir DIR]
//
// PROCEDURE is a report procedure's name (any case) as the report registry
// knows it; the ARGs are its parameters in order: a record number, or dates
// as YYYY/MM/DD. The report runs through the same engine as in the program
// (no output choice, no preview) and its pages are written to FILE, with
// ".PDF" appended to a name without extension. DIR is the working folder
// (default: the current folder). Needs a QGuiApplication (the offscreen
// platform will do). Exit codes: 0 written; 1 the store or the PDF writer
// failed (message on standard error), or FILE is read-only (it is left as
// it is; the program's save dialog would ask first); 2 bad usage, an unknown procedure,
// or an argument missing, extra or not of its kind; 3 no record passed ("There are no records available to process." on
// standard error). A failed run leaves no file at FILE.
#pragma once

#include <QStringList>

int runPrint(const QStringList& args);
