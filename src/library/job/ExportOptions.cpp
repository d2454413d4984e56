// The option table of the export job, setting an option by its long name and
// the checks that options go together.
#include "library/job/ExportOptions.h"

#include <algorithm>
#include <iterator>

#include "commands/ExportTargets.h"
#include "platform/system/CodePage.h"
#include "platform/system/Files.h"

#ifndef KV_VERSION
#error "KV_VERSION (the project's version) is defined by the build"
#endif

namespace kv {

namespace {

using T = TExportOptionInfo;

// The options, in the order of the usage text.
const TExportOptionInfo kOptions[] = {
    {"db", "FILE", T::Text, &TExportOptions::Database, "the SQLite database, with --table or --query"},
    {"table", "NAME", T::Text, &TExportOptions::Table, "the table of --db to export"},
    {"query", "SQL", T::Text, &TExportOptions::Query, "the query of --db whose rows are exported"},
    {"csv", "FILE", T::Text, &TExportOptions::Csv, "a CSV file with a header row (\"-\": stdin)"},
    {"encoding", "utf-8|gbk|gb18030", T::Text, &TExportOptions::Encoding,
     "of --csv and of --format csv (default utf-8)"},
    {"layout", "FILE.json", T::Text, &TExportOptions::Layout, "the view's layout (default: one banded view)"},
    {"format", "FORMAT", T::Text, &TExportOptions::Format, "the format to write (see formats below)"},
    {"output", "PATH", T::Text, &TExportOptions::Output, "the file to write; its extension is added"},
    {"separator", "TEXT", T::MayBeEmpty, &TExportOptions::Separator, "txt: a text between cells (may be empty)"},
    {"prefix", "TEXT", T::MayBeEmpty, &TExportOptions::Prefix, "txt: a text before every cell"},
    {"suffix", "TEXT", T::MayBeEmpty, &TExportOptions::Suffix, "txt: a text after every cell"},
    {"totals", "", T::Flag, nullptr, "the footer with the grid menu's \"合计\" totals"},
    {"into", "TABLE", T::Text, &TExportOptions::Into, "sqlite: the table to create in --output"},
    {"xls-formats", "display|builtin", T::Text, &TExportOptions::XlsFormats,
     "xls: numbers as the grid shows them or built-in"},
    {"values", "display|raw", T::Text, &TExportOptions::Values,
     "csv: the texts the grid shows, or the values as data"},
    {"overwrite", "yes|no", T::YesNo, nullptr, "replace an existing file, or keep it"},
};

std::string Dashed(const std::string& AName) { return "--" + AName; }

// The message for a value a row does not take; "" when it takes it.
std::string CheckValue(const TExportOptionInfo& AInfo, const std::string& AValue) {
  // Copied into a std::string so the comparisons with "format", "encoding" and the rest below
  // compare text rather than pointers.
  const std::string name = AInfo.Name;
  // Only MayBeEmpty rows take an empty value, so an empty Flag or YesNo value stops here (for
  // example "option --totals needs a value") before its own 1/0 or yes/no check is reached.
  if (AValue.empty() && AInfo.Kind != T::MayBeEmpty) return "option " + Dashed(name) + " needs a value";
  if (AInfo.Kind == T::Flag && AValue != "1" && AValue != "0")
    return "option " + name + " takes 1 or 0, not \"" + AValue + "\"";
  if (AInfo.Kind == T::YesNo && AValue != "yes" && AValue != "no")
    return "option " + name + " takes yes or no, not \"" + AValue + "\"";
  // The per-name checks below are keyed on the row's name, not its kind, so each applies to
  // exactly one row of kOptions.
  if (name == "format" && !FindExportTarget(AValue))
    return "unknown format \"" + AValue + "\" (supported: " + ExportTargetNames() + ")";
  // An empty encoding never gets here, because the encoding row is Text and 543 has already
  // rejected "". That matters because EncodingCodePage maps "" to UTF-8 rather than to 0.
  if (name == "encoding" && EncodingCodePage(AValue) == 0)
    return "unknown encoding \"" + AValue + "\" (supported: utf-8, gbk, gb18030)";
  if (name == "xls-formats" && AValue != "display" && AValue != "builtin")
    return "unknown --xls-formats \"" + AValue + "\" (supported: display, builtin)";
  if (name == "values" && AValue != "display" && AValue != "raw")
    return "unknown --values \"" + AValue + "\" (supported: display, raw)";
  return std::string();
}

}  // namespace

// ACount receives the number of rows, which is 16 for the table above. The returned pointer stays
// valid for the life of the process, since kOptions is a static array.
const TExportOptionInfo* ExportOptionTable(std::size_t& ACount) {
  ACount = std::size(kOptions);
  return kOptions;
}

// A linear, case-sensitive search on the bare name: "format" finds its row, while "Format" or
// "--format" return nullptr.
const TExportOptionInfo* FindExportOption(const std::string& AName) {
  for (const TExportOptionInfo& info : kOptions)
    if (AName == info.Name) return &info;
  return nullptr;
}

std::string SetExportOption(TExportOptions& AOptions, const std::string& AName, const char* AValue) {
  const TExportOptionInfo* info = FindExportOption(AName);
  if (!info) return "unknown option \"" + AName + "\"";
  auto& given = AOptions.Given;
  // Removing the name first keeps each name at most once in Given. A name that is set again moves
  // to the end of the list.
  given.erase(std::remove(given.begin(), given.end(), AName), given.end());
  // A null value restores the TExportOptions defaults (empty text, Totals false, Overwrite No),
  // and the name stays out of Given, so later checks treat it as never given.
  if (!AValue) {
    if (info->TextMember) (AOptions.*(info->TextMember)).clear();
    if (info->Kind == T::Flag) AOptions.Totals = false;
    if (info->Kind == T::YesNo) AOptions.Overwrite = TOverwrite::No;
    return std::string();
  }
  const std::string value = AValue;
  std::string error = CheckValue(*info, value);
  if (!error.empty()) return error;
  // Only Text and MayBeEmpty rows have a TextMember. The Flag and YesNo rows have nullptr there
  // and are written through Totals and Overwrite by their kind instead.
  if (info->TextMember) AOptions.*(info->TextMember) = value;
  if (info->Kind == T::Flag) AOptions.Totals = value == "1";
  if (info->Kind == T::YesNo) AOptions.Overwrite = value == "yes" ? TOverwrite::Yes : TOverwrite::No;
  // An empty MayBeEmpty value is recorded too, so "--separator=" with no text still counts as
  // given for the txt-only check in CheckExportOptions.
  given.push_back(AName);
  return std::string();
}

// The order of these tests picks the message. For example, --csv together with both --table and
// --query reports "either --table or --query" (598) before the csv rule (599).
std::string CheckExportData(const TExportOptions& AOptions) {
  const bool fromDb = !AOptions.Database.empty(), fromCsv = !AOptions.Csv.empty();
  if (fromDb && fromCsv) return "give either --db or --csv, not both";
  if (!fromDb && !fromCsv) return "the data to export is missing: give --db FILE or --csv FILE";
  if (fromDb && AOptions.Table.empty() && AOptions.Query.empty()) return "--db needs --table NAME or --query SQL";
  if (!AOptions.Table.empty() && !AOptions.Query.empty()) return "give either --table or --query, not both";
  if (fromCsv && (!AOptions.Table.empty() || !AOptions.Query.empty()))
    return "--table and --query go with --db, not with --csv";
  return std::string();
}

// Rules run in a fixed order (data, format, output, text options, into, encoding, xls-formats,
// values, standard output), and the first one that fails supplies the only message returned.
std::string CheckExportOptions(const TExportOptions& AOptions) {
  const std::string data = CheckExportData(AOptions);
  if (!data.empty()) return data;
  const bool fromCsv = !AOptions.Csv.empty();
  if (AOptions.Format.empty()) return "--format is missing (" + ExportTargetNames() + ")";
  const TExportTarget* target = FindExportTarget(AOptions.Format);
  if (!target) return "unknown format \"" + AOptions.Format + "\" (supported: " + ExportTargetNames() + ")";
  if (AOptions.Output.empty()) return "--output PATH is missing";
  // A path ending in a separator has an empty file name and is rejected here, as are "." and "..".
  const std::string outputName = ExtractFileName(AOptions.Output);
  if (outputName.empty() || outputName == "." || outputName == "..")
    return "--output \"" + AOptions.Output + "\" names a folder, not a file";
  // The text format's options: the first one given is named (a program
  // that fills the options in directly gives those that are not empty).
  if (!SameTextAscii(target->Name, "txt")) {
    // Given catches text options set explicitly to "". The non-empty tests that follow catch
    // options filled straight into the struct without going through SetExportOption.
    for (const std::string& name : AOptions.Given)
      if (name == "separator" || name == "prefix" || name == "suffix")
        return Dashed(name) + " goes with --format txt only";
    if (!AOptions.Separator.empty()) return "--separator goes with --format txt only";
    if (!AOptions.Prefix.empty()) return "--prefix goes with --format txt only";
    if (!AOptions.Suffix.empty()) return "--suffix goes with --format txt only";
  }
  const bool database = target->Kind == TExportTargetKind::Database;
  // --into is required exactly when the target's kind is Database and forbidden otherwise.
  if (database && AOptions.Into.empty()) return "--format sqlite needs --into TABLE";
  if (!database && !AOptions.Into.empty()) return "--into goes with --format sqlite only";
  if (!AOptions.Encoding.empty()) {
    if (EncodingCodePage(AOptions.Encoding) == 0)
      return "unknown encoding \"" + AOptions.Encoding + "\" (supported: utf-8, gbk, gb18030)";
    // The encoding applies when reading CSV or writing csv. So --db with --format xls and
    // --encoding gbk is rejected, while --csv with --format xls is accepted.
    if (!fromCsv && !SameTextAscii(target->Name, "csv")) return "--encoding goes with --csv or --format csv";
  }
  if (!AOptions.XlsFormats.empty()) {
    if (AOptions.XlsFormats != "display" && AOptions.XlsFormats != "builtin")
      return "unknown --xls-formats \"" + AOptions.XlsFormats + "\" (supported: display, builtin)";
    if (!SameTextAscii(target->Name, "xls")) return "--xls-formats goes with --format xls only";
  }
  if (!AOptions.Values.empty()) {
    if (AOptions.Values != "raw" && AOptions.Values != "display")
      return "unknown --values \"" + AOptions.Values + "\" (supported: display, raw)";
    if (!SameTextAscii(target->Name, "csv")) return "--values goes with --format csv only";
  }
  // "-" stands for standard output, which only the csv, txt and html writers accept.
  if (AOptions.Output == "-" && !SameTextAscii(target->Name, "csv") && !SameTextAscii(target->Name, "txt") &&
      !SameTextAscii(target->Name, "html"))
    return "--output - (standard output) goes with --format csv, txt or html only";
  return std::string();
}

int EncodingCodePage(const std::string& AEncoding) {
  // Comparisons ignore ASCII case, and an empty value counts as UTF-8. "utf8" and "cp936" are
  // accepted as aliases.
  if (AEncoding.empty() || SameTextAscii(AEncoding, "utf-8") || SameTextAscii(AEncoding, "utf8")) return CP_UTF8;
  if (SameTextAscii(AEncoding, "gbk") || SameTextAscii(AEncoding, "cp936")) return 936;
  if (SameTextAscii(AEncoding, "gb18030")) return 54936;
  return 0;
}

// The same comma-separated list that the format messages above quote.
std::string ExportFormatNames() { return ExportTargetNames(); }

// The string KV_VERSION supplies; the #error above fails the build when the build leaves it
// undefined.
const char* KvPublicVersion() { return KV_VERSION; }

}  // namespace kv
