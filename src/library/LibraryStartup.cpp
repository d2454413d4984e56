// The library's start-up: the writers' registrations handed to the engine,
// and the grid menu's commands hooked into the grid pack.
#include "library/LibraryStartup.h"

#include "commands/GridCommands.h"
#include "export/core/ExportEngine.h"
#include "writers/csv/CSVExportProvider.h"
#include "writers/html/HTMLExportProvider.h"
#include "writers/text/TXTExportProvider.h"
#include "writers/xls/XLSExportProvider.h"
#include "writers/xlsx/XLSXExportProvider.h"
#include "writers/xml/XMLExportProvider.h"

namespace kv {

void StartKvPublic() {
  static const bool started = [] {
    SetExportProviderUnits({
        RegisterXLSExportProvider,   // kind 1
        RegisterHTMLExportProvider,  // kind 2
        RegisterTXTExportProvider,   // kind 4
        RegisterXMLExportProvider,   // kind 3
        RegisterCSVExportProvider,   // kind 5
        RegisterXLSXExportProvider,  // kind 6
    });
    RegisterGridMenuCommands();
    return true;
  }();
  (void)started;
}

namespace {

// Loading the library starts it, as the host expects of its units.  Both
// steps only fill tables of function pointers, so the order against other
// files' initialisation does not matter.
const struct TLibraryLoad {
  TLibraryLoad() { StartKvPublic(); }
} LibraryLoad;

}  // namespace

}  // namespace kv
