// The C interface of the export job: every option and its bad values, the
// failures and the file they name, the overwrite policy over companions,
// cancelling from the progress callback, a job run again and jobs of two
// threads at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "library/kvpublic/kvpublic.h"
#include "platform/system/Streams.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::TScratchDir;

// Substring test used to check that messages contain paths and reasons without matching the whole
// text.
bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

using TJobPtr = std::unique_ptr<kvp_job, decltype(&kvp_job_free)>;
// Every job is owned by a unique_ptr with kvp_job_free as its deleter, so a failed ASSERT still
// frees it.
TJobPtr NewJob() { return TJobPtr(kvp_job_new(), &kvp_job_free); }

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& AFolder) {
  std::vector<std::string> names;
  // directory_iterator gives no fixed order, so the names are sorted before folder listings are
  // compared.
  for (const auto& entry : std::filesystem::directory_iterator(AFolder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A CSV of ARows records.
std::string Csv(int ARows) {
  std::string csv = "id,name,price\n";
  for (int i = 1; i <= ARows; ++i)
    csv += std::to_string(i) + ",名称" + std::to_string(i) + "," + std::to_string(i % 97) + ".5\n";
  return csv;
}

class CApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3000 rows give the record counts checked in the tests and enough progress calls to cancel
    // part-way.
    dir.Write("rows.csv", Csv(3000));
    std::filesystem::create_directory(dir.File("out"));
    out = dir.File("out");
  }
  // A job exporting rows.csv to AOutput in AFormat.
  TJobPtr Job(const std::string& AFormat, const std::string& AOutput) const {
    // EXPECT rather than ASSERT is used here because gtest's ASSERT macros only work in functions
    // returning void.
    TJobPtr job = NewJob();
    EXPECT_EQ(kvp_job_set(job.get(), "csv", dir.File("rows.csv").c_str()), KVP_WRITTEN);
    EXPECT_EQ(kvp_job_set(job.get(), "format", AFormat.c_str()), KVP_WRITTEN);
    EXPECT_EQ(kvp_job_set(job.get(), "output", AOutput.c_str()), KVP_WRITTEN);
    return job;
  }
  TScratchDir dir;
  std::string out;
};

TEST(CApiVersion, IsMajorMinorPatch) {
  const std::string version = kvp_version();
  int major = -1, minor = -1, patch = -1;
  char rest = 0;
  // sscanf returns 3 only when nothing follows the patch number. "1.2.3-beta" would also fill rest
  // and return 4.
  EXPECT_EQ(std::sscanf(version.c_str(), "%d.%d.%d%c", &major, &minor, &patch, &rest), 3) << version;
  EXPECT_GE(major, 0);
}

TEST(CApiOptions, EveryOptionTakesItsValuesAndRefusesBadOnes) {
  const struct {
    const char* Option;
    const char* Good;
    // A case with a null Bad accepts any value, including an empty string as for separator.
    const char* Bad;  // nullptr: every value is good
    const char* Message;
  } cases[] = {
      {"db", "shop.db", "", "option --db needs a value"},
      {"table", "orders", "", "option --table needs a value"},
      {"query", "select 1", "", "option --query needs a value"},
      {"csv", "a.csv", "", "option --csv needs a value"},
      {"encoding", "gbk", "latin1", "unknown encoding \"latin1\" (supported: utf-8, gbk, gb18030)"},
      {"layout", "l.json", "", "option --layout needs a value"},
      {"format", "html", "pdf", "unknown format \"pdf\" (supported: dbf, xls, txt, html, xml, csv, doc, sqlite"},
      {"output", "o.html", "", "option --output needs a value"},
      {"separator", "", nullptr, ""},
      {"prefix", "[", nullptr, ""},
      {"suffix", "]", nullptr, ""},
      {"totals", "1", "yes", "option totals takes 1 or 0, not \"yes\""},
      {"into", "copy", "", "option --into needs a value"},
      {"xls-formats", "builtin", "all", "unknown --xls-formats \"all\" (supported: display, builtin)"},
      {"overwrite", "yes", "1", "option overwrite takes yes or no, not \"1\""},
  };
  for (const auto& c : cases) {
    TJobPtr job = NewJob();
    // A good value is accepted and leaves the message empty.
    EXPECT_EQ(kvp_job_set(job.get(), c.Option, c.Good), KVP_WRITTEN) << c.Option;
    EXPECT_STREQ(kvp_job_message(job.get()), "") << c.Option;
    // Setting the option to null resets it to its default and is itself accepted.
    EXPECT_EQ(kvp_job_set(job.get(), c.Option, nullptr), KVP_WRITTEN) << c.Option;  // back to the default
    if (!c.Bad) continue;
    // A bad value is refused as a usage error, and the message names the option and the value.
    // Empty strings count as missing values for path-like options.
    EXPECT_EQ(kvp_job_set(job.get(), c.Option, c.Bad), KVP_USAGE) << c.Option;
    EXPECT_TRUE(Contains(kvp_job_message(job.get()), c.Message)) << c.Option << ": " << kvp_job_message(job.get());
  }
  TJobPtr job = NewJob();
  // Option names not in the table are refused.
  EXPECT_EQ(kvp_job_set(job.get(), "force", "1"), KVP_USAGE);
  EXPECT_STREQ(kvp_job_message(job.get()), "unknown option \"force\"");
  EXPECT_EQ(kvp_job_set(job.get(), "--db", "a.db"), KVP_USAGE);  // names go without the dashes
  // The checks after this one show that a null name, a null job or null callbacks return usage
  // errors instead of crashing. A null job reads as an empty message with 0 records, and freeing
  // it does nothing.
  EXPECT_EQ(kvp_job_set(job.get(), nullptr, "x"), KVP_USAGE);
  EXPECT_TRUE(Contains(kvp_job_message(job.get()), "NULL"));
  EXPECT_EQ(kvp_job_set(nullptr, "db", "x"), KVP_USAGE);
  EXPECT_EQ(kvp_job_set_progress(nullptr, nullptr, nullptr), KVP_USAGE);
  EXPECT_EQ(kvp_job_run(nullptr), KVP_USAGE);
  EXPECT_STREQ(kvp_job_message(nullptr), "");
  EXPECT_EQ(kvp_job_records(nullptr), 0);
  kvp_job_free(nullptr);
}

TEST_F(CApi, OptionsThatDoNotGoTogetherAreUsageErrorsOfTheRun) {
  const struct {
    std::vector<std::pair<const char*, const char*>> Options;
    const char* Message;
  } cases[] = {
      {{}, "the data to export is missing: give --db FILE or --csv FILE"},
      {{{"csv", "a.csv"}, {"output", "o"}}, "--format is missing"},
      {{{"csv", "a.csv"}, {"format", "xls"}}, "--output PATH is missing"},
      {{{"csv", "a.csv"}, {"format", "xls"}, {"output", "o"}, {"suffix", ""}}, "--suffix goes with --format txt only"},
      {{{"db", "a.db"}, {"format", "xls"}, {"output", "o"}}, "--db needs --table NAME or --query SQL"},
      {{{"csv", "a.csv"}, {"format", "sqlite"}, {"output", "o.db"}}, "--format sqlite needs --into TABLE"},
      {{{"csv", "a.csv"}, {"format", "csv"}, {"output", "dir/"}}, "--output \"dir/\" names a folder, not a file"},
  };
  for (const auto& c : cases) {
    TJobPtr job = NewJob();
    // Each option is accepted on its own. The conflicts only show when the job runs, as a usage
    // error with its message.
    for (const auto& [name, value] : c.Options) ASSERT_EQ(kvp_job_set(job.get(), name, value), KVP_WRITTEN);
    EXPECT_EQ(kvp_job_run(job.get()), KVP_USAGE) << c.Message;
    EXPECT_TRUE(Contains(kvp_job_message(job.get()), c.Message)) << kvp_job_message(job.get());
  }
}

TEST_F(CApi, WritesAndTellsTheRecordsAndTheFile) {
  const std::string target = out + "/rows.xls";
  // The output is given without an extension; the job appends .xls, and the message names the file
  // actually written.
  TJobPtr job = Job("xls", out + "/rows");
  ASSERT_EQ(kvp_job_run(job.get()), KVP_WRITTEN) << kvp_job_message(job.get());
  EXPECT_EQ(kvp_job_records(job.get()), 3000);
  EXPECT_EQ(std::string(kvp_job_message(job.get())), "wrote " + target + " (3000 records)");
  // Only the first four bytes are compared: the file's leading signature, not its content.
  EXPECT_EQ(ReadFileBytes(target).substr(0, 4), "\xD0\xCF\x11\xE0");
}

TEST_F(CApi, FailuresNameTheFileAndTheReason) {
  dir.Write("locked.txt", "old");
  ::chmod(dir.File("locked.txt").c_str(), 0444);
  // A folder at the output path fails the html export.
  std::filesystem::create_directory(dir.File("folder.html"));
  const struct {
    std::vector<std::pair<std::string, std::string>> Options;
    std::vector<std::string> Parts;  // what the message holds
  } cases[] = {
      {{{"db", dir.File("missing.db")}, {"table", "t"}, {"format", "txt"}, {"output", dir.File("a.txt")}},
       {dir.File("missing.db")}},
      {{{"csv", dir.File("missing.csv")}, {"format", "txt"}, {"output", dir.File("a.txt")}},
       {dir.File("missing.csv")}},
      {{{"db", dir.File("shop.db")}, {"query", "select * from nowhere"}, {"format", "txt"}, {"output", dir.File("a.txt")}},
       {"nowhere"}},
      {{{"csv", dir.File("rows.csv")}, {"format", "html"}, {"output", dir.File("folder.html")}, {"overwrite", "yes"}},
       {"\"" + dir.File("folder.html") + "\"", "nothing written"}},
      {{{"csv", dir.File("rows.csv")}, {"format", "txt"}, {"output", dir.File("locked.txt")}, {"overwrite", "yes"}},
       {"\"" + dir.File("locked.txt") + "\". Permission denied", "\"" + dir.File("locked.txt") + "\" is kept as it was"}},
      {{{"csv", dir.File("rows.csv")}, {"format", "txt"}, {"output", dir.File("no/such/a.txt")}},
       {"\"" + dir.File("no/such/a.txt") + "\"", "No such file or directory"}},
  };
  // An existing database for the failing query.
  {
    // The job is created before shop.db exists. An existing empty file at the output does not stop
    // the sqlite export, which writes table rows into it. This database then backs the case that
    // queries a missing table.
    TJobPtr copy = Job("sqlite", dir.File("shop.db"));
    dir.Write("shop.db", "");
    ASSERT_EQ(kvp_job_set(copy.get(), "into", "rows"), KVP_WRITTEN);
    ASSERT_EQ(kvp_job_run(copy.get()), KVP_WRITTEN) << kvp_job_message(copy.get());
    EXPECT_EQ(std::string(kvp_job_message(copy.get())),
              "wrote table rows into " + dir.File("shop.db") + " (3000 records)");
  }
  for (const auto& c : cases) {
    TJobPtr job = NewJob();
    for (const auto& [name, value] : c.Options)
      ASSERT_EQ(kvp_job_set(job.get(), name.c_str(), value.c_str()), KVP_WRITTEN);
    // Every case fails as an error, not a usage error, reports 0 records, and the message holds
    // each listed part.
    EXPECT_EQ(kvp_job_run(job.get()), KVP_ERROR) << c.Parts[0];
    EXPECT_EQ(kvp_job_records(job.get()), 0);
    for (const std::string& part : c.Parts)
      EXPECT_TRUE(Contains(kvp_job_message(job.get()), part)) << part << " in: " << kvp_job_message(job.get());
  }
  // The read-only target keeps its bytes. a.txt is never created, since the cases aimed at it fail
  // before anything is written.
  EXPECT_EQ(ReadFileBytes(dir.File("locked.txt")), "old");
  EXPECT_FALSE(FileExists(dir.File("a.txt")));
}

TEST_F(CApi, OverwriteNoKeepsAnExistingTargetOrCompanion) {
  const struct {
    const char* Format;
    const char* Existing;  // relative to out
  } cases[] = {
      {"txt", "t.txt"},          {"xls", "t.xls"},         {"xml", "t.xsl"},
      {"html", "t.images/1.png"}, {"dbf", "t.dbf"},         {"csv", "t.csv"},
  };
  for (const auto& c : cases) {
    const std::string existing = out + "/" + c.Existing;
    std::filesystem::create_directories(std::filesystem::path(existing).parent_path());
    dir.Write(std::string("out/") + c.Existing, "old");
    const std::vector<std::string> before = Names(out);
    TJobPtr job = Job(c.Format, out + "/t");
    // The default is no; "no" said again changes nothing.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(kvp_job_run(job.get()), KVP_NOTHING_WRITTEN) << c.Format;
      // When the kept item sits in a subfolder, the message names the folder, e.g. ".../t.images",
      // not the file inside it.
      const std::string named = std::string(c.Existing).find('/') == std::string::npos
                                    ? existing
                                    : out + "/" + std::string(c.Existing).substr(0, std::string(c.Existing).find('/'));
      EXPECT_EQ(std::string(kvp_job_message(job.get())), "nothing written: \"" + named + "\" exists and was kept");
      EXPECT_EQ(Names(out), before);
      EXPECT_EQ(ReadFileBytes(existing), "old");
      // The second pass repeats the check after "no" is set explicitly; this call's result is not
      // checked.
      kvp_job_set(job.get(), "overwrite", "no");
    }
    kvp_job_set(job.get(), "overwrite", "yes");
    EXPECT_EQ(kvp_job_run(job.get()), KVP_WRITTEN) << kvp_job_message(job.get());
    // The folder is emptied so one format's output is not an existing file for the next case.
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
  }
}

