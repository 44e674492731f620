// The program entry's work: start-up in order, the frame Main, shutdown.
//
// Start-up: the error manager (a DialogSink that ends the program after a
// fatal message), the INI file "Vellumstone.INI" in the working folder, the
// store of the first context, the networking trace, the program icon, the
// drag option, then the frame Main until it closes. Shutdown reverses what
// needs it: trace closing lines, drag option restored, INI file written and
// closed, the first context's store torn down.
//
// The working folder is $VELLUMSTONE_HOME, else ~/Vellumstone; it is created
// when missing and made the current directory, so relative names ("Bible.Pdf")
// are found there.
#pragma once

#include <QString>

namespace vs {

// Defines every subsystem's procedures in the starter's table.
void registerAllProcedures();

// The working folder as above (not created).
QString workingFolder();
// The INI file in a working folder.
QString iniFile(const QString& folder);

// Runs the program: start-up, the frame Main, shutdown. Returns the exit code.
int runProgram(int argc, char** argv);

}  // namespace vs
