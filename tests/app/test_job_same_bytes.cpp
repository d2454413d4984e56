// The command line is the export job's first client: the same export through
// `kvpublic export` and through kvp_job_run writes the same bytes in every
// format, and says the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/DemoData.h"
#include "app/DemoLayouts.h"
#include "library/kvpublic/kvpublic.h"
#include "platform/Streams.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::RunProgram;
using testing::TRun;
using testing::TScratchDir;

// Whether the office's word processor can be started (the Word export needs it).
bool OfficeOnPath() {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/"})
    if (::access((std::string(folder) + "soffice").c_str(), X_OK) == 0) return true;
  return false;
}

TEST(JobAndCommandLine, WriteTheSameBytesInEveryFormat) {
  TScratchDir dir;
  const std::string database = dir.File("shop.db");
  app::CreateDemoDatabase(database, 120);
  app::WriteDemoLayout(dir.File("orders.layout.json"), app::DemoOrdersLayout);
  std::filesystem::create_directory(dir.File("cli"));
  std::filesystem::create_directory(dir.File("job"));
  const struct {
    const char* Format;
    std::vector<std::string> Options;  // besides the data, the format and the output
    std::vector<std::string> Files;    // what the export writes
  } cases[] = {
      {"dbf", {}, {"out.dbf"}},
      {"xls", {"--layout", dir.File("orders.layout.json"), "--totals"}, {"out.xls"}},
      {"xls", {"--xls-formats", "builtin"}, {"out.xls"}},
      {"txt", {"--separator", ";", "--prefix", "[", "--suffix", "]"}, {"out.txt"}},
      {"html", {"--layout", dir.File("orders.layout.json")}, {"out.html"}},
      {"xml", {}, {"out.xml", "out.xsl"}},
      {"csv", {"--encoding", "gb18030"}, {"out.csv"}},
      {"doc", {}, {"out.doc"}},
      {"sqlite", {"--into", "copy"}, {"out.db"}},
  };
  for (const auto& c : cases) {
    if (std::string(c.Format) == "doc" && !OfficeOnPath()) continue;
    for (const char* side : {"cli", "job"})
      if (std::string(c.Format) == "sqlite") dir.Write(std::string(side) + "/out.db", "");
    std::vector<std::string> args = {"export", "--db", database, "--table", "orders", "--format", c.Format,
                                     "--output", dir.File("cli/out")};
    if (std::string(c.Format) == "sqlite") args.back() = dir.File("cli/out.db");
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    TRun cli = RunProgram(args, dir);
    ASSERT_EQ(cli.Code, 0) << c.Format << ": " << cli.Err;

    std::unique_ptr<kvp_job, decltype(&kvp_job_free)> job(kvp_job_new(), &kvp_job_free);
    const std::string output = std::string(c.Format) == "sqlite" ? dir.File("job/out.db") : dir.File("job/out");
    std::vector<std::pair<std::string, std::string>> options = {
        {"db", database}, {"table", "orders"}, {"format", c.Format}, {"output", output}};
    for (size_t i = 0; i < c.Options.size(); ++i) {
      const std::string name = c.Options[i].substr(2);
      if (name == "totals")
        options.emplace_back(name, "1");
      else
        options.emplace_back(name, c.Options[++i]);
    }
    for (const auto& [name, value] : options)
      ASSERT_EQ(kvp_job_set(job.get(), name.c_str(), value.c_str()), KVP_WRITTEN) << name;
    ASSERT_EQ(kvp_job_run(job.get()), KVP_WRITTEN) << c.Format << ": " << kvp_job_message(job.get());
    EXPECT_EQ(kvp_job_records(job.get()), 120);

    for (const std::string& file : c.Files) {
      ASSERT_TRUE(FileExists(dir.File("cli/" + file))) << file;
      EXPECT_EQ(ReadFileBytes(dir.File("cli/" + file)), ReadFileBytes(dir.File("job/" + file)))
          << c.Format << ": " << file;
    }
    // The program's line is the job's message after "kvpublic: ", with the
    // folder it wrote into.
    std::string said = kvp_job_message(job.get());
    const std::string jobFolder = dir.File("job"), cliFolder = dir.File("cli");
    said.replace(said.find(jobFolder), jobFolder.size(), cliFolder);
    EXPECT_EQ(cli.Out, "kvpublic: " + said + "\n") << c.Format;
    for (const std::string& name : {std::string("cli"), std::string("job")}) {
      std::filesystem::remove_all(dir.File(name));
      std::filesystem::create_directory(dir.File(name));
    }
  }
}

}  // namespace
}  // namespace kv
