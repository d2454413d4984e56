// The exported function ConvertToDBF: target prompt, overwrite question, then
// the grid-to-DBF export of the view the host handed over.
#include "commands/ExportTargets.h"
#include "dbf/ViewToDbf.h"
#include "gridpack/DBBandedTableView.h"
#include "library/Exports.h"
#include "library/LibraryStartup.h"

using namespace kv;

extern "C" KV_EXPORT void KV_STDCALL ConvertToDBF(void* AViewVariable) {
  StartKvPublic();
  // A missing variable or an empty one has nothing to export.
  if (!AViewVariable) return;
  TcxGridDBBandedTableView* view = *static_cast<TcxGridDBBandedTableView* const*>(AViewVariable);
  if (!view) return;
  TDataSource* source = view->DataController()->DataSource();
  if (!source || !source->DataSet() || !source->DataSet()->Active()) return;

  std::string fileName;
  // Asked for the table, or for its memo file when only that exists.
  if (!AskExportTarget(*FindExportTarget("dbf"), view, fileName)) return;
  // The old table (and its memo file, when the new table has memo fields)
  // goes only when the complete new one takes its place.
  ExportViewToDBF(fileName, view);
}
