// The grid command that exports the active view to a Word document.
#include "commands/GridExportWord.h"

#include <string>

#include "commands/ExportTargets.h"
#include "commands/GridViews.h"
#include "commands/WordExport.h"
#include "gridpack/DBBandedTableView.h"
#include "platform/data/DB.h"

namespace kv {

void GridExportWord(TcxGrid* AGrid) {
  TcxGridDBBandedTableView* view = BoundGridView(AGrid);
  if (!view || view->DataController()->DataSource()->DataSet()->RecordCount() < 1) return;
  std::string fileName;
  if (!AskExportTarget(*FindExportTarget("doc"), nullptr, fileName)) return;
  WriteGridToWord(AGrid, fileName, true);
}

}  // namespace kv
