// The active and the bound view of a grid, as the menu commands test them.
#include "commands/GridViews.h"

#include <typeinfo>

#include "gridpack/DBBandedTableView.h"
#include "gridpack/Grid.h"
#include "platform/data/DB.h"

namespace kv {

TcxCustomGridView* ActiveGridView(const TcxGrid* AGrid) {
  if (!AGrid) return nullptr;
  TcxGridLevel* level = AGrid->ActiveLevel();
  return level ? level->GridView() : nullptr;
}

TcxGridDBBandedTableView* BoundGridView(const TcxGrid* AGrid) {
  TcxCustomGridView* view = ActiveGridView(AGrid);
  if (!view || typeid(*view) != typeid(TcxGridDBBandedTableView)) return nullptr;
  auto* banded = static_cast<TcxGridDBBandedTableView*>(view);
  TDataSource* source = banded->DataController()->DataSource();
  if (!source || !source->DataSet() || !source->DataSet()->Active()) return nullptr;
  return banded;
}

}  // namespace kv
