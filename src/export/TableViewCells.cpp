// TcxGridTableViewExport: merging of equal neighbouring cells, the cell pass
// that writes every export item to the provider, and the export of expanded
// details into a nested provider.
#include "export/GridExport.h"
#include "export/TableViewExport.h"
#include "gridpack/DataSummary.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableViewInfo.h"

namespace kv {

namespace {

// True only when the item's source is a record and that record is expanded; an item without a
// record counts as not expanded.
bool RecordExpanded(const TcxExportVisualItem& AItem) {
  TcxCustomGridRecord* record = AItem.SourceObject().AsRecord();
  return record && record->Expanded();
}

}  // namespace

// For each template of a column with CellMerging on, it gathers that column's items in creation
// order, which runs top to bottom, and joins runs of equal cells into their first cell.
void TcxGridTableViewExport::MergeColumnCells() {
  for (const TcxExportVisualItem& t : FCellTemplates) {
    TcxGridColumn* column = t.SourceObject().AsColumn();
    if (!column || !column->Options.CellMerging) continue;
    std::vector<TcxExportVisualItem*> cells;
    for (TcxExportVisualItem& item : FExportItems)
      if (item.ValueObject().AsColumn() == column) cells.push_back(&item);
    // A run of equal cells grows downwards and ends at the first cell that
    // does not merge, or below an expanded record (its details follow it).
    for (size_t i = 0; i < cells.size();) {
      size_t next = i + 1;
      // The first cell's own expansion is rejected inside TryMergeCells; this test stops a run
      // after a merged cell that is expanded. For example, with equal cells A, B, C where B is
      // expanded, A absorbs B, the run stops at C, and C starts its own run.
      while (next < cells.size() && !(next > i + 1 && RecordExpanded(*cells[next - 1])) &&
             TryMergeCells(*cells[i], *cells[next]))
        ++next;
      // A cell that did not merge starts the next run, and merged cells are never revisited.
      i = next;
    }
  }
}

bool TcxGridTableViewExport::TryMergeCells(TcxExportVisualItem& AFirst, TcxExportVisualItem& ANext) {
  // An item cannot merge with itself.
  if (&AFirst == &ANext) return false;
  TcxCustomGridRecord* first = AFirst.SourceObject().AsRecord();
  TcxCustomGridRecord* next = ANext.SourceObject().AsRecord();
  TcxGridColumn* column = AFirst.ValueObject().AsColumn();
  if (!first || !next || !column || first->Expanded()) return false;
  // ANext must sit directly below with the same left and right edges. AFirst's bottom grows with
  // each merge, so the next cell in a run must begin at the grown bottom.
  if (AFirst.CellBounds.Bottom != ANext.CellBounds.Top || AFirst.CellBounds.Left != ANext.CellBounds.Left ||
      AFirst.CellBounds.Right != ANext.CellBounds.Right)
    return false;
  Variant value1, value2;
  TcxCustomEditProperties* properties1 = nullptr;
  TcxCustomEditProperties* properties2 = nullptr;
  GetCellValue(first, column, value1, properties1);
  GetCellValue(next, column, value2, properties2);
  // Each value is compared together with its own edit properties, using the column's own merge
  // rule.
  if (!column->CompareValuesForCellMerging(first, properties1, value1, next, properties2, value2)) return false;
  // The first cell stretches over the absorbed one. WriteCells skips merged items before it tests
  // for hidden ones, so an absorbed cell is neither written nor treated as a detail holder.
  AFirst.CellBounds.Bottom = ANext.CellBounds.Bottom;
  ANext.IsHidden = true;
  ANext.IsMerged = true;
  return true;
}

void TcxGridTableViewExport::WriteCells() {
  TcxGridCustomExport::WriteCells();
  WriteRowOutline();
  const TcxCellArea whole = WholeGridRange();
  // Items are written once, in creation order: each block of them is freed
  // as soon as the pass has left it, so that the provider's cells grow while
  // the layout shrinks.
  for (size_t index = 0; index < FExportItems.size(); ++index) {
    // Whole blocks before the current index are freed, and items there must not be touched
    // afterwards. Merged runs are safe because their first cell precedes the cells it absorbed.
    if (index % TcxExportItemList::SmallBlockSize == 0) FExportItems.ReleaseBefore(index);
    TcxExportVisualItem& item = FExportItems[index];
    // Tested before the empty-bounds check, because ExportRowCells gives these items a zero-width
    // rectangle.
    if (item.ValueObject().Kind == TcxExportObjectRef::okRowCells) {
      WriteRowCells(item, whole);
      continue;
    }
    if (item.CellBounds.IsEmpty() || item.IsMerged) continue;
    // Only an expanded master row's placeholder exports a detail. A hidden header item writes
    // nothing.
    if (item.IsHidden) {
      auto* master = dynamic_cast<TcxGridMasterDataRow*>(item.SourceObject().AsRecord());
      if (master && master->Expanded()) ExportDetail(item);
      continue;
    }
    if (item.IsFill) {
      FillBounds(item.CellBounds, item.CellStyleIndex, GridLineSides(), clBtnShadow, item.CoveredFrom());
    } else if (TcxGridColumn* column = item.ValueObject().AsColumn()) {
      WriteItemArea(item.CellBounds, whole, column, item.SourceObject().AsRecord(), item.CellStyleIndex);
    } else if (const TcxDataSummaryItem* summary = item.ValueObject().AsSummaryItem()) {
      WriteValueArea(item.CellBounds, whole, item.CellValue(), item.CellStyleIndex, summary);
    } else {
      WriteValueArea(item.CellBounds, whole, Variant(item.Text()), item.CellStyleIndex);
    }
  }
}

void TcxGridTableViewExport::WriteRowCells(const TcxExportVisualItem& AItem, const TcxCellArea& AWhole) {
  TcxCustomGridRecord* record = AItem.SourceObject().AsRecord();
  size_t k = static_cast<size_t>(AItem.ValueObject().AsInteger());
  // The styles run from offset k in the order they were pushed in ExportRowCells, one per row-cell
  // template. For example, offset 12 with three templates uses styles 12, 13 and 14. k advances
  // even for an empty rectangle, so the styles stay aligned.
  for (size_t i : FRowCellTemplates) {
    const TcxExportVisualItem& t = FCellTemplates[i];
    const TRect r = TemplateRect(t, AItem.CellBounds.Top, AItem.CellBounds.Left);
    if (!r.IsEmpty()) WriteItemArea(r, AWhole, t.SourceObject().AsColumn(), record, FRowCellStyles[k]);
    ++k;
  }
}

// A nested exporter is built for the master's active detail view, laid out within this layout's
// bounds. The span of the placeholder row gets one merged style from the master's content params.
void TcxGridTableViewExport::ExportDetail(TcxExportVisualItem& AItem) {
  auto* master = dynamic_cast<TcxGridMasterDataRow*>(AItem.SourceObject().AsRecord());
  if (!master) return;
  TcxCustomGridView* detailView = master->ActiveDetailGridView();
  if (!detailView) return;
  std::unique_ptr<TcxCustomGridTableViewInfo> layout = CreateDetailViewInfo(detailView, LayoutInfo()->Bounds());
  std::unique_ptr<TcxGridCustomExport> detail =
      ExporterClassFor(detailView)->CreateForDetail(*this, detailView, layout.get());
  detail->Build();
  const TcxCellArea area = CellSpan(AItem.CellBounds);
  TcxViewParams params;
  TableView()->Styles()->GetContentParams(master, nullptr, params);
  const int style = FExportProvider->AddStyle(StyleFromParams(params, GridLineColor(), GridLineSides(), taLeftJustify));
  FExportProvider->ApplyMergedStyle(area.Left, area.Top, area.RowSpan(), area.ColSpan(), style);
  // The detail's cells are attached at the span's top-left only when it built cells and both
  // caches exist; otherwise the span keeps just the merged style.
  if (detail->BuiltCells() && FCellCache && detail->CellCache())
    FCellCache->PutCellCache(area.Left, area.Top, detail->CellCache());
}

}  // namespace kv
