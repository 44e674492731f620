#include "notes/Notes.h"

namespace vs::notes {

void registerProcedures() {}

}  // namespace vs::notes
