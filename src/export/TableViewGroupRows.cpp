// TcxGridTableViewExport: group rows, as one text across the row or with
// their summaries laid out along the columns.
#include <algorithm>

#include "export/TableViewExport.h"
#include "gridpack/DataSummary.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableViewInfo.h"
#include "platform/graphics/TextMetrics.h"

namespace kv {

namespace {

// The group row's caption with its grouped column's OnGetDisplayText.
std::string DisplayedCaption(TcxGridGroupRow* ARow, std::string AText) {
  // The grouped column's OnGetDisplayText may rewrite the text; with no grouped column or no
  // handler the text comes back as given.
  if (TcxGridColumn* column = ARow->GroupedColumn())
    if (column->OnGetDisplayText) column->OnGetDisplayText(column, ARow, AText);
  return AText;
}

}  // namespace

void TcxGridTableViewExport::ExportGroupRow(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord) {
  auto* row = static_cast<TcxGridGroupRow*>(ARecord);
  const int height = CheckedRowHeight(ATop, TableViewInfo()->GroupRowHeight());
  TRect r{0, ATop, FDataWidth, ATop + height};
  // The indent cells, with the expand button, take the left of the row; the row's fill and text
  // start where they end.
  r.Left = ExportIndent(ATop, height, ARecord, true, -1);
  ALeft = r.Left;
  TcxViewParams params;
  TableView()->Styles()->GetGroupParams(ARecord, ARecord->Level(), params);
  // The fill comes first so the caption or summary cells written after it overwrite it.
  AddTextItem(r, std::string(), true, clDefault, 0, taLeftJustify, params);

  const TcxDataGroupSummaryItems* items = nullptr;
  std::vector<Variant> values;
  // Summaries along the columns need both the view's setting and group summary info; otherwise the
  // row is one text cell across its whole width.
  if (AlignsGroupSummaries() && row->GetGroupSummaryInfo(items, values) && items) {
    FGroupSummaryCells.clear();
    for (int k = 0; k < items->Count(); ++k) AddGroupSummaryCell(row, r, params, *items, values, k);
    ArrangeGroupSummaries(row, r, params, *items);
    // The pieces keep the grid's horizontal lines but drop left and right sides, so no vertical
    // lines split the group row.
    const TcxBorderSides sides = GridLineSides() & static_cast<TcxBorderSides>(~(cxBorderSideLeft | cxBorderSideRight));
    for (const auto& cell : FGroupSummaryCells) {
      TcxExportVisualItem* item = AddTextItem(cell->SummaryBounds, cell->SummaryText, false, GridLineColor(), sides,
                                              taLeftJustify, cell->SummaryParams);
      // Cells that ArrangeGroupSummaries joined or gave the caption have a null value, so only a
      // cell holding one summary gets a native value.
      if (FNativeValues && !cell->SummaryValue.IsEmptyOrNull()) {
        item->SetValueObject(TcxExportObjectRef::SummaryItem(cell->SourceItem));
        item->SetCellValue(cell->SummaryValue);
      }
    }
    FGroupSummaryCells.clear();
  } else {
    AddTextItem(r, DisplayedCaption(row, row->DisplayText()), false, GridLineColor(), GridLineSides(), taLeftJustify,
                params);
  }
  ATop += height;
}

TRect TcxGridTableViewExport::ColumnSpan(const TRect& ABounds, TcxGridColumn* AColumn) const {
  TRect r = ABounds;
  // Narrows the row to the column's template horizontally; with no template the cell spans the
  // row's bounds.
  if (const TcxExportVisualItem* t = ColumnTemplate(AColumn)) {
    r.Left = std::max(r.Left, t->CellBounds.Left);
    r.Right = std::min(r.Right, t->CellBounds.Right);
  }
  return r;
}

void TcxGridTableViewExport::AddGroupSummaryCell(TcxGridGroupRow* ARow, const TRect& ARowRect,
                                                 const TcxViewParams& ARowParams, const TcxDataSummaryItems& AItems,
                                                 const std::vector<Variant>& AValues, int AIndex) {
  TcxDataSummaryItem* item = AItems.Items(AIndex);
  auto* tableItem = dynamic_cast<TcxGridTableSummaryItem*>(item);
  TcxGridColumn* column = tableItem ? tableItem->Column() : dynamic_cast<TcxGridColumn*>(item->ItemLink());
  // A summary of a column that is not shown is dropped, not moved to the caption.
  if (column && VisibleIndexOf(column) < 0) return;
  const Variant value =
      static_cast<size_t>(AIndex) < AValues.size() ? AValues[static_cast<size_t>(AIndex)] : Variant::Null();
  std::string text = item->FormatValue(value, false);
  // Only group-positioned summaries with some text make a cell; an empty formatted value makes
  // none.
  if (item->Position() != spGroup || text.empty()) return;
  auto cell = std::make_unique<TcxExportGroupSummaryItem>();
  cell->SummaryColumn = column && VisibleIndexOf(column) >= 0 ? column : nullptr;
  if (cell->SummaryColumn) {
    TcxViewParams params;
    TableView()->Styles()->GetGroupSummaryParams(ARow, column, item, params);
    // Text styling comes from the summary, but colour and bitmap from the row, so the cell's
    // background matches the row fill under it.
    params.Color = ARowParams.Color;
    params.Bitmap = ARowParams.Bitmap;
    cell->SummaryParams = params;
  } else {
    cell->SummaryParams = ARowParams;
  }
  cell->SummaryBounds = ColumnSpan(ARowRect, cell->SummaryColumn);
  cell->SummaryText = std::move(text);
  cell->SourceItem = item;
  cell->SummaryValue = value;
  cell->SummaryIndex = AIndex;
  FGroupSummaryCells.push_back(std::move(cell));
}

void TcxGridTableViewExport::ArrangeGroupSummaries(TcxGridGroupRow* ARow, const TRect& ARowRect,
                                                   const TcxViewParams& ARowParams,
                                                   const TcxDataGroupSummaryItems& AItems) {
  auto& cells = FGroupSummaryCells;
  // Cells without a column first, then by the column's visible index, cells
  // of one column by their summary's index.
  auto SummaryCellBefore = [this](const std::unique_ptr<TcxExportGroupSummaryItem>& A,
                                  const std::unique_ptr<TcxExportGroupSummaryItem>& B) {
    const int a = VisibleIndexOf(A->SummaryColumn), b = VisibleIndexOf(B->SummaryColumn);
    if (a != b) return a < b;
    return A->SummaryIndex < B->SummaryIndex;
  };
  // Stable, so cells of equal place keep their order; the caption cell inserted below has
  // SummaryIndex -1 and stays ahead of its peers.
  std::stable_sort(cells.begin(), cells.end(), SummaryCellBefore);
  // Summaries of one column share a cell.
  const TcxDataGroupSummaryItems& items = AItems;
  for (size_t i = 0; i + 1 < cells.size();) {
    // Adjacent cells of one column are joined, for example "Sum=10" and "Count=3" with separator
    // "," become "Sum=10, Count=3"; the joined cell loses its native value.
    if (cells[i]->SummaryColumn == cells[i + 1]->SummaryColumn) {
      cells[i]->SummaryText += items.Separator + " " + cells[i + 1]->SummaryText;
      cells[i]->SummaryValue = Variant::Null();
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
  // The caption: summaries without a column follow it in one cell.
  const std::string caption = ARow->DisplayCaption();
  // Summaries without a column sit at the front after sorting and are wrapped in BeginText and
  // EndText after the caption; otherwise the caption gets a cell of its own spanning the row.
  if (!cells.empty() && !cells[0]->SummaryColumn) {
    cells[0]->SummaryText = caption + items.BeginText + cells[0]->SummaryText + items.EndText;
    cells[0]->SummaryValue = Variant::Null();
  } else {
    auto cell = std::make_unique<TcxExportGroupSummaryItem>();
    // OnGetDisplayText is applied only when the caption stands alone, with no summary cells.
    cell->SummaryText = cells.empty() ? DisplayedCaption(ARow, caption) : caption;
    cell->SummaryParams = ARowParams;
    cell->SummaryBounds = ARowRect;
    cells.insert(cells.begin(), std::move(cell));
  }
  std::stable_sort(cells.begin(), cells.end(), SummaryCellBefore);
  // Each cell ends where the next begins; the caption cell is as wide as its
  // text, and a summary cell it would cover starts after it.
  for (size_t i = 0; i + 1 < cells.size();) {
    TcxExportGroupSummaryItem& cell = *cells[i];
    TcxExportGroupSummaryItem& next = *cells[i + 1];
    const bool caption0 = i == 0 && !cell.SummaryColumn;
    if (caption0) {
      const TFont& font = cell.SummaryParams.Font ? *cell.SummaryParams.Font : DefaultFont();
      // The caption cell is cut to its text width plus 6 pixels; a row left of 40 and a text 80
      // wide give a right edge of 126.
      cell.SummaryBounds.Right = cell.SummaryBounds.Left + TextWidth(font, cell.SummaryText) + 6;
    }
    // A summary cell starting at or before the caption, such as that of the first column, is
    // pushed to start after it; any other cell is cut where the next one begins.
    if (caption0 && next.SummaryBounds.Left <= cell.SummaryBounds.Left)
      next.SummaryBounds.Left = cell.SummaryBounds.Right;
    else
      cell.SummaryBounds.Right = std::min(cell.SummaryBounds.Right, next.SummaryBounds.Left);
    // A cell left with no width is removed without advancing i, so its successor is paired with
    // the cell before it; the last cell keeps its right edge.
    if (cell.SummaryBounds.Left >= cell.SummaryBounds.Right)
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

}  // namespace kv
