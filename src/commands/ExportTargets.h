// The table of export targets: every format a grid is exported to, with its
// name, the extension its files get, the filter of its save prompt, the kind
// of export that writes it and the files it writes besides the main one.
// The prompt-driven entry points, the grid's menu commands, the export job
// and the command line's usage text all read this one table, and the prompt
// sequence (save prompt, extension fix-up, overwrite question over every
// file written) has its one home in AskExportTarget.
#pragma once

#include <string>
#include <vector>

namespace kv {

class TcxGridDBBandedTableView;

// Which part of the library writes a target.
enum class TExportTargetKind {
  Grid,      // the grid export engine (SaveGridAs) with the target's export kind
  Dbf,       // the dBASE table export (ExportViewToDBF)
  Word,      // the Word export through the word processor (WriteGridToWord)
  Database,  // the database export (a new table of a database, created when missing)
};

struct TExportTarget {
  const char* Name;       // "xls"
  const char* Extension;  // ".xls"; ".db" for the database export, whose file is never renamed
  const char* Filter;     // the save prompt's filter; "" for the database export (its own dialog)
  TExportTargetKind Kind;
  int ExportKind = 0;         // Grid: the engine's export kind (cxExportToExcel, ...)
  bool NativeValues = false;  // Grid: values written as native values (workbooks)
  // The exported view must be exactly a data-bound banded table view.
  bool NeedsBandedView = false;
};

// Every target, in the order the usage text lists them.
const std::vector<TExportTarget>& ExportTargets();

// The target of that name (compared without case of A to Z); nullptr if none.
const TExportTarget* FindExportTarget(const std::string& AName);

// The names of the targets, comma-separated ("dbf, xls, txt, ...").
std::string ExportTargetNames();

// The files an export to ATarget writes for the fixed-up name AFileName,
// main file first: a dBASE table its memo file when AView has memo columns,
// an XML document its stylesheet and its pictures' folder, an HTML page its
// pictures' folder; other formats only the file itself.
std::vector<std::string> ExportTargetFiles(const TExportTarget& ATarget, const std::string& AFileName,
                                           TcxGridDBBandedTableView* AView);


// The prompt sequence of the prompt-driven exports: the save prompt with the
// target's filter, the extension fix-up, then the overwrite question for the
// first existing file of those the export writes (the companions included).
// False when the user cancelled or declined: nothing is to be written.  True
// with the target in AFileName otherwise.  AView: the view whose dBASE memo
// file counts (nullptr for other targets).
bool AskExportTarget(const TExportTarget& ATarget, TcxGridDBBandedTableView* AView, std::string& AFileName);

}  // namespace kv
