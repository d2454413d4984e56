// `kvpublic grid`: a grid shown full-screen in the terminal, with its
// context menu running the library's commands.
#pragma once

#include <string>

#include "app/Request.h"

namespace kv {
class TcxCustomGridRecord;
class TcxGridColumn;
}  // namespace kv

namespace kv::app {

// What a cell of the terminal grid shows: the text the grid paints in it (the
// editor's text, the display format's), control characters as blanks; a
// picture or binary value as a short placeholder (BinaryCellText).
std::string TerminalCellText(TcxCustomGridRecord& ARecord, TcxGridColumn& AColumn);
// The placeholder of a binary value: "[图片 64×64]" for a bitmap (its size
// from its header), "[二进制 1234 B]" for other bytes, "" for none.
std::string BinaryCellText(const std::string& ABytes);

// Loads the data of ARequest, builds the form as the export does, gives its
// grid the export menu and shows it until the user quits.  Returns
// ExitBadArguments with a message on stderr when standard input or output
// is not a terminal or the terminal (TERM) cannot show the grid; errors of
// loading are raised, errors of the menu's commands are shown in a message
// box and the grid goes on.  After an export of the menu the bottom line
// says which file was written with how many records, or why none was.
int RunGrid(const TExportRequest& ARequest);

}  // namespace kv::app
