#include "shell/Shell.h"

#include <QApplication>

#include "notes/Notes.h"

namespace vs {

void registerAllProcedures() { notes::registerProcedures(); }

int runProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  registerAllProcedures();
  return 0;
}

}  // namespace vs
