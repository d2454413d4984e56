// The kvpublic program as scripts use it: arguments, exit codes, messages,
// answers to the overwrite question, layouts and the demo.  The built program
// runs in a session of its own (no controlling terminal, stdin empty), as in a
// batch job.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system/CodePage.h"
#include "platform/system/Streams.h"
#include "support/ProgramRun.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using testing::RunProgram;
using testing::TRun;
using testing::TScratchDir;

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("orders.csv", "id,name,day\n1,张三,2024-03-05\n2,李四,2024-12-31\n");
    csv = dir.File("orders.csv");
  }
  TScratchDir dir;
  std::string csv;
};

// Each bad command line must exit with 2 and print exactly two lines on stderr: the error, then a
// pointer to the help. The usage text itself never appears.
TEST_F(CommandLine, BadArgumentsExitWithTwoTheErrorAndWhereTheUsageIs) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{}, "a command is missing"},
      {{"convert"}, "unknown command \"convert\""},
      {{"export", "--csv", "a.csv", "--output", "o.dbf"}, "--format is missing (dbf, xls, txt, html, xml, csv, doc, sqlite, xlsx)"},
      {{"export", "--csv", "a.csv", "--format", "pdf", "--output", "o"},
       "unknown format \"pdf\" (supported: dbf, xls, txt, html, xml, csv, doc, sqlite, xlsx)"},
      {{"export", "--csv", "a.csv", "--format", "xls", "--output", "o", "--separator", ";"},
       "--separator goes with --format txt only"},
      {{"export", "--csv", "a.csv", "--format", "dbf", "--output", "o", "--suffix=", "--prefix=["},
       "--suffix goes with --format txt only"},
      {{"export", "--csv", "a.csv", "--format", "txt", "--output", "o", "--prefix"}, "option --prefix needs a value"},
      {{"export", "--csv", "a.csv", "--format", "txt", "--output", "o", "--separator=", "--separator", ","},
       "option --separator is given twice"},
      {{"export", "--csv", "a.csv", "--format", "txt", "--output="}, "option --output needs a value"},
      {{"export", "--db", "a.db", "--csv", "a.csv", "--format", "dbf", "--output", "o"}, "either --db or --csv"},
      {{"export", "--db", "a.db", "--format", "dbf", "--output", "o"}, "--db needs --table NAME or --query SQL"},
      {{"export", "--db", "a.db", "--table", "t", "--query", "q", "--format=dbf", "--output=o"},
       "either --table or --query"},
      {{"export", "--csv", "a.csv", "--table", "t", "--format", "dbf", "--output", "o"}, "go with --db"},
      {{"export", "--format", "dbf", "--output", "o"}, "the data to export is missing"},
      {{"export", "--csv", "a.csv", "--format", "dbf"}, "--output PATH is missing"},
      {{"export", "--csv", "a.csv", "--format", "dbf", "--output", "o", "--yes", "--no"}, "--yes and --no cannot"},
      {{"export", "--csv", "a.csv", "--format", "dbf", "--output", "o", "--force"}, "unknown option --force"},
      {{"export", "--csv", "a.csv", "--format", "dbf", "--output"}, "option --output needs a value"},
      {{"export", "--csv", "a.csv", "--csv", "b.csv", "--format", "dbf", "--output", "o"},
       "option --csv is given twice"},
      {{"export", "--csv", "a.csv", "stray", "--format", "dbf", "--output", "o"}, "unexpected argument \"stray\""},
      {{"export", "--csv", "a.csv", "--format", "sqlite", "--output", "o.db"}, "--format sqlite needs --into TABLE"},
      {{"export", "--csv", "a.csv", "--format", "xls", "--output", "o", "--into", "t"},
       "--into goes with --format sqlite only"},
      {{"export", "--csv", "a.csv", "--format", "sqlite", "--output", "o.db", "--into", "t", "--no"},
       "--yes and --no do not go with --format sqlite"},
      {{"demo", "a", "b"}, "demo takes at most one folder"},
      {{"export", "--csv", "a.csv", "--format", "txt", "--output", "o", "--totals=yes"},
       "option --totals takes no value"},
      {{"grid", "--csv", "a.csv", "--format", "txt"}, "option --format goes with export, not with grid"},
      {{"grid", "--csv", "a.csv", "--totals"}, "unknown option --totals"},
      {{"grid", "--table", "t"}, "the data to export is missing"},
      {{"paint", "--csv", "a.csv"}, "--output FORM.png is missing"},
      {{"paint", "--csv", "a.csv", "--output", "f.png", "--format", "xls"}, "option --format does not go with paint"},
      {{"paint", "--csv", "a.csv", "--output", "f.png", "--yes"}, "option --yes does not go with paint"},
      {{"paint", "--output", "f.png"}, "the data to export is missing"},
      {{"export", "--csv", "a.csv", "--format", "xls", "--output", "o", "--size", "9x9"},
       "option --size does not go with export"},
      {{"export", "--csv", "a.csv", "--format", "xls", "--output", "o", "--expand"},
       "option --expand does not go with export"},
      {{"export", "--csv", "a.csv", "--format", "csv", "--output", "o", "--encoding", "latin1"},
       "unknown encoding \"latin1\" (supported: utf-8, gbk, gb18030)"},
      {{"export", "--db", "a.db", "--table", "t", "--format", "xls", "--output", "o", "--encoding", "gbk"},
       "--encoding goes with --csv or --format csv"},
      {{"export", "--csv", "a.csv", "--format", "xls", "--output", "o", "--xls-formats", "all"},
       "unknown --xls-formats \"all\" (supported: display, builtin)"},
      {{"export", "--csv", "a.csv", "--format", "html", "--output", "o", "--xls-formats", "builtin"},
       "--xls-formats goes with --format xls only"},
      {{"grid", "--csv", "a.csv", "--xls-formats", "builtin"}, "option --xls-formats goes with export, not with grid"},
      {{"export", "--csv", "a.csv", "--format", "csv", "--output", "o", "--values", "native"},
       "unknown --values \"native\" (supported: display, raw)"},
      {{"export", "--csv", "a.csv", "--format", "xls", "--output", "o", "--values", "raw"},
       "--values goes with --format csv only"},
      {{"paint", "--csv", "a.csv", "--output", "f.png", "--values", "raw"}, "option --values does not go with paint"},
      {{"export", "--csv", "a.csv", "--format", "xml", "--output", "-"},
       "--output - (standard output) goes with --format csv, txt or html only"},
      {{"--version", "x"}, "unexpected argument \"x\""},
  };
  // The expected Message only has to appear somewhere in stderr, so the real line may carry a
  // prefix such as the program name.
  for (const auto& c : cases) {
    TRun run = RunProgram(c.Args, dir);
    EXPECT_EQ(run.Code, 2) << c.Message;
    // Streaming run.Err on failure shows the whole stderr text, so a wrong message can be seen
    // next to the expected one.
    EXPECT_TRUE(Contains(run.Err, c.Message)) << run.Err;
    // The one error and where the usage is, not the usage itself.
    EXPECT_FALSE(Contains(run.Err, "usage:")) << run.Err;
    // An empty argument list has no command, so it is handled like an unknown command.
    const std::string command = c.Args.empty() ? "" : c.Args[0];
    const bool known = command == "export" || command == "grid" || command == "paint" || command == "demo";
    // For {"convert"} the command is not one of the four known ones, so the second line must be
    // "see `kvpublic --help`". For {"demo", "a", "b"} it must be "see `kvpublic demo --help`", and
    // the same holds for {"--version", "x"} as for an unknown command.
    EXPECT_EQ(run.Err.substr(run.Err.find('\n') + 1), "see `kvpublic " + (known ? command + " " : "") + "--help`\n")
        << run.Err;
    // Together with the check above, this limits stderr to the error line plus the hint line. A
    // second message or a usage dump would add newlines.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 2) << run.Err;
  }
  // These --size values have a zero side, a missing side or separator, a trailing separator, a
  // leading letter, a negative width or a width that is too large. Each one must exit 2 with the
  // same WIDTHxHEIGHT message.
  for (const char* size : {"0x10", "10x0", "10", "x10", "10x", "10x10x", "a0x10", "10001x10", "-5x10", "999999x2"}) {
    TRun run = RunProgram({"paint", "--csv", "a.csv", "--output", "f.png", "--size", size}, dir);
    EXPECT_EQ(run.Code, 2) << size;
    EXPECT_TRUE(Contains(run.Err, "--size must be WIDTHxHEIGHT")) << size << ": " << run.Err;
  }
  // --help, also after a command and among other options, and --version.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"export", "--help"}, {"export", "--csv", "a.csv", "--bogus", "--help"}, {"demo", "--help"}}) {
    // --help wins wherever it appears, even after the unknown option --bogus that would otherwise
    // exit 2. Usage goes to stdout with exit 0, and stderr stays empty.
    TRun help = RunProgram(args, dir);
    EXPECT_EQ(help.Code, 0) << args.back();
    EXPECT_TRUE(Contains(help.Out, "kvpublic export")) << help.Out;
    // The help lists the same nine formats, in the same order, as the --format error messages
    // above.
    EXPECT_TRUE(Contains(help.Out, "formats: dbf, xls, txt, html, xml, csv, doc, sqlite, xlsx")) << help.Out;
    EXPECT_EQ(help.Err, "");
  }
  TRun version = RunProgram({"--version"}, dir);
  EXPECT_EQ(version.Code, 0);
  // rfind from position 0 is a prefix test: the version text must start with "kvpublic ".
  EXPECT_EQ(version.Out.rfind("kvpublic ", 0), 0u) << version.Out;
  // Only the shape is checked: more than ten characters and a final newline. The version number
  // itself is not checked.
  EXPECT_TRUE(version.Out.size() > 10 && version.Out.back() == '\n') << version.Out;
}

