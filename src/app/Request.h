// What the command line asks the host to do, handed from the arguments
// parser to the commands that run it (export, grid, paint, demo): the
// request, the choice for an existing target, the exit codes the commands
// answer and the error of a request that cannot be run.  Neither side owns
// it, so the parser and the commands include this and not each other.
#pragma once

#include <string>

#include "platform/system/Exceptions.h"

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
  std::string Output;    // --output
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
  TOverwrite Overwrite = TOverwrite::Ask;
  // Run the totals command on the view before writing (--totals).
  bool Totals = false;
  std::string Size;     // --size WxH (paint only)
  bool Expand = false;  // --expand: every group row expanded (paint only)
};

// Default size of a painted form.
constexpr int DefaultPaintWidth = 800;
constexpr int DefaultPaintHeight = 600;

// The code page of an --encoding value (CP_UTF8 for an empty one); 0 when
// the value names no supported encoding.
int EncodingCodePage(const std::string& AEncoding);

}  // namespace kv::app
