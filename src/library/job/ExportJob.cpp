// Running an export job: the checks, the data and the view, the overwrite
// decision, the writer of the format with this run's settings, and the
// outcome.
#include "library/job/ExportJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <memory>
#include <mutex>
#include <optional>

#include "commands/AccessExport.h"
#include "commands/ExportPrompt.h"
#include "commands/ExportTargets.h"
#include "commands/GridTotals.h"
#include "commands/GridViews.h"
#include "commands/WordExport.h"
#include "dbf/ViewToDbf.h"
#include "export/GridExport.h"
#include "gridpack/DBBandedTableView.h"
#include "gridpack/Grid.h"
#include "layout/Layout.h"
#include "library/LibraryStartup.h"
#include "library/job/ExportForm.h"
#include "platform/system/Files.h"
#include "platform/ui/Forms.h"
#include "platform/data/MemDataSet.h"

namespace kv {

namespace {

// Raised through the library by the progress hooks when the job's callback
// asks to stop.  Not an error: no handler of the library reports it.
struct TJobCancelled {};

// The library's state (the application object, its UI service, the
// writers' registries) is shared by the process: one job runs at a time.
std::mutex& JobMutex() {
  static std::mutex mutex;
  return mutex;
}

// The UI service while a job runs: nobody is there to answer.  Notices
// (message boxes, plain messages) are kept, every question gets the answer
// of nobody, and no dialog is shown.
class TUnattendedUI : public TUIService {
 public:
  bool SaveDialog(const TSaveDialogRequest&, std::string&) override { return false; }
  bool OpenDialog(const TSaveDialogRequest&, std::string&) override { return false; }
  int ShowModal(TForm&) override { return mrCancel; }
  int MessageBox(const std::string& AText, const std::string&, int AFlags) override {
    Notices.push_back(AText);
    return DefaultMessageBoxAnswer(AFlags);
  }
  void ShowMessage(const std::string& AText) override { Notices.push_back(AText); }

  std::vector<std::string> Notices;
};

// A notice as lines: carriage returns and line feeds end lines, empty lines go.
void AppendLines(std::vector<std::string>& ALines, const std::string& AText) {
  std::string line;
  for (char c : AText + "\n") {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) ALines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
}

// Which file a name stands for, to tell whether a failed writer replaced it.
struct TFileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator!=(const TFileIdentity& AOther) const {
    return Exists != AOther.Exists || Device != AOther.Device || Inode != AOther.Inode;
  }
};

TFileIdentity FileIdentity(const std::string& AFileName) {
  TFileIdentity identity;
  struct stat st;
  if (::stat(AFileName.c_str(), &st) == 0) identity = TFileIdentity{true, st.st_dev, st.st_ino};
  return identity;
}

TExportOutcome Outcome(TExportResult AResult, std::vector<std::string> ALines) {
  TExportOutcome outcome;
  outcome.Result = AResult;
  outcome.Lines = std::move(ALines);
  return outcome;
}

TExportStage StageOf(TcxExportPhase APhase) {
  switch (APhase) {
    case TcxExportPhase::LayOut:
      return TExportStage::LayOut;
    case TcxExportPhase::WriteCells:
      return TExportStage::WriteCells;
    case TcxExportPhase::Finish:
      break;
  }
  return TExportStage::WriteFile;
}

// One run of a job, under the job lock.
class TJobRun {
 public:
  TJobRun(const TExportJob& AJob, TExportOutcome& AOutcome) : FJob(AJob), FOptions(AJob.Options), FOutcome(AOutcome) {}

  void Execute();
  // What the target is called in the lines of an outcome that wrote nothing.
  std::string KeptLine() const;

 private:
  void Report(TExportStage AStage, long long ADone, long long ATotal) const {
    if (FJob.Progress && !FJob.Progress(AStage, ADone, ATotal)) throw TJobCancelled();
  }
  // Sets the result and the lines; the notes stay.
  void Finish(TExportResult AResult, std::vector<std::string> ALines) {
    FOutcome.Result = AResult;
    FOutcome.Lines = std::move(ALines);
  }
  void RunDatabase(TcxGrid& AGrid, const TDataSet& AData);
  void WriteFile(const TExportTarget& ATarget, TcxGrid& AGrid, TcxCustomGridView& AView);