TEST_F(CApi, TotalsOfAnotherViewNameTheLayoutsRealView) {
  // All three views are refused, "table" included, because --totals needs a banded view. The
  // message quotes the layout path and its view.
  for (const char* view : {"table", "card", "chart"}) {
    dir.Write("view.json", std::string("{\"view\": \"") + view + "\"}");
    TJobPtr job = Job("txt", out + "/t.txt");
    ASSERT_EQ(kvp_job_set(job.get(), "layout", dir.File("view.json").c_str()), KVP_WRITTEN);
    ASSERT_EQ(kvp_job_set(job.get(), "totals", "1"), KVP_WRITTEN);
    EXPECT_EQ(kvp_job_run(job.get()), KVP_ERROR) << view;
    EXPECT_TRUE(Contains(kvp_job_message(job.get()), "layout " + dir.File("view.json") +
                                                         ": --totals needs a banded view, and the layout has "
                                                         "\"view\": \"" + view + "\""))
        << kvp_job_message(job.get());
    EXPECT_FALSE(FileExists(out + "/t.txt"));
  }
}

// The progress callback's state: the calls so far and the one that cancels.
struct TCancel {
  long long Calls = 0;
  // The default CancelAt of 0 never matches, because Calls is already 1 at the first comparison.
  // Such a callback only counts calls.
  long long CancelAt = 0;
};

