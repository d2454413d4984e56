// Table-kind views, their items, item bindings, styles and controller.
#include "gridpack/CustomTableView.h"

#include <algorithm>

#include "gridpack/DataController.h"
#include "gridpack/Grid.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableViewInfo.h"
#include "platform/system/Exceptions.h"

namespace kv {

// --- TcxGridItemDataBinding -----------------------------------------------------------

TcxGridItemDataBinding::TcxGridItemDataBinding(TcxCustomGridTableItem* AItem) : FItem(AItem) {
  // Takes the view's next data index and advances the counter, so the bindings made in one view
  // are numbered 0, 1, 2, … in order of creation. A binding whose item is null or has no view
  // keeps index 0.
  if (TcxCustomGridTableView* view = AItem ? AItem->GridView() : nullptr) FDataIndex = view->FNextDataIndex++;
}

const TcxValueType* TcxGridItemDataBinding::ValueTypeClass() const {
  // With no type set, the binding reports the variant type's shared instance.
  return FValueTypeClass ? FValueTypeClass : TcxVariantValueType::Instance();
}

std::unique_ptr<TcxCustomEditProperties> TcxGridItemDataBinding::DefaultProperties() const {
  const TcxValueType* type = ValueTypeClass();
  // Each test is a dynamic_cast, so a type class derived from one of these gets the same editor.
  // The first match in this order wins, and any other type gets a text edit.
  if (dynamic_cast<const TcxBooleanValueType*>(type)) return std::make_unique<TcxCheckBoxProperties>();
  if (dynamic_cast<const TcxDateTimeValueType*>(type) || dynamic_cast<const TcxSQLTimeStampValueType*>(type))
    return std::make_unique<TcxDateEditProperties>();
  if (dynamic_cast<const TcxCurrencyValueType*>(type)) return std::make_unique<TcxCurrencyEditProperties>();
  if (dynamic_cast<const TcxBLOBValueType*>(type)) return std::make_unique<TcxImageProperties>();
  return std::make_unique<TcxTextEditProperties>();
}

void TcxGridItemDataBinding::Assign(const TcxGridItemDataBinding& ASource) {
  // Only the value type is copied. The data index and the owning item stay this binding's own, so
  // the copy keeps its own slot in the data controller.
  FValueTypeClass = ASource.FValueTypeClass;
}

// --- TcxCustomGridTableItem --------------------------------------------------------------

TcxCustomGridTableItem::TcxCustomGridTableItem(TcxCustomGridTableView* AGridView)
    : FGridView(AGridView),
      FDataBinding(std::make_unique<TcxGridItemDataBinding>(this)),
      FStyles(std::make_unique<TcxCustomGridTableItemStyles>(this)) {}

TcxCustomGridTableItem::~TcxCustomGridTableItem() = default;

void TcxCustomGridTableItem::SetDataBinding(std::unique_ptr<TcxGridItemDataBinding> ABinding) {
  FDataBinding = std::move(ABinding);
  // The kept defaults were made by the old binding, so they are dropped and the next GetProperties
  // builds them from the new one.
  FDefaultProperties.reset();
}

int TcxCustomGridTableItem::Index() const {
  const auto& items = FGridView->FItems;
  // Tries the cached place first. A stale guess, say 2 after the item moved to 0, fails the
  // pointer check and falls to the scan.
  if (FIndexGuess >= 0 && static_cast<size_t>(FIndexGuess) < items.size() &&
      items[static_cast<size_t>(FIndexGuess)].get() == this)
    return FIndexGuess;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == this) return FIndexGuess = static_cast<int>(i);
  return -1;
}

void TcxCustomGridTableItem::SetIndex(int AIndex) {
  auto& items = FGridView->FItems;
  int from = Index();
  // The target is clamped: with 5 items, SetIndex(9) moves the item to 4 and SetIndex(-3) moves it
  // to 0.
  int to = std::clamp(AIndex, 0, static_cast<int>(items.size()) - 1);
  if (from < 0 || from == to) return;
  // The item is moved out, its slot erased, then it is reinserted at `to` of the shortened vector.
  // Moving B in A B C D to 3 gives A C D B, and moving D to 1 gives A D B C.
  std::unique_ptr<TcxCustomGridTableItem> self = std::move(items[static_cast<size_t>(from)]);
  items.erase(items.begin() + from);
  items.insert(items.begin() + to, std::move(self));
  // Only places between the old and new index shift, so only those items' guesses are renumbered.
  FGridView->RenumberItems(std::min(from, to), std::max(from, to));
}

