// The file-writing export commands of the grid's context menu.
#include "commands/GridExports.h"

#include <string>

#include "commands/ExportOutcome.h"
#include "commands/ExportPrompt.h"
#include "commands/ExportTargets.h"
#include "commands/GridViews.h"
#include "commands/MenuExportOptions.h"
#include "dbf/ViewToDbf.h"
#include "export/GridExport.h"
#include "gridpack/DBBandedTableView.h"
#include "gridpack/DataController.h"
#include "gridpack/Grid.h"
#include "platform/system/Files.h"
#include "platform/system/ShellAutomation.h"
#include "platform/ui/Forms.h"

namespace kv {

namespace {

// The target of that name in the export target table.
const TExportTarget& Target(const char* AName) { return *FindExportTarget(AName); }

// Writes the active view of AGrid to AFileName as ATarget's grid export
// (every record, groups expanded) with AOptions and the progress observer of
// the host (MenuExportOptions.h).
void SaveGridTo(const TExportTarget& ATarget, const std::string& AFileName, TcxGrid* AGrid,
                TcxGridExportOptions AOptions = TcxGridExportOptions()) {
  AOptions.Progress = MenuExportOptions().Progress;
  SaveGridAs(AFileName, ATarget.ExportKind, AGrid, true, true, ATarget.NativeValues, std::string(), std::string(),
             std::string(), ExportFileExt(AFileName), AOptions);
}

// Tells the host that AFileName was written with the records of AGrid's
// active view.
void ReportWritten(const std::string& AFileName, TcxGrid* AGrid) {
  TcxCustomGridView* view = ActiveGridView(AGrid);
  ReportExportOutcome({AFileName, std::string(), view ? view->DataController()->RecordCount() : 0});
}

}  // namespace

void GridExportDBF(TcxGrid* AGrid) {
  TcxGridDBBandedTableView* view = BoundGridView(AGrid);
  if (!view) return;
  std::string fileName;
  if (!AskExportTarget(Target("dbf"), view, fileName)) return;
  // The old table (and its memo file) goes only when the complete new one
  // takes its place: a failed export keeps it.
  ExportViewToDBF(fileName, view);
  ReportWritten(fileName, AGrid);
}

void GridExportText(TcxGrid* AGrid) {
  if (!ActiveGridView(AGrid)) return;
  std::string fileName;
  if (!AskExportTarget(Target("txt"), nullptr, fileName)) return;
  SaveGridTo(Target("txt"), fileName, AGrid);
  ReportWritten(fileName, AGrid);
}

void GridExportExcel(TcxGrid* AGrid) {
  if (!ActiveGridView(AGrid)) return;
  std::string fileName;
  if (!AskExportTarget(Target("xls"), nullptr, fileName)) return;
  // The entry point keeps the extension it is given, so the file written is
  // fileName itself, and that is the file opened.
  // The menu is used on the grid the user sees: the workbook shows numbers
  // as the grid shows them.
  TcxGridExportOptions options;
  options.Provider.DisplayFormats = true;
  SaveGridTo(Target("xls"), fileName, AGrid, options);
  ReportWritten(fileName, AGrid);
  TShellAutomation& shell = ShellAutomation();
  if (!shell.SpreadsheetInstalled()) {
    ShowMessage(ExcelNotInstalledMessage);
    return;
  }
  shell.ShellOpen(fileName);
}

void GridExportHTML(TcxGrid* AGrid) {
  if (!ActiveGridView(AGrid)) return;
  std::string fileName;
  if (!AskExportTarget(Target("html"), nullptr, fileName)) return;
  SaveGridTo(Target("html"), fileName, AGrid);
  ReportWritten(fileName, AGrid);
}

void GridExportXML(TcxGrid* AGrid) {
  if (!ActiveGridView(AGrid)) return;
  std::string fileName;
  if (!AskExportTarget(Target("xml"), nullptr, fileName)) return;
  SaveGridTo(Target("xml"), fileName, AGrid);
  ReportWritten(fileName, AGrid);
}

}  // namespace kv
