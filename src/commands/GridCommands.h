// Start-up of the commands layer: hands the grid pack the commands its
// context menu items run.
#pragma once

namespace kv {

// Fills the grid menu command table (gridpack/GridMenu.h) with this layer's
// commands: the DBF, text, Excel, HTML, XML, Word and database exports and
// the totals.
// Called once by whoever starts the library or a host; calling it again
// changes nothing.
void RegisterGridMenuCommands();

}  // namespace kv
