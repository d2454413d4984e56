// Parsing and dispatch of the command line.
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "app/ExportRun.h"
#include "app/PaintRun.h"
#include "app/TerminalGrid.h"
#include "app/demo/DemoData.h"
#include "library/LibraryStartup.h"
#include "platform/system/Files.h"
#include "platform/ui/Forms.h"

namespace kv::app {

namespace {

// The program's version: the library's.
const char* Version() { return KvPublicVersion(); }

bool IsHelp(const std::string& AArg) { return AArg == "--help" || AArg == "-h"; }

// What the options are parsed for: `export`, `grid` (the data and the
// layout only) or `paint` (the data, the layout, --output, --size, --expand).
enum class TParseFor { Export, Grid, Paint };

// The options of `grid` (and with --output, --size and --expand of `paint`):
// the data and the layout.
bool IsDataOption(const std::string& AOption) {
  return AOption == "--db" || AOption == "--table" || AOption == "--query" || AOption == "--csv" ||
         AOption == "--layout";
}

// How the command line spells an option of the job's table.
std::string Spelling(const TExportOptionInfo& AInfo) {
  // A yes/no option is never shown under its own name: the table's overwrite entry appears as the
  // pair "--yes | --no". Any other entry named N gets "--N", plus a space and its placeholder when
  // that placeholder is not empty.
  if (AInfo.Kind == TExportOptionInfo::YesNo) return "--yes | --no";
  std::string text = std::string("--") + AInfo.Name;
  if (*AInfo.Placeholder) text += std::string(" ") + AInfo.Placeholder;
  return text;
}

// The options of `export`, `grid` or `paint`.
TExportRequest ParseExport(const std::vector<std::string>& AArgs, TParseFor AFor = TParseFor::Export) {
  // Both flags false means the options are parsed for export, which accepts every option of the
  // job's table but not --size or --expand.
  const bool AGrid = AFor == TParseFor::Grid, APaint = AFor == TParseFor::Paint;
  TExportRequest request;
  std::vector<std::string> seen;
  for (size_t i = 1; i < AArgs.size(); ++i) {
    std::string arg = AArgs[i];
    std::string value;
    bool inlineValue = false;
    // Only arguments starting with two dashes are split, and only at the first '='. So "--db=a=b"
    // gives the value "a=b", while a bare word holding '=' stays whole and is later reported as an
    // unexpected argument.
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    // Repeats are found by the name before '=', so "--db x" followed by "--db=y" is rejected.
    // --yes followed by --no has two different names, so this check lets it through and the
    // Overwrite check further down has to catch it.
    for (const std::string& s : seen)
      if (s == arg) throw EUsageError("option " + arg + " is given twice");
    // The job's option of that name; --yes and --no stand for "overwrite".
    const bool yesNo = arg == "--yes" || arg == "--no";
    // A word without leading dashes finds no option, and neither does a dashed name missing from
    // the table; both leave option null.
    const TExportOptionInfo* option =
        yesNo ? FindExportOption("overwrite") : arg.rfind("--", 0) == 0 ? FindExportOption(arg.substr(2)) : nullptr;
    // The table's yes/no option may only be reached through --yes or --no. Written as
    // "--overwrite", it is nulled here and then rejected below as an unknown option.
    if (option && option->Kind == TExportOptionInfo::YesNo && !yesNo) option = nullptr;  // spelled --yes / --no
    const bool paintOnly = arg == "--size" || arg == "--expand";
    // Paint keeps only the data options, --output and its own --size and --expand. Any other
    // option is rejected for being in the wrong command, not for being unknown, and --size or
    // --expand outside paint is rejected the same way.
    if ((APaint && option && !IsDataOption(arg) && arg != "--output") || (!APaint && paintOnly))
      throw EUsageError("option " + arg + " does not go with " + AArgs[0]);
    // For grid, export's flags and --yes/--no read as unknown. Export options that take a value
    // are reported as belonging to export.
    if (AGrid && option && !IsDataOption(arg)) {
      // The flags of export are no options of grid at all.
      if (option->Kind == TExportOptionInfo::Flag || yesNo) throw EUsageError("unknown option " + arg);
      throw EUsageError("option " + arg + " goes with export, not with grid");
    }
    seen.push_back(arg);
    // Value-less switches: --expand, the table's flags and --yes/--no. A flag from the table is
    // stored as "1".
    if (arg == "--expand" || (option && option->Kind == TExportOptionInfo::Flag) || yesNo) {
      if (inlineValue) throw EUsageError("option " + arg + " takes no value");
      if (arg == "--expand") {
        request.Expand = true;
      } else if (yesNo) {
        if (request.Overwrite != TOverwrite::Ask) throw EUsageError("--yes and --no cannot be used together");
        SetExportOption(request, option->Name, arg == "--yes" ? "yes" : "no");
      } else {
        SetExportOption(request, option->Name, "1");
      }
      continue;
    }
    // --size has no entry in the table, so it is the one option let past this point with a null
    // option.
    if (!option && arg != "--size") {
      if (arg.rfind("-", 0) == 0) throw EUsageError("unknown option " + arg);
      throw EUsageError("unexpected argument \"" + arg + "\"");
    }
    // The next argument is taken as the value whatever it looks like. For example, "--db --table"
    // sets the database to "--table", and "--table" is not seen as an option.
    if (!inlineValue) {
      if (i + 1 >= AArgs.size()) throw EUsageError("option " + arg + " needs a value");
      value = AArgs[++i];
    }
    if (arg == "--size") {
      if (value.empty()) throw EUsageError("option --size needs a value");
      request.Size = value;
      continue;
    }
    // SetExportOption checks the value and returns a message, empty on success. This lets the text
    // options accept an empty value while other options refuse one.
    const std::string error = SetExportOption(request, option->Name, value.c_str());
    if (!error.empty()) throw EUsageError(error);
  }

  // Grid and paint check only the data and layout options, and paint also needs --output. The full
  // option check runs for export only.
  if (AGrid || APaint) {
    const std::string error = CheckExportData(request);
    if (!error.empty()) throw EUsageError(error);
    if (APaint && request.Output.empty()) throw EUsageError("--output FORM.png is missing");
    return request;
  }
  const std::string error = CheckExportOptions(request);
  if (!error.empty()) throw EUsageError(error);
  // Compares the format without regard to ASCII case. Any answer given with --yes or --no makes a
  // sqlite export fail, because that format replaces the table anyway.
  if (SameTextAscii(request.Format, "sqlite") && request.Overwrite != TOverwrite::Ask)
    throw EUsageError("--yes and --no do not go with --format sqlite (a table of that name is replaced)");
  return request;
}

// "WxH" as a width and a height of 1 to MaxPaintSide pixels.
void ParseSize(const std::string& AText, int& AWidth, int& AHeight) {
  // Reads the digits from AFrom to ATo, at most five of them, so the value stays at or below 99999
  // and fits in an int. An empty range, a longer one or any non-digit gives -1, which the range
  // check below rejects.
  auto number = [&AText](size_t AFrom, size_t ATo) {
    if (ATo <= AFrom || ATo - AFrom > 5) return -1;
    int value = 0;
    for (size_t i = AFrom; i < ATo; ++i) {
      if (AText[i] < '0' || AText[i] > '9') return -1;
      value = value * 10 + (AText[i] - '0');
    }
    return value;
  };
  // Splits at the first x or X. "800x600" gives 800 by 600. "800x" gives a height of -1, and
  // "1x2x3" leaves "2x3" as the height, which holds a non-digit; both raise the error.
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
  // "help", "--help", "-h", "--version" and "-V" must stand alone; any further argument is an
  // error.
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
    // When --size is absent, PaintWidth and PaintHeight keep TCommand's defaults of 800 by 600.
    if (!command.Request.Size.empty()) ParseSize(command.Request.Size, command.PaintWidth, command.PaintHeight);
  } else if (name == "demo") {
    command.Kind = TCommand::ckDemo;
    if (AArgs.size() > 2) throw EUsageError("demo takes at most one folder");
    if (AArgs.size() == 2) {
      // The single folder argument may not start with a dash, so a mistyped option is not taken
      // for a folder name.
      if (AArgs[1].rfind("-", 0) == 0) throw EUsageError("unknown option " + AArgs[1]);
      command.DemoDir = AArgs[1];
    }
  } else {
    throw EUsageError("unknown command \"" + name + "\"");
  }
  return command;
}

std::string UsageText() {
  std::string text =
      "usage:\n"
      "  kvpublic export (--db FILE (--table NAME | --query SQL) | --csv FILE)\n"
      "                  [--layout FILE.json] --format FORMAT --output PATH [OPTION...]\n"
      "  kvpublic grid (--db FILE (--table NAME | --query SQL) | --csv FILE) [--layout FILE.json]\n"
      "  kvpublic paint (--db FILE (--table NAME | --query SQL) | --csv FILE)\n"
      "                 [--layout FILE.json] --output FORM.png [--size WxH] [--expand]\n"
      "  kvpublic demo [DIR]\n"
      "  kvpublic --help | --version\n"
      "\n"
      "options of export (a program gives kvp_job_set the same names without the dashes):\n";
  std::size_t count = 0;
  const TExportOptionInfo* options = ExportOptionTable(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = "  " + Spelling(options[i]);
    // Pads each spelling to 32 columns before its help text. A spelling already 32 or more
    // characters long gets one space, so the help never touches it.
    line += std::string(line.size() < 32 ? 32 - line.size() : 1, ' ');
    text += line + options[i].Help + "\n";
  }
  return text +
         "\n"
         "formats: " +
         ExportFormatNames() +
         "\n"
         "--csv FILE reads a CSV file with a header row (\"-\": standard input), UTF-8 unless\n"
         "--encoding says GBK or GB18030; --format csv writes UTF-8 CSV unless --encoding says.\n"
         "txt: without --separator the cells are padded into columns; --separator, --prefix\n"
         "and --suffix put a text between cells, before and after every cell (may be empty).\n"
         "--yes / --no answer the question whether an existing file is replaced; without\n"
         "them a terminal asks, and a run without a terminal answers No.\n"
         "xls: numbers show with their column's display format and summaries with their\n"
         "format, as the grid shows them; --xls-formats builtin keeps the built-in formats.\n"
         "--totals turns the view's footer on with the totals of the grid menu's \"合计\".\n"
         "grid shows the data in the terminal; its menu (m, F10 or the menu key) runs the exports.\n"
         "sqlite: copies the rows into a new table TABLE of the database --output (created\n"
         "when missing; an empty file is an empty database); a table of that name is replaced.\n"
         "pictures go into html, xml and doc files (and paint's PNG); workbooks hold none.\n"
         "paint: draws the host form (a panel captioned with the data's name above the grid)\n"
         "as PNG, default size 800x600, styled with panel.bmp, header.bmp and content.bmp\n"
         "from the current folder; --expand opens every group row first; table and banded\n"
         "views only.\n"
         "exit codes: 0 written, 1 error, 2 bad arguments, 3 nothing written (cancelled or declined)\n";
}

std::string VersionText() { return std::string("kvpublic ") + Version() + "\n"; }

int RunCommandLine(int argc, char** argv) {
  StartKvPublic();
  // Leaves out the program name, so args[0] is the command.
  std::vector<std::string> args(argv + 1, argv + argc);
  TCommand command;
  try {
    command = ParseCommandLine(args);
  } catch (const EUsageError& e) {
    // The one error and where the usage is; the usage itself would bury it.
    const bool known = !args.empty() && (args[0] == "export" || args[0] == "grid" || args[0] == "paint" ||
                                         args[0] == "demo");
    std::cerr << "kvpublic: " << e.Message() << "\n"
              << "see `kvpublic " << (known ? args[0] + " " : std::string()) << "--help`\n";
    return ExitBadArguments;
  }
  try {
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
  // Reached only when Kind holds a value not listed in the switch.
  return ExitError;
}

}  // namespace kv::app
