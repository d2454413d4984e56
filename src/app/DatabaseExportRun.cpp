// `kvpublic export --format sqlite`: the grid's database command, its dialog
// answered from the command line, its messages on stderr.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/ExportRun.h"
#include "commands/AccessExport.h"
#include "commands/GridExportAccess.h"
#include "platform/data/DB.h"
#include "platform/system/Files.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUI.h"

namespace kv::app {

namespace {

// A message as lines for stderr: carriage returns become line breaks and
// empty lines go.
std::string MessageLines(const std::string& AText) {
  std::string out, line;
  auto flush = [&] {
    if (!line.empty()) out += "kvpublic: " + line + "\n";
    line.clear();
  };
  for (char c : AText) {
    if (c == '\r' || c == '\n')
      flush();
    else
      line.push_back(c);
  }
  flush();
  return out;
}

// A database file made for this export (as the engine's own shell makes a
// missing one): an empty file is an empty database.  Removed again unless
// the export succeeded, so that a failed export leaves nothing behind.
class TNewDatabase {
 public:
  explicit TNewDatabase(const std::string& AFileName) : FFileName(AFileName) {
    if (FileExists(AFileName) || DirectoryExists(AFileName)) return;
    int fd = ::open(AFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
      throw EFCreateError("cannot create the database \"" + AFileName + "\": " + std::strerror(errno));
    ::close(fd);
    FCreated = true;
  }
  ~TNewDatabase() {
    if (!FCreated || FKept) return;
    ::unlink(FFileName.c_str());
    ::unlink((FFileName + "-journal").c_str());
  }
  void Keep() { FKept = true; }

 private:
  std::string FFileName;
  bool FCreated = false;
  bool FKept = false;
};

}  // namespace

int RunDatabaseExport(TcxGrid& AGrid, const TDataSet& ADataSet, const TExportRequest& ARequest) {
  const std::string database = ExpandFileName(ARequest.Output);
  TNewDatabase newDatabase(database);
  // Every question is answered here: the dialog by the script, its message
  // box (at most one per press of "确定") with OK.
  TScriptedUIService ui;
  ui.QueueForm([&](TForm& AForm) {
    auto& dialog = dynamic_cast<TFrmConverttoAccess&>(AForm);
    dialog.Edtpath->Text = database;
    dialog.Edttable->Text = ARequest.Into;
    dialog.BtnOK->Click();
  });
  ui.QueueAnswer(IDOK);
  TUIServiceScope uiScope(ui);

  // The messages shown, in order, go to stderr also when an error ends the
  // copy (they came first).
  auto reportMessages = [&ui] {
    bool shown = false;
    for (const TUIQuestion& q : ui.Questions())
      if (q.Kind == TUIQuestionKind::MessageBox || q.Kind == TUIQuestionKind::ShowMessage) {
        std::cerr << MessageLines(q.Text);
        shown = true;
      }
    return shown;
  };
  try {
    GridExportAccess(&AGrid);
  } catch (...) {
    reportMessages();
    throw;
  }
  if (reportMessages()) return ExitError;
  if (ui.PendingForms() > 0) throw Exception("the database export needs a data-bound banded view");
  newDatabase.Keep();
  std::cout << "kvpublic: wrote table " << ARequest.Into << " into " << database << " (" << ADataSet.RecordCount()
            << " records)\n";
  return ExitWritten;
}

}  // namespace kv::app
