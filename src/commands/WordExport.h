// The Word export: the visible columns of a grid's bound banded table view
// and every record of its dataset, typed into a new word processor document
// as one table and saved under a given name.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

class TcxGrid;

// The message shown (plain message box) when the word processor cannot be
// reached.
inline constexpr const char* WordMissingMessage = "本机没有安装WORD！";
// What the command line adds after WordMissingMessage: what is missing here
// and how to get it.
inline constexpr const char* WordMissingHint =
    "the Word export drives LibreOffice Writer (the program soffice on the PATH); on Debian install it with "
    "\"apt-get install libreoffice-writer\"";
// The view has no visible column (EInvalidOperation).
inline constexpr const char* WordNoColumnsMessage = "视图中没有可见的列，不能导出WORD文件！";
// The report of a document written without the columns a Word table cannot
// hold ("%d" is their number), as EcxExportData.
inline constexpr const char* WordColumnsCutMessage = "超出WORD表格的范围(最多63列), 有 %d 列未导出";

// The text of a binary value that is no picture: its size in bytes.
std::string WordBinaryPlaceholder(size_t ASize);

// AText as one table cell: every line break inside it ("\r\n", "\r" or "\n")
// becomes the word processor's line break "\v", so the text stays one
// paragraph and the cells after it keep their places; then the characters
// a document cannot hold are dropped (control characters) or become U+FFFD
// (invalid UTF-8, encoded surrogates, U+FFFE, U+FFFF): WordDocumentText.
std::string WordCellText(const std::string& AText);

// Writes the view of AGrid's active level, which must be a data-bound banded
// table view over an open dataset (EInvalidOperation otherwise, and also
// when it has no visible column: WordNoColumnsMessage), to the word
// processor document AFileName.
//
// The target is taken first as every export takes its file
// (TReplacingFiles): a read-only target, or one that another export holds,
// is refused (EFCreateError) before anything else; the document is saved
// under a temporary name and moved over the target only when it was saved
// completely, so a failure leaves the old file as it was.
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
//
// Binary fields (blob, graphic, bytes) give their picture when the bytes
// are a bitmap (InsertPicture), else WordBinaryPlaceholder.  Only the first
// WordMaxTableColumns visible columns fit a table: with more, the document
// is written with those and EcxExportData (WordColumnsCutMessage) names the
// number left out.
void WriteGridToWord(TcxGrid* AGrid, const std::string& AFileName, bool AShow);

}  // namespace kv