  const TExportJob& FJob;
  const TExportOptions& FOptions;
  TExportOutcome& FOutcome;
  std::string FFileName;  // the target, once known
  TFileIdentity FBefore;
};

std::string TJobRun::KeptLine() const {
  if (FFileName.empty()) return std::string();
  return "\"" + FFileName + (FBefore.Exists ? "\" is kept as it was" : "\" was not created");
}

void TJobRun::Execute() {
  const std::string usage = CheckExportOptions(FOptions);
  if (!usage.empty()) {
    Finish(TExportResult::Usage, {usage});
    return;
  }
  const TExportTarget& target = *FindExportTarget(FOptions.Format);

  // The layout is read first: a layout that does not fit the format fails
  // before the data is loaded.
  std::optional<app::TLayout> layout;
  if (!FOptions.Layout.empty()) layout = app::ReadLayoutFile(FOptions.Layout);
  if (layout && layout->View != app::TLayoutViewKind::Banded) {
    const std::string view = std::string("\"view\": \"") + app::LayoutViewKindName(layout->View) + "\"";
    if (target.NeedsBandedView)
      throw Exception("layout " + FOptions.Layout + ": the " + target.Name +
                      " format needs a banded view, and the layout has " + view);
    if (FOptions.Totals)
      throw Exception("layout " + FOptions.Layout + ": --totals needs a banded view, and the layout has " + view);
  }
  // Only pages and documents nest the detail records in their master rows.
  if (layout && layout->Detail && !SameTextAscii(target.Name, "html") && !SameTextAscii(target.Name, "xml"))
    FOutcome.Notes.push_back(std::string("note: the ") + target.Name +
                             " format holds the master rows only; the layout's detail level is written by html and "
                             "xml");

  // The form a desktop host would hold: data, grid, views.
  app::TExportForm form(FOptions, layout ? &*layout : nullptr,
                        [this](int ACount) { Report(TExportStage::Load, ACount, -1); });
  TcxGrid& grid = *form.Grid();
  if (target.Kind == TExportTargetKind::Database) {
    RunDatabase(grid, *form.DataSet());
    return;
  }

  FFileName = ApplyExportExtension(ExpandFileName(FOptions.Output), target.Extension);
  auto* bandedView = dynamic_cast<TcxGridDBBandedTableView*>(form.View());
  const std::vector<std::string> files = ExportTargetFiles(target, FFileName, bandedView);
  const std::string existing = FirstExistingExportFile(files);
  if (!existing.empty()) {
    const bool replace = FOptions.Overwrite == TOverwrite::Yes ||
                         (FOptions.Overwrite == TOverwrite::Ask && FJob.AskOverwrite && FJob.AskOverwrite(existing));
    if (!replace) {
      Finish(TExportResult::NothingWritten, {"nothing written: \"" + existing + "\" exists and was kept"});
      return;
    }
  }
  // The totals of the grid menu's "合计", as a user would choose them
  // before exporting.
  if (FOptions.Totals) {
    GridSetTotals(&grid);
    // The default view's widths were fitted to the texts before the totals
    // gave its numbers thousands formats and a footer; fitted again, no
    // total shows as "###" in a workbook.  A layout's own widths stay.
    if (auto* view = dynamic_cast<TcxGridTableView*>(form.View()); view && !layout) app::FitColumnWidths(*view);
  }

  FBefore = FileIdentity(FFileName);
  TUnattendedUI ui;
  TUIServiceScope uiScope(ui);
  try {
    WriteFile(target, grid, *form.View());
  } catch (const std::exception& e) {
    // A writer that failed replaced nothing; one that reports what it had to
    // leave out (a workbook's cut rows) has put its file in place.
    Finish(TExportResult::Error, {TApplication::ExceptionMessage(e)});
    if (!(FileIdentity(FFileName) != FBefore)) FOutcome.Lines.push_back("nothing written: " + KeptLine());
    return;
  }
  if (!ui.Notices.empty()) {  // the library gave up with a notice
    Finish(TExportResult::Error, {});
    for (const std::string& notice : ui.Notices) FOutcome.Lines.push_back("nothing written: " + notice);
    return;
  }
  if (!FileExists(FFileName)) throw Exception("nothing was written to \"" + FFileName + "\"");
  const long long records = form.DataSet()->RecordCount();
  FOutcome.Result = TExportResult::Written;
  FOutcome.Lines = {"wrote " + FFileName + " (" + std::to_string(records) + " records)"};
  FOutcome.Records = records;
  for (const std::string& file : ExportTargetFiles(target, FFileName, bandedView))
    if (!FirstExistingExportFile({file}).empty()) FOutcome.Files.push_back(file);
}

void TJobRun::WriteFile(const TExportTarget& ATarget, TcxGrid& AGrid, TcxCustomGridView& AView) {
  switch (ATarget.Kind) {
    case TExportTargetKind::Grid: {
      TcxGridExportOptions options;
      options.Provider.DisplayFormats = FOptions.XlsFormats != "builtin";
      options.Provider.CodePage = EncodingCodePage(FOptions.Encoding);
      options.Provider.RawValues = FOptions.Values == "raw";
      options.Progress = [this](TcxExportPhase APhase, int ACount, int ATotal) {
        Report(StageOf(APhase), ACount, ATotal);
      };
      SaveGridAs(FFileName, ATarget.ExportKind, &AGrid, true, true, ATarget.NativeValues, FOptions.Separator,
                 FOptions.Prefix, FOptions.Suffix, ExportFileExt(FFileName), options);
      return;
    }
    case TExportTargetKind::Dbf: {
      auto* view = dynamic_cast<TcxGridDBBandedTableView*>(&AView);
      if (!view) throw Exception("the dbf format needs a data-bound banded view");
      // The old table (and its memo file) go only when the complete new one
      // takes their place.
      ExportViewToDBF(FFileName, view,
                      [this](int ARows, int ATotal) { Report(TExportStage::Records, ARows, ATotal); });
      return;
    }
    case TExportTargetKind::Word:
      // The Word document, written through the word processor without showing it.
      WriteGridToWord(&AGrid, FFileName, false);
      return;
    case TExportTargetKind::Database:
      break;
  }
  throw Exception(std::string("the ") + ATarget.Name + " format is not written to a file");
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
  TNewDatabase(const TNewDatabase&) = delete;
  TNewDatabase& operator=(const TNewDatabase&) = delete;
  void Keep() { FKept = true; }

 private:
  std::string FFileName;
  bool FCreated = false;
  bool FKept = false;
};

void TJobRun::RunDatabase(TcxGrid& AGrid, const TDataSet& AData) {
  const std::string database = ExpandFileName(FOptions.Output);
  TcxGridDBBandedTableView* view = BoundGridView(&AGrid);
  if (!view) throw Exception("the database export needs a data-bound banded view");
  TNewDatabase newDatabase(database);
  TUnattendedUI ui;
  TUIServiceScope uiScope(ui);
  // The database export's dialog, filled in as a user would and confirmed;
  // its messages are the outcome's lines.
  auto dialog = std::make_unique<TFrmConverttoAccess>(nullptr);
  dialog->FDataSet = view->DataController()->DataSource()->DataSet();
  dialog->Edtpath->Text = database;
  dialog->Edttable->Text = FOptions.Into;
  try {
    dialog->BtnOKClick();
  } catch (const std::exception& e) {
    Finish(TExportResult::Error, {});
    for (const std::string& notice : ui.Notices) AppendLines(FOutcome.Lines, notice);
    FOutcome.Lines.push_back(TApplication::ExceptionMessage(e));
    return;
  }
  if (!ui.Notices.empty()) {
    Finish(TExportResult::Error, {});
    for (const std::string& notice : ui.Notices) AppendLines(FOutcome.Lines, notice);
    return;
  }
  newDatabase.Keep();
  const long long records = AData.RecordCount();
  FOutcome.Result = TExportResult::Written;
  FOutcome.Lines = {"wrote table " + FOptions.Into + " into " + database + " (" + std::to_string(records) +
                    " records)"};
  FOutcome.Records = records;
  FOutcome.Files = {database};
}

}  // namespace

std::string TExportOutcome::Message() const {
  std::string text;
  for (const std::string& line : Lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

TExportOutcome TExportJob::Run() const {
  TExportOutcome outcome;
  std::string kept;
  try {
    std::lock_guard<std::mutex> lock(JobMutex());
    StartKvPublic();
    TJobRun run(*this, outcome);
    try {
      run.Execute();
    } catch (const TJobCancelled&) {
      kept = run.KeptLine();
      throw;
    }
  } catch (const TJobCancelled&) {
    std::vector<std::string> notes = std::move(outcome.Notes);
    outcome = Outcome(TExportResult::NothingWritten,
                      {"nothing written: the export was cancelled" + (kept.empty() ? "" : "; " + kept)});
    outcome.Notes = std::move(notes);
  } catch (const std::exception& e) {
    std::vector<std::string> notes = std::move(outcome.Notes);
    outcome = Outcome(TExportResult::Error, {TApplication::ExceptionMessage(e)});
    outcome.Notes = std::move(notes);
  } catch (...) {
    outcome = Outcome(TExportResult::Error, {"the export failed with an unknown error"});
  }
  return outcome;
}

}  // namespace kv
