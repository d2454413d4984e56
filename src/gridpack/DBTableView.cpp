// Data-bound table views and field bindings.
#include "gridpack/DBTableView.h"

#include <typeinfo>

#include "platform/data/DBFields.h"
#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"

namespace kv {

// Looked up for every cell, so two caches are kept. The dynamic cast of the controller is redone
// only when the view's controller pointer changes. The last field position is reused only after
// the dataset, the range and the name are all checked again; otherwise a full FindField runs.
TField* TcxGridItemDBDataBinding::Field() const {
  if (FieldName.empty()) return nullptr;
  TcxCustomGridTableView* view = Item()->GridView();
  TcxCustomDataController* data = view ? view->DataController() : nullptr;
  // A view without a controller caches nullptr, which yields nullptr below.
  if (data != FCachedController) {
    FCachedController = data;
    FCachedDBController = dynamic_cast<TcxDBDataController*>(data);
  }
  TDataSet* dataSet = FCachedDBController ? FCachedDBController->DataSet() : nullptr;
  if (!dataSet) return nullptr;
  // Every cell of a column asks for its field: remember where it was.
  if (FCachedDataSet == dataSet && FCachedIndex >= 0 && FCachedIndex < dataSet->FieldCount()) {
    TField* field = dataSet->Fields(FCachedIndex);
    if (SameTextAscii(field->FieldName, FieldName)) return field;
  }
  TField* field = dataSet->FindField(FieldName);
  FCachedDataSet = dataSet;
  // A miss caches -1, so the next call searches again instead of trusting a stale position.
  FCachedIndex = field ? field->Index() : -1;
  return field;
}

std::string TcxGridItemDBDataBinding::DefaultCaption() const {
  TField* field = Field();
  return field ? field->DisplayName() : FieldName;
}

const TcxValueType* TcxGridItemDBDataBinding::ValueTypeClass() const {
  TField* field = Field();
  return field ? ValueTypeOfFieldType(field->DataType()) : TcxGridItemDataBinding::ValueTypeClass();
}

// The currency flag comes from whichever of the three field classes matches. Boolean and graphic
// fields return early and keep the editor's default alignment. For example, an ftTimeStamp field
// gets a date edit with Kind ckDateTime and the field's alignment.
std::unique_ptr<TcxCustomEditProperties> TcxGridItemDBDataBinding::DefaultProperties() const {
  TField* field = Field();
  if (!field) return TcxGridItemDataBinding::DefaultProperties();
  std::unique_ptr<TcxCustomEditProperties> properties;
  bool currency = false;
  if (auto* f = dynamic_cast<TFloatField*>(field)) currency = f->Currency;
  if (auto* f = dynamic_cast<TBCDField*>(field)) currency = f->Currency;
  if (auto* f = dynamic_cast<TFMTBCDField*>(field)) currency = f->Currency;
  switch (field->DataType()) {
    case ftBoolean:
      return std::make_unique<TcxCheckBoxProperties>();
    case ftGraphic:
      return std::make_unique<TcxImageProperties>();
    case ftDate:
      properties = std::make_unique<TcxDateEditProperties>();
      break;
    case ftDateTime:
    case ftTimeStamp: {
      auto date = std::make_unique<TcxDateEditProperties>();
      date->Kind = ckDateTime;
      properties = std::move(date);
      break;
    }
    case ftTime:
      properties = std::make_unique<TcxTimeEditProperties>();
      break;
    default:
      if (currency)
        properties = std::make_unique<TcxCurrencyEditProperties>();
      else
        properties = std::make_unique<TcxTextEditProperties>();
      break;
  }
  // Only the cases that break out of the switch reach here, and each of them has set properties.
  properties->Alignment.Horz = field->Alignment;
  return properties;
}

// The base part is copied first. FieldName is copied only from another data-bound binding; a plain
// source leaves it unchanged.
void TcxGridItemDBDataBinding::Assign(const TcxGridItemDataBinding& ASource) {
  TcxGridItemDataBinding::Assign(ASource);
  if (auto* source = dynamic_cast<const TcxGridItemDBDataBinding*>(&ASource)) FieldName = source->FieldName;
}

TcxGridItemDBDataBinding* DBDataBindingOf(const TcxCustomGridTableItem* AColumn) {
  TcxGridItemDataBinding* binding = AColumn ? AColumn->DataBinding() : nullptr;
  if (!binding) return nullptr;
  // Asked for every cell of an export: the exact class is recognised without
  // the cost of a cast; descendants and other bindings take the cast.
  if (typeid(*binding) == typeid(TcxGridItemDBDataBinding)) return static_cast<TcxGridItemDBDataBinding*>(binding);
  return dynamic_cast<TcxGridItemDBDataBinding*>(binding);
}

// Columns without a data-bound binding are skipped.
int IndexOfColumnByFieldName(const TcxGridTableView& AView, const std::string& AFieldName) {
  for (int i = 0; i < AView.ColumnCount(); ++i) {
    TcxGridItemDBDataBinding* binding = DBDataBindingOf(AView.Columns(i));
    if (binding && SameTextAscii(binding->FieldName, AFieldName)) return i;
  }
  return -1;
}

std::string TcxGridItemDBDataBinding::DisplayFormat() const {
  TField* field = Field();
  // With no field, both dynamic casts of nullptr give nullptr, and the result is empty.
  if (auto* number = dynamic_cast<TNumericField*>(field)) return number->DisplayFormat;
  if (auto* date = dynamic_cast<TDateTimeField*>(field)) return date->DisplayFormat;
  return std::string();
}

// Empty or null values skip the field formats. For example, a numeric field with DisplayFormat
// "0.00" formats the value through FormatFloat. A value that cannot convert raises EVariantError,
// which is caught, and the editor text is used.
std::string DBItemValueDisplayText(const TcxCustomGridTableItem& AItem, const Variant& AValue) {
  TcxGridItemDBDataBinding* binding = DBDataBindingOf(&AItem);
  TField* field = binding ? binding->Field() : nullptr;
  if (field && !AValue.IsEmptyOrNull()) {
    try {
      if (auto* number = dynamic_cast<TNumericField*>(field); number && !number->DisplayFormat.empty())
        return FormatFloat(number->DisplayFormat, AValue.AsDouble());
      if (auto* date = dynamic_cast<TDateTimeField*>(field); date && !date->DisplayFormat.empty())
        return FormatDateTime(date->DisplayFormat, AValue.AsDateTime());
    } catch (const EVariantError&) {
      // Not a number or date after all: the editor shows it.
    }
  }
  return AItem.GetProperties()->GetDisplayText(AValue);
}

TcxGridDBColumn::TcxGridDBColumn(TcxGridTableView* AGridView) : TcxGridColumn(AGridView) {
  // As with card rows, the binding installed here is what DataBinding's static cast relies on.
  SetDataBinding(std::make_unique<TcxGridItemDBDataBinding>(this));
}

TcxGridItemDBDataBinding* TcxGridDBColumn::DataBinding() const {
  return static_cast<TcxGridItemDBDataBinding*>(TcxGridColumn::DataBinding());
}

std::string TcxGridDBColumn::ValueDisplayText(const Variant& AValue) const {
  return DBItemValueDisplayText(*this, AValue);
}

TcxGridDBTableView::TcxGridDBTableView(TComponent* AOwner)
    : TcxGridTableView(AOwner, std::make_unique<TcxGridDBDataController>()) {}

TcxGridDBDataController* TcxGridDBTableView::DataController() const {
  return static_cast<TcxGridDBDataController*>(TcxGridTableView::DataController());
}

std::unique_ptr<TcxGridColumn> TcxGridDBTableView::NewColumn() {
  // Every column made here is a data-bound column, so Columns() and CreateColumn() can cast
  // statically.
  return std::unique_ptr<TcxGridColumn>(new TcxGridDBColumn(this));
}

std::unique_ptr<TcxCustomGridView> TcxGridDBTableView::NewInstance() const {
  return std::make_unique<TcxGridDBTableView>();
}

TcxGridDBColumn* TcxGridDBTableView::Columns(int AIndex) const {
  return static_cast<TcxGridDBColumn*>(TcxGridTableView::Columns(AIndex));
}

TcxGridDBColumn* TcxGridDBTableView::CreateColumn() {
  return static_cast<TcxGridDBColumn*>(TcxGridTableView::CreateColumn());
}

// Rests on IndexOfColumnByFieldName, which compares names with SameTextAscii and returns the first
// match.
TcxGridDBColumn* TcxGridDBTableView::GetColumnByFieldName(const std::string& AFieldName) const {
  int index = IndexOfColumnByFieldName(*this, AFieldName);
  return index < 0 ? nullptr : Columns(index);
}

}  // namespace kv
