// What the command line asks the host to do, handed from the arguments
// parser to the commands that run it (export, grid, paint, demo): the
// request, the choice for an existing target, the exit codes the commands
// answer and the error of a request that cannot be run.  Neither side owns
// it, so the parser and the commands include this and not each other.
#pragma once

#include <string>

#include "library/job/ExportOptions.h"
#include "platform/system/Exceptions.h"

namespace kv::app {

// Exit codes.
constexpr int ExitWritten = 0;         // the file was written (also: help shown)
constexpr int ExitError = 1;           // an error; its message is on stderr
constexpr int ExitBadArguments = 2;    // the command line is wrong; the error on stderr
constexpr int ExitNothingWritten = 3;  // the user cancelled or declined to replace a file

// A command line that cannot be run.
KV_DECLARE_EXCEPTION(EUsageError, Exception);

// What the command line asks of `export`, `grid` and `paint`: the export
// job's options (the one option table, library/job/ExportOptions.h) and the
// options of `paint`.  Without --yes or --no the overwrite question is asked
// on the terminal.
struct TExportRequest : TExportOptions {
  TExportRequest() { Overwrite = TOverwrite::Ask; }
  std::string Size;     // --size WxH (paint only)
  bool Expand = false;  // --expand: every group row expanded (paint only)
};

// Default size of a painted form.
constexpr int DefaultPaintWidth = 800;
constexpr int DefaultPaintHeight = 600;

}  // namespace kv::app
