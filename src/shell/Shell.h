// The program entry's work: start-up in order, the frame, shutdown.
#pragma once

class QStringList;

namespace vs {

// Defines every subsystem's procedures in the starter's table.
void registerAllProcedures();

// Runs the program: start-up, the frame Main, shutdown. Returns the exit code.
int runProgram(int argc, char** argv);

}  // namespace vs
