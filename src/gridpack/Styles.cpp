// Styles, style repositories, style slots and style sheets.
#include "gridpack/Styles.h"

#include <algorithm>

#include "platform/system/Exceptions.h"

namespace kv {

namespace {

// Removes only the first match. A styles object is listed in a style's FUsers once for each of its
// slots that holds the style, so removing one entry undoes one slot's assignment.
void EraseOne(std::vector<TcxCustomStyles*>& AList, TcxCustomStyles* AItem) {
  auto it = std::find(AList.begin(), AList.end(), AItem);
  if (it != AList.end()) AList.erase(it);
}

}  // namespace

// --- TcxStyle ----------------------------------------------------------------------

TcxStyle::TcxStyle(TComponent* AOwner) : TComponent(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

// The user list is swapped out first, so FUsers is empty while the slots are cleared. A styles
// object listed for several slots gets StyleFreed more than once, and calls after the first find
// nothing left to clear.
TcxStyle::~TcxStyle() {
  // Every slot holding this style forgets it.
  std::vector<TcxCustomStyles*> users;
  users.swap(FUsers);
  for (TcxCustomStyles* user : users) user->StyleFreed(this);
  // Unlists the style from the repository that made it, so the repository will not delete it
  // again. The repository's own destructor clears FRepository before deleting, so this step is
  // skipped then.
  if (FRepository) {
    auto& items = FRepository->FItems;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
  }
}

// Each setter also sets the value's bit in FAssigned. Resolve only takes values whose bit is set,
// so a stored colour that is not marked assigned is ignored.
void TcxStyle::SetColor(TColor AValue) {
  FColor = AValue;
  FAssigned |= svColor;
}

void TcxStyle::SetTextColor(TColor AValue) {
  FTextColor = AValue;
  FAssigned |= svTextColor;
}

void TcxStyle::SetFont(const TFont& AValue) {
  FFont = AValue;
  FAssigned |= svFont;
}

// The svBitmap bit comes from the bitmap's contents, not from FAssigned. For example, FAssigned =
// svColor|svBitmap with an empty bitmap gives svColor only.
TcxStyleValues TcxStyle::AssignedValues() const {
  TcxStyleValues values = FAssigned & static_cast<TcxStyleValues>(~svBitmap);
  if (!FBitmap->Empty()) values |= svBitmap;
  return values;
}

// Clearing svBitmap must also empty the bitmap, because AssignedValues reports svBitmap whenever
// the bitmap holds a picture.
void TcxStyle::RestoreDefaults(TcxStyleValues AValues) {
  FAssigned &= static_cast<TcxStyleValues>(~AValues);
  if (AValues & svBitmap) FBitmap->SetSize(0, 0);
}

// --- TcxStyleRepository -----------------------------------------------------------------

TcxStyleRepository::~TcxStyleRepository() {
  // Each style's back-pointer is cleared before it is deleted, so ~TcxStyle skips erasing itself
  // from FItems while this loop runs over the swapped-out copy.
  std::vector<TcxStyle*> items;
  items.swap(FItems);
  for (TcxStyle* style : items) {
    style->FRepository = nullptr;
    delete style;
  }
}

// The style is created with the repository's owner as its owner, and it is listed here with
// FRepository set. That lets the style unlist itself when it is freed on its own.
TcxStyle* TcxStyleRepository::CreateItem() {
  auto* style = new TcxStyle(Owner());
  style->FRepository = this;
  FItems.push_back(style);
  return style;
}

TcxStyle* TcxStyleRepository::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

// --- View parameters --------------------------------------------------------------------

namespace {

// Masking with ~found lets only the first style that assigns a value supply it. Example: A assigns
// colour, B assigns colour and font; the colour comes from A, the font from B, the text colour
// from the default, and the bitmap stays nullptr. The loop stops early once all four values are
// found.
template <class It>
void Resolve(It ABegin, It AEnd, TColor ADefaultColor, TColor ADefaultTextColor, const TFont* ADefaultFont,
             TcxViewParams& AParams) {
  // Resets the params, so the bitmap stays nullptr unless some style in the chain gives one.
  AParams = TcxViewParams();
  TcxStyleValues found = 0;
  for (It it = ABegin; it != AEnd && found != (svBitmap | svColor | svFont | svTextColor); ++it) {
    const TcxStyle* style = *it;
    if (!style) continue;
    TcxStyleValues values = style->AssignedValues() & static_cast<TcxStyleValues>(~found);
    if (values & svBitmap) AParams.Bitmap = style->Bitmap();
    if (values & svColor) AParams.Color = style->Color();
    if (values & svFont) AParams.Font = &style->Font();
    if (values & svTextColor) AParams.TextColor = style->TextColor();
    found |= values;
  }
  if (!(found & svColor)) AParams.Color = ADefaultColor;
  if (!(found & svTextColor)) AParams.TextColor = ADefaultTextColor;
  // Falls back to DefaultFont() when no default font is given, so a resolved Font is never
  // nullptr.
  if (!(found & svFont)) AParams.Font = ADefaultFont ? ADefaultFont : &DefaultFont();
}

}  // namespace

void ResolveViewParams(std::initializer_list<const TcxStyle*> AChain, TColor ADefaultColor, TColor ADefaultTextColor,
                       const TFont* ADefaultFont, TcxViewParams& AParams) {
  Resolve(AChain.begin(), AChain.end(), ADefaultColor, ADefaultTextColor, ADefaultFont, AParams);
}

void ResolveViewParams(const std::vector<const TcxStyle*>& AChain, TColor ADefaultColor, TColor ADefaultTextColor,
                       const TFont* ADefaultFont, TcxViewParams& AParams) {
  Resolve(AChain.begin(), AChain.end(), ADefaultColor, ADefaultTextColor, ADefaultFont, AParams);
}

// --- TcxCustomStyles --------------------------------------------------------------------

TcxCustomStyles::TcxCustomStyles(int ASlotCount) : FSlots(static_cast<size_t>(ASlotCount < 0 ? 0 : ASlotCount)) {}

// Drops one user entry per slot that holds a style, matching the one entry each SetValues added.
// It then leaves the style sheet's user list.
TcxCustomStyles::~TcxCustomStyles() {
  for (TcxStyle*& style : FSlots)
    if (style) {
      EraseOne(style->FUsers, this);
      style = nullptr;
    }
  SetStyleSheet(nullptr);
}

TcxStyle* TcxCustomStyles::Values(int AIndex) const {
  if (AIndex < 0 || AIndex >= SlotCount()) return nullptr;
  return FSlots[static_cast<size_t>(AIndex)];
}

// Assigning the style a slot already holds is a no-op, which keeps the style's user list at
// exactly one entry per slot.
void TcxCustomStyles::SetValues(int AIndex, TcxStyle* AStyle) {
  if (AIndex < 0 || AIndex >= SlotCount()) return;
  TcxStyle*& slot = FSlots[static_cast<size_t>(AIndex)];
  if (slot == AStyle) return;
  if (slot) EraseOne(slot->FUsers, this);
  slot = AStyle;
  if (slot) slot->FUsers.push_back(this);
}

// Falls back only one level, to the sheet's own slots. The check stops a sheet's own styles object
// from looking in itself.
TcxStyle* TcxCustomStyles::GetStyle(int AIndex) const {
  TcxStyle* style = Values(AIndex);
  if (!style && FStyleSheet && FStyleSheet->Styles() != this) style = FStyleSheet->Styles()->Values(AIndex);
  return style;
}

// Registering with the sheet lets the sheet's destructor clear FStyleSheet here.
void TcxCustomStyles::SetStyleSheet(TcxCustomStyleSheet* AStyleSheet) {
  if (FStyleSheet == AStyleSheet) return;
  if (FStyleSheet) EraseOne(FStyleSheet->FUsers, this);
  FStyleSheet = AStyleSheet;
  if (FStyleSheet) FStyleSheet->FUsers.push_back(this);
}

// Iterates over this object's slot count. Indexes beyond ASource's slots read nullptr and so clear
// the slot.
void TcxCustomStyles::AssignSlots(const TcxCustomStyles& ASource) {
  for (int i = 0; i < SlotCount(); ++i) SetValues(i, ASource.Values(i));
  SetStyleSheet(ASource.StyleSheet());
}

// Clears every slot holding the style. FUsers is left alone because the dying style has already
// swapped its list out.
void TcxCustomStyles::StyleFreed(TcxStyle* AStyle) {
  for (TcxStyle*& slot : FSlots)
    if (slot == AStyle) slot = nullptr;
}

// --- TcxCustomStyleSheet ----------------------------------------------------------------

TcxCustomStyleSheet::TcxCustomStyleSheet(TComponent* AOwner, std::unique_ptr<TcxCustomStyles> AStyles)
    : TComponent(AOwner), FStyles(std::move(AStyles)) {}

// Sets each user's FStyleSheet directly instead of calling SetStyleSheet, which would edit the
// user list of the sheet being destroyed.
TcxCustomStyleSheet::~TcxCustomStyleSheet() {
  std::vector<TcxCustomStyles*> users;
  users.swap(FUsers);
  for (TcxCustomStyles* user : users) user->FStyleSheet = nullptr;
}

}  // namespace kv
