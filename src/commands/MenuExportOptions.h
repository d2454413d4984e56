// What a host gives the export commands of the grid's menu for the run of
// one command: to be told the final target once it is known, and the
// export engine's progress while the file is written.
//
// The menu's commands take only the grid (the menu item's signature), so a
// host sets these around the click and restores the earlier ones after it,
// as it does with the outcome listener (ExportOutcome.h).
#pragma once

#include <functional>
#include <string>

#include "export/GridCustomExport.h"

namespace kv {

struct TMenuExportOptions {
  // The target after the extension was added and a replacement agreed to:
  // the file the command is about to write.
  std::function<void(const std::string& AFileName)> Started;
  // The engine's phases (records laid out, cells written, the file saved)
  // of the grid exports (text, workbook, HTML, XML); none: no reports.
  TcxExportProgressObserver Progress;
};

// Sets the options of the commands run from now on; returns the earlier ones.
TMenuExportOptions SetMenuExportOptions(TMenuExportOptions AOptions);

// The options the commands run with (empty ones unless a host set them).
const TMenuExportOptions& MenuExportOptions();

}  // namespace kv
