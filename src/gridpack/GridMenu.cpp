// The grid's context menu: BuildExportMenu and the items' click handlers.
#include "gridpack/GridMenu.h"

#include "gridpack/Grid.h"
#include "platform/ui/Menus.h"

namespace kv {

// A function-local static gives one table for the process, made on first use. The higher layer can
// fill it before any grid exists, and each handler reads whatever is set at the moment it runs.
TcxGridMenuCommands& GridMenuCommands() {
  static TcxGridMenuCommands commands;
  return commands;
}

// The grid's own menu is a component owned by the grid, so it is freed with the grid. Notification
// clears the pointer if the menu is freed first.
TcxCustomGrid::TcxCustomGrid(TComponent* AOwner) : TControl(AOwner), FGridPopupMenu(new TPopupMenu(this)) {}

TcxCustomGrid::~TcxCustomGrid() {
  TPopupMenu* host = dynamic_cast<TPopupMenu*>(PopupMenu());
  // Only a host menu needs cleaning, because the grid's own menu goes with the grid.
  if (!host || host == FGridPopupMenu) return;
  TMenuItem* items = host->Items();
  // Walking down from the end keeps the indices of the remaining items valid while tagged items
  // are deleted.
  for (int i = items->Count() - 1; i >= 0; --i)
    if (items->Items(i)->Tag == ExportMenuItemTag) delete items->Items(i);
}

void TcxCustomGrid::Notification(TComponent* AComponent) {
  TControl::Notification(AComponent);
  if (AComponent == FGridPopupMenu) FGridPopupMenu = nullptr;
}

namespace {

// Which component owns an item of the export menu.
enum class TItemOwner { Grid, Menu };

struct TExportMenuItem {
  const char* Caption;
  TItemOwner Owner;
  TNotifyEvent (*Handler)(TcxCustomGrid* AGrid);  // nullptr: no click handler
};

// Binds one TcxCustomGrid method to a given grid as a TNotifyEvent. This lets the item table hold
// one plain function pointer per item.
template <void (TcxCustomGrid::*AMethod)(TComponent*)>
TNotifyEvent Handler(TcxCustomGrid* AGrid) {
  return TNotifyEvent::Of<TcxCustomGrid, AMethod>(AGrid);
}

// The nine items in menu order.  The first one has no handler: "Ctrl+F" is
// only part of its caption, no key is bound to it.
const TExportMenuItem kExportMenuItems[] = {
    {"字段定位Ctrl+F", TItemOwner::Grid, nullptr},
    {"数据转入DBF格式", TItemOwner::Menu, Handler<&TcxCustomGrid::DBFItemClick>},
    {"数据转入文本格式", TItemOwner::Grid, Handler<&TcxCustomGrid::TextItemClick>},
    {"数据转入Word格式", TItemOwner::Grid, Handler<&TcxCustomGrid::WordItemClick>},
    {"数据转入Excel格式", TItemOwner::Grid, Handler<&TcxCustomGrid::ExcelItemClick>},
    {"数据转入HTML格式", TItemOwner::Grid, Handler<&TcxCustomGrid::HTMLItemClick>},
    {"数据转入XML格式", TItemOwner::Grid, Handler<&TcxCustomGrid::XMLItemClick>},
    {"数据转入Access格式", TItemOwner::Grid, Handler<&TcxCustomGrid::AccessItemClick>},
    {"合计", TItemOwner::Menu, Handler<&TcxCustomGrid::TotalsItemClick>},
};

}  // namespace

void TcxCustomGrid::BuildExportMenu() {
  // Remakes the grid's own menu if it was freed, then empties it, so repeated builds never pile up
  // items in it.
  if (!FGridPopupMenu) FGridPopupMenu = new TPopupMenu(this);
  FGridPopupMenu->Items()->Clear();
  if (!PopupMenu()) SetPopupMenu(FGridPopupMenu);

  // The property names any component; a menu of another kind is not ours to
  // edit.
  TPopupMenu* target = dynamic_cast<TPopupMenu*>(PopupMenu());
  if (!target) return;
  TMenuItem* items = target->Items();
  for (int i = items->Count() - 1; i >= 0; --i)
    if (items->Items(i)->Tag == ExportMenuItemTag) delete items->Items(i);

  // A separator is added only when the menu already holds items and the last one is not "-". It is
  // tagged too, so the next build removes it with the rest.
  if (items->Count() > 0 && items->Items(items->Count() - 1)->Caption != "-") {
    auto* separator = new TMenuItem(target);
    separator->Caption = "-";
    separator->Tag = ExportMenuItemTag;
    items->Add(separator);
  }
  for (const TExportMenuItem& entry : kExportMenuItems) {
    // Menu-owned items are freed with the target menu, and grid-owned items with the grid.
    auto* item = new TMenuItem(entry.Owner == TItemOwner::Grid ? static_cast<TComponent*>(this) : target);
    item->Caption = entry.Caption;
    item->Tag = ExportMenuItemTag;
    // The first entry has no handler, so its item gets no OnClick.
    if (entry.Handler) item->OnClick = entry.Handler(this);
    items->Add(item);
  }
}

void TcxCustomGrid::RunMenuCommand(void (*ACommand)(TcxGrid*)) {
  // The commands take a TcxGrid. On any other TcxCustomGrid, or when the command is null, the
  // click does nothing.
  TcxGrid* grid = dynamic_cast<TcxGrid*>(this);
  if (ACommand && grid) ACommand(grid);
}

void TcxCustomGrid::DBFItemClick(TComponent*) { RunMenuCommand(GridMenuCommands().DBF); }
void TcxCustomGrid::TextItemClick(TComponent*) { RunMenuCommand(GridMenuCommands().Text); }
void TcxCustomGrid::WordItemClick(TComponent*) { RunMenuCommand(GridMenuCommands().Word); }
void TcxCustomGrid::ExcelItemClick(TComponent*) { RunMenuCommand(GridMenuCommands().Excel); }
void TcxCustomGrid::HTMLItemClick(TComponent*) { RunMenuCommand(GridMenuCommands().HTML); }
void TcxCustomGrid::XMLItemClick(TComponent*) { RunMenuCommand(GridMenuCommands().XML); }
void TcxCustomGrid::AccessItemClick(TComponent*) { RunMenuCommand(GridMenuCommands().Access); }
void TcxCustomGrid::TotalsItemClick(TComponent*) { RunMenuCommand(GridMenuCommands().Totals); }

}  // namespace kv
