// The export commands of the grid's context menu that write a file: dBASE
// table, text file, Excel workbook, HTML page and XML document.
//
// Each takes the grid whose menu was used and works on the view of its
// active level.  A command first tests its precondition and ends quietly
// when it fails; then it asks for the target with the export target prompt
// (its own filter), fixes the extension, asks before replacing a file, and
// hands the work to the writer.  The host is told the final target and the
// engine's progress through MenuExportOptions.h.  A cancelled prompt or a No ends it quietly;
// nothing is written.  The writers' errors are not caught.
#pragma once

namespace kv {

class TcxGrid;

// Bound view (GridViews.h); filter "DBF文件(*.dbf)|*.dbf", extension ".dbf".
// The view's dataset is written with ExportViewToDBF, which replaces an
// existing table (after the user agreed) only once the new one is complete,
// so an export that fails keeps the old table.
void GridExportDBF(TcxGrid* AGrid);

// Active view of any kind; filter "文本文件(*.txt)|*.txt", extension ".txt".
// The text export (as SaveGridAsText), every record, groups expanded, no separator, no cell prefix
// or suffix (the text is padded into columns).
void GridExportText(TcxGrid* AGrid);

// Active view of any kind; filter "文本文件(*.xls)|*.xls", extension ".xls".
// The workbook export (as SaveGridAsXLS) with native values, every record, groups expanded, numbers
// with the grid's display formats; then the
// Excel step: when the shell automation service finds no spreadsheet
// application, the plain message "本机没有安装Excel！" (the workbook stays);
// otherwise the shell opens the written workbook.
void GridExportExcel(TcxGrid* AGrid);

// Active view of any kind; filter "HTML文件(*.html)|*.html", extension ".html".
void GridExportHTML(TcxGrid* AGrid);

// Active view of any kind; filter "XML文件(*.xml)|*.xml", extension ".xml".
void GridExportXML(TcxGrid* AGrid);

// The message of the Excel step when no spreadsheet application is installed.
inline constexpr const char* ExcelNotInstalledMessage = "本机没有安装Excel！";

}  // namespace kv
