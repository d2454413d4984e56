// Chart views: items, the plain controller, the view's series list, its
// data access and its picture.
#include "gridpack/ChartView.h"

#include <algorithm>

#include "gridpack/ChartViewInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exceptions.h"
#include "platform/system/SysUtils.h"

namespace kv {

TColor ChartPaletteColor(int AIndex) {
  static const uint32_t palette[cxChartPaletteCount] = {
      RGB(0x3B, 0x75, 0xAF), RGB(0xEF, 0x8A, 0x3C), RGB(0x51, 0x9E, 0x3E), RGB(0xC5, 0x3A, 0x32),
      RGB(0x8D, 0x69, 0xB8), RGB(0x84, 0x58, 0x4E), RGB(0xD5, 0x7D, 0xBE), RGB(0x7F, 0x7F, 0x7F),
      RGB(0xBC, 0xBD, 0x22), RGB(0x17, 0xBE, 0xCF),
  };
  // Negative indexes use colour 0; larger ones wrap, so index 12 gives colour 2.
  return static_cast<TColor>(palette[std::max(AIndex, 0) % cxChartPaletteCount]);
}

// Dates and timestamps are left out on purpose: they could be converted to a double, but they are
// not drawn as numbers.
bool ChartValueToNumber(const Variant& AValue, double& ANumber) {
  switch (AValue.VarType()) {
    case varEmpty:
    case varNull:
    case varDate:
    case varSQLTimeStamp:
      return false;
    case varString:
    case varOleStr:
      // The text is trimmed before it is parsed, so " 3.5 " reads as 3.5; text that does not parse
      // gives false.
      return TryStrToFloat(Trim(AValue.AsString()), ANumber);
    default:
      // Every other type is tried through AsDouble, and a conversion exception means no number.
      try {
        ANumber = AValue.AsDouble();
        return true;
      } catch (const Exception&) {
        return false;
      }
  }
}

// --- Items -------------------------------------------------------------------------------------

std::string TcxGridChartCategories::DefaultDisplayText() const { return "Category"; }

// This is a linear search of the view's list, so it gives -1 for a series not in that list.
int TcxGridChartSeries::Index() const { return GridView()->IndexOfSeries(this); }

std::string TcxGridChartSeries::DefaultDisplayText() const { return "Series " + std::to_string(Index() + 1); }

// --- TcxGridChartDataController ----------------------------------------------------------------

void TcxGridChartDataController::SetRecordCount(int ACount) {
  // A negative count is taken as 0. New records start with no values, which GetChartValue reads as
  // null.
  FValues.resize(static_cast<size_t>(std::max(ACount, 0)));
  DataChanged();
}

int TcxGridChartDataController::AppendRecord() {
  FValues.emplace_back();
  DataChanged();
  // The appended record is the last one, so its index is the new size minus one.
  return static_cast<int>(FValues.size()) - 1;
}

void TcxGridChartDataController::SetChartValue(int ARecordIndex, const TcxGridChartItem* AItem,
                                               const Variant& AValue) {
  // A record out of range goes to RaiseListIndexError before any access; a null item is then
  // ignored silently.
  if (ARecordIndex < 0 || ARecordIndex >= static_cast<int>(FValues.size())) RaiseListIndexError(ARecordIndex);
  if (!AItem) return;
  auto& values = FValues[static_cast<size_t>(ARecordIndex)];
  const size_t index = static_cast<size_t>(AItem->DataIndex());
  // A record's value list grows only as far as it is needed, padding with nulls. Setting DataIndex
  // 3 on an empty record gives 4 entries, with 0 to 2 null.
  if (values.size() <= index) values.resize(index + 1, Variant::Null());
  values[index] = AValue;
}

Variant TcxGridChartDataController::GetChartValue(int ARecordIndex, const TcxGridChartItem* AItem) const {
  // Reads go through the base controller's loaded and index checks, unlike SetChartValue. An item
  // index past the record's list reads as null, so a series that was never set shows as gaps.
  CheckLoaded();
  CheckRecordIndex(ARecordIndex);
  if (!AItem) return Variant::Null();
  const auto& values = FValues[static_cast<size_t>(ARecordIndex)];
  const size_t index = static_cast<size_t>(AItem->DataIndex());
  return index < values.size() ? values[index] : Variant::Null();
}

// --- TcxGridChartView --------------------------------------------------------------------------

TcxGridChartView::TcxGridChartView(TComponent* AOwner)
    : TcxGridChartView(AOwner, std::make_unique<TcxGridChartDataController>()) {
  // The delegating constructor supplies the plain controller; the default categories then take
  // DataIndex 0.
  SetCategories(std::make_unique<TcxGridChartCategories>(this));
}

TcxGridChartView::TcxGridChartView(TComponent* AOwner, std::unique_ptr<TcxCustomDataController> ADataController)
    : TcxCustomGridView(AOwner, std::move(ADataController)) {}

TcxGridChartView::~TcxGridChartView() = default;

TcxGridChartSeries* TcxGridChartView::Series(int AIndex) const {
  if (AIndex < 0 || AIndex >= SeriesCount()) RaiseListIndexError(AIndex);
  return FSeries[static_cast<size_t>(AIndex)].get();
}

std::unique_ptr<TcxGridChartSeries> TcxGridChartView::NewSeries(int ADataIndex) {
  return std::unique_ptr<TcxGridChartSeries>(new TcxGridChartSeries(this, ADataIndex));
}

TcxGridChartSeries* TcxGridChartView::CreateSeries() {
  // FNextDataIndex only grows, so a new series never reuses a deleted series' DataIndex and never
  // sees its old values.
  FSeries.push_back(NewSeries(FNextDataIndex++));
  return FSeries.back().get();
}

void TcxGridChartView::DeleteSeries(int AIndex) {
  // Series is called only for its range check, before the erase. Later series move down one index,
  // so their palette colours and default captions change.
  Series(AIndex);
  FSeries.erase(FSeries.begin() + AIndex);
}

int TcxGridChartView::IndexOfSeries(const TcxGridChartSeries* ASeries) const {
  for (size_t i = 0; i < FSeries.size(); ++i)
    if (FSeries[i].get() == ASeries) return static_cast<int>(i);
  return -1;
}

void TcxGridChartView::SetSize(int AWidth, int AHeight) {
  // Sizes below 1 are raised to 1, so the bitmap and layout never get a zero or negative extent.
  FWidth = std::max(AWidth, 1);
  FHeight = std::max(AHeight, 1);
}

int TcxGridChartView::RecordCount() const { return DataController()->RecordCount(); }

Variant TcxGridChartView::GetItemValue(int ARecordIndex, const TcxGridChartItem* AItem) const {
  // The static_cast is valid only for the plain controller. GetItemValue is virtual, so a view
  // built with another controller must override it.
  return static_cast<const TcxGridChartDataController*>(DataController())->GetChartValue(ARecordIndex, AItem);
}

std::string TcxGridChartView::GetCategoryDisplayText(int ARecordIndex) const {
  const Variant value = GetCategoryValue(ARecordIndex);
  // An empty or null category value gives an empty label.
  return value.IsEmptyOrNull() ? std::string() : value.AsString();
}

void TcxGridChartView::PaintTo(TCanvas& ACanvas, int AX, int AY) const {
  // The layout is recomputed for every paint, so changes to options or data show up on the next
  // call.
  TcxGridChartViewInfo info(*this);
  info.Calculate(Bounds(AX, AY, FWidth, FHeight));
  info.Paint(ACanvas);
}

std::unique_ptr<TBitmap> TcxGridChartView::CreatePicture() const {
  // The bitmap has exactly the view's size, and the chart is painted at its origin.
  auto bitmap = std::make_unique<TBitmap>(FWidth, FHeight);
  PaintTo(bitmap->Canvas(), 0, 0);
  return bitmap;
}

}  // namespace kv
