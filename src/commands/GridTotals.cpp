// The totals command: footer summaries, numeric display formats, centred
// headers and footers.
#include "commands/GridTotals.h"

#include "commands/GridViews.h"
#include "gridpack/DBBandedTableView.h"
#include "gridpack/DataSummary.h"
#include "platform/data/DB.h"
#include "platform/data/DBFields.h"

namespace kv {

bool CaptionHasKeyword(const std::string& ACaption, const std::string& AKeyword) {
  size_t at = ACaption.find(AKeyword);
  return at != std::string::npos && at > 0;
}

namespace {

// The display format of the numeric field types that get totals; nullptr
// for every other type (such columns are left alone).
const char* TotalsDisplayFormat(TFieldType AType) {
  switch (AType) {
    case ftInteger:
    case ftLargeint:
      return "#,##0";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return "#,##0.00";
    default:
      return nullptr;
  }
}

// Captions of columns that get no summary: prices, discounts, serial
// numbers, record numbers.
const char* const kNoSummaryKeywords[] = {"价", "折扣", "序号", "记录"};

TcxGridDBTableSummaryItem* AddFooterItem(TcxDataSummaryItems& AItems, TcxGridColumn* AColumn, TcxSummaryKind AKind) {
  auto* item = static_cast<TcxGridDBTableSummaryItem*>(AItems.Add());
  item->SetColumn(AColumn);
  item->Kind = AKind;
  return item;
}

}  // namespace

void GridSetTotals(TcxGrid* AGrid) {
  TcxGridDBBandedTableView* view = BoundGridView(AGrid);
  if (!view || view->ColumnCount() < 2) return;

  view->OptionsView.Footer = true;
  TcxDataSummaryItems& footer = view->DataController()->Summary().FooterSummaryItems();
  footer.Clear();
  TcxGridDBTableSummaryItem* label = AddFooterItem(footer, view->Columns(0), skCount);
  label->DisplayText = "合计";
  label->Format = "合计";
  AddFooterItem(footer, view->Columns(1), skCount);

  for (int i = 2; i < view->ColumnCount(); ++i) {
    TcxGridDBBandedColumn* column = view->Columns(i);
    TField* field = column->DataBinding()->Field();
    if (!field) continue;
    const char* format = TotalsDisplayFormat(field->DataType());
    if (!format) continue;
    if (auto* numeric = dynamic_cast<TNumericField*>(field)) numeric->DisplayFormat = format;

    std::string caption = column->Caption();
    bool excluded = false;
    for (const char* keyword : kNoSummaryKeywords) excluded = excluded || CaptionHasKeyword(caption, keyword);
    if (excluded) continue;
    TcxGridDBTableSummaryItem* item =
        AddFooterItem(footer, column, CaptionHasKeyword(caption, "率") ? skAverage : skSum);
    item->FieldName = column->DataBinding()->FieldName;
  }

  for (int i = 0; i < view->ColumnCount(); ++i) {
    view->Columns(i)->HeaderAlignmentHorz = taCenter;
    view->Columns(i)->FooterAlignmentHorz = taCenter;
  }
}

}  // namespace kv
