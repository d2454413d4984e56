// Popup menus and menu items.
#include "platform/ui/Menus.h"

#include <algorithm>

#include "platform/system/Exceptions.h"

namespace kv {

TMenuItem::~TMenuItem() {
  if (FParent) FParent->Remove(this);
  Clear();
}

TMenuItem* TMenuItem::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

int TMenuItem::IndexOf(const TMenuItem* AItem) const {
  auto it = std::find(FItems.begin(), FItems.end(), AItem);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* AItem) {
  if (!AItem || AItem == this) return;
  if (AItem->FParent) AItem->FParent->Remove(AItem);
  FItems.push_back(AItem);
  AItem->FParent = this;
}

void TMenuItem::Remove(TMenuItem* AItem) {
  auto it = std::find(FItems.begin(), FItems.end(), AItem);
  if (it == FItems.end()) return;
  FItems.erase(it);
  AItem->FParent = nullptr;
}

void TMenuItem::Clear() {
  // Each item leaves the list as it is freed; an item without an owner is
  // freed here all the same (nobody else would).
  while (!FItems.empty()) delete FItems.back();
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>()) {}

TPopupMenu::~TPopupMenu() {
  // The entries go with the menu (those of other owners too), before the
  // menu's owned components are freed.
  FItems.reset();
}

}  // namespace kv
