// The program's wiring of the search index: the store gets the rich-text
// reader's plain text as its text extractor, and every write of the process
// goes into the index of its folder (followStore). Called once at start-up
// by the program and by the command-line programs that read the index.
#pragma once

#include "data/Messages.h"

namespace vs::search {

void installSearch(MessageSink& sink);

}  // namespace vs::search
