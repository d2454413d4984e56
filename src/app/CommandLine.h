// The command line of kvpublic: commands, options, exit codes and usage.
//
//   kvpublic export (--db FILE (--table NAME | --query SQL) | --csv FILE)
//                   [--layout FILE.json] --format FORMAT --output PATH [--yes | --no]
//                   [--separator TEXT] [--prefix TEXT] [--suffix TEXT]      (txt only)
//                   [--totals]
//   kvpublic grid (--db FILE (--table NAME | --query SQL) | --csv FILE) [--layout FILE.json]
//                   [--into TABLE]                                          (sqlite only)
//   kvpublic paint (--db FILE (--table NAME | --query SQL) | --csv FILE)
//                  [--layout FILE.json] --output FORM.png [--size WxH] [--expand]
//                   [--encoding utf-8|gbk|gb18030]                         (CSV in and out)
//   kvpublic demo [DIR]
//   kvpublic --help | --version      (also: kvpublic export --help, kvpublic demo --help)
//
// Options take their value as the next argument or after "=" (--db=shop.db).
// Values may not be empty, except those of the three text-format options
// (--separator= gives an empty separator).
// The options and exit codes are a contract that scripts rely on; new formats
// are added to the export target table (commands/ExportTargets.h) and new
// export options to the job's option table (library/job/ExportOptions.cpp)
// without changing them.
#pragma once

#include <string>
#include <vector>

#include "app/Request.h"

namespace kv::app {

constexpr int MaxPaintSide = 10000;

struct TCommand {
  enum TKind { ckHelp, ckVersion, ckExport, ckDemo, ckGrid, ckPaint } Kind = ckHelp;
  TExportRequest Request;              // of ckExport and ckPaint; the data and layout of ckGrid
  int PaintWidth = DefaultPaintWidth;  // of ckPaint
  int PaintHeight = DefaultPaintHeight;
  std::string DemoDir = "demo-out";
};

// Parses the arguments after the program name; raises EUsageError.
TCommand ParseCommandLine(const std::vector<std::string>& AArgs);

// The usage text, ending with a line break.
std::string UsageText();
// "kvpublic " and the program's version, ending with a line break.
std::string VersionText();

// Runs a whole command line and returns the exit code.
int RunCommandLine(int argc, char** argv);

}  // namespace kv::app
