// Layout objects of table-kind views (formulas in TableViewInfo.h and
// docs/text-metrics.md).
#include "gridpack/TableViewInfo.h"

#include <algorithm>
#include <map>

#include "gridpack/DataController.h"
#include "gridpack/TableView.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/system/Exceptions.h"

namespace kv {

// Clamps a negative first record index to 0 and stores the bounds; the table view's Calculate runs
// this first, so both are set before its own metrics.
void TcxCustomGridTableViewInfo::Calculate(int AFirstRecordIndex, const TRect& ABounds) {
  FFirstRecordIndex = AFirstRecordIndex < 0 ? 0 : AFirstRecordIndex;
  FBounds = ABounds;
}

const TcxGridColumnHeaderViewInfo& TcxGridHeaderViewInfo::Items(int AIndex) const {
  // Any index outside 0 to Count() - 1 raises the list-index error, so the cast to size_t below
  // never sees a negative value.
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

TcxGridTableViewInfo::TcxGridTableViewInfo(const TcxGridTableView* AView) : TcxCustomGridTableViewInfo(AView) {}

const TcxGridTableView* TcxGridTableViewInfo::GridView() const {
  // The cast holds because the constructor only accepts a TcxGridTableView.
  return static_cast<const TcxGridTableView*>(TcxCustomGridTableViewInfo::GridView());
}

namespace {

// The most footer-positioned summaries that share one column.
int MaxFooterSummariesPerColumn(const TcxDataSummaryItems& AItems) {
  std::map<const TcxCustomGridTableItem*, int> perColumn;
  // Starting at 1 keeps one summary line even when no footer summary is linked to a column.
  int most = 1;
  for (int i = 0; i < AItems.Count(); ++i) {
    const TcxDataSummaryItem* item = AItems.Items(i);
    // Only column-linked summaries placed in the footer count; the pre-increment makes the
    // column's running count the candidate, e.g. three footer summaries on column A and one on B
    // give 3.
    if (item->ItemLink() && item->Position() == spFooter) most = std::max(most, ++perColumn[item->ItemLink()]);
  }
  return most;
}

}  // namespace

void TcxGridTableViewInfo::Calculate(int AFirstRecordIndex, const TRect& ABounds) {
  TcxCustomGridTableViewInfo::Calculate(AFirstRecordIndex, ABounds);
  const TcxGridTableView* view = GridView();
  const TcxGridTableOptionsView& options = view->OptionsView;
  TcxGridTableViewStyles* styles = view->Styles();
  TcxViewParams params;

  FGroupByBoxHeight = 0;
  if (options.GroupByBox) {
    styles->GetViewParams(TcxGridTableViewStyles::vsGroupByBox, nullptr, nullptr, params);
    // 4 pixels around the text plus 6 pixels on each side of the box; a 13-pixel font gives 13 + 4
    // + 12 = 29.
    FGroupByBoxHeight = TextHeight(*params.Font) + 4 + 2 * 6;
  }
  // A negative width in the options becomes 0.
  FIndicatorWidth = options.Indicator ? std::max(0, options.IndicatorWidth) : 0;
  // One level indent per grouped column, plus one more on a master view; two grouped columns on a
  // master view give 20 * 3 = 60.
  FFirstItemAdditionalWidth = LevelIndent() * (view->GroupedColumnCount() + (view->IsMaster() ? 1 : 0));

  const std::vector<TcxCustomGridTableItem*> columns = view->GetVisibleItems();
  FHeaderHeight = options.HeaderHeight;
  // Zero or less means automatic: the tallest header font of the visible columns plus 4.
  if (FHeaderHeight <= 0) {
    FHeaderHeight = 0;
    for (TcxCustomGridTableItem* column : columns) {
      styles->GetHeaderParams(static_cast<TcxGridColumn*>(column), params);
      FHeaderHeight = std::max(FHeaderHeight, TextHeight(*params.Font) + 4);
    }
    // Without visible columns the loop leaves 0, so the view's own font is used instead.
    if (columns.empty()) FHeaderHeight = TextHeight(view->Font()) + 4;
  }
  FDataRowHeight = options.DataRowHeight;
  // Same rule as the header height, but with each column's content font.
  if (FDataRowHeight <= 0) {
    FDataRowHeight = 0;
    for (TcxCustomGridTableItem* column : columns) {
      styles->GetContentParams(nullptr, column, params);
      FDataRowHeight = std::max(FDataRowHeight, TextHeight(*params.Font) + 4);
    }
    if (columns.empty()) FDataRowHeight = TextHeight(view->Font()) + 4;
  }
  FGroupRowHeight = options.GroupRowHeight;
  if (FGroupRowHeight <= 0) {
    styles->GetGroupParams(nullptr, 0, params);
    // Group rows leave 6 pixels around the text instead of 4.
    FGroupRowHeight = TextHeight(*params.Font) + 6;
  }
  // One footer font serves the whole view, not one per column.
  styles->GetFooterParams(nullptr, nullptr, -1, params);
  int lines = view->IsFooterMultiSummaries()
                  ? MaxFooterSummariesPerColumn(view->DataController()->Summary().FooterSummaryItems())
                  : 1;
  // Each summary line is text height plus 4, plus a 2-pixel frame top and bottom; two lines of a
  // 13-pixel font give 2 * 17 + 4 = 38.
  FFooterHeight = lines * (TextHeight(*params.Font) + 4) + 2 * 2;

  // Cleared because CalculateHeader appends, so a second Calculate does not add cells twice; cells
  // are built even when the header is hidden.
  FHeader.FItems.clear();
  FHeader.FVisible = options.Header;
  // The header starts below the group-by box, whose height is 0 when the box is off.
  CalculateHeader(ABounds.Top + FGroupByBoxHeight, ABounds);
}

TcxGridColumnHeaderViewInfo TcxGridTableViewInfo::MakeHeaderCell(TcxGridColumn* AColumn, const TRect& ABounds) const {
  TcxGridColumnHeaderViewInfo cell;
  cell.FColumn = AColumn;
  cell.FBounds = ABounds;
  cell.FText = AColumn->Caption();
  cell.FAlignmentHorz = AColumn->HeaderAlignmentHorz;
  // The cell takes the same header style parameters the header height was measured with.
  GridView()->Styles()->GetHeaderParams(AColumn, cell.FParams);
  return cell;
}

void TcxGridTableViewInfo::CalculateHeader(int ATop, const TRect& ABounds) {
  // The header cells, left to right, moved by the horizontal scroll position.
  const TcxGridTableView* view = GridView();
  const std::vector<TcxCustomGridTableItem*> columns = view->GetVisibleItems();
  // Cells start right of the indicator and shift left by the scroll position, so leading cells may
  // have negative x.
  int x = ABounds.Left + FIndicatorWidth - view->Controller()->LeftPos();
  FDataWidth = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    auto* column = static_cast<TcxGridColumn*>(columns[i]);
    // Only the first visible column carries the grouping and master indent.
    int width = column->Width() + (i == 0 ? FFirstItemAdditionalWidth : 0);
    FHeader.FItems.push_back(MakeHeaderCell(column, {x, ATop, x + width, ATop + FHeaderHeight}));
    x += width;
    // The data width sums the same widths as the cells, extra included, and ignores the scroll
    // position.
    FDataWidth += width;
  }
  // The area reaches at least the bounds' right edge, further when the columns are wider; bounds 0
  // to 500, indicator 12 and 600 pixels of columns at LeftPos 0 give a right of 612.
  FHeader.FBounds = {ABounds.Left + FIndicatorWidth, ATop, std::max(ABounds.Right, x), ATop + FHeaderHeight};
}

}  // namespace kv
