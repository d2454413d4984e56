// Summary items, their collections and the computation of summary values.
#include "gridpack/DataSummary.h"

#include <algorithm>
#include <limits>

#include "gridpack/DBTableView.h"
#include "gridpack/DataController.h"
#include "gridpack/TableView.h"
#include "gridpack/ValueTypes.h"
#include "platform/system/Exceptions.h"
#include "platform/system/SysUtils.h"

namespace kv {

// --- Items ------------------------------------------------------------------------

int TcxDataSummaryItem::Index() const {
  // Gives -1 when the item is in no collection; otherwise it searches the owning collection for
  // this pointer, so the cost grows with the collection's size.
  if (!FItems) return -1;
  for (int i = 0; i < FItems->Count(); ++i)
    if (FItems->Items(i) == this) return i;
  return -1;
}

// Belonging to a footer collection overrides FPosition, so SetPosition has no visible effect while
// the item stays in a footer collection.
TcxSummaryPosition TcxDataSummaryItem::Position() const { return FItems && FItems->IsFooter() ? spFooter : FPosition; }

std::string TcxDataSummaryItem::FormatValue(const Variant& AValue, bool) const {
  // A null or empty value gives "" before any format is tried; GroupSummaryText then leaves that
  // item out of the joined text.
  if (AValue.IsEmptyOrNull()) return std::string();
  if (!Format.empty()) {
    // Date and timestamp types are tested before the numeric test, so they always go through
    // FormatDateTime.
    if (AValue.VarType() == varDate || AValue.VarType() == varSQLTimeStamp)
      return FormatDateTime(Format, AValue.AsDateTime());
    if (VarIsNumeric(AValue)) return FormatFloat(Format, AValue.AsDouble());
    return AValue.AsString();
  }
  // Without a Format, a count is printed as a plain integer rather than through the column's
  // display text.
  if (Kind == skCount) return IntToStr(AValue.AsInt64());
  if (FItemLink) return FItemLink->ValueDisplayText(AValue);
  return AValue.AsString();
}

// The collection back-pointer and the link are not copied, so the target stays in its own
// collection and keeps its own link.
void TcxDataSummaryItem::Assign(const TcxDataSummaryItem& ASource) {
  Kind = ASource.Kind;
  Format = ASource.Format;
  DisplayText = ASource.DisplayText;
  Sorted = ASource.Sorted;
  FPosition = ASource.FPosition;
}

TcxGridColumn* TcxGridTableSummaryItem::Column() const { return dynamic_cast<TcxGridColumn*>(ItemLink()); }

void TcxGridTableSummaryItem::SetColumn(TcxGridColumn* AColumn) { SetItemLink(AColumn); }

void TcxGridDBTableSummaryItem::Assign(const TcxDataSummaryItem& ASource) {
  TcxGridTableSummaryItem::Assign(ASource);
  // FieldName is copied only when the source is data-bound too; otherwise the target keeps its own
  // FieldName.
  if (auto* db = dynamic_cast<const TcxGridDBTableSummaryItem*>(&ASource)) FieldName = db->FieldName;
}

// --- Collections --------------------------------------------------------------------

TcxDataSummaryItem* TcxDataSummaryItems::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TcxDataSummaryItem* TcxDataSummaryItems::Add() {
  // The controller picks the concrete item class. The back-pointer is set so that Index and
  // Position can see the owning collection.
  std::unique_ptr<TcxDataSummaryItem> item = FSummary->DataController()->NewSummaryItem();
  item->FItems = this;
  // Items of a footer collection are stamped spFooter when they are made.
  if (FIsFooter) item->FPosition = spFooter;
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

TcxDataSummaryItem* TcxDataSummaryItems::Add(TcxCustomGridTableItem* AItemLink, TcxSummaryPosition APosition,
                                             TcxSummaryKind AKind, const std::string& AFormat) {
  TcxDataSummaryItem* item = Add();
  item->SetItemLink(AItemLink);
  // This overwrites the spFooter stamp in FPosition, but Position() still reports spFooter for
  // footer collections.
  item->SetPosition(APosition);
  item->Kind = AKind;
  item->Format = AFormat;
  return item;
}

void TcxDataSummaryItems::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  // Erasing destroys the item through its unique_ptr, so any pointer to it returned earlier by
  // Items or Add must not be used afterwards.
  FItems.erase(FItems.begin() + AIndex);
}

void TcxDataSummaryItems::Clear() { FItems.clear(); }

TcxDataSummaryItem* TcxDataSummaryItems::ItemOfItemLink(const TcxCustomGridTableItem* AItem) const {
  for (const auto& item : FItems)
    if (item->ItemLink() == AItem) return item.get();
  return nullptr;
}

// --- Summary ----------------------------------------------------------------------------

TcxDataSummary::TcxDataSummary(TcxCustomDataController* AController)
    : FController(AController), FFooterSummaryItems(this, true), FDefaultGroupSummaryItems(this) {}

TcxDataSummary::~TcxDataSummary() = default;

TcxDataSummaryGroup* TcxDataSummary::SummaryGroups(int AIndex) const {
  if (AIndex < 0 || AIndex >= SummaryGroupCount()) RaiseListIndexError(AIndex);
  return FSummaryGroups[static_cast<size_t>(AIndex)].get();
}

TcxDataSummaryGroup* TcxDataSummary::AddSummaryGroup() {
  FSummaryGroups.push_back(std::make_unique<TcxDataSummaryGroup>(this));
  return FSummaryGroups.back().get();
}

void TcxDataSummary::DeleteSummaryGroup(int AIndex) {
  if (AIndex < 0 || AIndex >= SummaryGroupCount()) RaiseListIndexError(AIndex);
  // Destroys the group together with its summary items and its Links.
  FSummaryGroups.erase(FSummaryGroups.begin() + AIndex);
}

const TcxDataGroupSummaryItems& TcxDataSummary::GroupSummaryItems(int ALevel) const {
  // A negative or too-large level skips the search and falls back to the default items.
  if (ALevel >= 0 && ALevel < FController->GroupingLevelCount()) {
    TcxCustomGridTableItem* grouped = FController->GroupingItem(ALevel);
    // The groups are searched in FSummaryGroups order, so when several groups link the same
    // grouped item the earliest one wins.
    for (const auto& group : FSummaryGroups)
      if (std::find(group->Links.begin(), group->Links.end(), grouped) != group->Links.end())
        return group->SummaryItems();
  }
  return FDefaultGroupSummaryItems;
}

Variant TcxDataSummary::FooterSummaryValues(int AIndex) const {
  const TcxDataSummaryItem* item = FFooterSummaryItems.Items(AIndex);
  // Recomputed on every call from all the controller's sorted records; nothing is cached.
  return Calculate(*item, FController->SortedRecords());
}

std::string TcxDataSummary::FooterSummaryTexts(int AIndex) const {
  // Each call computes the value anew.
  return FFooterSummaryItems.Items(AIndex)->FormatValue(FooterSummaryValues(AIndex), true);
}

bool TcxDataSummary::GetGroupSummaryInfo(int ARowIndex, const TcxDataGroupSummaryItems*& AItems,
                                         std::vector<Variant>& AValues) const {
  TcxRowInfo info = FController->GetRowInfo(ARowIndex);
  // The early returns happen before AItems and AValues are touched, so the caller's outputs stay
  // as they were.
  if (!info.IsGroup()) return false;
  const TcxDataGroupSummaryItems& items = GroupSummaryItems(info.Level);
  if (items.Count() == 0) return false;
  std::vector<int> records = FController->DataGroupRecords(info.GroupIndex);
  AItems = &items;
  AValues.clear();
  // A value is computed for every item, spFooter ones included, so AValues[i] matches
  // items.Items(i).
  for (int i = 0; i < items.Count(); ++i) AValues.push_back(Calculate(*items.Items(i), records));
  return true;
}

std::string TcxDataSummary::GroupSummaryText(int ARowIndex) const {
  const TcxDataGroupSummaryItems* items = nullptr;
  std::vector<Variant> values;
  if (!GetGroupSummaryInfo(ARowIndex, items, values)) return std::string();
  std::string joined;
  bool any = false;
  for (int i = 0; i < items->Count(); ++i) {
    const TcxDataSummaryItem* item = items->Items(i);
    // Items placed in the group footer are left out of the row text.
    if (item->Position() != spGroup) continue;
    std::string text = item->FormatValue(values[static_cast<size_t>(i)], false);
    if (text.empty()) continue;
    // With Separator "," and item texts "12" and "3.5", joined becomes "12, 3.5", and with the
    // default framing the result is "(12, 3.5)".
    if (any) joined += items->Separator + " ";
    joined += text;
    any = true;
  }
  return any ? items->BeginText + joined + items->EndText : std::string();
}

Variant TcxDataSummary::Calculate(const TcxDataSummaryItem& AItem, const std::vector<int>& ARecordIndexes) const {
  return Calculate(AItem, ARecordIndexes.data(), ARecordIndexes.size());
}

namespace {

// Running sum of numeric values in the widest kind met: 64-bit integers,
// then currency (ten-thousandths), then floats.
struct TSum {
  // Kind only widens, from none to integer to currency to float, and never goes back.
  enum { kNone, kInteger, kCurrency, kFloat } Kind = kNone;
  // A 128-bit total lets many int64 values be added without overflow; Result checks the range only
  // at the end.
  __int128 Whole = 0;  // integers, or ten-thousandths for currency
  double Float = 0;
  size_t Count = 0;

