// Layouts and files at the edges of what the program accepts, run through
// the built program: bands nested as deep as layouts allow, exported and
// painted on a small stack; the largest font sizes, heights and indents the
// layout file takes; a style bitmap or panel.bmp that is a FIFO.  Each run
// ends with its own exit code and message, never a crash (in the sanitizer
// build any undefined behaviour ends the program with a signal).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::RunProgram;
using testing::TRun;
using testing::TRunOptions;
using testing::TScratchDir;

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

class HostileLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string rows = "id,city,amount,note\n";
    for (int i = 1; i <= 40; ++i)
      rows += std::to_string(i) + "," + (i % 3 ? "北京" : "上海") + "," + std::to_string(i * 7) + ".5,备注" +
              std::string(static_cast<size_t>(i % 7) * 3, 'x') + "\n";
    dir.Write("t.csv", rows);
  }
  TRun Export(const std::string& AFormat, const std::string& ALayout, const TRunOptions& AOptions = {}) {
    return RunProgram({"export", "--csv", dir.File("t.csv"), "--layout", dir.File(ALayout), "--format", AFormat,
                       "--output", dir.File("out." + AFormat), "--yes"},
                      dir, AOptions);
  }
  TScratchDir dir;
};

TEST_F(HostileLayouts, BandsNestedAsDeepAsAllowedExportAndPaintOnAFourMegabyteStack) {
  // 10,000 bands, each inside the one before; the columns in the deepest.
  constexpr int kDepth = 10000;
  std::string bands = "[{\"name\": \"b0\", \"caption\": \"0\"}";
  for (int i = 1; i < kDepth; ++i)
    bands += ", {\"name\": \"b" + std::to_string(i) + "\", \"band\": \"b" + std::to_string(i - 1) + "\"}";
  bands += "]";
  const std::string deepest = "\"b" + std::to_string(kDepth - 1) + "\"";
  dir.Write("deep.json", "{\"bands\": " + bands + ", \"columns\": [{\"field\": \"id\", \"band\": " + deepest +
                             "}, {\"field\": \"city\", \"band\": " + deepest + "}]}");
  TRunOptions small;
  small.StackLimit = 4L << 20;
  for (const char* format : {"xls", "html", "xml", "txt", "dbf"}) {
    SCOPED_TRACE(format);
    TRun run = Export(format, "deep.json", small);
    EXPECT_EQ(run.Signal, 0) << run.Err;
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_GT(ReadFileBytes(dir.File(std::string("out.") + format)).size(), 0u);
  }
  TRun paint = RunProgram({"paint", "--csv", dir.File("t.csv"), "--layout", dir.File("deep.json"), "--output",
                           dir.File("deep.png"), "--size", "300x200"},
                          dir, small);
  EXPECT_EQ(paint.Signal, 0) << paint.Err;
  EXPECT_EQ(paint.Code, 0) << paint.Err;
  // One band more is refused with a message.
  bands.pop_back();
  bands += ", {\"name\": \"over\", \"band\": " + deepest + "}]";
  dir.Write("deeper.json", "{\"bands\": " + bands + ", \"columns\": [{\"field\": \"id\", \"band\": \"over\"}]}");
  TRun deeper = Export("xls", "deeper.json", small);
  EXPECT_EQ(deeper.Signal, 0);
  EXPECT_NE(deeper.Code, 0);
  EXPECT_TRUE(Contains(deeper.Err, "bands nest at most 10000 deep")) << deeper.Err;
}

