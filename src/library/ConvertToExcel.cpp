// The exported function ConvertToExcel: target prompt, overwrite question,
// then the workbook entry point of the grid export engine.
#include "commands/ExportPrompt.h"
#include "commands/ExportTargets.h"
#include "export/GridExport.h"
#include "library/Exports.h"
#include "library/LibraryStartup.h"

using namespace kv;

extern "C" KV_EXPORT void KV_STDCALL ConvertToExcel(void* AGrid) {
  StartKvPublic();
  // Nothing about the grid is tested here: the prompt comes first, and the
  // entry point does nothing for a missing grid.
  std::string fileName;
  // On Yes the workbook writer replaces the old workbook.
  if (!AskExportTarget(*FindExportTarget("xls"), nullptr, fileName)) return;
  SaveGridAsXLS(fileName, static_cast<TcxGrid*>(AGrid), true, true, true, ExportFileExt(fileName));
}
