// The export target prompt, the extension fix-up and the overwrite question.
#include "commands/ExportPrompt.h"

#include <filesystem>

#include <memory>

#include "export/core/ExportHelpers.h"
#include "platform/system/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIService.h"

namespace kv {

bool PromptExportFile(const std::string& AFilter, std::string& AFileName) {
  // Owned by the application; the unique_ptr frees it (and so takes it out of
  // the application's components) whether Execute returns or raises.
  auto dialog = std::make_unique<TSaveDialog>(Application);
  dialog->Filter = AFilter;
  // The proposed name has no extension, so a dialog confirmed without typing a name ends as
  // "untitle" plus the target's extension after ApplyExportExtension.
  dialog->FileName = "untitle";
  if (!dialog->Execute()) return false;
  AFileName = dialog->FileName;
  return true;
}

std::string ApplyExportExtension(const std::string& AFileName, const std::string& AExt) {
  std::string ext = ExtractFileExt(AFileName);
  // ExtractFileExt keeps the dot, so it is compared with AExt as given: "book.XLS" with ".xls"
  // stays as it is, "book" becomes "book.xls" and "book.txt" becomes "book.txt.xls".
  if (ext.empty() || !SameTextAscii(ext, AExt)) return AFileName + AExt;
  return AFileName;
}

std::string ExportFileExt(const std::string& AFileName) {
  std::string ext = ExtractFileExt(AFileName);
  // Strips only the leading dot: "book.XLS" gives "XLS", and a name without extension gives "".
  return ext.empty() ? ext : ext.substr(1);
}

std::string OverwriteQuestion(const std::string& AFileName) {
  // OverwriteQuestionFile takes this text apart with the same head and tail, so both must change
  // together.
  return std::string("  文件: ") + AFileName + " 已经存在," + "\r" + "是否替换原有文件? ";
}

bool ConfirmExportOverwrite(const std::string& AFileName) {
  if (!FileExists(AFileName)) return true;
  // Only an explicit No stops the export; any other result of the message box lets it go on.
  return Application->MessageBox(OverwriteQuestion(AFileName), LibraryMessageCaption, MB_YESNO | MB_ICONQUESTION) !=
         IDNO;
}

bool ConfirmExportOverwrite(const std::vector<std::string>& AFiles) {
  // One question covers the whole set: it names only the first existing file, and a Yes allows
  // replacing all of them.
  const std::string existing = FirstExistingExportFile(AFiles);
  if (existing.empty()) return true;
  return Application->MessageBox(OverwriteQuestion(existing), LibraryMessageCaption, MB_YESNO | MB_ICONQUESTION) !=
         IDNO;
}

std::string OverwriteQuestionFile(const std::string& AText) {
  const std::string head = "  文件: ", tail = std::string(" 已经存在,") + "\r" + "是否替换原有文件? ";
  // Any text shorter than head plus tail, or not framed by them, gives "":
  // OverwriteQuestion("a.dbf") gives back "a.dbf".
  if (AText.size() < head.size() + tail.size() || AText.compare(0, head.size(), head) != 0 ||
      AText.compare(AText.size() - tail.size(), tail.size(), tail) != 0)
    return std::string();
  return AText.substr(head.size(), AText.size() - head.size() - tail.size());
}

std::string FirstExistingExportFile(const std::vector<std::string>& AFiles) {
  for (const std::string& name : AFiles) {
    if (FileExists(name)) return name;
    std::error_code error;
    // A folder counts only when it holds entries; when is_empty fails, the folder is passed over.
    if (DirectoryExists(name) && !std::filesystem::is_empty(name, error) && !error) return name;
  }
  return std::string();
}

}  // namespace kv
