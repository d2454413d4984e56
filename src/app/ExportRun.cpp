// The export command: the job with the command line's progress line and
// overwrite question, and its outcome printed.
#include "app/ExportRun.h"

#include <iostream>
#include <optional>

#include "app/Progress.h"
#include "app/StdoutTarget.h"
#include "commands/ExportPrompt.h"
#include "commands/ExportTargets.h"
#include "commands/WordExport.h"
#include "library/job/ExportJob.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TerminalUI.h"

namespace kv::app {

int RunExport(const TExportRequest& ARequest) {
  TProgress progress(std::cerr, TProgress::StderrIsTerminal());
  TExportJob job;
  job.Options = ARequest;
  // Standard output gets a file written aside and copied when complete; the
  // lines saying what was written go to standard error.
  std::optional<TStdoutTarget> toStdout;
  const TExportTarget* target = FindExportTarget(ARequest.Format);
  if (ARequest.Output == "-" && target && CheckExportOptions(ARequest).empty()) {
    toStdout.emplace(target->Extension);
    job.Options.Output = toStdout->File();
  }
  job.Progress = [&progress](TExportStage AStage, long long ADone, long long ATotal) {
    progress.Stage(AStage, ADone, ATotal);
    return true;
  };
  // Without --yes or --no the terminal asks (and answers No when nobody can
  // be asked).
  job.AskOverwrite = [&progress](const std::string& AFileName) {
    progress.Clear();
    TTerminalUIService terminal;
    return terminal.MessageBox(OverwriteQuestion(AFileName), LibraryMessageCaption, MB_YESNO | MB_ICONQUESTION) !=
           IDNO;
  };
  TExportOutcome outcome = job.Run();
  progress.Clear();
  if (toStdout) {
    for (std::string& line : outcome.Lines)
      for (size_t at; (at = line.find(toStdout->File())) != std::string::npos;)
        line.replace(at, toStdout->File().size(), "standard output");
    if (outcome.Result == TExportResult::Written) {
      try {
        toStdout->Copy();
      } catch (const std::exception& e) {
        std::cerr << "kvpublic: " << TApplication::ExceptionMessage(e) << "\n";
        return ExitError;
      }
    }
  }
  for (const std::string& note : outcome.Notes) std::cerr << "kvpublic: " << note << "\n";
  std::ostream& out = outcome.Result == TExportResult::Written && !toStdout ? std::cout : std::cerr;
  for (const std::string& line : outcome.Lines) {
    out << "kvpublic: " << line << "\n";
    // Without the office, say what is missing and how to get it.
    if (line.find(WordMissingMessage) != std::string::npos) out << "kvpublic: " << WordMissingHint << "\n";
  }
  switch (outcome.Result) {
    case TExportResult::Written:
      return ExitWritten;
    case TExportResult::NothingWritten:
      return ExitNothingWritten;
    case TExportResult::Usage:
      return ExitBadArguments;
    case TExportResult::Error:
      break;
  }
  return ExitError;
}

}  // namespace kv::app
