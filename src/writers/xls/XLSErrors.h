// The errors the workbook writer raises: EcxExportData with the engine's
// message resources, and the writer's own resource for a grid that did not
// fit the worksheet.
#pragma once

#include <cstdint>

#include "export/core/ExportMessages.h"

namespace kv::xls {

// "%1" is the number of rows, "%2" the number of columns left out.
inline constexpr TcxResourceString scxWorkbookGridCut{"scxWorkbookGridCut",
                                                      "超出MS Excel工作表的范围, 有 %1 行和 %2 列未导出"};

// "%1" is the number of texts cut to the 32,767 characters a cell holds.
inline constexpr TcxResourceString scxWorkbookTextCut{"scxWorkbookTextCut",
                                                      "有 %1 个单元格的文本超过32767个字符, 只导出了前32767个字符"};

// scxWorkbookWrite: the container was asked for an impossible stream, or the
// stream came out other than computed.
[[noreturn]] void RaiseWorkbookWrite();
// scxInvalidCellDimension: a cell operation before the grid was defined.
[[noreturn]] void RaiseInvalidCellDimension();
// The report of a workbook written with cuts, as EcxExportData: scxWorkbookGridCut
// when ARows rows or ACols columns did not fit the worksheet, scxWorkbookTextCut
// when ATexts texts were cut (both, separated by "; ", when both happened).
[[noreturn]] void RaiseCutReport(int64_t ARows, int64_t ACols, int64_t ATexts);

}  // namespace kv::xls
