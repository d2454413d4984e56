// The export target table, the files each target writes, and the prompt
// sequence every prompt-driven export goes through.
#include "commands/ExportTargets.h"

#include <filesystem>

#include "commands/ExportPrompt.h"
#include "commands/MenuExportOptions.h"
#include "dbf/ViewToDbf.h"
#include "export/core/ExportHelpers.h"
#include "export/core/ExportProvider.h"
#include "platform/system/Files.h"
#include "platform/ui/Forms.h"

namespace kv {

// A function-local static is built once on first use, so the pointers FindExportTarget returns
// stay valid for the program's life.
const std::vector<TExportTarget>& ExportTargets() {
  static const std::vector<TExportTarget> targets = {
      {"dbf", ".dbf", "DBF文件(*.dbf)|*.dbf", TExportTargetKind::Dbf, 0, false, true},
      // The workbook's prompt has always said "文本文件"; the grid's users know it so.
      {"xls", ".xls", "文本文件(*.xls)|*.xls", TExportTargetKind::Grid, cxExportToExcel, true},
      {"txt", ".txt", "文本文件(*.txt)|*.txt", TExportTargetKind::Grid, cxExportToText},
      {"html", ".html", "HTML文件(*.html)|*.html", TExportTargetKind::Grid, cxExportToHtml},
      {"xml", ".xml", "XML文件(*.xml)|*.xml", TExportTargetKind::Grid, cxExportToXml},
      {"csv", ".csv", "CSV文件(*.csv)|*.csv", TExportTargetKind::Grid, cxExportToCsv},
      {"doc", ".doc", "Word文件(*.doc)|*.doc", TExportTargetKind::Word, 0, false, true},
      {"sqlite", ".db", "", TExportTargetKind::Database, 0, false, true},
      {"xlsx", ".xlsx", "Excel工作簿(*.xlsx)|*.xlsx", TExportTargetKind::Grid, cxExportToXlsx, true},
  };
  return targets;
}

// A linear scan that returns the first entry whose name matches without case of A to Z, so "XLS"
// finds the "xls" target.
const TExportTarget* FindExportTarget(const std::string& AName) {
  for (const TExportTarget& target : ExportTargets())
    if (SameTextAscii(target.Name, AName)) return &target;
  return nullptr;
}

std::string ExportTargetNames() {
  std::string names;
  // The separator goes only between names, so the text has no trailing comma: "dbf, xls, txt,
  // ...".
  for (const TExportTarget& target : ExportTargets()) names += (names.empty() ? "" : ", ") + std::string(target.Name);
  return names;
}

std::vector<std::string> ExportTargetFiles(const TExportTarget& ATarget, const std::string& AFileName,
                                           TcxGridDBBandedTableView* AView) {
  // A dBASE target without a view falls through to the single-file list, because its kind is not
  // Grid.
  if (ATarget.Kind == TExportTargetKind::Dbf && AView) return DBFExportFiles(AFileName, AView);
  std::vector<std::string> files = {AFileName};
  if (ATarget.Kind != TExportTargetKind::Grid) return files;
  // The companions follow the name's actual extension: "r.xml" gives {"r.xml", "r.xsl", the
  // pictures' folder}, "r.htm" gives {"r.htm", the folder}.
  const std::string ext = ExtractFileExt(AFileName);
  if (SameTextAscii(ext, ".xml")) files.push_back(ChangeFileExt(AFileName, ".xsl"));
  if (SameTextAscii(ext, ".xml") || SameTextAscii(ext, ".html") || SameTextAscii(ext, ".htm"))
    files.push_back(ImageFolderName(AFileName));
  return files;
}

bool AskExportTarget(const TExportTarget& ATarget, TcxGridDBBandedTableView* AView, std::string& AFileName) {
  std::string fileName;
  // On cancel, AFileName keeps its old value, since fileName is a local.
  if (!PromptExportFile(ATarget.Filter, fileName)) return false;
  fileName = ApplyExportExtension(fileName, ATarget.Extension);
  // Asking about the companions too keeps an XML export from silently replacing an existing
  // stylesheet or pictures' folder; the view lets a dBASE memo file count.
  if (!ConfirmExportOverwrite(ExportTargetFiles(ATarget, fileName, AView))) return false;
  // AFileName changes only once the user has agreed to write.
  AFileName = fileName;
  // The host's Started observer, when one is set, hears the final target name before anything is
  // written.
  if (const auto& started = MenuExportOptions().Started) started(AFileName);
  return true;
}

}  // namespace kv
