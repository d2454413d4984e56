// The export job: one export from data to file as a value a program fills in
// and runs.  It loads the data (an SQLite table or query, or a CSV file),
// builds the view (from a layout file, or the default banded view), and runs
// the library's writer of the format, replacing the target only with a
// complete file.  Its outcome is a value: written (records and files),
// nothing written (an existing file kept, or cancelled) or an error with the
// message; it never asks on a terminal, prints or exits.
//
// Jobs may run from several threads at once; the library runs them one after
// the other (a job waits for the one running), so they give the same bytes
// as when run in turn.
//
// This header is installed with the library: it uses the standard library
// only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ExportOptions.h"

namespace kv {

// The outcomes, numbered as the command line's exit codes.
enum class TExportResult { Written = 0, Error = 1, Usage = 2, NothingWritten = 3 };

// The stage a job's progress report is about.
enum class TExportStage {
  Load,        // records read: ADone (ATotal -1)
  LayOut,      // records laid out: ADone of ATotal
  WriteCells,  // cells written: ADone (ATotal -1)
  WriteFile,   // the writer writes its file (ADone 0, ATotal -1)
  Records,     // records written (dBASE tables): ADone of ATotal
};

struct TExportOutcome {
  TExportResult Result = TExportResult::Error;
  // What happened, a line each, in the words of the command line (which
  // prints each after "kvpublic: "): "wrote F (N records)", the error and
  // what became of the target, "nothing written: ...".
  std::vector<std::string> Lines;
  // Remarks that do not change the outcome (a layout's detail level that
  // the format leaves out).
  std::vector<std::string> Notes;
  long long Records = 0;           // records written; 0 unless written
  std::vector<std::string> Files;  // the files written, main file first
  // The lines joined by line breaks.
  std::string Message() const;
};

// A progress report; returning false cancels the job.
using TExportProgressFn = std::function<bool(TExportStage AStage, long long ADone, long long ATotal)>;
// The overwrite question for an existing file (TOverwrite::Ask); true replaces it.
using TOverwriteQuestionFn = std::function<bool(const std::string& AFileName)>;

class KV_JOB_API TExportJob {
 public:
  TExportOptions Options;
  TExportProgressFn Progress;          // none: no reports
  TOverwriteQuestionFn AskOverwrite;   // none: an existing file is kept

  // Runs the export once; may be run again (with changed options).  Never
  // throws: every failure is an outcome.
  TExportOutcome Run() const;
};

}  // namespace kv
