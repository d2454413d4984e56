// Menus of the class library stand-in: popup menus and their items.
//
// A `TPopupMenu` holds a root `TMenuItem` (`Items()`) whose sub-items are the
// menu's entries.  Ownership and the item tree are separate, as in the class
// library: an item is freed by its owner (any component: a menu, a grid, a
// form), while its parent item only lists it.  Freeing an item takes it out
// of its parent's list and frees its own sub-items; `Clear` frees every
// sub-item whoever owns it.  An item's `OnClick` is a method pointer; `Click`
// runs it with the item as the sender.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/system/Components.h"

namespace kv {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  // Leaves the parent's list and frees the sub-items.
  ~TMenuItem() override;

  std::string Caption;
  TNotifyEvent OnClick;

  // The item whose list holds this one; nullptr when none.
  TMenuItem* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int AIndex) const;  // list-index error when out of range
  // Position in AItem's list; -1 when it is not there.
  int IndexOf(const TMenuItem* AItem) const;
  // Appends AItem at the end (taking it from the list it was in).
  void Add(TMenuItem* AItem);
  // Takes AItem out of the list without freeing it.
  void Remove(TMenuItem* AItem);
  // Frees every sub-item, last first.
  void Clear();
  // Runs OnClick with this item as the sender.
  void Click() { OnClick(this); }

 private:
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner = nullptr);
  ~TPopupMenu() override;

  // The root item: its sub-items are the menu's entries.
  TMenuItem* Items() const { return FItems.get(); }

 private:
  std::unique_ptr<TMenuItem> FItems;
};

}  // namespace kv
