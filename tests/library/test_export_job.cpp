// The C++ export job: options filled in directly, the overwrite question
// with the file it names, the files an outcome lists, and the stages a run
// reports.
#include <gtest/gtest.h>

#include <filesystem>

#include "library/job/ExportJob.h"
#include "platform/system/Streams.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::TScratchDir;

// Fixture shared by every test: SetUp writes a three-row CSV and points the job at it, and each
// test then sets Format and Output itself.
class ExportJob : public ::testing::Test {
 protected:
  void SetUp() override {
    // One header line and three data rows; these three rows are where the Records count of 3
    // checked later comes from.
    dir.Write("rows.csv", "id,name\n1,a\n2,b\n3,c\n");
    job.Options.Csv = dir.File("rows.csv");
  }
  TScratchDir dir;
  TExportJob job;
};

TEST_F(ExportJob, TextOptionsSetDirectlyGoWithTxtOnly) {
  job.Options.Format = "xls";
  job.Options.Output = dir.File("o.xls");
  job.Options.Prefix = "[";
  TExportOutcome outcome = job.Run();
  // A prefix with a format other than txt is refused as a usage error before anything is created,
  // so o.xls must not exist.
  EXPECT_EQ(outcome.Result, TExportResult::Usage);
  EXPECT_EQ(outcome.Message(), "--prefix goes with --format txt only");
  EXPECT_FALSE(FileExists(dir.File("o.xls")));
  // The same job is reused and Prefix is still set, so changing only the format and output makes
  // the run valid.
  job.Options.Format = "txt";
  job.Options.Output = dir.File("o.txt");
  outcome = job.Run();
  ASSERT_EQ(outcome.Result, TExportResult::Written) << outcome.Message();
  const std::string text = ReadFileBytes(dir.File("o.txt"));
  // "[id" and "[a" show that the prefix is put on both header cells and data cells.
  EXPECT_NE(text.find("[id"), std::string::npos) << text;
  EXPECT_NE(text.find("[a"), std::string::npos) << text;
}

TEST_F(ExportJob, TheOverwriteQuestionNamesTheExistingCompanionAndIsObeyed) {
  job.Options.Format = "xml";
  job.Options.Output = dir.File("doc");
  job.Options.Overwrite = TOverwrite::Ask;
  // The existing file is the companion stylesheet: output "doc" produces both doc.xml and doc.xsl,
  // and only doc.xsl is already there.
  dir.Write("doc.xsl", "old stylesheet");
  // Without a question nobody agrees: the file is kept.
  TExportOutcome outcome = job.Run();
  EXPECT_EQ(outcome.Result, TExportResult::NothingWritten);
  std::vector<std::string> asked;
  // The first pass refuses and the second agrees; each pass asks once about doc.xsl, which gives
  // the two entries in asked.
  for (bool answer : {false, true}) {
    job.AskOverwrite = [&asked, answer](const std::string& AFileName) {
      asked.push_back(AFileName);
      return answer;
    };
    outcome = job.Run();
    EXPECT_EQ(outcome.Result, answer ? TExportResult::Written : TExportResult::NothingWritten) << outcome.Message();
  }
  EXPECT_EQ(asked, (std::vector<std::string>{dir.File("doc.xsl"), dir.File("doc.xsl")}));
  EXPECT_EQ(outcome.Records, 3);
  EXPECT_EQ(outcome.Files, (std::vector<std::string>{dir.File("doc.xml"), dir.File("doc.xsl")}));
  EXPECT_NE(ReadFileBytes(dir.File("doc.xsl")), "old stylesheet");
}

TEST_F(ExportJob, ReportsItsStagesInOrderAndStopsWhenToldTo) {
  job.Options.Format = "csv";
  job.Options.Output = dir.File("o.csv");
  std::vector<TExportStage> stages;
  job.Progress = [&stages](TExportStage AStage, long long, long long) {
    // Progress can be called many times within one stage with its counts, so only changes of stage
    // are kept to show their order.
    if (stages.empty() || stages.back() != AStage) stages.push_back(AStage);
    return true;
  };
  ASSERT_EQ(job.Run().Result, TExportResult::Written);
  EXPECT_EQ(stages, (std::vector<TExportStage>{TExportStage::Load, TExportStage::LayOut, TExportStage::WriteCells,
                                               TExportStage::WriteFile}));
  // Told to stop while writing the file: nothing is written.
  job.Options.Overwrite = TOverwrite::Yes;
  job.Options.Output = dir.File("stopped.csv");
  // Returning false cancels the run; only the WriteFile stage returns false, so loading and layout
  // still finish.
  job.Progress = [](TExportStage AStage, long long, long long) { return AStage != TExportStage::WriteFile; };
  const TExportOutcome outcome = job.Run();
  EXPECT_EQ(outcome.Result, TExportResult::NothingWritten);
  EXPECT_EQ(outcome.Message(), "nothing written: the export was cancelled; \"" + dir.File("stopped.csv") +
                                   "\" was not created");
  EXPECT_FALSE(FileExists(dir.File("stopped.csv")));
  EXPECT_TRUE(outcome.Files.empty());
}

}  // namespace
}  // namespace kv