int CancelAt(void* AUser, long long, long long) {
  auto* cancel = static_cast<TCancel*>(AUser);
  // Returning 1 asks the run to cancel, on the call whose number equals CancelAt. The two counts
  // passed by the job are ignored.
  return ++cancel->Calls == cancel->CancelAt ? 1 : 0;
}

TEST_F(CApi, CancelFromTheProgressCallbackKeepsTheOldTargetAndLeavesNoTemporary) {
  for (const char* format : {"txt", "xls", "dbf", "csv", "html", "xml"}) {
    // How many calls a whole run makes.
    TCancel count;
    TJobPtr job = Job(format, out + "/whole");
    kvp_job_set_progress(job.get(), CancelAt, &count);
    ASSERT_EQ(kvp_job_run(job.get()), KVP_WRITTEN) << kvp_job_message(job.get());
    // More than 4 calls keeps the three cancel points distinct. With 5 calls they are 1, 5 / 2 =
    // 2, and 5.
    ASSERT_GT(count.Calls, 4) << format;

    const std::string target = out + "/t." + format;
    dir.Write(std::string("out/t.") + format, "the old file");
    kvp_job_set(job.get(), "output", target.c_str());
    kvp_job_set(job.get(), "overwrite", "yes");
    // The listing is taken after the "whole" output exists, so only files left by a cancelled run
    // would differ.
    const std::vector<std::string> before = Names(out);
    for (long long at : {1LL, count.Calls / 2, count.Calls}) {
      TCancel cancel;
      cancel.CancelAt = at;
      kvp_job_set_progress(job.get(), CancelAt, &cancel);
      EXPECT_EQ(kvp_job_run(job.get()), KVP_NOTHING_WRITTEN) << format << " at " << at;
      // The run stops at the cancelling call: the count equals at exactly, with no call after it.
      EXPECT_EQ(cancel.Calls, at) << format;
      EXPECT_TRUE(Contains(kvp_job_message(job.get()), "cancelled")) << kvp_job_message(job.get());
      EXPECT_EQ(kvp_job_records(job.get()), 0);
      // Even a cancel on the last call keeps the old target and leaves no temporary file in the
      // folder.
      EXPECT_EQ(ReadFileBytes(target), "the old file") << format << " at " << at;
      EXPECT_EQ(Names(out), before) << format << " at " << at;
    }
    // Without the callback's No the same job replaces it.
    kvp_job_set_progress(job.get(), nullptr, nullptr);
    EXPECT_EQ(kvp_job_run(job.get()), KVP_WRITTEN);
    EXPECT_NE(ReadFileBytes(target), "the old file");
  }
}

