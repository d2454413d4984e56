// Start-up of the library: the grid menu's commands are hooked in when the
// library is loaded, as the original's units set themselves up on loading.
#include "library/LibraryStartup.h"

#include "commands/GridCommands.h"

namespace kv {

void StartLibrary() { RegisterGridMenuCommands(); }

namespace {

// Runs StartLibrary when the library (or a program linking this file) is
// loaded.  It only fills a table of function pointers, so the order against
// other files' initialisation does not matter.
const bool gStarted = (StartLibrary(), true);

}  // namespace

}  // namespace kv
