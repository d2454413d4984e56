// The open-file and save-file dialogs over the UI service.
#include "platform/ui/Dialogs.h"

#include "platform/system/Files.h"
#include "platform/ui/Forms.h"

namespace kv {

bool TOpenDialog::Ask(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  return Application->UIService().OpenDialog(ARequest, AFileName);
}

bool TSaveDialog::Ask(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  return Application->UIService().SaveDialog(ARequest, AFileName);
}

bool TOpenDialog::Execute() {
  TSaveDialogRequest request{Filter, FileName, Title, InitialDir};
  std::string chosen;
  if (!Ask(request, chosen) || chosen.empty()) return false;
  std::string path = ExpandFileName(chosen);
  std::string ext = DefaultExt;
  if (!ext.empty() && ext[0] == '*') ext.erase(0, 1);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (!ext.empty() && ExtractFileExt(ExtractFileName(path)).empty()) path += "." + ext;
  FileName = path;
  if (!(Options & ofNoChangeDir)) {
    std::string folder = ExtractFilePath(path);
    if (folder.size() > 1 && folder.back() == PathDelim) folder.pop_back();
    // A folder that cannot be entered (it may not exist) leaves the current
    // directory as it is; the caller learns about the folder when it uses it.
    if (!folder.empty()) SetCurrentDir(folder);
  }
  return true;
}

}  // namespace kv
