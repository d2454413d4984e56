// The progress line: its texts on a terminal, silence elsewhere, and the
// export job's reports that feed it from the loaders and the writers.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Progress.h"
#include "app/demo/DemoData.h"
#include "library/job/ExportJob.h"
#include "load/SqliteLoader.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using app::TProgress;
using testing::TScratchDir;

// Each report is drawn as a carriage return, the "kvpublic: " prefix, its text and an
// erase-to-end-of-line; the zero interval lets every report through, and leaving the scope ends
// the line with a bare "\r\033[K".
TEST(Progress, DrawsOneLineOnATerminalAndErasesIt) {
  std::ostringstream out;
  {
    TProgress progress(out, true, std::chrono::milliseconds(0));
    progress.RecordsLoaded(1024);
    progress.RecordsLaidOut(5, 20);
    progress.CellsWritten(4096);
    progress.WritingFile();
    progress.RecordsExported(20, 20);
  }
  // Percentages are rounded down from done over total: 5 of 20 gives 25%, 20 of 20 gives 100%.
  EXPECT_EQ(out.str(),
            "\rkvpublic: loading: 1024 records read\033[K"
            "\rkvpublic: laying out record 5 of 20 (25%)\033[K"
            "\rkvpublic: writing cells: 4096 written\033[K"
            "\rkvpublic: writing the file\033[K"
            "\rkvpublic: exporting record 20 of 20 (100%)\033[K"
            "\r\033[K");
}

TEST(Progress, SilentWhenNotATerminalAndThrottledOtherwise) {
  std::ostringstream silent;
  {
    // With the terminal flag false nothing reaches the stream, not even the erase from Clear or
    // the destructor.
    TProgress progress(silent, false, std::chrono::milliseconds(0));
    progress.RecordsLoaded(10);
    progress.WritingFile();
    progress.Clear();
  }
  EXPECT_EQ(silent.str(), "");

  // Within the interval only the first report and the end of a phase are drawn.
  std::ostringstream out;
  {
    // With a one-hour interval, record 1 is drawn as the first report and 2 to 9 are dropped.
    // Record 10 is drawn because it ends the phase.
    TProgress progress(out, true, std::chrono::hours(1));
    for (int i = 1; i <= 10; ++i) progress.RecordsLaidOut(i, 10);
  }
  EXPECT_EQ(out.str(),
            "\rkvpublic: laying out record 1 of 10 (10%)\033[K"
            "\rkvpublic: laying out record 10 of 10 (100%)\033[K\r\033[K");
}

TEST(Progress, SqliteLoaderReportsEveryStepAndTheTotal) {
  TScratchDir dir;
  // 2,500 orders: the table loader reports after each 1,024 records and then the total, giving
  // 1024, 2048, 2500.
  app::CreateDemoDatabase(dir.File("shop.db"), 2500);
  std::vector<int> counts;
  TMemDataSet data;
  LoadSqliteTable(dir.File("shop.db"), "orders", data, [&](int ACount) { counts.push_back(ACount); });
  EXPECT_EQ(counts, (std::vector<int>{1024, 2048, 2500}));
  counts.clear();
  // Ten rows never reach the 1,024 step, so only the total is reported.
  LoadSqliteQuery(dir.File("shop.db"), "select id from orders where id <= 10", data,
                  [&](int ACount) { counts.push_back(ACount); });
  EXPECT_EQ(counts, (std::vector<int>{10}));
}

// A recording stream: every report becomes one entry.
std::vector<std::string> Lines(const std::string& AText) {
  std::vector<std::string> lines;
  size_t pos = 0;
  // The prefix is 11 characters, hence the skip; the entry runs to the next escape, and the
  // closing erase carries no prefix, so it adds no entry.
  while ((pos = AText.find("\rkvpublic: ", pos)) != std::string::npos) {
    pos += 11;
    lines.push_back(AText.substr(pos, AText.find('\033', pos) - pos));
  }
  return lines;
}

TEST(Progress, TheJobReportsTheLoaderEveryExportPhaseAndDbfRecords) {
  TScratchDir dir;
  std::string csv = "n,t\n";
  // 2,100 rows make the loader report 1024, 2048 and then 2100.
  for (int i = 0; i < 2100; ++i) csv += std::to_string(i) + ",row\n";
  dir.Write("rows.csv", csv);
  std::ostringstream out;
  TProgress progress(out, true, std::chrono::milliseconds(0));
  TExportJob job;
  job.Options.Csv = dir.File("rows.csv");
  job.Options.Format = "txt";
  job.Options.Output = dir.File("rows.txt");
  job.Progress = [&progress](TExportStage AStage, long long ADone, long long ATotal) {
    progress.Stage(AStage, ADone, ATotal);
    return true;
  };
  ASSERT_EQ(job.Run().Result, TExportResult::Written);
  std::vector<std::string> lines = Lines(out.str());
  const std::vector<std::string> expected = {
      "loading: 1024 records read", "loading: 2048 records read", "loading: 2100 records read",
      "laying out record 0 of 2100 (0%)", "laying out record 256 of 2100 (12%)",
      // ... every 256 records ...
      "laying out record 2048 of 2100 (97%)", "laying out record 2100 of 2100 (100%)", "writing cells: 4096 written",
      // the band header, 2 column headers and 2 x 2,100 data cells
      "writing cells: 4203 written", "writing the file"};
  ASSERT_GE(lines.size(), expected.size());
  // The layout steps in between are not listed one by one, so only the first and the last five
  // entries are compared.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i], expected[i]);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[lines.size() - 5 + i], expected[expected.size() - 5 + i]);
  // Layout reports 0, 256, … 2048 (nine steps) plus 2100 for its end; cells report 4096 and the
  // total 1 + 2 + 4200 = 4203.
  EXPECT_EQ(lines.size(), 3u + 10u + 2u + 1u);  // loading, layout 0..2048 and end, cells, file

  // A dBASE table reports each record it writes.
  out.str("");
  job.Options.Format = "dbf";
  job.Options.Output = dir.File("rows.dbf");
  ASSERT_EQ(job.Run().Result, TExportResult::Written);
  lines = Lines(out.str());
  // Only the three loading lines and one line per written record appear here.
  ASSERT_EQ(lines.size(), 3u + 2100u);
  // 1 of 2100 rounds down to 0%.
  EXPECT_EQ(lines[3], "exporting record 1 of 2100 (0%)");
  EXPECT_EQ(lines.back(), "exporting record 2100 of 2100 (100%)");

  // Without a callback nothing is reported: no observer is left behind.
  out.str("");
  // A null callback must leave the next run without any report.
  job.Progress = nullptr;
  job.Options.Format = "txt";
  job.Options.Output = dir.File("again.txt");
  ASSERT_EQ(job.Run().Result, TExportResult::Written);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace kv
