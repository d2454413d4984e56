// The Word export: the visible columns of a grid's bound banded table view
// and every record of its dataset, typed into a new word processor document
// as one table and saved under a given name.
#pragma once

#include <string>

namespace kv {

class TcxGrid;

// The message shown (plain message box) when the word processor cannot be
// reached.
inline constexpr const char* WordMissingMessage = "本机没有安装WORD！";

// AText as one table cell: every line break inside it ("\r\n", "\r" or "\n")
// becomes the word processor's line break "\v", so the text stays one
// paragraph and the cells after it keep their places.
std::string WordCellText(const std::string& AText);

// Writes the view of AGrid's active level, which must be a data-bound banded
// table view over an open dataset (EInvalidOperation otherwise, and also
// when it has no visible column), to the word processor document AFileName.
//
// Creates the automation object, makes it visible when AShow is true and
// starts a new document; when any of that fails, shows WordMissingMessage
// and returns without touching the dataset.  Then types the captions of the
// visible columns (index order) as the first row, and each record from the
// first on as a further row: a block of one paragraph per column, selected
// and turned into a table row.  The dataset's controls stay disabled during
// the walk, and its current record and control updates are restored whether
// the walk and the save succeed or raise.  The document is saved in format
// 0 and left open; errors after the connection are not caught.
void WriteGridToWord(TcxGrid* AGrid, const std::string& AFileName, bool AShow);

}  // namespace kv
