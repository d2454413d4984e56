// The export command: data, form, UI answers, library call, outcome.
#include "app/ExportRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "app/ExportForm.h"
#include "app/Layout.h"
#include "app/Progress.h"
#include "export/GridExport.h"
#include "gridpack/DBBandedTableView.h"
#include "gridpack/Grid.h"
#include "commands/ExportPrompt.h"
#include "commands/GridTotals.h"
#include "commands/WordExport.h"
#include "library/Exports.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/MemDataSet.h"
#include "platform/ScriptedUI.h"
#include "platform/TerminalUI.h"
#include "writers/csv/CSVExportProvider.h"
#include "writers/xls/XLSExportProvider.h"

namespace kv::app {

namespace {

void RunDbf(TcxGrid&, TcxCustomGridView& AView, const TExportRequest&) {
  TcxGridDBBandedTableView* view = dynamic_cast<TcxGridDBBandedTableView*>(&AView);
  ConvertToDBF(&view);
}

void RunXls(TcxGrid& AGrid, TcxCustomGridView&, const TExportRequest&) { ConvertToExcel(&AGrid); }

// The steps of the library's own export commands: the save prompt with the
// format's filter, the extension fix-up and the overwrite question; false
// when the user cancelled or declined (nothing is to be written).
bool PromptTarget(const char* AFilter, const char* AExtension, std::string& AFileName) {
  if (!PromptExportFile(AFilter, AFileName)) return false;
  AFileName = ApplyExportExtension(AFileName, AExtension);
  return ConfirmExportOverwrite(ExportTargetFiles(AFileName));
}

void RunText(TcxGrid& AGrid, TcxCustomGridView&, const TExportRequest& ARequest) {
  std::string fileName;
  if (!PromptTarget("文本文件(*.txt)|*.txt", ".txt", fileName)) return;
  SaveGridAsText(fileName, &AGrid, true, true, ARequest.Separator, ARequest.Prefix, ARequest.Suffix,
                 ExportFileExt(fileName));
}

void RunHtml(TcxGrid& AGrid, TcxCustomGridView&, const TExportRequest&) {
  std::string fileName;
  if (!PromptTarget("HTML文件(*.html)|*.html", ".html", fileName)) return;
  SaveGridAsHTML(fileName, &AGrid, true, true, ExportFileExt(fileName));
}

void RunXml(TcxGrid& AGrid, TcxCustomGridView&, const TExportRequest&) {
  std::string fileName;
  if (!PromptTarget("XML文件(*.xml)|*.xml", ".xml", fileName)) return;
  SaveGridAsXML(fileName, &AGrid, true, true, ExportFileExt(fileName));
}

void RunCsv(TcxGrid& AGrid, TcxCustomGridView&, const TExportRequest&) {
  std::string fileName;
  if (!PromptTarget("CSV文件(*.csv)|*.csv", ".csv", fileName)) return;
  SaveGridAs(fileName, cxExportToCsv, &AGrid, true, true, false, "", "", "", ExportFileExt(fileName));
}

// The Word document, written through the word processor without showing it.
void RunDoc(TcxGrid& AGrid, TcxCustomGridView&, const TExportRequest&) {
  std::string fileName;
  if (!PromptTarget("Word文件(*.doc)|*.doc", ".doc", fileName)) return;
  WriteGridToWord(&AGrid, fileName, false);
}

const TExportFormat Formats[] = {
    {"dbf", ".dbf", RunDbf, true}, {"xls", ".xls", RunXls}, {"txt", ".txt", RunText},
    {"html", ".html", RunHtml},    {"xml", ".xml", RunXml},   {"csv", ".csv", RunCsv},
    {"doc", ".doc", RunDoc, true}, {"sqlite", ".db", nullptr, true},
};

// Sets the CSV writer's code page for one command and puts it back after.
class TCSVCodePageScope {
 public:
  explicit TCSVCodePageScope(int ACodePage) : FSaved(CSVExportCodePage()) { SetCSVExportCodePage(ACodePage); }
  ~TCSVCodePageScope() { SetCSVExportCodePage(FSaved); }

