// TcxGridTableViewExport: group footers and the view footer, with their
// summary cells under the columns (several per column, one per line, with
// multi-summaries).
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "export/TableViewExport.h"
#include "gridpack/DataSummary.h"
#include "gridpack/Grid.h"
#include "gridpack/GridRecords.h"

namespace kv {

// Loop position i counts outward from the innermost group: for a data row at level 2, i = 0 asks
// for the footer of its own group and i = 2 for the outermost one, so footers come out innermost
// first, each indented by the levels left outside it (Level - i).
void TcxGridTableViewExport::ExportGroupFooters(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord) {
  for (int i = 0; i <= ARecord->Level(); ++i) {
    int level = i;
    if (HasGroupFooter(ARecord, level)) {
      // A group's footer folds with the group's records.
      NoteOutlineLevel(ATop, level + 1);
      // level now holds the group's own level, as HasGroupFooter turned it from a loop position.
      ExportGroupFooter(ATop, ALeft, level, ARecord->Level() - i, ARecord);
    }
  }
}

// Worked case, footers shown when needed: a record at level 2 with ALevel 0 checks whether the
// innermost group ends after it (next record's level below 2), takes GroupedColumns(1)'s option,
// and on success sets ALevel to 2 - 0 - 1 = 1.
bool TcxGridTableViewExport::HasGroupFooter(TcxCustomGridRecord* ARecord, int& ALevel) {
  const TcxGridTableView* view = TableView();
  const TcxGridGroupFootersMode mode = view->OptionsView.GroupFooters;
  bool result = false;
  if (mode == gfInvisible) return false;
  // With footers always visible, loop position 0 becomes -1, which is reserved for the footer of a
  // collapsed group row itself; every other position moves one level outward.
  if (mode == gfAlwaysVisible) --ALevel;
  const int level = ARecord->Level();
  if (ALevel >= 0 && ALevel < level) {
    bool endsGroup = ARecord->IsLast();
    if (!endsGroup) {
      TcxCustomGridRecord* next = view->ViewData()->Records(ARecord->Index() + 1);
      // The group at this position ends when the next record sits shallower than level - ALevel;
      // the last record ends every group it is in.
      endsGroup = next->Level() < level - ALevel;
    }
    const int columnIndex = level - 1 - ALevel;
    if (endsGroup && columnIndex < view->GroupedColumnCount())
      result = view->GroupedColumns(columnIndex)->Options.GroupFooters;
  }
  // A collapsed group row has no records shown after it, so in always-visible mode its own footer
  // is written right under it; for a row at level L, ALevel becomes L - (-1) - 1 = L.
  if (!result && mode == gfAlwaysVisible && ALevel == -1) {
    if (auto* row = dynamic_cast<TcxGridGroupRow*>(ARecord)) {
      TcxGridColumn* column = row->GroupedColumn();
      result = !row->Expanded() && column && column->Options.GroupFooters;
    }
  }
  if (result) ALevel = level - ALevel - 1;
  return result;
}

void TcxGridTableViewExport::ExportGroupFooter(int& ATop, int& ALeft, int ALevel, int AIndentCount,
                                               TcxCustomGridRecord* ARecord) {
  ALeft = 0;
  // Climbs from the record to the group row at ALevel; when the chain ends in a record that is not
  // a group row, nothing is written.
  TcxCustomGridRecord* record = ARecord;
  while (record && record->Level() > ALevel) record = record->ParentRecord();
  auto* row = dynamic_cast<TcxGridGroupRow*>(record);
  if (!row) return;
  const TcxDataGroupSummaryItems* items = nullptr;
  std::vector<Variant> values;
  if (row->GetGroupSummaryInfo(items, values) && items)
    ExportSummaryRow(ATop, ALeft, row, AIndentCount, ALevel, items, values, false);
}

void TcxGridTableViewExport::ExportFooter(int& ATop, int& ALeft) {
  if (!TableView()->OptionsView.Footer) return;
  const TcxDataSummaryItems& items = TableView()->DataController()->Summary().FooterSummaryItems();
  // The view footer passes no values: ExportSummaryRow reads them from FooterSummaryValues, and
  // ALevel -1 with a null record selects the footer styles rather than a group footer's.
  ExportSummaryRow(ATop, ALeft, nullptr, 0, -1, &items, {}, true);
}

bool TcxGridTableViewExport::MultiSummaries(bool AIsFooter) const {
  return AIsFooter ? TableView()->IsFooterMultiSummaries() : TableView()->IsGroupFooterMultiSummaries();
}

// Counts footer-positioned summaries even when they are linked to no column; those are never
// placed, so they only keep the placement loop running to its end.
int TcxGridTableViewExport::FooterSummaryCount(const TcxDataSummaryItems* AItems) {
  if (!AItems) return 0;
  int count = 0;
  for (int k = 0; k < AItems->Count(); ++k)
    if (AItems->Items(k)->Position() == spFooter) ++count;
  return count;
}

// For footer summaries linked as column A, A, A, B this gives 3, the number of lines a
// multi-summary footer needs; null items or no linked summaries give 1.
int TcxGridTableViewExport::MaxSummariesPerColumn(const TcxDataSummaryItems* AItems) {
  if (!AItems) return 1;
  std::map<const TcxCustomGridTableItem*, int> perColumn;
  int most = 1;
  for (int k = 0; k < AItems->Count(); ++k) {
    TcxDataSummaryItem* item = AItems->Items(k);
    if (item->Position() != spFooter || !item->ItemLink()) continue;
    most = std::max(most, ++perColumn[item->ItemLink()]);
  }
  return most;
}

TRect TcxGridTableViewExport::SummaryCellRect(int ATemplateIndex, int ALine, bool AIsFooter,
                                              const TRect& AFooterRect) const {
  const TRect& t = FCellTemplates[static_cast<size_t>(ATemplateIndex)].CellBounds;
  TRect r;
  r.Left = std::max(t.Left, AFooterRect.Left);
  r.Right = std::min(t.Right, AFooterRect.Right);
  r.Top = (t.Top / FBaseRowHeight + ALine) * FBaseRowHeight + AFooterRect.Top;
  // Multi-summaries stack one-row cells; otherwise a cell is as tall as its template, at least one
  // base row.
  r.Bottom = r.Top + FBaseRowHeight * (MultiSummaries(AIsFooter) ? 1 : std::max(1, t.Height() / FBaseRowHeight));
  return r;
}

void TcxGridTableViewExport::ExportSummaryRow(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord, int AIndentCount,
                                              int ALevel, const TcxDataSummaryItems* ASummaryItems,
                                              const std::vector<Variant>& AValues, bool AIsFooter) {
  TcxGridTableView* view = TableView();
  const bool multi = MultiSummaries(AIsFooter);
  // Without multi-summaries the footer copies the record layout's line count, so each summary cell
  // lines up with its column's cell template.
  const int lines = multi ? MaxSummariesPerColumn(ASummaryItems) : FLineCount;
  const int bottom = ATop + CheckedRowHeight(ATop, int64_t{lines} * FBaseRowHeight);
  // AIndentCount counts the group levels left of the footer; the indent cells are drawn for levels
  // 0 to AIndentCount - 1 with no expand button, and the summary area starts where they end.
  if (AIndentCount != 0) ALeft = ExportIndent(ATop, bottom - ATop, ARecord, false, AIndentCount - 1);
  const TRect footerRect{ALeft, ATop, FDataWidth, bottom};
  auto* row = dynamic_cast<TcxCustomGridRow*>(ARecord);
  TcxViewParams params;
  view->Styles()->GetFooterParams(row, nullptr, ALevel, params);
  // The fill is created before the summary cells so that, written in creation order, the cells
  // overwrite it.
  AddTextItem(footerRect, std::string(), true, clDefault, 0, taLeftJustify, params);
  // footerRect keeps the old top, so SummaryCellRect still places cells inside this footer.
  ATop = bottom;

  int remaining = FooterSummaryCount(ASummaryItems);
  const TColor borderColor = FGridControl ? FGridControl->LookAndFeel.FooterBorderColor() : clBtnShadow;
  // The footer summaries of each column, in their order (one pass over the
  // summaries rather than one per column).
  std::unordered_map<const TcxCustomGridTableItem*, std::vector<int>> summariesOf;
  for (int k = 0; k < ASummaryItems->Count(); ++k) {
    TcxDataSummaryItem* item = ASummaryItems->Items(k);
    if (item->ItemLink() && item->Position() == spFooter) summariesOf[item->ItemLink()].push_back(k);
  }
  // Summaries are placed column by column in template order; the loop stops as soon as every
  // footer summary has been counted off.
  for (size_t ti = 0; ti < FCellTemplates.size() && remaining > 0; ++ti) {
    TcxGridColumn* column = FCellTemplates[ti].SourceObject().AsColumn();
    if (!column) continue;
    auto summaries = summariesOf.find(static_cast<const TcxCustomGridTableItem*>(column));
    if (summaries == summariesOf.end()) continue;
    int line = 0;
    for (int k : summaries->second) {
      TcxDataSummaryItem* item = ASummaryItems->Items(k);
      TcxViewParams cellParams;
      view->Styles()->GetFooterCellParams(row, column, ALevel, item, cellParams);
      Variant value;
      // A group footer's values come in AValues by summary index; a missing entry is written as
      // null.
      if (AIsFooter)
        value = view->DataController()->Summary().FooterSummaryValues(k);
      else
        value = static_cast<size_t>(k) < AValues.size() ? AValues[static_cast<size_t>(k)] : Variant::Null();
      TcxExportVisualItem* cell = AddTextItem(SummaryCellRect(static_cast<int>(ti), line, AIsFooter, footerRect),
                                              item->FormatValue(value, true), false, borderColor, cxBorderSidesAll,
                                              column->FooterAlignmentHorz, cellParams);
      // A numeric value also goes out natively, converted through the column's properties when the
      // summary has no format of its own, otherwise unchanged.
      if (FNativeValues && VarIsNumeric(value)) {
        cell->SetValueObject(TcxExportObjectRef::SummaryItem(item));
        if (item->Format.empty()) {
          Variant native;
          ConvertNativeValue(column->GetProperties(), column, native, value);
          cell->SetCellValue(native);
        } else {
          cell->SetCellValue(value);
        }
      }
      --remaining;
      ++line;
      // Without multi-summaries only the first footer summary of each column is written.
      if (!multi) break;
    }
  }
}

}  // namespace kv