TEST_F(CApi, AJobRunsAgainWithTheSameOrOtherOptions) {
  TJobPtr job = Job("html", out + "/a.html");
  ASSERT_EQ(kvp_job_run(job.get()), KVP_WRITTEN);
  const std::string first = ReadFileBytes(out + "/a.html");
  ASSERT_EQ(kvp_job_set(job.get(), "overwrite", "yes"), KVP_WRITTEN);
  ASSERT_EQ(kvp_job_run(job.get()), KVP_WRITTEN);
  // The second run replaces the first only because overwrite is yes, and it gives the same bytes.
  EXPECT_EQ(ReadFileBytes(out + "/a.html"), first);
  ASSERT_EQ(kvp_job_set(job.get(), "format", "csv"), KVP_WRITTEN);
  ASSERT_EQ(kvp_job_set(job.get(), "output", (out + "/a.csv").c_str()), KVP_WRITTEN);
  ASSERT_EQ(kvp_job_run(job.get()), KVP_WRITTEN);
  EXPECT_EQ(kvp_job_records(job.get()), 3000);
  // By default the CSV begins with the UTF-8 byte-order mark.
  EXPECT_EQ(ReadFileBytes(out + "/a.csv").substr(0, 3), "\xEF\xBB\xBF");
  // The code page is the job's own: GBK for this run, UTF-8 again after.
  ASSERT_EQ(kvp_job_set(job.get(), "encoding", "gbk"), KVP_WRITTEN);
  ASSERT_EQ(kvp_job_run(job.get()), KVP_WRITTEN);
  // In gbk the file has no mark and starts with the header "id". Resetting the encoding to null
  // brings the mark back, so the setting does not linger.
  EXPECT_EQ(ReadFileBytes(out + "/a.csv").substr(0, 2), "id");
  ASSERT_EQ(kvp_job_set(job.get(), "encoding", nullptr), KVP_WRITTEN);
  ASSERT_EQ(kvp_job_run(job.get()), KVP_WRITTEN);
  EXPECT_EQ(ReadFileBytes(out + "/a.csv").substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(CApi, TwoThreadsGiveTheBytesOfOneAfterTheOther) {
  // Each thread's settings differ (workbook formats, code page), so a
  // setting leaking from one run into the other changes the bytes.
  const struct {
    const char* Format;
    const char* Option;
    const char* Value;
  } jobs[] = {{"xls", "xls-formats", "builtin"}, {"csv", "encoding", "gb18030"}, {"xls", "xls-formats", "display"},
              {"txt", "separator", "|"}};
  auto run = [&](size_t AIndex, const std::string& AFolder) {
    TJobPtr job = Job(jobs[AIndex].Format, AFolder + "/j" + std::to_string(AIndex) + "." + jobs[AIndex].Format);
    kvp_job_set(job.get(), jobs[AIndex].Option, jobs[AIndex].Value);
    return kvp_job_run(job.get());
  };
  std::filesystem::create_directory(dir.File("alone"));
  // A sequential run into "alone" gives the reference bytes for each job.
  for (size_t i = 0; i < std::size(jobs); ++i) ASSERT_EQ(run(i, dir.File("alone")), KVP_WRITTEN);
  // Outcomes start at -1 so a thread that never stores its result fails the check.
  std::vector<int> outcomes(std::size(jobs), -1);
  std::vector<std::thread> threads;
  // i is captured by value; each thread writes only its own outcomes slot.
  for (size_t i = 0; i < std::size(jobs); ++i) threads.emplace_back([&, i] { outcomes[i] = run(i, out); });
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < std::size(jobs); ++i) {
    EXPECT_EQ(outcomes[i], KVP_WRITTEN);
    const std::string name = "/j" + std::to_string(i) + "." + jobs[i].Format;
    EXPECT_EQ(ReadFileBytes(out + name), ReadFileBytes(dir.File("alone") + name)) << name;
  }
  // The two xls settings must give different bytes, otherwise the comparison above could not
  // notice them crossing over.
  EXPECT_NE(ReadFileBytes(out + "/j0.xls"), ReadFileBytes(out + "/j2.xls"));
}

}  // namespace
}  // namespace kv
