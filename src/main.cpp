/*
 * Passes the command line to runProgram, whose result becomes the exit code.
 */
#include "shell/Shell.h"

int main(int argc, char** argv) { return vs::runProgram(argc, argv); }
