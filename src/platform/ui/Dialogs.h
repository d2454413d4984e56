// Common dialogs of the class library stand-in: the open-file and the
// save-file dialog.
//
// Both are components (usually owned by the application object or a form).
// `Execute` asks the UI service for a file name; a confirmed dialog stores
// the chosen name as a full path in `FileName` and, as the desktop dialogs
// did, makes the chosen file's folder the process's current directory unless
// `ofNoChangeDir` is set.  `TSaveDialog` is an open dialog that asks for a
// file to write, as in the class library.
#pragma once

#include <string>

#include "platform/system/Components.h"
#include "platform/ui/UIService.h"

namespace kv {

// Dialog options (a set of flags); only those with behaviour here.
enum TOpenOption : unsigned {
  ofNoChangeDir = 0x01,  // keep the current directory after a confirmed dialog
};

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  std::string Filter;    // "display text|mask|..." pairs
  std::string FileName;  // proposed before Execute, chosen after it
  // Appended to a chosen name without extension; "mdb", ".mdb" and "*.mdb"
  // all append ".mdb".
  std::string DefaultExt;
  std::string Title;
  std::string InitialDir;
  unsigned Options = 0;  // TOpenOption flags

  // Shows the dialog modally; true when the user confirmed a file name.
  // A cancelled dialog leaves FileName and the current directory as they were.
  bool Execute();

 protected:
  // Asks the UI service; true and the name as the user gave it when confirmed.
  virtual bool Ask(const TSaveDialogRequest& ARequest, std::string& AFileName);
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner = nullptr) : TOpenDialog(AOwner) {}

 protected:
  bool Ask(const TSaveDialogRequest& ARequest, std::string& AFileName) override;
};

}  // namespace kv
