// Running `kvpublic export`: loading the data, building the form with its
// grid and view, answering the library's questions, and calling the
// library's own entry point for the chosen format.
#pragma once

#include <string>

#include "app/Request.h"

namespace kv {
class TcxGrid;
class TcxCustomGridView;
class TcxCustomGridTableView;
class TDataSet;
}  // namespace kv

namespace kv::app {

// An export format of the command line: its name, the extension the library
// gives its files, and what runs it: an exported function of the library
// (dbf, xls) or the prompt and entry point the library's menu command of that
// format uses (txt, html, xml).  The database format (sqlite) has no Run: it
// goes through its dialog instead of the save prompt (RunDatabaseExport).  Each asks for the target through the
// library's save prompt, fixes the extension and asks before replacing a file.
struct TExportFormat {
  const char* Name;
  const char* Extension;
  void (*Run)(TcxGrid& AGrid, TcxCustomGridView& AView, const TExportRequest& ARequest);
  // The view must be exactly a data-bound banded table view (the dBASE
  // export; the Word and database exports will ask the same).
  bool NeedsBandedView = false;
};

// The format of that name (compared without case of A to Z); nullptr if none.
const TExportFormat* FindExportFormat(const std::string& AName);
// The names of the formats, comma-separated.
std::string SupportedFormats();

// Runs an export and returns the exit code (ExitWritten or ExitNothingWritten);
// errors are raised.  On success one line naming the file goes to stdout; when
// nothing is written, the reason goes to stderr.
int RunExport(const TExportRequest& ARequest);

// The database export (format sqlite, DatabaseExportRun.cpp): the grid's
// database command with its dialog answered from the request (the database
// --output, the table --into, then "确定").  The dialog's messages go to
// stderr and give ExitError; on success one line goes to stdout.
int RunDatabaseExport(TcxGrid& AGrid, const TDataSet& ADataSet, const TExportRequest& ARequest);

}  // namespace kv::app
