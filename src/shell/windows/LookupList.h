// LookupList: a list window opened by a form to pick one record.
//
// A lookup is a ListConfig with a Select button and no update buttons, run
// with request Select on the caller's context. It opens on the record the
// form left in the lookup file's buffer (located by the current order's
// values of that record, which for a keyless order is its stored position),
// or on the first row when the buffer holds no record. A double-click, Enter,
// Select or the popup's "&Select" reads the highlighted record into the
// buffer and answers completed; Close or closing the window answers
// cancelled, and the caller takes nothing from the buffer (it holds the row
// highlighted last).
#pragma once

#include "shell/windows/ListWindow.h"

namespace vs::LookupList {

// The procedure body of a lookup list; the call's context has request Select.
inline ListWindow* open(const ListConfig& config, ProcedureCall call) {
  return ListWindow::open(config, std::move(call));
}

}  // namespace vs::LookupList
