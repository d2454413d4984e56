// Errors of the workbook writer.
#include "writers/xls/XLSErrors.h"

namespace kv::xls {

void RaiseWorkbookWrite() { RaiseExportError(scxWorkbookWrite); }

void RaiseInvalidCellDimension() { RaiseExportError(scxInvalidCellDimension); }

}  // namespace kv::xls
