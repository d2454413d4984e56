// The totals command of the grid's context menu ("合计"): footer summaries
// chosen from the columns' field types and captions.
#pragma once

#include <string>

namespace kv {

class TcxGrid;

// Ends quietly unless the grid's active view is a bound view (GridViews.h)
// with at least two columns.  Then it shows the view's footer, discards every
// footer summary item and adds: a count under column 0 labelled "合计"
// (DisplayText and Format), a count under column 1, and for each further
// column (hidden ones included) bound to a field of type integer, large
// integer, float, currency or BCD: the display format "#,##0" (integers) or
// "#,##0.00" (the others) on the field, and, unless the caption contains
// "价", "折扣", "序号" or "记录" (CaptionHasKeyword), a summary of the field:
// an average when the caption contains "率", else a sum.  Every column's
// header and footer text is centred.  A column from index 2 on that is bound
// to no field is skipped.  Running it again gives the same footer.
void GridSetTotals(TcxGrid* AGrid);

// Whether AKeyword counts as found in ACaption: its first occurrence starts
// after the caption's first byte (a caption that begins with the keyword
// does not count, even when the keyword comes again later).
bool CaptionHasKeyword(const std::string& ACaption, const std::string& AKeyword);

}  // namespace kv
