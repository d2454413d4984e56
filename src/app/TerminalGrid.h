// `kvpublic grid`: a grid shown full-screen in the terminal, with its
// context menu running the library's commands.
#pragma once

#include "app/Request.h"

namespace kv::app {

// Loads the data of ARequest, builds the form as the export does, gives its
// grid the export menu and shows it until the user quits.  Returns
// ExitBadArguments with a message on stderr when standard input or output
// is not a terminal; errors of loading are raised, errors of the menu's
// commands are shown in a message box and the grid goes on.
int RunGrid(const TExportRequest& ARequest);

}  // namespace kv::app
