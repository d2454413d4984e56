// TcxGridCustomExport: the value rules.  A cell carries the record's native
// value (dates, times, spin numbers and, with the numeric text editors,
// numbers and currency) when native values are asked for, and otherwise the
// text the grid shows for it.
#include "export/GridCustomExport.h"
#include "gridpack/CustomTableView.h"
#include "gridpack/DataController.h"
#include "gridpack/EditProperties.h"
#include "gridpack/GridRecords.h"
#include "gridpack/ValueTypes.h"
#include "platform/data/DBFields.h"

namespace kv {

namespace {

// The kind a native value is converted to (varEmpty: none): currency where
// the editor or the item wants currency, else a currency value of an item
// that is none becomes a float.
TVarType NativeTargetOf(bool ACurrency, bool ACurrencyItem, const Variant& ASource) {
  if (ACurrency) return varCurrency;
  if (ASource.VarType() == varCurrency && !ACurrencyItem) return varDouble;
  return varEmpty;
}

}  // namespace

// An item's cells share their properties (unless the view's OnGetProperties
// gives them per record) and so whether they carry native values and which
// kind those are converted to; the record's value and text come through the
// item's cell text source.
struct TcxGridCustomExport::TCellColumn {
  explicit TCellColumn(TcxCustomGridTableItem* AItem) : Source(AItem) {}
  TcxCellTextSource Source;
  TcxCustomEditProperties* Properties = nullptr;  // the shared properties; nullptr: per record
  bool Native = false;                            // the shared properties' cells carry native values
  bool Currency = false;                          // ... converted to currency
  bool CurrencyItem = false;                      // the item's values are currency
  bool Pictures = true;                           // the cells may be pictures
};

TcxGridCustomExport::TCellColumn& TcxGridCustomExport::CellColumnOf(TcxCustomGridTableItem* AItem) {
  // Cells come row by row or column by column: the entry used last and the
  // ones after it are tried first.
  const size_t count = FCellColumns.size();
  for (size_t n = 0; n < count; ++n) {
    const size_t i = (FLastCellColumn + n) % count;
    if (FCellColumns[i]->Source.Item() == AItem) {
      FLastCellColumn = i;
      return *FCellColumns[i];
    }
  }
  auto column = std::make_shared<TCellColumn>(AItem);
  column->CurrencyItem = IsCurrencyItem(AItem);
  if (!AItem->OnGetProperties) {
    TcxCustomEditProperties* properties = column->Source.Properties(nullptr);
    column->Properties = properties;
    column->Native = UsesNativeValue(properties, AItem);
    column->Currency = NativeTarget(properties, AItem, Variant()) == varCurrency;
    column->Pictures = dynamic_cast<TcxImageProperties*>(properties) != nullptr;
  }
  FCellColumns.push_back(std::move(column));
  FLastCellColumn = FCellColumns.size() - 1;
  return *FCellColumns.back();
}

bool TcxGridCustomExport::MayShowPictures(TcxCustomGridTableItem* AItem) { return CellColumnOf(AItem).Pictures; }

void TcxGridCustomExport::GetCellValue(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem, Variant& AValue,
                                       TcxCustomEditProperties*& AProperties) {
  const TCellColumn& column = CellColumnOf(AItem);
  AProperties = column.Source.Properties(ARecord);
  if (AProperties == column.Properties) {
    // The item's own properties: what they mean was found at its first cell.
    if (column.Native) {
      Variant source = column.Source.Value(ARecord);
      const TVarType target = NativeTargetOf(column.Currency, column.CurrencyItem, source);
      ConvertTo(target, AValue, std::move(source));
      return;
    }
  } else if (UsesNativeValue(AProperties, AItem)) {
    ConvertNativeValue(AProperties, AItem, AValue, column.Source.Value(ARecord));
    return;
  }
  AValue = Variant(column.Source.DisplayText(ARecord, AProperties));
}

const TcxGridCustomExport::TPropertiesKind& TcxGridCustomExport::KindOf(TcxCustomEditProperties* AProperties) const {
  // An export meets few distinct properties objects (one per column, mostly);
  // their classes are looked at once each.
  const char* className = AProperties ? AProperties->ClassName() : nullptr;
  // Cells come column by column and ask more than once, so the last entry
  // found and the one after it are tried first.
  const size_t count = FPropertiesKinds.size();
  for (size_t n = 0; n < count; ++n) {
    const size_t i = (FLastPropertiesKind + n) % count;
    const TPropertiesKind& kind = FPropertiesKinds[i];
    if (kind.Properties == AProperties && kind.ClassName == className) {
      FLastPropertiesKind = i;
      return kind;
    }
  }
  TPropertiesKind kind{
      AProperties, className,
      dynamic_cast<TcxDateEditProperties*>(AProperties) || dynamic_cast<TcxSpinEditProperties*>(AProperties) ||
          dynamic_cast<TcxTimeEditProperties*>(AProperties),
      dynamic_cast<TcxMaskEditProperties*>(AProperties) || dynamic_cast<TcxCalcEditProperties*>(AProperties) ||
          dynamic_cast<TcxCurrencyEditProperties*>(AProperties),
      dynamic_cast<TcxCurrencyEditProperties*>(AProperties) != nullptr};
  if (FPropertiesKinds.size() >= 64) FPropertiesKinds.clear();
  FPropertiesKinds.push_back(kind);
  FLastPropertiesKind = FPropertiesKinds.size() - 1;
  return FPropertiesKinds.back();
}

bool TcxGridCustomExport::UsesNativeValue(TcxCustomEditProperties* AProperties, TcxCustomGridTableItem*) {
  if (!FNativeValues) return false;
  return KindOf(AProperties).DateSpinTime || IsNumericTextEditor(AProperties);
}

bool TcxGridCustomExport::IsNumericTextEditor(TcxCustomEditProperties* AProperties) const {
  return FNativeValues && KindOf(AProperties).NumericText;
}

TVarType TcxGridCustomExport::NativeTarget(TcxCustomEditProperties* AProperties, TcxCustomGridTableItem* AItem,
                                           const Variant& ASource) const {
  const bool currencyItem = IsCurrencyItem(AItem);
  return NativeTargetOf((currencyItem && IsNumericTextEditor(AProperties)) || KindOf(AProperties).Currency,
                        currencyItem, ASource);
}

void TcxGridCustomExport::ConvertNativeValue(TcxCustomEditProperties* AProperties, TcxCustomGridTableItem* AItem,
                                             Variant& ADest, const Variant& ASource) {
  Variant source = ASource;
  ConvertNativeValue(AProperties, AItem, ADest, std::move(source));
}

void TcxGridCustomExport::ConvertNativeValue(TcxCustomEditProperties* AProperties, TcxCustomGridTableItem* AItem,
                                             Variant& ADest, Variant&& ASource) {
  ConvertTo(NativeTarget(AProperties, AItem, ASource), ADest, std::move(ASource));
}

void TcxGridCustomExport::ConvertTo(TVarType ATarget, Variant& ADest, Variant&& ASource) {
  if (ATarget != varEmpty) {
    try {
      ADest = ASource.ToType(ATarget);
      return;
    } catch (const EVariantError&) {
      // a value that cannot be converted stays as it is
    }
  }
  ADest = std::move(ASource);
}

bool TcxGridCustomExport::IsCurrencyItem(TcxCustomGridTableItem* AItem) const {
  // An item's value type and field do not change during an export.
  const size_t count = FCurrencyItems.size();
  for (size_t n = 0; n < count; ++n) {
    const size_t i = (FLastCurrencyItem + n) % count;
    if (FCurrencyItems[i].first == AItem) {
      FLastCurrencyItem = i;
      return FCurrencyItems[i].second;
    }
  }
  bool result = dynamic_cast<const TcxCurrencyValueType*>(AItem->DataBinding()->ValueTypeClass()) != nullptr;
  if (auto* controller = dynamic_cast<TcxGridDBDataController*>(DataController())) {
    TField* field = controller->GetItemField(AItem);
    if (auto* f = dynamic_cast<TFloatField*>(field))
      result = f->Currency;
    else if (auto* b = dynamic_cast<TBCDField*>(field))
      result = b->Currency;
    else if (auto* fmt = dynamic_cast<TFMTBCDField*>(field))
      result = fmt->Currency;
  }
  if (FCurrencyItems.size() >= 64) FCurrencyItems.clear();
  FCurrencyItems.emplace_back(AItem, result);
  FLastCurrencyItem = FCurrencyItems.size() - 1;
  return result;
}

}  // namespace kv
