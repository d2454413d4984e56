// Card views, their rows, options and styles.
#include "gridpack/CardView.h"

#include "gridpack/CardViewInfo.h"
#include "gridpack/CardViewRowLayout.h"
#include "gridpack/DataController.h"

namespace kv {

// --- Rows ------------------------------------------------------------------------------

TcxGridCardViewRowStyles::TcxGridCardViewRowStyles(TcxGridCardViewRow* ARow)
    : TcxCustomGridTableItemStyles(ARow, isRowLast + 1) {}

// Each row gets a style set of the card-row kind, which is why Styles() below can downcast what
// the base class returns.
TcxGridCardViewRow::TcxGridCardViewRow(TcxGridCardView* AGridView) : TcxCustomGridTableItem(AGridView) {
  SetStyles(std::make_unique<TcxGridCardViewRowStyles>(this));
}

TcxGridCardViewRow::~TcxGridCardViewRow() = default;

TcxGridCardView* TcxGridCardViewRow::GridView() const {
  return static_cast<TcxGridCardView*>(TcxCustomGridTableItem::GridView());
}

TcxGridCardViewRowStyles* TcxGridCardViewRow::Styles() const {
  return static_cast<TcxGridCardViewRowStyles*>(TcxCustomGridTableItem::Styles());
}

// The stored link is not cleared when the linked row changes kind. It only reads as nullptr while
// that row is not rkCategory, and it comes back if the row is made a category row again.
TcxGridCardViewRow* TcxGridCardViewRow::CategoryRow() const {
  return FCategoryRow && FCategoryRow->Kind == rkCategory ? FCategoryRow : nullptr;
}

void TcxGridCardViewRow::SetCategoryRow(TcxGridCardViewRow* ARow) {
  // The kind of ARow is not checked here; a data or caption row may be stored and is filtered out
  // only when read through CategoryRow().
  FCategoryRow = ARow && ARow != this && ARow->GridView() == GridView() ? ARow : nullptr;
}

bool TcxGridCardViewRow::HasExpandButton() const {
  return Kind == rkCategory && GridView()->OptionsCustomize.RowExpanding && Options.Expanding;
}

void TcxGridCardViewRow::Assign(const TcxCustomGridTableItem& ASource) {
  TcxCustomGridTableItem::Assign(ASource);
  // When the source is some other item class, only the base part is copied and the card fields
  // keep their values.
  auto* source = dynamic_cast<const TcxGridCardViewRow*>(&ASource);
  if (!source) return;
  Kind = source->Kind;
  Options = source->Options;
  Position = source->Position;
  CaptionAlignmentHorz = source->CaptionAlignmentHorz;
  FExpanded = source->FExpanded;
  // The category row is mapped by the view (TcxGridCardView::Assign).
}

// --- Styles --------------------------------------------------------------------------------

TcxGridCardViewStyles::TcxGridCardViewStyles(TcxGridCardView* AView)
    : TcxCustomGridTableViewStyles(AView, vsCardLast + 1) {}

TcxGridCardView* TcxGridCardViewStyles::GridView() const {
  return static_cast<TcxGridCardView*>(TcxCustomGridTableViewStyles::GridView());
}

void TcxGridCardViewStyles::GetDefaultViewParams(int AIndex, TcxViewParams& AParams) const {
  TcxCustomGridTableViewStyles::GetDefaultViewParams(AIndex, AParams);
  // Only the colors change, and only for these five slots; the font and every other slot keep what
  // the base defaults set.
  switch (AIndex) {
    case vsCaptionRow:
    case vsCardBorder:
    case vsCategoryRow:
      AParams.Color = clBtnFace;
      AParams.TextColor = clBtnText;
      break;
    case vsCategorySeparator:
    case vsLayerSeparator:
      AParams.Color = clBtnShadow;
      AParams.TextColor = clBtnText;
      break;
    default:
      break;
  }
}

namespace {

// Resolves a row slot and a view slot over the view slot's defaults.
void ResolveRowSlot(const TcxGridCardViewStyles& AStyles, int AViewSlot, TcxGridCardViewRow* ARow, int ARowSlot,
                    TcxViewParams& AParams) {
  // The defaults come through the virtual GetDefaultViewParams, so the card colors above apply.
  // The row's style is passed before the view's, in the chain order the header gives; with no row,
  // nullptr takes its place and only the view slot's style counts.
  TcxViewParams defaults;
  AStyles.GetDefaultViewParams(AViewSlot, defaults);
  ResolveViewParams({ARow ? ARow->Styles()->GetStyle(ARowSlot) : nullptr, AStyles.GetStyle(AViewSlot)}, defaults.Color,
                    defaults.TextColor, defaults.Font, AParams);
}

}  // namespace

void TcxGridCardViewStyles::GetViewParams(int AIndex, TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                          TcxViewParams& AParams) const {
  // nullptr when AItem is not a card row, so the three chains below then resolve from the view
  // slot alone. The other indexes get the original AItem.
  auto* row = dynamic_cast<TcxGridCardViewRow*>(AItem);
  switch (AIndex) {
    case vsRowCaption:
      GetCaptionParams(ARecord, row, AParams);
      return;
    case vsCaptionRow:
      GetCaptionRowParams(ARecord, row, AParams);
      return;
    case vsCategoryRow:
      GetCategoryRowParams(ARecord, row, AParams);
      return;
    default:
      TcxCustomGridTableViewStyles::GetViewParams(AIndex, ARecord, AItem, AParams);
  }
}

void TcxGridCardViewStyles::GetCaptionParams(TcxCustomGridRecord*, TcxGridCardViewRow* ARow,
                                             TcxViewParams& AParams) const {
  ResolveRowSlot(*this, vsRowCaption, ARow, TcxGridCardViewRowStyles::isCaption, AParams);
}

void TcxGridCardViewStyles::GetCaptionRowParams(TcxCustomGridRecord*, TcxGridCardViewRow* ARow,
                                                TcxViewParams& AParams) const {
  ResolveRowSlot(*this, vsCaptionRow, ARow, TcxGridCardViewRowStyles::isCaptionRow, AParams);
}

void TcxGridCardViewStyles::GetCategoryRowParams(TcxCustomGridRecord*, TcxGridCardViewRow* ARow,
                                                 TcxViewParams& AParams) const {
  ResolveRowSlot(*this, vsCategoryRow, ARow, TcxGridCardViewRowStyles::isCategoryRow, AParams);
}

void TcxGridCardViewStyles::GetRowCaptionPartParams(TcxCustomGridRecord* ARecord, TcxGridCardViewRow* ARow,
                                                    TcxViewParams& AParams) const {
  // A data row, or no row at all, falls through to the caption chain.
  if (ARow && ARow->Kind == rkCaption)
    GetCaptionRowParams(ARecord, ARow, AParams);
  else if (ARow && ARow->Kind == rkCategory)
    GetCategoryRowParams(ARecord, ARow, AParams);
  else
    GetCaptionParams(ARecord, ARow, AParams);
}

void TcxGridCardViewStyles::GetRowDataPartParams(TcxCustomGridRecord* ARecord, TcxGridCardViewRow* ARow,
                                                 TcxViewParams& AParams) const {
  // A data row, or no row at all, gets the content chain, which is resolved by the base class with
  // ARow as the item.
  if (ARow && ARow->Kind == rkCaption)
    GetCaptionRowParams(ARecord, ARow, AParams);
  else if (ARow && ARow->Kind == rkCategory)
    GetCategoryRowParams(ARecord, ARow, AParams);
  else
    GetContentParams(ARecord, ARow, AParams);
}

// --- TcxGridCardView ------------------------------------------------------------------------------

TcxGridCardView::TcxGridCardView(TComponent* AOwner)
    : TcxGridCardView(AOwner, std::make_unique<TcxGridDataController>()) {}

TcxGridCardView::TcxGridCardView(TComponent* AOwner, std::unique_ptr<TcxCustomDataController> ADataController)
    : TcxCustomGridTableView(AOwner, std::move(ADataController)),
      FStyles(std::make_unique<TcxGridCardViewStyles>(this)),
      FRowLayoutController(std::make_unique<TcxGridCardViewRowLayoutController>(this)) {}

TcxGridCardView::~TcxGridCardView() = default;

// Plain new is used because the row constructor is protected and reachable only through the friend
// view; std::make_unique could not call it.
std::unique_ptr<TcxGridCardViewRow> TcxGridCardView::NewRow() {
  return std::unique_ptr<TcxGridCardViewRow>(new TcxGridCardViewRow(this));
}

// Items the base class creates through NewItem come from NewRow, so a subclass that overrides
// NewRow sets the class of every row.
std::unique_ptr<TcxCustomGridTableItem> TcxGridCardView::NewItem() { return NewRow(); }

// The copy is a view without an owner and with the default data controller.
std::unique_ptr<TcxCustomGridView> TcxGridCardView::NewInstance() const { return std::make_unique<TcxGridCardView>(); }

TcxGridCardViewRow* TcxGridCardView::Rows(int AIndex) const { return static_cast<TcxGridCardViewRow*>(Items(AIndex)); }

TcxGridCardViewRow* TcxGridCardView::CreateRow() {
  auto* row = static_cast<TcxGridCardViewRow*>(CreateItem());
  // The new row is last in the collection, so the third row created (index 2) gets RowIndex 2, one
  // line below rows 0 and 1.
  row->Position.SetRowIndex(row->Index());
  return row;
}

void TcxGridCardView::ItemRemoving(TcxCustomGridTableItem* AItem) {
  // The raw field is compared rather than CategoryRow(), so links to a row that is not currently
  // rkCategory are cleared too. This runs before the base removal, so no row keeps a pointer to
  // the removed item.
  for (int i = 0; i < RowCount(); ++i)
    if (Rows(i)->FCategoryRow == AItem) Rows(i)->FCategoryRow = nullptr;
  TcxCustomGridTableView::ItemRemoving(AItem);
}

TcxGridCardViewViewInfo* TcxGridCardView::ViewInfo() const {
  return static_cast<TcxGridCardViewViewInfo*>(TcxCustomGridTableView::ViewInfo());
}

std::unique_ptr<TcxCustomGridTableViewInfo> TcxGridCardView::CreateViewInfo() const {
  return std::make_unique<TcxGridCardViewViewInfo>(this);
}

void TcxGridCardView::Assign(const TcxCustomGridTableView& ASource) {
  // Returning on self-assignment keeps the base Assign from copying the view onto itself.
  if (&ASource == this) return;
  TcxCustomGridTableView::Assign(ASource);
  auto* source = dynamic_cast<const TcxGridCardView*>(&ASource);
  if (!source) return;
  OptionsView = source->OptionsView;
  OptionsCustomize = source->OptionsCustomize;
  LayoutDirection = source->LayoutDirection;
  RowLayout = source->RowLayout;
  // Category links are mapped by index: if source row 3 names source row 0, Rows(3) here is linked
  // to Rows(0). The link is copied raw, so the kind check stays with CategoryRow().
  for (int i = 0; i < RowCount() && i < source->RowCount(); ++i) {
    const TcxGridCardViewRow* category = source->Rows(i)->FCategoryRow;
    Rows(i)->FCategoryRow = category ? Rows(category->Index()) : nullptr;
  }
  FStyles->Assign(*source->FStyles);
}

}  // namespace kv