// A target inside folders that do not exist must fail with exit 1 in each listed format. The
// message must name the quoted path and the system's reason text.
TEST_F(CommandLine, MissingFolderNamesTheFileAndTheReasonInEveryFormat) {
  for (const char* format : {"dbf", "xls", "txt", "html", "xml", "csv"}) {
    const std::string target = dir.File(std::string("no/such/out.") + format);
    // --yes keeps the overwrite question out of the way, so the failure can only come from
    // creating the file.
    TRun run = RunProgram({"export", "--csv", csv, "--format", format, "--output", target, "--yes"}, dir);
    EXPECT_EQ(run.Code, 1) << format;
    EXPECT_TRUE(Contains(run.Err, "\"" + target + "\"")) << format << ": " << run.Err;
    EXPECT_TRUE(Contains(run.Err, "No such file or directory")) << format << ": " << run.Err;
  }
}

TEST_F(CommandLine, WritesAndAnswersTheOverwriteQuestion) {
  std::string out = dir.File("orders.dbf");
  // The output is given without an extension. The reported name, out, shows that ".dbf" is
  // appended and that the record count is printed.
  TRun first = RunProgram({"export", "--csv", csv, "--format", "dbf", "--output", dir.File("orders")}, dir);
  EXPECT_EQ(first.Code, 0) << first.Err;
  EXPECT_EQ(first.Out, "kvpublic: wrote " + out + " (2 records)\n");
  EXPECT_EQ(first.Err, "");  // no progress when stderr is not a terminal
  // The first export is kept so the later --yes run can be compared with it.
  std::string written = ReadFileBytes(out);

  // Replacing the export with a short marker makes any later overwrite visible in the file's
  // bytes.
  dir.Write("orders.dbf", "keep me");
  TRun no = RunProgram({"export", "--csv", csv, "--format", "dbf", "--output", out, "--no"}, dir);
  // Exit code 3 means the existing file was kept, here because of --no.
  EXPECT_EQ(no.Code, 3);
  EXPECT_TRUE(Contains(no.Err, "exists and was kept")) << no.Err;
  EXPECT_EQ(ReadFileBytes(out), "keep me");

  // Nobody to ask: the question is shown and answered No.
  TRun batch = RunProgram({"export", "--csv", csv, "--format", "dbf", "--output", out}, dir);
  // With neither option and an empty stdin, the question is still printed to stderr and answered
  // "no". This gives the same exit 3 as --no and leaves the marker in place.
  EXPECT_EQ(batch.Code, 3);
  EXPECT_TRUE(Contains(batch.Err, "[提示信息]\n  文件: " + out + " 已经存在,\n是否替换原有文件? \n(yes/no, 是/否) no"))
      << batch.Err;
  EXPECT_EQ(ReadFileBytes(out), "keep me");

  TRun yes = RunProgram({"export", "--csv", csv, "--format", "dbf", "--output", out, "--yes"}, dir);
  EXPECT_EQ(yes.Code, 0) << yes.Err;
  // The first 32 bytes are skipped because the header holds the export date. Everything after it
  // must match the first export byte for byte.
  EXPECT_EQ(ReadFileBytes(out).substr(32), written.substr(32));  // the same table (dates in the header aside)
}