 private:
  int FSaved;
};

// Sets the CSV writer's choice of values for one command and puts it back after.
class TCSVRawValuesScope {
 public:
  explicit TCSVRawValuesScope(bool ARaw) : FSaved(CSVExportRawValues()) { SetCSVExportRawValues(ARaw); }
  ~TCSVRawValuesScope() { SetCSVExportRawValues(FSaved); }

 private:
  bool FSaved;
};

// The file an export to standard output is written to first: a name in a
// private folder (0700) under $TMPDIR, removed with its folder afterwards.
// Copy hands the file to standard output.
class TStdoutTarget {
 public:
  explicit TStdoutTarget(const char* AExtension) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvpublic-stdout-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw Exception("cannot create a temporary folder in " + pattern);
    FFolder = pattern;
    FFile = FFolder + "/stdout" + AExtension;
  }
  ~TStdoutTarget() { RemoveTree(FFolder); }
  TStdoutTarget(const TStdoutTarget&) = delete;
  TStdoutTarget& operator=(const TStdoutTarget&) = delete;

  const std::string& File() const { return FFile; }

  // Copies the file to standard output; raises when a read or write fails,
  // also when the reader closed its end (SIGPIPE is held off meanwhile, so
  // that the folder is removed all the same).
  void Copy() const {
    std::cout.flush();
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous);
    struct TRestore {
      struct sigaction& Previous;
      ~TRestore() { ::sigaction(SIGPIPE, &Previous, nullptr); }
    } restore{previous};
    const int in = ::open(FFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw Exception("cannot read \"" + FFile + "\": " + std::strerror(errno));
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(in);
        throw Exception("cannot read \"" + FFile + "\": " + std::strerror(error));
      }
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(STDOUT_FILENO, buffer.data() + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          const int error = errno;
          ::close(in);
          throw Exception(error == EPIPE ? std::string("standard output was closed before the whole export was written")
                                         : std::string("cannot write to standard output: ") + std::strerror(error));
        }
        done += w;
      }
    }
    ::close(in);
  }

 private:
  // Removes a folder with its files and folders (the page's pictures).
  static void RemoveTree(const std::string& APath) {
    if (DIR* dir = ::opendir(APath.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = APath + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          RemoveTree(path);
        else
          ::unlink(path.c_str());
      }
      ::closedir(dir);
    }
    ::rmdir(APath.c_str());
  }

  std::string FFolder;
  std::string FFile;
};

// Which file a name stands for, to tell whether an export replaced it.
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

// Puts the current directory back when the command ends (the save dialog
// moves it to the target's folder, as the desktop dialog did).
class TCurrentDirKeeper {
 public:
  TCurrentDirKeeper() : FDir(GetCurrentDir()) {}
  ~TCurrentDirKeeper() {
    if (!FDir.empty()) SetCurrentDir(FDir);
  }

 private:
  std::string FDir;
};

}  // namespace

const TExportFormat* FindExportFormat(const std::string& AName) {
  for (const TExportFormat& f : Formats)
    if (SameTextAscii(f.Name, AName)) return &f;
  return nullptr;
}

std::string SupportedFormats() {
  std::string names;
  for (const TExportFormat& f : Formats) names += (names.empty() ? "" : ", ") + std::string(f.Name);
  return names;
}