int TcxCustomGridTableItem::VisibleIndex() const { return FGridView->VisibleIndexOf(this); }

std::string TcxCustomGridTableItem::Caption() const {
  // The flag, not an empty text, decides. SetCaption("") shows an empty caption rather than the
  // binding's default.
  return FCaptionAssigned ? FCaption : FDataBinding->DefaultCaption();
}

void TcxCustomGridTableItem::SetCaption(const std::string& AValue) {
  FCaption = AValue;
  FCaptionAssigned = true;
}

void TcxCustomGridTableItem::SetProperties(std::unique_ptr<TcxCustomEditProperties> AProperties) {
  FProperties = std::move(AProperties);
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetProperties() const {
  if (FProperties) return FProperties.get();
  // The defaults follow the binding's value type (a field may change type
  // when its dataset is opened again).
  const TcxValueType* type = FDataBinding->ValueTypeClass();
  // The defaults are rebuilt when missing or when the binding's type object differs, compared by
  // pointer, from the one they were made for.
  if (!FDefaultProperties || FDefaultPropertiesType != type) {
    FDefaultProperties = FDataBinding->DefaultProperties();
    FDefaultPropertiesType = type;
  }
  return FDefaultProperties.get();
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetProperties(TcxCustomGridRecord* ARecord) const {
  TcxCustomEditProperties* properties = GetProperties();
  // The handler may swap the pointer. If it sets nullptr, the record falls back to the record-free
  // properties, so the result is the same as GetProperties() unless the handler supplies others.
  // The caller does not own the result.
  if (OnGetProperties) {
    OnGetProperties(const_cast<TcxCustomGridTableItem*>(this), ARecord, properties);
    if (!properties) properties = GetProperties();
  }
  return properties;
}

std::string TcxCustomGridTableItem::ValueDisplayText(const Variant& AValue) const {
  // Uses the record-free properties, so OnGetProperties is not asked here.
  return GetProperties()->GetDisplayText(AValue);
}

void TcxCustomGridTableItem::Assign(const TcxCustomGridTableItem& ASource) {
  FVisible = ASource.FVisible;
  FCaptionAssigned = ASource.FCaptionAssigned;
  FCaption = ASource.FCaption;
  FDataBinding->Assign(*ASource.FDataBinding);
  // The source's own properties are Cloned into an object this item owns; a source without its own
  // leaves this item on defaults.
  FProperties = ASource.FProperties ? ASource.FProperties->Clone() : nullptr;
  // The binding's type may have changed with Assign, so the defaults are remade on next use.
  FDefaultProperties.reset();
  OnGetProperties = ASource.OnGetProperties;
  OnGetDisplayText = ASource.OnGetDisplayText;
  // Styles() is virtual, so subclasses with more slots copy all of theirs.
  Styles()->AssignSlots(*ASource.Styles());
  Styles()->OnGetContentStyle = ASource.Styles()->OnGetContentStyle;
}

// --- TcxCustomGridTableViewStyles -------------------------------------------------------------

void TcxCustomGridTableViewStyles::GetDefaultViewParams(int AIndex, TcxViewParams& AParams) const {
  // Starts from a fresh object so nothing from the caller's AParams survives.
  AParams = TcxViewParams();
  // Selection uses highlight colours and Inactive uses button-face colours. Every other slot,
  // content included, uses window colours.
  switch (AIndex) {
    case vsSelection:
      AParams.Color = clHighlight;
      AParams.TextColor = clHighlightText;
      break;
    case vsInactive:
      AParams.Color = clBtnFace;
      AParams.TextColor = clBtnText;
      break;
    default:
      AParams.Color = clWindow;
      AParams.TextColor = clWindowText;
      break;
  }
  // AParams keeps a pointer to the font, not a copy. Styles without a view, such as a style
  // sheet's, point at the default font.
  AParams.Font = FView ? &FView->Font() : &DefaultFont();
}

void TcxCustomGridTableViewStyles::GetViewParams(int AIndex, TcxCustomGridRecord* ARecord,
                                                 TcxCustomGridTableItem* AItem, TcxViewParams& AParams) const {
  // The content slot resolves through the whole content chain rather than its single slot.
  if (AIndex == vsContent) {
    GetContentParams(ARecord, AItem, AParams);
    return;
  }
  TcxViewParams defaults;
  GetDefaultViewParams(AIndex, defaults);
  // The chain here holds only this slot's style.
  ResolveViewParams({GetStyle(AIndex)}, defaults.Color, defaults.TextColor, defaults.Font, AParams);
}

void TcxCustomGridTableViewStyles::GetContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                    TcxViewParams& AParams) const {
  TcxStyle* itemEvent = nullptr;
  TcxStyle* itemSlot = nullptr;
  if (AItem && AItem->Styles()) {
    // Both event outputs start as nullptr, so an unset handler or one that gives no style leaves a
    // null entry in the chain.
    if (AItem->Styles()->OnGetContentStyle) AItem->Styles()->OnGetContentStyle(FView, ARecord, AItem, itemEvent);
    itemSlot = AItem->Styles()->Content();
  }
  TcxStyle* viewEvent = nullptr;
  if (OnGetContentStyle) OnGetContentStyle(FView, ARecord, AItem, viewEvent);
  TcxStyle* parity = nullptr;
  // Record index 0, 2, … picks ContentEven and 1, 3, … picks ContentOdd. A negative index has a
  // nonzero remainder and counts as odd. With no record there is no parity entry.
  if (ARecord) parity = ARecord->Index() % 2 == 0 ? ContentEven() : ContentOdd();
  TcxViewParams defaults;
  GetDefaultViewParams(vsContent, defaults);
  // The chain is passed in the order the header documents for content cells.
  ResolveViewParams({itemEvent, itemSlot, viewEvent, parity, Content()}, defaults.Color, defaults.TextColor,
                    defaults.Font, AParams);
}

void TcxCustomGridTableViewStyles::Assign(const TcxCustomGridTableViewStyles& ASource) {
  // FView is not copied; the styles stay attached to their own view.
  AssignSlots(ASource);
  OnGetContentStyle = ASource.OnGetContentStyle;
}

// --- Controller and selection options ----------------------------------------------------------

int TcxCustomGridTableController::SelectedRecordCount() const { return FView->DataController()->GetSelectedCount(); }

std::vector<TcxCustomGridRecord*> TcxCustomGridTableController::SelectedRecords() const {
  // Tests each view-data index with the data controller's IsRowSelected, so the result follows
  // view-data order.
  std::vector<TcxCustomGridRecord*> records;
  TcxGridViewData* data = FView->ViewData();
  for (int i = 0; i < data->RecordCount(); ++i)
    if (FView->DataController()->IsRowSelected(i)) records.push_back(data->Records(i));
  return records;
}

// The options object keeps no state of its own; both accessors forward to the view's data
// controller.
bool TcxGridTableOptionsSelection::MultiSelect() const { return FView->DataController()->MultiSelect; }

void TcxGridTableOptionsSelection::SetMultiSelect(bool AValue) { FView->DataController()->MultiSelect = AValue; }

// --- TcxCustomGridTableView ---------------------------------------------------------------------

TcxCustomGridTableView::TcxCustomGridTableView(TComponent* AOwner,
                                               std::unique_ptr<TcxCustomDataController> ADataController)
    : TcxCustomGridView(AOwner, std::move(ADataController)),
      FViewData(std::make_unique<TcxGridViewData>(this)),
      FController(std::make_unique<TcxCustomGridTableController>(this)) {
  // Gives the options object its view, which its MultiSelect accessors need before any use.
  FOptionsSelection.FView = this;
}

TcxCustomGridTableView::~TcxCustomGridTableView() {
  // Detail copies and record objects refer to the items; they go first.
  DataController()->DropDetails();
  FViewData->Clear();
  // Items are freed directly, without DeleteItem's ItemRemoving step.
  FItems.clear();
}

TcxCustomGridTableItem* TcxCustomGridTableView::Items(int AIndex) const {
  // Both -1 and ItemCount() raise the list-index error.
  if (AIndex < 0 || AIndex >= ItemCount()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TcxCustomGridTableItem* TcxCustomGridTableView::CreateItem() {
  FItems.push_back(NewItem());
  // The new item's cached place is set at once, so its first Index() needs no search.
  FItems.back()->FIndexGuess = ItemCount() - 1;
  return FItems.back().get();
}

void TcxCustomGridTableView::RenumberItems(int AFrom, int ATo) {
  // The range is clamped: RenumberItems(3, 7) with 5 items renumbers 3 and 4, and a negative start
  // begins at 0.
  const int last = std::min(ATo, ItemCount() - 1);
  for (int i = std::max(AFrom, 0); i <= last; ++i) FItems[static_cast<size_t>(i)]->FIndexGuess = i;
}

void TcxCustomGridTableView::ItemRemoving(TcxCustomGridTableItem* AItem) {
  // The summary forgets the item while it still exists; the data controller then learns its
  // structure changed.
  DataController()->Summary().ItemRemoved(AItem);
  DataController()->StructureChanged();
}

void TcxCustomGridTableView::DeleteItem(int AIndex) {
  TcxCustomGridTableItem* item = Items(AIndex);
  // Notified before the erase, since erasing the unique_ptr frees the item.
  ItemRemoving(item);
  FItems.erase(FItems.begin() + AIndex);
  // The following items moved up one. Deleting 1 of A B C D leaves A C D, with C and D renumbered
  // to 1 and 2.
  RenumberItems(AIndex, ItemCount() - 1);
}

void TcxCustomGridTableView::ClearItems() {
  while (!FItems.empty()) DeleteItem(ItemCount() - 1);
}

int TcxCustomGridTableView::VisibleItemCount() const {
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [](const auto& i) { return i->Visible(); }));
}

TcxCustomGridTableItem* TcxCustomGridTableView::VisibleItems(int AIndex) const {
  // seen counts only visible items, since the && stops before the increment for hidden ones. With
  // visibility T F T and AIndex 1, the third item is returned.
  int seen = 0;
  for (const auto& item : FItems)
    if (item->Visible() && seen++ == AIndex) return item.get();
  // A negative AIndex, or one at or past the visible count, reaches the list-index error.
  RaiseListIndexError(AIndex);
}

int TcxCustomGridTableView::VisibleIndexOf(const TcxCustomGridTableItem* AItem) const {
  // A hidden item gets -1 at once; otherwise its place is the number of visible items before it.
  // An item not in this view also gives -1.
  if (!AItem || !AItem->Visible()) return -1;
  int index = 0;
  for (const auto& item : FItems) {
    if (item.get() == AItem) return index;
    if (item->Visible()) ++index;
  }
  return -1;
}

std::vector<TcxCustomGridTableItem*> TcxCustomGridTableView::GetVisibleItems() const {
  std::vector<TcxCustomGridTableItem*> items;
  for (const auto& item : FItems)
    if (item->Visible()) items.push_back(item.get());
  return items;
}

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByDataIndex(int ADataIndex) const {
  // A linear search returns the first item whose binding has that index.
  for (const auto& item : FItems)
    if (item->DataBinding()->DataIndex() == ADataIndex) return item.get();
  return nullptr;
}

const TFont& TcxCustomGridTableView::Font() const {
  TcxGrid* grid = Control();
  return grid ? grid->Font : DefaultFont();
}

TcxCustomGridTableViewInfo* TcxCustomGridTableView::ViewInfo() const {
  // Made once in this const method, through the mutable member.
  if (!FViewInfo) FViewInfo = CreateViewInfo();
  TcxGrid* grid = Control();
  TRect bounds = grid ? TRect{0, 0, grid->Width, grid->Height} : TRect{0, 0, 800, 600};
  // Laid out again on every call from record 0, so the returned object reflects the current size.
  FViewInfo->Calculate(0, bounds);
  return FViewInfo.get();
}

void TcxCustomGridTableView::AssignTo(TcxCustomGridView& AClone) const {
  // A clone that is not table-kind gets nothing from this method.
  if (auto* table = dynamic_cast<TcxCustomGridTableView*>(&AClone)) table->Assign(*this);
}

void TcxCustomGridTableView::Assign(const TcxCustomGridTableView& ASource) {
  // Without this guard, ClearItems would free the source's items before they are copied.
  if (&ASource == this) return;
  ClearItems();
  // New items come in source order, so source item i corresponds to item i here; mapItem relies on
  // this.
  for (const auto& item : ASource.FItems) CreateItem()->Assign(*item);
  // Maps a source item to this view's item at the same index. Null, an index past this view's
  // items, or an item outside its view (index -1) give nullptr.
  auto mapItem = [&](const TcxCustomGridTableItem* AItem) -> TcxCustomGridTableItem* {
    if (!AItem) return nullptr;
    int index = AItem->Index();
    return index >= 0 && index < ItemCount() ? Items(index) : nullptr;
  };

  // Data settings.
  TcxCustomDataController* target = DataController();
  const TcxCustomDataController* source = ASource.DataController();
  target->MultiSelect = source->MultiSelect;
  auto* dbTarget = dynamic_cast<TcxDBDataController*>(target);
  auto* dbSource = dynamic_cast<const TcxDBDataController*>(source);
  // Data-bound settings are copied only when both controllers are data-bound. Otherwise only
  // MultiSelect carries over.
  if (dbTarget && dbSource) {
    dbTarget->SetDataSource(dbSource->DataSource());
    dbTarget->KeyFieldNames = dbSource->KeyFieldNames;
    dbTarget->DetailKeyFieldNames = dbSource->DetailKeyFieldNames;
    dbTarget->MasterKeyFieldNames = dbSource->MasterKeyFieldNames;
  }

  // Summaries, their links moved to this view's items.
  auto copyItems = [&](TcxDataSummaryItems& ATarget, const TcxDataSummaryItems& ASourceItems) {
    ATarget.Clear();
    for (int i = 0; i < ASourceItems.Count(); ++i) {
      const TcxDataSummaryItem* from = ASourceItems.Items(i);
      TcxDataSummaryItem* to = ATarget.Add();
      to->Assign(*from);
      // SetItemLink after Assign points the copied item at this view's item, or at nullptr when
      // none maps.
      to->SetItemLink(mapItem(from->ItemLink()));
    }
  };
  TcxDataSummary& summary = target->Summary();
  const TcxDataSummary& sourceSummary = source->Summary();
  copyItems(summary.FooterSummaryItems(), sourceSummary.FooterSummaryItems());
  copyItems(summary.DefaultGroupSummaryItems(), sourceSummary.DefaultGroupSummaryItems());
  // copyItems leaves the begin, end and separator texts alone, so they are copied by this separate
  // step.
  auto copyFrame = [](TcxDataGroupSummaryItems& ATarget, const TcxDataGroupSummaryItems& ASourceItems) {
    ATarget.BeginText = ASourceItems.BeginText;
    ATarget.EndText = ASourceItems.EndText;
    ATarget.Separator = ASourceItems.Separator;
  };
  copyFrame(summary.DefaultGroupSummaryItems(), sourceSummary.DefaultGroupSummaryItems());
  while (summary.SummaryGroupCount() > 0) summary.DeleteSummaryGroup(0);
  for (int g = 0; g < sourceSummary.SummaryGroupCount(); ++g) {
    const TcxDataSummaryGroup* from = sourceSummary.SummaryGroups(g);
    TcxDataSummaryGroup* to = summary.AddSummaryGroup();
    copyItems(to->SummaryItems(), from->SummaryItems());
    copyFrame(to->SummaryItems(), from->SummaryItems());
    // Links that map to no item here are dropped, so a copied group may have fewer links than its
    // source.
    for (TcxCustomGridTableItem* link : from->Links)
      if (TcxCustomGridTableItem* mapped = mapItem(link)) to->Links.push_back(mapped);
  }
  // A single structure change is signalled after every setting and summary is in place.
  target->StructureChanged();
}

}  // namespace kv
