// vellumstone-cli scan: paper scanned into a PDF file without a window, by
// the program's own scanning code (the scan window's).
//
//   vellumstone-cli scan --list
//   vellumstone-cli scan [--device NAME] [--feeder] [--profile NAME] OUT.pdf [--dir DIR]
//
// --list prints the scanners SANE sees, one a line: name, tab, vendor and
// model. A scan uses the active scanner profile of DIR's "Quillmere.ini"
// (DIR: the current folder by default), or the one named; --device and
// --feeder override its scanner and its source (--feeder scans every page
// the feeder holds into the one file). OUT is written whole or not at all:
// a file that was there stays as it was unless the scan succeeds. Ctrl+C
// stops the scan. Exit codes: 0 written (the number of pages on standard
// output); 1 no scanner, a device or file error, or stopped (the cause on
// standard error); 2 bad usage.
#pragma once

#include <QStringList>

int runScan(const QStringList& args);