// Every format goes through the library's prompt: the extension fix-up, the
// overwrite question and the exit codes are the same for all of them.
TEST_F(CommandLine, EveryFormatAnswersThePromptAndTheQuestionAlike) {
  // For each format: the extension added to a bare name, and the leading bytes of a properly
  // written file. Both are checked after the first write and again after the --yes overwrite.
  const struct {
    const char* Format;
    const char* Extension;
    std::string Start;  // the first bytes of a written file
  } formats[] = {
      {"xls", ".xls", std::string("\xD0\xCF\x11\xE0", 4)},
      {"txt", ".txt", "orders  "},  // the default view's band: the CSV file's base name
      {"html", ".html", "<"},
      {"xml", ".xml", "<?xml"},
      {"dbf", ".dbf", "\x03"},
  };
  for (const auto& f : formats) {
    std::string out = dir.File(std::string("out") + f.Extension);
    // Each format repeats the dbf sequence. The bare name gets its extension, the "keep me" marker
    // survives both --no and the unanswered question, and --yes writes the real file again.
    TRun first = RunProgram({"export", "--csv", csv, "--format", f.Format, "--output", dir.File("out")}, dir);
    ASSERT_EQ(first.Code, 0) << f.Format << first.Err;
    EXPECT_EQ(first.Out, "kvpublic: wrote " + out + " (2 records)\n");
    EXPECT_EQ(first.Err, "");
    EXPECT_EQ(ReadFileBytes(out).substr(0, f.Start.size()), f.Start) << f.Format;

    dir.Write(std::string("out") + f.Extension, "keep me");
    TRun no = RunProgram({"export", "--csv", csv, "--format", f.Format, "--output", out, "--no"}, dir);
    EXPECT_EQ(no.Code, 3) << f.Format;
    TRun batch = RunProgram({"export", "--csv", csv, "--format", f.Format, "--output", out}, dir);
    EXPECT_EQ(batch.Code, 3) << f.Format;
    // Only the line with the path is checked here; the full question text is pinned by the dbf
    // test.
    EXPECT_TRUE(Contains(batch.Err, "  文件: " + out + " 已经存在,")) << batch.Err;
    EXPECT_EQ(ReadFileBytes(out), "keep me") << f.Format;
    TRun yes = RunProgram({"export", "--csv", csv, "--format", f.Format, "--output", out, "--yes"}, dir);
    EXPECT_EQ(yes.Code, 0) << f.Format << yes.Err;
    EXPECT_EQ(ReadFileBytes(out).substr(0, f.Start.size()), f.Start) << f.Format;
  }
  // The XML document has its stylesheet beside it.
  EXPECT_TRUE(FileExists(dir.File("out.xsl")));
  // An upper-case extension stays, and that very file is written.
  TRun upper = RunProgram({"export", "--csv", csv, "--format", "xls", "--output", dir.File("BOOK.XLS")}, dir);
  // An upper-case extension is not changed: BOOK.XLS is written and no lower-case BOOK.xls appears
  // beside it.
  EXPECT_EQ(upper.Code, 0) << upper.Err;
  EXPECT_TRUE(FileExists(dir.File("BOOK.XLS")));
  EXPECT_FALSE(FileExists(dir.File("BOOK.xls")));
}

