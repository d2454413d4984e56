// Start-up of the library: what loading it sets up before a host calls in.
#pragma once

namespace kv {

// Hands the grid pack the commands of its context menu items
// (RegisterGridMenuCommands).  Runs when the library is loaded; hosts that
// link the library's parts themselves call it before they build menus.
// Calling it again changes nothing.
void StartLibrary();

}  // namespace kv