int RunExport(const TExportRequest& ARequest) {
  const TExportFormat* format = FindExportFormat(ARequest.Format);
  if (!format) throw EUsageError("unknown format \"" + ARequest.Format + "\"");
  TCurrentDirKeeper dirKeeper;
  TProgress progress(std::cerr, TProgress::StderrIsTerminal());

  // The layout is read first: a layout that does not fit the format fails
  // before the data is loaded.
  std::optional<TLayout> layout;
  if (!ARequest.Layout.empty()) layout = ReadLayoutFile(ARequest.Layout);
  if (format->NeedsBandedView && layout && layout->View != TLayoutViewKind::Banded)
    throw Exception("layout " + ARequest.Layout + ": the " + format->Name +
                    " format needs a banded view, and the layout has \"view\": \"" +
                    LayoutViewKindName(layout->View) + "\"");

  if (ARequest.Totals && layout && layout->View != TLayoutViewKind::Banded)
    throw Exception("layout " + ARequest.Layout +
                    ": --totals needs a banded view, and the layout has \"view\": \"table\"");
  // Only pages and documents nest the detail records in their master rows.
  if (layout && layout->Detail && !SameTextAscii(format->Name, "html") && !SameTextAscii(format->Name, "xml"))
    std::cerr << "kvpublic: note: the " << format->Name
              << " format holds the master rows only; the layout's detail level is written by html and xml\n";
  TCSVCodePageScope csvCodePage(EncodingCodePage(ARequest.Encoding));
  TCSVRawValuesScope csvValues(ARequest.Values == "raw");
  // The command line shows numbers in workbooks as the grid shows them.
  xls::TXLSDisplayFormatsScope xlsFormats(ARequest.XlsFormats != "builtin");

  // The form a desktop host would hold: data, grid, views.
  TExportForm form(ARequest, layout ? &*layout : nullptr, [&progress](int ACount) { progress.RecordsLoaded(ACount); });
  TcxGrid* grid = form.Grid();
  TMemDataSet* dataSet = form.DataSet();
  progress.Clear();
  if (!format->Run) return RunDatabaseExport(*grid, *dataSet, ARequest);

  // The save prompt gets --output; the overwrite question --yes / --no, or
  // the terminal (which answers No when nobody can be asked).
  // Standard output gets a file written aside and copied when complete.
  std::optional<TStdoutTarget> toStdout;
  if (ARequest.Output == "-") toStdout.emplace(format->Extension);
  const std::string output = toStdout ? toStdout->File() : ARequest.Output;
  std::string target = ApplyExportExtension(ExpandFileName(output), format->Extension);
  // What the user named, for messages.
  const std::string shownTarget = toStdout ? std::string("standard output") : target;
  std::ostream& report = toStdout ? std::cerr : std::cout;
  TTerminalUIService terminal;
  TScriptedUIService ui(&terminal);
  ui.QueueSave(output);
  if (ARequest.Overwrite == TOverwrite::Yes) ui.QueueAnswer(IDYES);
  if (ARequest.Overwrite == TOverwrite::No) ui.QueueAnswer(IDNO);
  TUIServiceScope uiScope(ui);
  // The totals of the grid menu's "合计", as a user would choose it before
  // exporting.
  if (ARequest.Totals) GridSetTotals(grid);
  const TFileIdentity before = FileIdentity(target);
  try {
    TProgressHooks hooks(progress, dataSet->RecordCount());
    format->Run(*grid, *form.View(), ARequest);
  } catch (const std::exception& e) {
    progress.Clear();
    // A writer that failed replaced nothing; one that reports what it had to
    // leave out (a workbook's cut rows) has put its file in place.
    if (FileIdentity(target) != before) throw;
    std::cerr << Application->Title << ": " << TApplication::ExceptionMessage(e) << "\n";
    if (toStdout)
      std::cerr << "kvpublic: nothing written to standard output\n";
    else
      std::cerr << "kvpublic: nothing written: \"" << target
                << (before.Exists ? "\" is kept as it was\n" : "\" was not created\n");
    return ExitError;
  }
  progress.Clear();

  for (const TUIQuestion& q : ui.Questions()) {
    if (q.Kind == TUIQuestionKind::SaveDialog && q.Answer == IDCANCEL) {
      std::cerr << "kvpublic: nothing written: the save prompt was cancelled\n";
      return ExitNothingWritten;
    }
    if (q.Kind == TUIQuestionKind::ShowMessage) {  // the library gave up with a notice
      std::cerr << "kvpublic: nothing written: " << q.Text << "\n";
      return ExitError;
    }
    if (q.Kind == TUIQuestionKind::MessageBox && q.Answer == IDNO) {
      std::string asked = OverwriteQuestionFile(q.Text);
      std::cerr << "kvpublic: nothing written: \"" << (asked.empty() ? target : asked) << "\" exists and was kept\n";
      return ExitNothingWritten;
    }
  }
  if (!FileExists(target)) throw Exception("nothing was written to \"" + shownTarget + "\"");
  if (toStdout) toStdout->Copy();
  report << "kvpublic: wrote " << shownTarget << " (" << dataSet->RecordCount() << " records)\n";
  return ExitWritten;
}

}  // namespace kv::app