TEST_F(CommandLine, TextFormatTextsGoToTheTextWriter) {
  // Lines: the band header, the column headers, the records.
  const struct {
    // Options added after --yes. Record is the expected first data line as raw bytes in the system
    // code page, since the text writer does not write UTF-8.
    std::vector<std::string> Options;
    std::string Record;  // the first record's line (GBK)
  } cases[] = {
      {{}, "1   " + ToSystemBytes("张三") + "  2024-03-05  "},
      {{"--separator=;"}, "1;" + ToSystemBytes("张三") + ";2024-03-05"},
      {{"--separator", ",", "--prefix", "\"", "--suffix", "\""},
       "\"1\",\"" + ToSystemBytes("张三") + "\",\"2024-03-05\""},
      // An empty separator is no separator: the cells are padded again.
      {{"--separator=", "--prefix=<", "--suffix=>"}, "<1>   <" + ToSystemBytes("张三") + ">  <2024-03-05>  "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"export", "--csv", csv, "--format", "txt", "--output", dir.File("t"), "--yes"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    TRun run = RunProgram(args, dir);
    ASSERT_EQ(run.Code, 0) << run.Err;
    std::string text = ReadFileBytes(dir.File("t.txt"));
    std::vector<std::string> lines;
    // The text is split on CRLF, and anything after the last CRLF is dropped. Four complete lines
    // are required: band, column headers and two records, so lines[2] is the first record.
    for (size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
      lines.push_back(text.substr(pos, end - pos));
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[2], c.Record) << text;
  }
}

// Runtime failures, as opposed to argument errors, must exit 1 with only a message on stderr and
// nothing on stdout.
TEST_F(CommandLine, ErrorsExitWithOneAndAMessage) {
  // 200 bytes of 't' make a file that exists but is not an SQLite database, unlike the missing
  // none.db.
  dir.Write("text.db", std::string(200, 't'));
  dir.Write("ragged.csv", "a,b\n1,2\n3\n");
  // A layout column that names a field the CSV lacks; the message numbers columns from 1.
  dir.Write("bad-layout.json", R"({"columns": [{"field": "nope"}]})");
  // The three layout files below ask for views other than banded, which the dbf format refuses by
  // name.
  dir.Write("table.json", R"({"view": "table"})");
  dir.Write("card.json", R"({"view": "card"})");
  dir.Write("chart.json", R"({"view": "chart", "category": "town"})");
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"export", "--db", dir.File("none.db"), "--table", "t"},
       "kvpublic: cannot open database \"" + dir.File("none.db") + "\": the file does not exist.\n"},
      {{"export", "--db", dir.File("text.db"), "--table", "t"},
       "kvpublic: \"" + dir.File("text.db") + "\" is not an SQLite database.\n"},
      {{"export", "--db", dir.File("text.db"), "--query", "select * from t"}, "is not an SQLite database"},
      {{"export", "--csv", dir.File("ragged.csv")},
       "kvpublic: " + dir.File("ragged.csv") + ", line 3: 1 value, but the header names 2 columns.\n"},
      {{"export", "--csv", csv, "--layout", dir.File("bad-layout.json")},
       "kvpublic: layout " + dir.File("bad-layout.json") + ": column 1: the data has no field \"nope\"\n"},
      {{"export", "--csv", csv, "--layout", dir.File("none.json")}, "the file does not exist"},
      {{"export", "--csv", csv, "--layout", dir.File("table.json")},
       "kvpublic: layout " + dir.File("table.json") +
           ": the dbf format needs a banded view, and the layout has \"view\": \"table\"\n"},
      {{"export", "--csv", csv, "--layout", dir.File("card.json")},
       "kvpublic: layout " + dir.File("card.json") +
           ": the dbf format needs a banded view, and the layout has \"view\": \"card\"\n"},
      {{"export", "--csv", csv, "--layout", dir.File("chart.json")},
       "kvpublic: layout " + dir.File("chart.json") +
           ": the dbf format needs a banded view, and the layout has \"view\": \"chart\"\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.Args;
    // Every case gets the same dbf target and --yes, so a failure can only come from the input or
    // the layout.
    for (const char* a : {"--format", "dbf", "--output", "x.dbf", "--yes"}) args.push_back(a);
    TRun run = RunProgram(args, dir);
    EXPECT_EQ(run.Code, 1) << c.Message;
    EXPECT_TRUE(Contains(run.Err, c.Message)) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
  // An output folder that does not exist: the class library's file error.
  TRun missing = RunProgram({"export", "--csv", csv, "--format", "dbf", "--output", dir.File("no/dir/x.dbf")}, dir);
  // A target folder that does not exist gives exit 1 and the "Cannot create file" text with the
  // quoted path. No stray x.dbf is left in the scratch folder.
  EXPECT_EQ(missing.Code, 1);
  EXPECT_TRUE(Contains(missing.Err, "kvpublic: Cannot create file \"" + dir.File("no/dir/x.dbf") + "\"."))
      << missing.Err;
  EXPECT_FALSE(FileExists(dir.File("x.dbf")));
}

