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
// are added to the format table (ExportRun.h) without changing them.
#pragma once

#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace kv::app {

// Exit codes.
constexpr int ExitWritten = 0;         // the file was written (also: help shown)
constexpr int ExitError = 1;           // an error; its message is on stderr
constexpr int ExitBadArguments = 2;    // the command line is wrong; usage on stderr
constexpr int ExitNothingWritten = 3;  // the user cancelled or declined to replace a file

// A command line that cannot be run.
KV_DECLARE_EXCEPTION(EUsageError, Exception);

// What to do with an existing target file.
enum class TOverwrite { Ask, Yes, No };

struct TExportRequest {
  std::string Database;  // --db
  std::string Table;     // --table
  std::string Query;     // --query
  std::string Csv;       // --csv
  std::string Layout;    // --layout
  std::string Format;    // --format
  std::string Output;    // --output ("-": standard output, csv, txt and html)
  // The text format's separator, cell prefix and cell suffix (txt only).
  std::string Separator;  // --separator
  std::string Prefix;     // --prefix
  std::string Suffix;     // --suffix
  std::string Into;       // --into: the table a database export creates (sqlite only)
  // The encoding of CSV files read (--csv) and written (--format csv):
  // "utf-8" (also when empty), "gbk" or "gb18030".
  std::string Encoding;  // --encoding
  // The workbook's number formats: "display" (also when empty) for the
  // grid's display formats, "builtin" for the built-in formats only.
  std::string XlsFormats;  // --xls-formats
  std::string Values;      // --values: "raw" or "display" (csv only)
  TOverwrite Overwrite = TOverwrite::Ask;
  // Run the totals command on the view before writing (--totals).
  bool Totals = false;
  std::string Size;     // --size WxH (paint only)
  bool Expand = false;  // --expand: every group row expanded (paint only)
};

// Default size of a painted form, and the largest side accepted.
constexpr int DefaultPaintWidth = 800;
constexpr int DefaultPaintHeight = 600;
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
// The code page of an --encoding value (CP_UTF8 for an empty one); 0 when
// the value names no supported encoding.
int EncodingCodePage(const std::string& AEncoding);

// Runs a whole command line and returns the exit code.
int RunCommandLine(int argc, char** argv);

}  // namespace kv::app