  void Add(const Variant& V) {
    ++Count;
    if (V.VarType() == varCurrency) {
      if (Kind == kNone || Kind == kInteger) {
        // The first currency value rescales an integer total into ten-thousandths: a total of 7
        // becomes 70000.
        if (Kind == kInteger) Whole *= 10000;
        Kind = kCurrency;
      }
      // Once the kind is float, currency values are added as doubles.
      if (Kind == kCurrency)
        Whole += V.RawInt();
      else
        Float += V.AsDouble();
    } else if (V.IsIntegerKind()) {
      if (Kind == kNone) Kind = kInteger;
      if (Kind == kInteger)
        Whole += V.RawInt();
      else if (Kind == kCurrency)
        Whole += static_cast<__int128>(V.RawInt()) * 10000;
      else
        Float += static_cast<double>(V.RawInt());
    } else {
      if (Kind != kFloat) {
        // This seeds Float with the total so far in real units, for example a currency Whole of
        // 25000 becomes 2.5, before the float value itself is added.
        Float = AsDouble();
        Kind = kFloat;
      }
      Float += V.AsDouble();
    }
  }
  double AsDouble() const {
    switch (Kind) {
      case kInteger:
        return static_cast<double>(Whole);
      case kCurrency:
        return static_cast<double>(Whole) / 10000.0;
      case kFloat:
        return Float;
      default:
        return 0;
    }
  }
  Variant Result() const {
    constexpr __int128 lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    // The range test matters only for the integer and currency kinds.
    bool fits = Whole >= lo && Whole <= hi;
    switch (Kind) {
      case kInteger:
        // A total outside the int64 range is returned as a double, which loses precision for very
        // large totals.
        return fits ? Variant(static_cast<int64_t>(Whole)) : Variant(AsDouble());
      case kCurrency:
        return fits ? Variant::Currency(static_cast<int64_t>(Whole)) : Variant(AsDouble());
      case kFloat:
        return Variant(Float);
      default:
        return Variant::Null();
    }
  }
};

}  // namespace

Variant TcxDataSummary::Calculate(const TcxDataSummaryItem& AItem, const int* ARecordIndexes, size_t ACount) const {
  if (AItem.Kind == skNone) return Variant::Null();
  // Where the values come from: a named dataset field, else the linked item.
  TField* field = nullptr;
  auto* db = dynamic_cast<TcxDBDataController*>(FController);
  // A field is looked up only when the item is data-bound, names a field, the controller is a DB
  // controller and has a dataset. If FindField finds nothing, the item link is used instead.
  if (auto* dbItem = dynamic_cast<const TcxGridDBTableSummaryItem*>(&AItem);
      dbItem && db && !dbItem->FieldName.empty() && db->DataSet())
    field = db->DataSet()->FindField(dbItem->FieldName);
  const TcxCustomGridTableItem* link = AItem.ItemLink();
  // With no source at all, a count is the number of records passed in, and every other kind is
  // null.
  if (!field && !link) return AItem.Kind == skCount ? Variant(static_cast<int>(ACount)) : Variant::Null();
  auto valueOf = [&](int ARecord) {
    // A found field takes precedence over the item link.
    return field ? db->GetFieldValue(ARecord, field) : FController->GetValue(ARecord, link);
  };

  TSum sum;
  // count counts every non-null value, non-numeric ones included, but it is returned only for
  // skCount.
  int count = 0;
  Variant best = Variant::Null();
  for (size_t i = 0; i < ACount; ++i) {
    Variant v = valueOf(ARecordIndexes[i]);
    if (v.IsEmptyOrNull()) continue;
    ++count;
    switch (AItem.Kind) {
      case skSum:
      case skAverage:
        // Non-numeric values are skipped here, so sum.Count is the number of numeric values, which
        // is the divisor for the average.
        if (VarIsNumeric(v)) sum.Add(v);
        break;
      case skMin:
        // The comparison is strict, so among equal values the first one met is kept.
        if (best.IsNull() || VarCompare(v, best) < 0) best = v;
        break;
      case skMax:
        if (best.IsNull() || VarCompare(v, best) > 0) best = v;
        break;
      default:
        break;
    }
  }
  switch (AItem.Kind) {
    case skCount:
      return Variant(count);
    case skSum:
      return sum.Result();
    case skAverage:
      // For the values 1, 2 and 4, the integer sum is 7, and 7.0 / 3 gives about 2.333.
      return sum.Count == 0 ? Variant::Null() : Variant(sum.AsDouble() / static_cast<double>(sum.Count));
    case skMin:
    case skMax:
      return best;
    default:
      return Variant::Null();
  }
}

void TcxDataSummary::ItemRemoved(const TcxCustomGridTableItem* AItem) {
  // Only the link is cleared and the item is kept. A link-less item then counts all records or
  // yields null.
  auto unlink = [&](TcxDataSummaryItems& AItems) {
    for (int i = 0; i < AItems.Count(); ++i)
      if (AItems.Items(i)->ItemLink() == AItem) AItems.Items(i)->SetItemLink(nullptr);
  };
  unlink(FFooterSummaryItems);
  unlink(FDefaultGroupSummaryItems);
  for (auto& group : FSummaryGroups) {
    unlink(group->SummaryItems());
    auto& links = group->Links;
    // Removing AItem from Links stops GroupSummaryItems from choosing this group for that item.
    links.erase(std::remove(links.begin(), links.end(), AItem), links.end());
  }
}

}  // namespace kv