// The layout matches "DAY" to the CSV column "day" regardless of case, hides "name", adds a
// caption-only column with no field, then "id". That makes three dbf fields in layout order.
TEST_F(CommandLine, LayoutChoosesColumnsInItsOrder) {
  dir.Write("layout.json", R"({"columns": [
      {"field": "DAY", "caption": "日期", "width": 80},
      {"field": "name", "visible": false},
      {"caption": "签收人"},
      {"field": "id"}]})");
  TRun run = RunProgram(
      {"export", "--csv", csv, "--layout", dir.File("layout.json"), "--format", "dbf", "--output", dir.File("l.dbf")},
      dir);
  ASSERT_EQ(run.Code, 0) << run.Err;
  std::string bytes = ReadFileBytes(dir.File("l.dbf"));
  // Byte 8 is the low byte of the header length. It is 32 header bytes, plus one 32-byte
  // descriptor per field, plus a terminator byte: 32 + 3×32 + 1 = 129.
  ASSERT_EQ(static_cast<uint8_t>(bytes[8]), 32 * 3 + 33);   // day, unbound, id
  // Byte 16 of each 32-byte descriptor is the field length: 12 for the date, 10 for the unbound
  // column and 11 for the integer id.
  EXPECT_EQ(bytes.substr(32 + 16, 1), std::string(1, 12));  // F0: the date, C 12
  EXPECT_EQ(bytes.substr(64 + 16, 1), std::string(1, 10));  // F1: unbound, C 10
  EXPECT_EQ(bytes.substr(96 + 16, 1), std::string(1, 11));  // F2: integer, C 11
  // The first record starts right after the header, at offset 129.
  size_t record = 32 * 3 + 33;
  // The record is a leading blank byte, then 20240305 without hyphens padded to 12, ten blanks for
  // the unbound column, and "1" left-aligned in 11. That is 34 bytes.
  EXPECT_EQ(bytes.substr(record, 1 + 12 + 10 + 11), " 20240305    " + std::string(10, ' ') + "1          ");

  // An unknown key inside a column is rejected with its column number instead of being ignored.
  dir.Write("broken.json", R"({"columns": [{"field": "id", "visable": false}]})");
  TRun broken = RunProgram(
      {"export", "--csv", csv, "--layout", dir.File("broken.json"), "--format", "dbf", "--output", dir.File("b.dbf")},
      dir);
  EXPECT_EQ(broken.Code, 1);
  EXPECT_TRUE(Contains(broken.Err, "column 1: unknown key \"visable\"")) << broken.Err;
}

