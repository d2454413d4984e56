// Parsing and dispatch of the command line.
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "app/DemoData.h"
#include "app/ExportRun.h"
#include "app/PaintRun.h"
#include "app/TerminalGrid.h"
#include "library/LibraryStartup.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "writers/xls/XLSExportProvider.h"

namespace kv::app {

namespace {

// The options of `export` that take a value, and where each goes.
struct TValueOption {
  const char* Name;
  std::string TExportRequest::*Target;
  bool TextFormat = false;  // a text-format option: txt only, may be empty
};

const TValueOption ExportOptions[] = {
    {"--db", &TExportRequest::Database},         {"--table", &TExportRequest::Table},
    {"--query", &TExportRequest::Query},         {"--csv", &TExportRequest::Csv},
    {"--layout", &TExportRequest::Layout},       {"--format", &TExportRequest::Format},
    {"--output", &TExportRequest::Output},       {"--separator", &TExportRequest::Separator, true},
    {"--prefix", &TExportRequest::Prefix, true}, {"--suffix", &TExportRequest::Suffix, true},
    {"--into", &TExportRequest::Into},
    {"--size", &TExportRequest::Size},
    {"--encoding", &TExportRequest::Encoding},
    {"--xls-formats", &TExportRequest::XlsFormats},
    {"--values", &TExportRequest::Values},
};

// The program's version.
constexpr const char* kVersion = "0.1.0";

bool IsHelp(const std::string& AArg) { return AArg == "--help" || AArg == "-h"; }

// What the options are parsed for: `export`, `grid` (the data and the
// layout only) or `paint` (the data, the layout, --output, --size, --expand).
enum class TParseFor { Export, Grid, Paint };

// Options of `export` that `paint` does not take.
bool ExportOnly(const std::string& AOption) {
  return AOption == "--format" || AOption == "--yes" || AOption == "--no" || AOption == "--separator" ||
         AOption == "--prefix" || AOption == "--suffix" || AOption == "--totals" || AOption == "--into" ||
         AOption == "--encoding" || AOption == "--xls-formats" || AOption == "--values";
}

// The options of `export`, `grid` or `paint`.
TExportRequest ParseExport(const std::vector<std::string>& AArgs, TParseFor AFor = TParseFor::Export) {
  const bool AGrid = AFor == TParseFor::Grid, APaint = AFor == TParseFor::Paint;
  TExportRequest request;
  std::vector<std::string> seen;
  std::string textFormatOption;  // the first text-format option given
  for (size_t i = 1; i < AArgs.size(); ++i) {
    std::string arg = AArgs[i];
    std::string value;
    bool inlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    for (const std::string& s : seen)
      if (s == arg) throw EUsageError("option " + arg + " is given twice");
    if ((APaint && ExportOnly(arg)) || (!APaint && (arg == "--size" || arg == "--expand")))
      throw EUsageError("option " + arg + " does not go with " + AArgs[0]);
    if (arg == "--expand") {
      if (inlineValue) throw EUsageError("option --expand takes no value");
      request.Expand = true;
      seen.push_back(arg);
      continue;
    }
    if (arg == "--totals" && !AGrid) {
      if (inlineValue) throw EUsageError("option " + arg + " takes no value");
      request.Totals = true;
      seen.push_back(arg);
      continue;
    }
    if ((arg == "--yes" || arg == "--no") && !AGrid) {
      if (inlineValue) throw EUsageError("option " + arg + " takes no value");
      if (request.Overwrite != TOverwrite::Ask) throw EUsageError("--yes and --no cannot be used together");
      request.Overwrite = arg == "--yes" ? TOverwrite::Yes : TOverwrite::No;
      seen.push_back(arg);
      continue;
    }
    const TValueOption* option = nullptr;
    for (const TValueOption& o : ExportOptions)
      if (arg == o.Name) option = &o;
    if (AGrid && option && option->Target != &TExportRequest::Database && option->Target != &TExportRequest::Table &&
        option->Target != &TExportRequest::Query && option->Target != &TExportRequest::Csv &&
        option->Target != &TExportRequest::Layout)
      throw EUsageError("option " + arg + " goes with export, not with grid");
    if (!option) {
      if (arg.rfind("-", 0) == 0) throw EUsageError("unknown option " + arg);
      throw EUsageError("unexpected argument \"" + arg + "\"");
    }
    if (!inlineValue) {
      if (i + 1 >= AArgs.size()) throw EUsageError("option " + arg + " needs a value");
      value = AArgs[++i];
    }
    if (value.empty() && !option->TextFormat) throw EUsageError("option " + arg + " needs a value");
    if (option->TextFormat && textFormatOption.empty()) textFormatOption = arg;
    request.*(option->Target) = value;
    seen.push_back(arg);
  }

  bool fromDb = !request.Database.empty(), fromCsv = !request.Csv.empty();
  if (fromDb && fromCsv) throw EUsageError("give either --db or --csv, not both");
  if (!fromDb && !fromCsv) throw EUsageError("the data to export is missing: give --db FILE or --csv FILE");
  if (fromDb && request.Table.empty() && request.Query.empty())
    throw EUsageError("--db needs --table NAME or --query SQL");
  if (!request.Table.empty() && !request.Query.empty()) throw EUsageError("give either --table or --query, not both");
  if (fromCsv && (!request.Table.empty() || !request.Query.empty()))
    throw EUsageError("--table and --query go with --db, not with --csv");
  if (AGrid) return request;
  if (APaint) {
    if (request.Output.empty()) throw EUsageError("--output FORM.png is missing");
    return request;
  }
  if (request.Format.empty()) throw EUsageError("--format is missing (" + SupportedFormats() + ")");
  if (!FindExportFormat(request.Format))
    throw EUsageError("unknown format \"" + request.Format + "\" (supported: " + SupportedFormats() + ")");
  if (request.Output.empty()) throw EUsageError("--output PATH is missing");
  const std::string outputName = ExtractFileName(request.Output);
  if (outputName.empty() || outputName == "." || outputName == "..")
    throw EUsageError("--output \"" + request.Output + "\" names a folder, not a file");
  if (!textFormatOption.empty() && !SameTextAscii(request.Format, "txt"))
    throw EUsageError(textFormatOption + " goes with --format txt only");
  const bool database = SameTextAscii(request.Format, "sqlite");
  if (database && request.Into.empty()) throw EUsageError("--format sqlite needs --into TABLE");
  if (!database && !request.Into.empty()) throw EUsageError("--into goes with --format sqlite only");
  if (database && request.Overwrite != TOverwrite::Ask)
    throw EUsageError("--yes and --no do not go with --format sqlite (a table of that name is replaced)");
  if (!request.Encoding.empty()) {
    if (EncodingCodePage(request.Encoding) == 0)
      throw EUsageError("unknown encoding \"" + request.Encoding + "\" (supported: utf-8, gbk, gb18030)");
    if (!fromCsv && !SameTextAscii(request.Format, "csv"))
      throw EUsageError("--encoding goes with --csv or --format csv");
  }
  if (!request.XlsFormats.empty()) {
    if (request.XlsFormats != "display" && request.XlsFormats != "builtin")
      throw EUsageError("unknown --xls-formats \"" + request.XlsFormats + "\" (supported: display, builtin)");
    if (!SameTextAscii(request.Format, "xls")) throw EUsageError("--xls-formats goes with --format xls only");
  }
  if (!request.Values.empty()) {
    if (request.Values != "raw" && request.Values != "display")
      throw EUsageError("unknown --values \"" + request.Values + "\" (supported: display, raw)");
    if (!SameTextAscii(request.Format, "csv")) throw EUsageError("--values goes with --format csv only");
  }
  if (request.Output == "-" && !SameTextAscii(request.Format, "csv") && !SameTextAscii(request.Format, "txt") &&
      !SameTextAscii(request.Format, "html"))
    throw EUsageError("--output - (standard output) goes with --format csv, txt or html only");
  return request;
}

// "WxH" as a width and a height of 1 to MaxPaintSide pixels.
void ParseSize(const std::string& AText, int& AWidth, int& AHeight) {
  auto number = [&AText](size_t AFrom, size_t ATo) {
    if (ATo <= AFrom || ATo - AFrom > 5) return -1;
    int value = 0;
    for (size_t i = AFrom; i < ATo; ++i) {
      if (AText[i] < '0' || AText[i] > '9') return -1;
      value = value * 10 + (AText[i] - '0');
    }
    return value;
  };
  const size_t x = AText.find_first_of("xX");
  const int width = x == std::string::npos ? -1 : number(0, x);
  const int height = x == std::string::npos ? -1 : number(x + 1, AText.size());
  if (width < 1 || height < 1 || width > MaxPaintSide || height > MaxPaintSide)
    throw EUsageError("--size must be WIDTHxHEIGHT, each 1 to " + std::to_string(MaxPaintSide) + " pixels (\"" + AText +
                      "\" given)");
  AWidth = width;
  AHeight = height;
}

}  // namespace

TCommand ParseCommandLine(const std::vector<std::string>& AArgs) {
  TCommand command;
  if (AArgs.empty()) throw EUsageError("a command is missing");
  const std::string& name = AArgs[0];
  // "--help" after a command shows the usage too, whatever else is given.
  if ((name == "export" || name == "demo" || name == "grid" || name == "paint") && std::any_of(AArgs.begin() + 1, AArgs.end(), IsHelp)) {
    command.Kind = TCommand::ckHelp;
    return command;
  }
  if (IsHelp(name) || name == "help") {
    if (AArgs.size() > 1) throw EUsageError("unexpected argument \"" + AArgs[1] + "\"");
    command.Kind = TCommand::ckHelp;
  } else if (name == "--version" || name == "-V") {
    if (AArgs.size() > 1) throw EUsageError("unexpected argument \"" + AArgs[1] + "\"");
    command.Kind = TCommand::ckVersion;
  } else if (name == "export") {
    command.Kind = TCommand::ckExport;
    command.Request = ParseExport(AArgs);
  } else if (name == "grid") {
    command.Kind = TCommand::ckGrid;
    command.Request = ParseExport(AArgs, TParseFor::Grid);
  } else if (name == "paint") {
    command.Kind = TCommand::ckPaint;
    command.Request = ParseExport(AArgs, TParseFor::Paint);
    if (!command.Request.Size.empty()) ParseSize(command.Request.Size, command.PaintWidth, command.PaintHeight);
  } else if (name == "demo") {
    command.Kind = TCommand::ckDemo;
    if (AArgs.size() > 2) throw EUsageError("demo takes at most one folder");
    if (AArgs.size() == 2) {
      if (AArgs[1].rfind("-", 0) == 0) throw EUsageError("unknown option " + AArgs[1]);
      command.DemoDir = AArgs[1];
    }
  } else {
    throw EUsageError("unknown command \"" + name + "\"");
  }
  return command;
}

std::string UsageText() {
  return "usage:\n"
         "  kvpublic export (--db FILE (--table NAME | --query SQL) | --csv FILE)\n"
         "                  [--layout FILE.json] --format FORMAT --output PATH [--yes | --no]\n"
         "                  [--separator TEXT] [--prefix TEXT] [--suffix TEXT]   (txt only)\n"
         "                  [--totals] [--encoding utf-8|gbk|gb18030]           (encoding: CSV in and out)\n"
         "                  [--into TABLE]                                      (sqlite only)\n"
         "                  [--xls-formats display|builtin]                     (xls only)\n"
         "                  [--values display|raw]                              (csv only)\n"
         "  kvpublic grid (--db FILE (--table NAME | --query SQL) | --csv FILE) [--layout FILE.json]\n"
         "  kvpublic paint (--db FILE (--table NAME | --query SQL) | --csv FILE)\n"
         "                 [--layout FILE.json] --output FORM.png [--size WxH] [--expand]\n"
         "  kvpublic demo [DIR]\n"
         "  kvpublic --help | --version\n"
         "\n"
         "formats: " +
         SupportedFormats() +
         "\n"
         "--csv FILE reads a CSV file with a header row (\"-\": standard input), UTF-8 unless\n"
         "--encoding says GBK or GB18030; --format csv writes UTF-8 CSV unless --encoding says.\n"
         "txt: without --separator the cells are padded into columns; --separator, --prefix\n"
         "and --suffix put a text between cells, before and after every cell (may be empty).\n"
         "csv: one header row and one row per record whatever the layout; --values raw writes\n"
         "numbers plain with a dot, dates in ISO 8601, Booleans as true/false, NULL as empty.\n"
         "--output - writes csv, txt or html to standard output (messages go to standard error).\n"
         "--yes / --no answer the question whether an existing file is replaced; without\n"
         "them a terminal asks, and a run without a terminal answers No.\n"
         "xls: numbers show with their column's display format and summaries with their\n"
         "format, as the grid shows them; --xls-formats builtin keeps the built-in formats.\n"
         "--totals turns the view's footer on with the totals of the grid menu's \"合计\".\n"
         "grid shows the data in the terminal; its menu (m, F10 or the menu key) runs the exports.\n"
         "sqlite: copies the rows into a new table TABLE of the existing database --output\n"
         "(an empty file is an empty database); a table of that name is replaced.\n"
         "paint: draws the host form (a panel captioned with the data's name above the grid)\n"
         "as PNG, default size 800x600, styled with panel.bmp, header.bmp and content.bmp\n"
         "from the current folder; --expand opens every group row first.\n"
         "exit codes: 0 written, 1 error, 2 bad arguments, 3 nothing written (cancelled or declined)\n";
}

std::string VersionText() { return std::string("kvpublic ") + kVersion + "\n"; }

int EncodingCodePage(const std::string& AEncoding) {
  if (AEncoding.empty() || SameTextAscii(AEncoding, "utf-8") || SameTextAscii(AEncoding, "utf8")) return CP_UTF8;
  if (SameTextAscii(AEncoding, "gbk") || SameTextAscii(AEncoding, "cp936")) return 936;
  if (SameTextAscii(AEncoding, "gb18030")) return 54936;
  return 0;
}

int RunCommandLine(int argc, char** argv) {
  StartKvPublic();
  std::vector<std::string> args(argv + 1, argv + argc);
  TCommand command;
  try {
    command = ParseCommandLine(args);
  } catch (const EUsageError& e) {
    std::cerr << "kvpublic: " << e.Message() << "\n\n" << UsageText();
    return ExitBadArguments;
  }
  try {
    // Workbooks of the command line (exports and the grid's menu) show
    // numbers with the grid's display formats; `--xls-formats builtin`
    // turns that off for one export.
    xls::TXLSDisplayFormatsScope xlsFormats(true);
    switch (command.Kind) {
      case TCommand::ckHelp:
        std::cout << UsageText();
        return ExitWritten;
      case TCommand::ckVersion:
        std::cout << VersionText();
        return ExitWritten;
      case TCommand::ckExport:
        return RunExport(command.Request);
      case TCommand::ckDemo:
        return RunDemo(command.DemoDir);
      case TCommand::ckGrid:
        return RunGrid(command.Request);
      case TCommand::ckPaint:
        return RunPaint(command.Request, command.PaintWidth, command.PaintHeight);
    }
  } catch (const std::exception& e) {
    // The class library's default error display: the message, ended with a period.
    std::cerr << Application->Title << ": " << TApplication::ExceptionMessage(e) << "\n";
    return ExitError;
  }
  return ExitError;
}

}  // namespace kv::app
