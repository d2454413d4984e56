// The database export command of a grid.
#include "commands/GridExportAccess.h"

#include "commands/AccessExport.h"
#include "commands/GridViews.h"
#include "gridpack/DBBandedTableView.h"

namespace kv {

void GridExportAccess(TcxGrid* AGrid) {
  TcxGridDBBandedTableView* view = BoundGridView(AGrid);
  if (!view) return;
  ShowAccessExport(view->DataController()->DataSource()->DataSet());
}

}  // namespace kv
