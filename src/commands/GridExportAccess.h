// The grid command that copies the rows of a grid's view into a database
// table: the database export dialog for the dataset of the grid's bound view.
#pragma once

namespace kv {

class TcxGrid;

// Shows the database export dialog (AccessExport.h) for the dataset of
// AGrid's bound view (GridViews.h); does nothing, quietly, when the grid has
// no bound view.  Asks for no file itself: the dialog does.  Errors of the
// dialog pass on to the caller.
void GridExportAccess(TcxGrid* AGrid);

}  // namespace kv
