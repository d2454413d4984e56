// The report of a workbook written with cuts, shared by the workbook writers
// (.xls and .xlsx): a grid larger than a worksheet is cut at its last row
// and column, a text longer than a cell holds is cut at 32,767 characters;
// the writer puts the file in place and then raises this report.
#pragma once

#include <cstdint>

#include "export/core/ExportMessages.h"

namespace kv {

// The most characters a workbook cell holds.
constexpr int64_t cxWorkbookMaxTextLength = 32767;

// "%1" is the number of rows, "%2" the number of columns left out.
inline constexpr TcxResourceString scxWorkbookGridCut{"scxWorkbookGridCut",
                                                      "超出MS Excel工作表的范围, 有 %1 行和 %2 列未导出"};

// "%1" is the number of texts cut to the 32,767 characters a cell holds.
inline constexpr TcxResourceString scxWorkbookTextCut{"scxWorkbookTextCut",
                                                      "有 %1 个单元格的文本超过32767个字符, 只导出了前32767个字符"};

// The report as EcxExportData: scxWorkbookGridCut when ARows rows or ACols
// columns did not fit the worksheet, scxWorkbookTextCut when ATexts texts
// were cut (both, separated by "; ", when both happened).
[[noreturn]] void RaiseWorkbookCutReport(int64_t ARows, int64_t ACols, int64_t ATexts);

}  // namespace kv
