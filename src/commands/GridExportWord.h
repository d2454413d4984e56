// The grid command that exports the active view to a Word document.
#pragma once

namespace kv {

class TcxGrid;

// Exports AGrid's bound banded table view to a .doc file chosen by the user
// and shows the word processor while it does: nothing happens unless the
// view is bound (GridViews.h) and its dataset holds at least one record;
// then the export target prompt ("Word文件(*.doc)|*.doc"), the ".doc"
// extension fix-up and the overwrite question (No ends the command; Yes
// leaves the file for the word processor to replace), then WriteGridToWord
// with the word processor shown.
void GridExportWord(TcxGrid* AGrid);

}  // namespace kv
