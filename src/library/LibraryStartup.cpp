// The library's start-up: the writers' registrations handed to the engine.
#include "library/LibraryStartup.h"

#include "export/core/ExportEngine.h"
#include "writers/html/HTMLExportProvider.h"
#include "writers/text/TXTExportProvider.h"
#include "writers/xls/XLSExportProvider.h"
#include "writers/xml/XMLExportProvider.h"

namespace kv {

void StartKvPublic() {
  static const bool started = [] {
    SetExportProviderUnits({
        RegisterXLSExportProvider,   // kind 1
        RegisterHTMLExportProvider,  // kind 2
        RegisterTXTExportProvider,   // kind 4
        RegisterXMLExportProvider,   // kind 3
    });
    return true;
  }();
  (void)started;
}

namespace {

// Loading the library starts it, as the host expects of its units.
const struct TLibraryLoad {
  TLibraryLoad() { StartKvPublic(); }
} LibraryLoad;

}  // namespace

}  // namespace kv
