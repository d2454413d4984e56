// Records of table-kind views and the view data.
#include "gridpack/GridRecords.h"

#include "gridpack/CustomTableView.h"
#include "gridpack/EditProperties.h"
#include "gridpack/TableView.h"
#include "platform/system/Exceptions.h"

namespace kv {

// True only when the editor has a display-format setting (EditDisplayFormat gives non-null) that
// is empty, and the item has a data binding whose DisplayFormat is not empty; an editor with no
// such setting gives false.
bool ShowsDataDisplayFormat(const TcxCustomGridTableItem& AItem, const TcxCustomEditProperties* AProperties) {
  const std::string* own = EditDisplayFormat(AProperties);
  return own && own->empty() && AItem.DataBinding() && !AItem.DataBinding()->DisplayFormat().empty();
}

// --- TcxCustomGridRecord ------------------------------------------------------------

TcxCustomGridTableView* TcxCustomGridRecord::GridView() const { return FViewData->GridView(); }

TcxCustomDataController* TcxCustomGridRecord::DataController() const { return GridView()->DataController(); }

// Compares against the controller's current row count, so an empty list (count 0, last index -1)
// matches no row.
bool TcxCustomGridRecord::IsLast() const { return FIndex == DataController()->RowCount() - 1; }

TcxCustomGridRecord* TcxCustomGridRecord::ParentRecord() const {
  // Top-level rows, and rows with a negative group index, have no parent.
  if (FInfo.Level == 0 || FInfo.GroupIndex < 0) return nullptr;
  TcxCustomDataController* controller = DataController();
  // A data row's parent is its innermost group; a group row's the group above.
  int group = FInfo.IsGroup() ? controller->DataGroupParent(FInfo.GroupIndex) : FInfo.GroupIndex;
  // A negative group (no group above) or a negative row index from the controller both end in
  // nullptr.
  int row = group < 0 ? -1 : controller->GetRowIndexByGroupIndex(group);
  // May make the parent's record object if it has not been asked for yet.
  return row < 0 ? nullptr : FViewData->Records(row);
}

bool TcxCustomGridRecord::Expandable() const { return DataController()->IsRowExpandable(FIndex); }

// Rows that cannot expand report false without asking the controller.
bool TcxCustomGridRecord::Expanded() const { return Expandable() && DataController()->IsRowExpanded(FIndex); }

void TcxCustomGridRecord::SetExpanded(bool AValue) {
  if (!Expandable()) return;
  // Last step: the row list may change, after which this object is stale.
  DataController()->ChangeExpanding(FIndex, AValue, false);
}

bool TcxCustomGridRecord::Selected() const { return DataController()->IsRowSelected(FIndex); }

void TcxCustomGridRecord::SetSelected(bool AValue) { DataController()->ChangeRowSelection(FIndex, AValue); }

// Compares the focused index with this row's display-order index, not with its data record index.
bool TcxCustomGridRecord::Focused() const { return GridView()->Controller()->FocusedRecordIndex() == FIndex; }

Variant TcxCustomGridRecord::Values(int AItemIndex) const {
  TcxCustomGridTableItem* item = GridView()->Items(AItemIndex);
  // Data rows read the controller by data record index; group rows give null without asking it.
  return FInfo.IsGroup() ? Variant::Null() : DataController()->GetValue(FInfo.RecordIndex, item);
}

std::string TcxCustomGridRecord::DisplayTexts(int AItemIndex) const {
  TcxCustomGridTableItem* item = GridView()->Items(AItemIndex);
  return FInfo.IsGroup() ? std::string() : DataController()->GetDisplayText(FInfo.RecordIndex, item);
}

std::string TcxCustomGridRecord::CellDisplayText(TcxCustomGridTableItem* AItem, TcxCustomEditProperties* AProperties) {
  // With no properties from the caller, the item gives them for this record.
  TcxCustomEditProperties* properties = AProperties ? AProperties : AItem->GetProperties(this);
  // The record's own display text is used when the editor's value source is text or the data's
  // display format applies; otherwise the editor formats the raw value, and the choice is made per
  // call.
  std::string text = properties->GetEditValueSource(false) == evsText || ShowsDataDisplayFormat(*AItem, properties)
                         ? DisplayTexts(AItem->Index())
                         : properties->GetDisplayText(Values(AItem->Index()), true);
  // The handler runs after either way has chosen the text.
  if (AItem->OnGetDisplayText) AItem->OnGetDisplayText(AItem, this, text);
  return text;
}

// --- TcxCellTextSource ------------------------------------------------------------------

TcxCellTextSource::TcxCellTextSource(TcxCustomGridTableItem* AItem)
    : FItem(AItem),
      FView(AItem->GridView()),
      FController(FView ? FView->DataController() : nullptr),
      FDBController(dynamic_cast<TcxDBDataController*>(FController)),
      FField(FDBController ? FDBController->GetItemField(AItem) : nullptr),
      FProperties(AItem->OnGetProperties ? nullptr : AItem->GetProperties()) {
  // Only computed when the properties are fixed for the item; with per-record properties the flag
  // stays false and DisplayText always takes the record's way.
  if (FProperties)
    FTextFromRecord =
        FProperties->GetEditValueSource(false) == evsText || ShowsDataDisplayFormat(*AItem, FProperties);
}

bool TcxCellTextSource::IsOwnDataRecord(TcxCustomGridRecord* ARecord) const {
  // A null controller (item without a view) makes every record take the record's way.
  return FController && ARecord->IsData() && ARecord->ViewData()->GridView() == FView;
}

TcxCustomEditProperties* TcxCellTextSource::Properties(TcxCustomGridRecord* ARecord) const {
  return FProperties ? FProperties : FItem->GetProperties(ARecord);
}

Variant TcxCellTextSource::Value(TcxCustomGridRecord* ARecord) const {
  if (!IsOwnDataRecord(ARecord)) return ARecord->Values(FItem->Index());
  // A dataset controller reads the cached field directly, with no look-up of the item's field per
  // cell.
  if (FDBController) return FDBController->GetFieldValue(ARecord->RecordIndex(), FField);
  return FController->GetValue(ARecord->RecordIndex(), FItem);
}

std::string TcxCellTextSource::DisplayText(TcxCustomGridRecord* ARecord, TcxCustomEditProperties* AProperties) const {
  // The fast path needs the caller's properties to be the very object cached here; null or other
  // properties fall back to CellDisplayText, which gives the same result.
  if (!IsOwnDataRecord(ARecord) || !AProperties || AProperties != FProperties)
    return ARecord->CellDisplayText(FItem, AProperties);
  std::string text;
  // Makes the same choice as CellDisplayText, but from the flag found once in the constructor.
  if (!FTextFromRecord)
    text = FProperties->GetDisplayText(Value(ARecord), true);
  else if (FDBController)
    text = FDBController->GetFieldDisplayText(ARecord->RecordIndex(), FField);
  else
    text = FController->GetDisplayText(ARecord->RecordIndex(), FItem);
  if (FItem->OnGetDisplayText) FItem->OnGetDisplayText(FItem, ARecord, text);
  return text;
}

// --- TcxGridMasterDataRow ---------------------------------------------------------------

int TcxGridMasterDataRow::DetailGridViewCount() const { return DataController()->DetailGridViewCount(RecordIndex()); }

TcxCustomGridView* TcxGridMasterDataRow::DetailGridViews(int AIndex) const {
  return DataController()->DetailGridViews(RecordIndex(), AIndex);
}

int TcxGridMasterDataRow::ActiveDetailIndex() const { return DataController()->ActiveDetailIndex(RecordIndex()); }

void TcxGridMasterDataRow::SetActiveDetailIndex(int AValue) {
  DataController()->SetActiveDetailIndex(RecordIndex(), AValue);
}

TcxCustomGridView* TcxGridMasterDataRow::ActiveDetailGridView() const {
  int index = ActiveDetailIndex();
  // A negative active index (no detail levels) gives nullptr without asking for a detail view.
  return index < 0 ? nullptr : DetailGridViews(index);
}

// --- TcxGridGroupRow ---------------------------------------------------------------------

TcxCustomGridTableItem* TcxGridGroupRow::GroupedItem() const { return DataController()->GroupingItem(Level()); }

TcxGridColumn* TcxGridGroupRow::GroupedColumn() const { return dynamic_cast<TcxGridColumn*>(GroupedItem()); }

Variant TcxGridGroupRow::Value() const { return DataController()->DataGroupValue(GroupIndex()); }

std::string TcxGridGroupRow::DisplayValueText() const {
  std::vector<int> records = RecordIndexes();
  // Taken from the group's first record; an empty group shows "".
  return records.empty() ? std::string() : DataController()->GetDisplayText(records.front(), GroupedItem());
}

std::string TcxGridGroupRow::DisplayCaption() const {
  std::string caption = GroupedItem()->Caption();
  // E.g. caption "Country" and value text "France" give "Country : France"; an empty caption gives
  // just "France".
  if (!caption.empty()) caption += " : ";
  return caption + DisplayValueText();
}

std::string TcxGridGroupRow::GroupSummaryText() const { return DataController()->Summary().GroupSummaryText(Index()); }

std::string TcxGridGroupRow::DisplayText() const {
  std::string text = DisplayCaption();
  std::string summary = GroupSummaryText();
  // A summary "SUM=10" would make "Country : France SUM=10".
  if (!summary.empty()) text += " " + summary;
  return text;
}

bool TcxGridGroupRow::GetGroupSummaryInfo(const TcxDataGroupSummaryItems*& AItems,
                                          std::vector<Variant>& AValues) const {
  return DataController()->Summary().GetGroupSummaryInfo(Index(), AItems, AValues);
}

std::vector<int> TcxGridGroupRow::RecordIndexes() const { return DataController()->DataGroupRecords(GroupIndex()); }

Variant TcxGridGroupRow::Values(int AItemIndex) const {
  // Only the grouped item, matched by pointer, gets the group's value.
  return GridView()->Items(AItemIndex) == GroupedItem() ? Value() : Variant::Null();
}

std::string TcxGridGroupRow::DisplayTexts(int AItemIndex) const {
  return GridView()->Items(AItemIndex) == GroupedItem() ? DisplayValueText() : std::string();
}

// --- TcxGridViewData -------------------------------------------------------------------------

void TcxGridViewData::CheckVersion() const {
  uint64_t version = FView->DataController()->RowListVersion();
  // Any change of the controller's row-list version drops every cached record, so pointers handed
  // out earlier must not be used after it.
  if (version != FVersion) {
    FRecords.clear();
    FVersion = version;
  }
}

void TcxGridViewData::Clear() const { FRecords.clear(); }

int TcxGridViewData::RecordCount() const {
  // Every count request also checks the cache, so callers that read the count after expanding rows
  // get fresh objects.
  int count = FView->DataController()->RowCount();
  CheckVersion();
  return count;
}

TcxCustomGridRecord* TcxGridViewData::Records(int AIndex) const {
  int count = RecordCount();
  // The check uses the current count, so an index taken before a collapse can now be out of range.
  if (AIndex < 0 || AIndex >= count) RaiseListIndexError(AIndex);
  // Indexing the map adds an empty slot for a row not asked for before; the slot is filled below.
  auto& slot = FRecords[AIndex];
  if (!slot) {
    // The records keep a non-const pointer to this view data, while this method is const.
    auto* self = const_cast<TcxGridViewData*>(this);
    TcxRowInfo info = FView->DataController()->GetRowInfo(AIndex);
    // Group rows become group records; data rows become master rows when the view is a master,
    // else plain data rows.
    if (info.IsGroup())
      slot.reset(new TcxGridGroupRow(self, AIndex, info));
    else if (FView->IsMaster())
      slot.reset(new TcxGridMasterDataRow(self, AIndex, info));
    else
      slot.reset(new TcxGridDataRow(self, AIndex, info));
  }
  // The object stays owned by the map until Clear or a version change.
  return slot.get();
}

}  // namespace kv