TEST_F(HostileLayouts, TheLargestSizesAndIndentsALayoutTakesExportWithoutOverflow) {
  // Each layout uses values at the top of their documented ranges: fonts
  // of 1,000 points, fixed heights of 10,000 pixels, columns spanning 100
  // lines, previews of every line their text needs with the largest indent,
  // grouping (an indent per level) and footers with several summaries.
  const std::string big = "{\"name\": \"宋体\", \"size\": 1000, \"bold\": true, \"italic\": true}";
  struct TCase {
    const char* Name;
    std::string Layout;
  } cases[] = {
      {"big fonts, grouped, footer and group footers",
       "{\"styles\": {\"big\": {\"font\": " + big +
           "}}, \"viewStyles\": {\"content\": \"big\", \"header\": \"big\", \"footer\": \"big\", \"group\": \"big\", "
           "\"bandHeader\": \"big\", \"preview\": \"big\"},"
           " \"options\": {\"footer\": true, \"groupFooters\": \"always\", \"footerMultiSummaries\": true,"
           " \"groupFooterMultiSummaries\": true, \"groupSummaryLayout\": \"alignWithColumns\"},"
           " \"columns\": [{\"field\": \"city\", \"groupIndex\": 0}, {\"field\": \"id\", \"groupIndex\": 1},"
           " {\"field\": \"amount\", \"width\": 100000, \"lineCount\": 100}, {\"field\": \"note\", \"width\": 100000}],"
           " \"summaries\": {\"footer\": [{\"column\": \"amount\", \"kind\": \"sum\"}, {\"column\": \"amount\", \"kind\": "
           "\"max\"}, {\"column\": \"id\", \"kind\": \"count\"}],"
           " \"group\": [{\"column\": \"amount\", \"kind\": \"sum\", \"position\": \"footer\"}, {\"column\": \"amount\","
           " \"kind\": \"min\", \"position\": \"footer\"}]}}"},
      {"fixed heights of 10,000 pixels and 100-line columns",
       "{\"options\": {\"dataRowHeight\": 10000, \"headerHeight\": 10000, \"groupRowHeight\": 10000, \"footer\": true,"
       " \"leftPos\": 10000000},"
       " \"columns\": [{\"field\": \"city\", \"groupIndex\": 0}, {\"field\": \"amount\", \"lineCount\": 100, \"row\": 99},"
       " {\"field\": \"id\", \"row\": 0, \"lineCount\": 100}],"
       " \"summaries\": {\"footer\": [{\"column\": \"amount\", \"kind\": \"sum\"}]}}"},
      {"previews of unbounded lines, the largest indent, big fonts",
       "{\"styles\": {\"big\": {\"font\": " + big +
           "}}, \"viewStyles\": {\"preview\": \"big\", \"content\": \"big\"},"
           " \"columns\": [{\"field\": \"id\", \"width\": 0}, {\"field\": \"note\", \"visible\": false}],"
           " \"preview\": {\"column\": \"note\", \"maxLineCount\": 0, \"leftIndent\": 10000}}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dir.Write("big.json", c.Layout);
    for (const char* format : {"xls", "html", "xml", "txt"}) {
      SCOPED_TRACE(format);
      TRun run = Export(format, "big.json");
      EXPECT_EQ(run.Signal, 0) << run.Err;
      EXPECT_TRUE(run.Code == 0 || run.Code == 1) << run.Code << run.Err;
    }
    TRun paint = RunProgram({"paint", "--csv", dir.File("t.csv"), "--layout", dir.File("big.json"), "--output",
                             dir.File("big.png"), "--size", "400x300"},
                            dir);
    EXPECT_EQ(paint.Signal, 0) << paint.Err;
    EXPECT_EQ(paint.Code, 0) << paint.Err;
  }
}

TEST_F(HostileLayouts, AFifoNamedAsABitmapIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(dir.File("style.bmp").c_str(), 0600), 0);
  dir.Write("fifo.json", "{\"styles\": {\"s\": {\"bitmap\": \"style.bmp\"}}, \"viewStyles\": {\"content\": \"s\"}}");
  const auto start = std::chrono::steady_clock::now();
  TRun layout = RunProgram({"paint", "--csv", dir.File("t.csv"), "--layout", dir.File("fifo.json"), "--output",
                            dir.File("f.png"), "--size", "300x200"},
                           dir);
  EXPECT_NE(layout.Code, 0);
  EXPECT_TRUE(Contains(layout.Err, "style.bmp")) << layout.Err;
  EXPECT_TRUE(Contains(layout.Err, "not a regular file")) << layout.Err;
  // panel.bmp in the folder paint styles the form in.
  TScratchDir work;
  ASSERT_EQ(mkfifo(work.File("panel.bmp").c_str(), 0600), 0);
  TRunOptions inWork;
  inWork.WorkingDir = work.Path();
  TRun panel = RunProgram(
      {"paint", "--csv", dir.File("t.csv"), "--output", dir.File("p.png"), "--size", "300x200"}, dir, inWork);
  EXPECT_NE(panel.Code, 0);
  EXPECT_TRUE(Contains(panel.Err, "panel.bmp")) << panel.Err;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count(), 30);
}

}  // namespace
}  // namespace kv
