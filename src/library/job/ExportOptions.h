// The options of an export job (what to read, how to lay it out, what to
// write) and the one table of their long names, shared by the command line's
// `export`, the C interface's kvp_job_set and the usage text.  Adding an
// option is adding a member here and a row to the table in ExportOptions.cpp.
//
// This header is installed with the library: it uses the standard library
// only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#ifndef KV_JOB_API
#define KV_JOB_API __attribute__((visibility("default")))
#endif

namespace kv {

// What to do when a file the export writes exists already.
enum class TOverwrite {
  Ask,  // ask the job's overwrite question (none given: keep the file)
  Yes,  // replace it
  No,   // keep it and write nothing
};

struct TExportOptions {
  std::string Database;  // db: an SQLite database, read with Table or Query
  std::string Table;     // table
  std::string Query;     // query
  std::string Csv;       // csv: a CSV file with a header row ("-": standard input)
  // encoding: of CSV files read and written: "utf-8" (also when empty),
  // "gbk" or "gb18030".
  std::string Encoding;
  std::string Layout;  // layout: a layout file (JSON)
  std::string Format;  // format: a name of the export target table
  std::string Output;  // output: the file to write (its extension is added when missing)
  // The text format's separator, cell prefix and cell suffix (txt only).
  std::string Separator;  // separator
  std::string Prefix;     // prefix
  std::string Suffix;     // suffix
  std::string Into;       // into: the table a database export creates (sqlite only)
  // xls-formats: "display" (also when empty) for the grid's display formats
  // in workbooks, "builtin" for the built-in formats only.
  std::string XlsFormats;
  std::string Values;      // values: "display" (also when empty) or "raw" (csv only)
  bool Totals = false;  // totals: the grid menu's totals on the view before writing
  TOverwrite Overwrite = TOverwrite::No;  // overwrite
  // The long names of the options set, in the order first set (what "given"
  // means to the checks: an empty separator is given).
  std::vector<std::string> Given;
};

// One row of the option table.
struct TExportOptionInfo {
  enum TKind {
    Text,      // a value that may not be empty
    MayBeEmpty,  // a value that may be empty (the text format's strings)
    Flag,      // "1" or "0"; on the command line given alone (--totals)
    YesNo,     // "yes" or "no"; on the command line --yes / --no
  };
  const char* Name;         // the long name without the dashes
  const char* Placeholder;  // the value in the usage text ("FILE"); "" for none
  TKind Kind;
  std::string TExportOptions::*TextMember;  // Text and MayBeEmpty
  const char* Help;                         // one line for the usage text
};

// The option table, in the order of the usage text.
KV_JOB_API const TExportOptionInfo* ExportOptionTable(std::size_t& ACount);
// The row of that long name; nullptr for none.
KV_JOB_API const TExportOptionInfo* FindExportOption(const std::string& AName);

// Sets the option AName (its long name without the dashes) to AValue, as the
// command line's --AName=AValue would; a null AValue sets it back to its
// default.  Returns "" when accepted, else the message (an unknown option, a
// missing or unknown value) in the command line's words.
KV_JOB_API std::string SetExportOption(TExportOptions& AOptions, const std::string& AName, const char* AValue);

// Checks that the options go together (the data, the format and the output
// given, the format's own options only with it); "" when they do, else the
// message in the command line's words.
KV_JOB_API std::string CheckExportOptions(const TExportOptions& AOptions);

// The data part of those checks (one source, a table or query with a
// database); "" when the data is given.
KV_JOB_API std::string CheckExportData(const TExportOptions& AOptions);

// The code page of an encoding value (65001, UTF-8, for an empty one); 0
// when the value names no supported encoding.
KV_JOB_API int EncodingCodePage(const std::string& AEncoding);

// The names of the export formats, comma-separated ("dbf, xls, ...").
KV_JOB_API std::string ExportFormatNames();

// The library's version, "MAJOR.MINOR.PATCH".
KV_JOB_API const char* KvPublicVersion();

}  // namespace kv