// The totals are: qty 1200 + 34 + 1 = 1235, shown as "1,235", and amount 10.5 + 0.25 + 2000 =
// 2010.75, shown as "2,010.75".
TEST_F(CommandLine, TotalsPutTheFooterIntoTheFile) {
  dir.Write("sales.csv", "id,name,qty,amount\n1,a,1200,10.5\n2,b,34,0.25\n3,c,1,2000\n");
  std::string csvSales = dir.File("sales.csv");
  TRun plain = RunProgram({"export", "--csv", csvSales, "--format", "txt", "--output", dir.File("plain")}, dir);
  TRun totals =
      RunProgram({"export", "--csv", csvSales, "--format", "txt", "--output", dir.File("totals"), "--totals"}, dir);
  ASSERT_EQ(plain.Code, 0) << plain.Err;
  ASSERT_EQ(totals.Code, 0) << totals.Err;
  // Both files are decoded from code page 936 to UTF-8 so they can be searched for the Chinese
  // totals caption.
  std::string without = DecodeText(ReadFileBytes(dir.File("plain.txt")), 936);
  std::string with = DecodeText(ReadFileBytes(dir.File("totals.txt")), 936);
  EXPECT_FALSE(Contains(without, "合计"));
  EXPECT_TRUE(Contains(with, "合计")) << with;
  EXPECT_TRUE(Contains(with, "1,235")) << with;     // qty: integers, "#,##0"
  EXPECT_TRUE(Contains(with, "2,010.75")) << with;  // amount: floats, "#,##0.00"

  // A grid needs a terminal: without one it says so and exits with 2.
  TRun grid = RunProgram({"grid", "--csv", csvSales}, dir);
  // With no terminal, an interactive grid cannot run, so it exits 2 like an argument error.
  EXPECT_EQ(grid.Code, 2);
  EXPECT_TRUE(Contains(grid.Err, "needs a terminal")) << grid.Err;
}

