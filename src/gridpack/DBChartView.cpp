// Data-bound chart views: field bindings of the categories and series, and
// the values read from the dataset.
#include "gridpack/DBChartView.h"

#include "gridpack/DataController.h"
#include "platform/data/DB.h"

namespace kv {

// An empty name returns before any lookup. The controller is found by dynamic cast, so a view
// whose controller does not read a dataset gives nullptr. A closed or missing dataset also gives
// nullptr.
TField* TcxGridDBChartItemDataBinding::Field() const {
  if (FieldName.empty()) return nullptr;
  const auto* controller = dynamic_cast<const TcxDBDataController*>(FItem->GridView()->DataController());
  TDataSet* dataSet = controller ? controller->DataSet() : nullptr;
  return dataSet && dataSet->Active() ? dataSet->FindField(FieldName) : nullptr;
}

// Falls back step by step. For example, a binding named "Total" shows the field's display name
// while its dataset is open and has that field, and "Total" otherwise.
std::string TcxGridDBChartSeries::DefaultDisplayText() const {
  if (TField* field = FDataBinding.Field()) return field->DisplayName();
  if (!FDataBinding.FieldName.empty()) return FDataBinding.FieldName;
  return TcxGridChartSeries::DefaultDisplayText();
}

TcxGridDBChartView::TcxGridDBChartView(TComponent* AOwner)
    : TcxGridChartView(AOwner, std::make_unique<TcxGridDBDataController>()) {
  // The categories are replaced with data-bound ones when the view is built; the static cast in
  // Categories() depends on this.
  SetCategories(std::make_unique<TcxGridDBChartCategories>(this));
}

TcxGridDBDataController* TcxGridDBChartView::DataController() const {
  return static_cast<TcxGridDBDataController*>(TcxGridChartView::DataController());
}

std::unique_ptr<TcxGridChartSeries> TcxGridDBChartView::NewSeries(int ADataIndex) {
  // Every series made here is data-bound, so Series() and CreateSeries() can cast statically.
  return std::unique_ptr<TcxGridChartSeries>(new TcxGridDBChartSeries(this, ADataIndex));
}

// The categories are matched by identity and series by dynamic cast. Any other item has no
// binding, and its value reads as null.
const TcxGridDBChartItemDataBinding* TcxGridDBChartView::BindingOf(const TcxGridChartItem* AItem) const {
  if (AItem == Categories()) return Categories()->DataBinding();
  if (auto* series = dynamic_cast<const TcxGridDBChartSeries*>(AItem)) return series->DataBinding();
  return nullptr;
}

Variant TcxGridDBChartView::GetItemValue(int ARecordIndex, const TcxGridChartItem* AItem) const {
  const TcxGridDBChartItemDataBinding* binding = AItem ? BindingOf(AItem) : nullptr;
  // GetFieldValue checks the record index, also for an item without a field.
  return DataController()->GetFieldValue(ARecordIndex, binding ? binding->Field() : nullptr);
}

std::string TcxGridDBChartView::GetCategoryDisplayText(int ARecordIndex) const {
  const int position = DataController()->RecordDataSetIndex(ARecordIndex);  // checks the index
  TField* field = Categories()->DataBinding()->Field();
  // The record index is checked before this early return, so a bad index raises even when no
  // category field is bound.
  if (!field) return std::string();
  // The reader is given the dataset position of the record and stays alive through the DisplayText
  // call.
  TDataSet::TRecordReader reader(*field->DataSet(), position);
  return field->DisplayText();
}

}  // namespace kv
