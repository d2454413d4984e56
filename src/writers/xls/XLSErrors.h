// The errors the workbook writer raises: EcxExportData with the engine's
// message resources, and the cut report shared with the .xlsx writer.
#pragma once

#include <cstdint>

#include "export/core/ExportMessages.h"
#include "writers/common/WorkbookCuts.h"

namespace kv::xls {

// scxWorkbookWrite: the container was asked for an impossible stream, or the
// stream came out other than computed.
[[noreturn]] void RaiseWorkbookWrite();
// scxInvalidCellDimension: a cell operation before the grid was defined.
[[noreturn]] void RaiseInvalidCellDimension();
// The shared cut report (WorkbookCuts.h).
[[noreturn]] inline void RaiseCutReport(int64_t ARows, int64_t ACols, int64_t ATexts) {
  RaiseWorkbookCutReport(ARows, ACols, ATexts);
}

}  // namespace kv::xls