// The painted form is a PNG of the size asked for (the width and height of
// its header chunk).
TEST_F(CommandLine, PaintWritesAPngOfTheGivenSize) {
  // The cases are: no --size gives 800x600, an explicit size together with --expand, and the
  // option written with "=" and an upper-case X.
  const struct {
    std::vector<std::string> Extra;
    uint32_t Width, Height;
  } cases[] = {{{}, 800, 600}, {{"--size", "320x200", "--expand"}, 320, 200}, {{"--size=64X48"}, 64, 48}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"paint", "--csv", csv, "--output", dir.File("form.png")};
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    TRun run = RunProgram(args, dir);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Out, "painted " + dir.File("form.png"))) << run.Out;
    const std::string png = ReadFileBytes(dir.File("form.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    // Reads four bytes as a big-endian number. Offsets 16 and 20 follow the 8-byte signature and
    // the header chunk's length and type, and hold the width and height.
    auto be32 = [&png](size_t AAt) {
      return static_cast<uint32_t>(static_cast<uint8_t>(png[AAt])) << 24 |
             static_cast<uint32_t>(static_cast<uint8_t>(png[AAt + 1])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(png[AAt + 2])) << 8 | static_cast<uint8_t>(png[AAt + 3]);
    };
    EXPECT_EQ(be32(16), c.Width);
    EXPECT_EQ(be32(20), c.Height);
  }
  // A target in a missing folder fails with exit 1 and the file-creation error, as for exports.
  TRun missing = RunProgram({"paint", "--csv", csv, "--output", dir.File("no/such/dir/form.png")}, dir);
  EXPECT_EQ(missing.Code, 1);
  EXPECT_TRUE(Contains(missing.Err, "Cannot create file")) << missing.Err;
}

TEST_F(CommandLine, DemoWritesTheSampleTableAgainAndAgain) {
  std::string demo = dir.File("demo");
  // The demo runs twice into the same folder without --yes or --no. The second run must also exit
  // 0, so the demo replaces its own files without asking.
  for (int i = 0; i < 2; ++i) {
    TRun run = RunProgram({"demo", demo}, dir);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Out, "wrote " + demo + "/orders.dbf (3000 records)")) << run.Out;
    EXPECT_TRUE(Contains(run.Out, "painted " + demo + "/orders.png (800x600)")) << run.Out;
  }
  // The demo also leaves its pictures, its database and the dbf's memo file beside the table.
  for (const char* picture : {"panel.bmp", "header.bmp", "content.bmp"}) EXPECT_TRUE(FileExists(demo + "/" + picture));
  EXPECT_TRUE(FileExists(demo + "/shop.db"));
  EXPECT_TRUE(FileExists(demo + "/orders.dbt"));
  std::string bytes = ReadFileBytes(demo + "/orders.dbf");
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x83);
  // Bytes 4 and 5 are the low two bytes of the little-endian record count; 3000 fits in them.
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8, 3000);
}

// The shared library exports its functions under exactly their names (C
// linkage, no decoration) as defined, visible functions.
TEST(SharedLibrary, ExportsTheFunctionsUnderTheirNames) {
  // nm -D --defined-only lists the dynamic symbols the library defines. " T Name\n" marks a
  // defined function exported under exactly that name, without C++ decoration.
  std::string command = "nm -D --defined-only " + std::string(KV_BINARY_DIR) + "/libkvpublic.so";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) listing.append(buffer, n);
  // pclose returns nm's exit status. A nonzero status means nm failed, and the symbol checks below
  // would not be meaningful.
  ASSERT_EQ(::pclose(pipe), 0) << command;
  EXPECT_TRUE(Contains(listing, " T ConvertToDBF\n"));
  EXPECT_TRUE(Contains(listing, " T ConvertToExcel\n"));
  EXPECT_TRUE(Contains(listing, " T SetFormStyle\n"));
}

}  // namespace
}  // namespace kv
