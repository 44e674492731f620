/*
 * Registers the subsystem's procedures through the book lists' and notes' own functions.
 */
#include "notes/Notes.h"

#include "notes/BookLists.h"
#include "notes/PNotas.h"

namespace vs::notes {

void registerProcedures() {
  registerBookLists();
  registerPNotas();
}

}  // namespace vs::notes
