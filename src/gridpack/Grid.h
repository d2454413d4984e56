// The grid control and its levels.
//
// A `TcxGrid` is a component (owned by its form) holding a tree of levels.
// The top levels are the grid's tabs; each level can hold detail levels.  A
// level names the view that shows its data; views are components of the form
// (GridView.h), not of the grid, so a level only points at its view and the
// two forget each other when either is freed.  The active level is one of the
// top levels (the first one unless chosen); the focused view is the view the
// user works in: the one chosen (a detail view of a master row, for
// example), else the active level's view.  The grid has a font (the default
// of its views' styles), a look and feel, a client size (what its views are
// laid out in) and an update lock that stops repainting while it is held.
//
// `TcxCustomGrid`, the grid's base, is a control (it has a `PopupMenu`) and
// carries the grid's own context menu `FGridPopupMenu` (made with the grid,
// freed with it), `BuildExportMenu`, which puts the export and totals items
// into the grid's menu, and the items' click handlers (GridMenu.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gridpack/LookAndFeel.h"
#include "platform/graphics/Fonts.h"
#include "platform/system/Components.h"
#include "platform/ui/Controls.h"

namespace kv {

class TcxGrid;
class TcxCustomGridView;
class TPopupMenu;

class TcxGridLevel : public TComponent {
 public:
  ~TcxGridLevel() override;

  TcxGrid* Control() const { return FGrid; }
  // The level this one is a detail of; nullptr for top levels.
  TcxGridLevel* Parent() const { return FParent && FParent->FParent ? FParent : nullptr; }
  // Detail levels, in order.
  int Count() const { return static_cast<int>(FItems.size()); }
  TcxGridLevel* Items(int AIndex) const;  // list-index error when out of range
  // Adds a detail level at the end.
  TcxGridLevel* Add();
  bool IsMaster() const { return !FItems.empty(); }
  // Position among the parent's levels, from 0.
  int Index() const;

  TcxCustomGridView* GridView() const { return FGridView; }
  // Attaches a view (taking it from the level it was on) or, with nullptr,
  // detaches the current one.
  void SetGridView(TcxCustomGridView* AView);

  std::string Caption;
  bool Visible = true;

  // Gives the detail view of a master record (of the master view, by record
  // index) for this detail level: a view the host keeps alive as long as the
  // master view's records.  When unset or when it gives nullptr, the master
  // row shows a copy of this level's view.
  std::function<TcxCustomGridView*(TcxGridLevel* Sender, TcxCustomGridView* AMasterView, int AMasterRecordIndex)>
      OnGetDetailView;

 private:
  friend class TcxGrid;
  friend class TcxCustomGridView;
  TcxGridLevel(TcxGrid* AGrid, TcxGridLevel* AParent) : FGrid(AGrid), FParent(AParent) {}

  TcxGrid* FGrid;
  TcxGridLevel* FParent;  // the grid's hidden root level for top levels
  std::vector<std::unique_ptr<TcxGridLevel>> FItems;
  TcxCustomGridView* FGridView = nullptr;
};

class TcxCustomGrid : public TControl {
 public:
  // Tag of the menu items BuildExportMenu adds: a later build removes every
  // top-level item of the grid's menu that carries it.
  static constexpr long long ExportMenuItemTag = 99;

  // The grid's own popup menu: the grid's PopupMenu when the host gave it
  // none.  Made by the constructor; nullptr only after it was freed.
  TPopupMenu* GridPopupMenu() const { return FGridPopupMenu; }

  // (Re)builds the grid's context menu: empties the grid's own menu, makes
  // it the PopupMenu when there is none, removes the items tagged 99 from the
  // PopupMenu, then appends a separator (unless the menu is empty or already
  // ends in one) and the nine items "字段定位Ctrl+F", the seven exports and
  // "合计", all tagged 99.  Every call leaves the same items.  A PopupMenu that
  // is not a TPopupMenu is left alone and gets no items.
  void BuildExportMenu();

  // Click handlers of the menu items: each runs its command of the grid menu
  // command table (GridMenu.h) on this grid; an unset command does nothing.
  void DBFItemClick(TComponent* Sender);
  void TextItemClick(TComponent* Sender);
  void WordItemClick(TComponent* Sender);
  void ExcelItemClick(TComponent* Sender);
  void HTMLItemClick(TComponent* Sender);
  void XMLItemClick(TComponent* Sender);
  void AccessItemClick(TComponent* Sender);
  void TotalsItemClick(TComponent* Sender);

  void Notification(TComponent* AComponent) override;

  // Takes the items tagged 99 out of a host's menu that outlives the grid:
  // the menu's own items among them would otherwise run the handlers of a
  // grid that is gone.
  ~TcxCustomGrid() override;

 protected:
  explicit TcxCustomGrid(TComponent* AOwner);

 private:
  void RunMenuCommand(void (*ACommand)(TcxGrid*));

  TPopupMenu* FGridPopupMenu = nullptr;
};

class TcxGrid : public TcxCustomGrid {
 public:
  explicit TcxGrid(TComponent* AOwner = nullptr);
  ~TcxGrid() override;

  // The top levels: Levels()->Count(), Levels()->Items(i), Levels()->Add().
  TcxGridLevel* Levels() const { return FRoot.get(); }

  // The active top level: the one chosen with SetActiveLevel, else the first;
  // nullptr when the grid has no levels.
  TcxGridLevel* ActiveLevel() const;
  // Only a top level of this grid can be made active (others are ignored).
  void SetActiveLevel(TcxGridLevel* ALevel);
  // The view chosen with SetFocusedView when it is still attached to this
  // grid, else the view of the active level; nullptr when there is none.
  TcxCustomGridView* FocusedView() const;
  // Chooses the focused view (a view of one of this grid's levels, or a
  // detail view of one; others are ignored); nullptr returns to the default.
  void SetFocusedView(TcxCustomGridView* AView);

  // The update lock: nested; EndUpdate without BeginUpdate does nothing.
  void BeginUpdate() { ++FLockCount; }
  void EndUpdate();
  bool IsUpdateLocked() const { return FLockCount > 0; }
  int UpdateLockCount() const { return FLockCount; }

  TFont Font;
  TcxLookAndFeel LookAndFeel;
  // Client size in pixels: the top level's view is laid out in it.
  int Width = 800;
  int Height = 600;

 private:
  friend class TcxGridLevel;
  friend class TcxCustomGridView;
  std::unique_ptr<TcxGridLevel> FRoot;
  TcxGridLevel* FActiveLevel = nullptr;
  TcxCustomGridView* FFocusedView = nullptr;
  int FLockCount = 0;
};

// Holds a grid's update lock for a scope (BeginUpdate now, EndUpdate when
// the scope is left, also by an error).  Given no grid (a view exported
// without one), it holds nothing.
class TcxGridUpdateLock {
 public:
  explicit TcxGridUpdateLock(TcxGrid& AGrid) : TcxGridUpdateLock(&AGrid) {}
  explicit TcxGridUpdateLock(TcxGrid* AGrid) : FGrid(AGrid) {
    if (FGrid) FGrid->BeginUpdate();
  }
  ~TcxGridUpdateLock() {
    if (FGrid) FGrid->EndUpdate();
  }
  TcxGridUpdateLock(const TcxGridUpdateLock&) = delete;
  TcxGridUpdateLock& operator=(const TcxGridUpdateLock&) = delete;

 private:
  TcxGrid* FGrid;
};

}  // namespace kv
