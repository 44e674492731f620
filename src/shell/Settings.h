// The settings windows: the list `Setup` and its form `UpdateSetup` over the
// one record of the Setup file, and the restart the list offers.
//
// `Setup` makes the record first when the file has none: inside one write
// transaction it counts the records and adds a blank one (record number 1)
// only when there are none, so two lists opening at once, in this program or
// another, leave one record. The form serves Change and View; Insert and
// Delete get their "Invalid Request" notice and write nothing.
//
// "&Close" on the list asks "Restart System" (No the default). Yes closes
// the frame as "E&xit" does, every changed form asking first; when a window
// stays open the restart is called off and the program runs on. Otherwise
// the restart is requested (platform/Restart.h); the frame's closing has
// ended the event loop, and the program entry starts the program's own
// executable again after its shutdown. The list's close box asks nothing.
#pragma once

#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"

namespace vs {

struct Environment;
class FileManager;

ListConfig setupListConfig();
FormConfig updateSetupConfig();

// Adds the blank settings record when the file holds none (see above).
// False when the file could not be read or written.
bool ensureSetupRecord(FileManager& file);

// Closes the frame as "E&xit" does and, when everything closed, writes the
// INI file and requests the restart. False when a window stayed open.
bool restartSystem(Environment& env);

// Defines Setup and UpdateSetup in the starter's table.
void registerSettingsProcedures();

}  // namespace vs
