// The command line is the export job's first client: the same export through
// `kvpublic export` and through kvp_job_run writes the same bytes in every
// format, and says the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/demo/DemoData.h"
#include "app/demo/DemoLayouts.h"
#include "library/kvpublic/kvpublic.h"
#include "platform/system/Streams.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::RunProgram;
using testing::TRun;
using testing::TScratchDir;

// Whether the office's word processor and antiword can be started (the Word
// export and its check need them).
bool OfficeOnPath() {
  if (::access("/usr/bin/antiword", X_OK) != 0) return false;
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/"})
    if (::access((std::string(folder) + "soffice").c_str(), X_OK) == 0) return true;
  return false;
}

// The text of a Word document as antiword reads it.
std::string Antiword(const std::string& AFileName) {
  std::string text;
  if (std::FILE* pipe = ::popen(("antiword -w 0 '" + AFileName + "'").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << AFileName;
  }
  EXPECT_GT(text.size(), 1000u) << text;  // a header and 120 rows
  return text;
}

TEST(JobAndCommandLine, WriteTheSameBytesInEveryFormat) {
  TScratchDir dir;
  const std::string data = dir.File("shop.db");
  app::CreateDemoDatabase(data, 120);
  app::WriteDemoLayout(dir.File("orders.layout.json"), app::DemoOrdersLayout);
  // Both write the same path (pages and documents name their file inside);
  // the program's files are moved aside before the job writes.
  const std::string work = dir.File("work"), saved = dir.File("saved");
  const struct {
    const char* Format;
    std::vector<std::string> Options;  // besides the data, the format and the output
    std::vector<std::string> Files;    // what the export writes
  } cases[] = {
      {"dbf", {}, {"out.dbf", "out.dbt"}},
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
    const bool database = std::string(c.Format) == "sqlite";
    if (std::string(c.Format) == "doc" && !OfficeOnPath()) continue;
    for (const std::string& folder : {work, saved}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directory(folder);
    }
    const std::string output = work + (database ? "/out.db" : "/out");
    if (database) dir.Write("work/out.db", "");
    std::vector<std::string> args = {"export", "--db", data, "--table", "orders", "--format", c.Format,
                                     "--output", output};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    TRun cli = RunProgram(args, dir);
    ASSERT_EQ(cli.Code, 0) << c.Format << ": " << cli.Err;
    for (const std::string& file : c.Files) std::filesystem::rename(work + "/" + file, saved + "/" + file);
    if (database) dir.Write("work/out.db", "");

    std::unique_ptr<kvp_job, decltype(&kvp_job_free)> job(kvp_job_new(), &kvp_job_free);
    std::vector<std::pair<std::string, std::string>> options = {
        {"db", data}, {"table", "orders"}, {"format", c.Format}, {"output", output}};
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
    // The program's line is the job's message after "kvpublic: ".
    EXPECT_EQ(cli.Out, "kvpublic: " + std::string(kvp_job_message(job.get())) + "\n") << c.Format;

    for (const std::string& file : c.Files) {
      const std::string bytes = ReadFileBytes(saved + "/" + file);
      EXPECT_FALSE(bytes.empty()) << file;
      // The office stamps every document it saves with the time: two Word
      // documents are compared by the text antiword reads from them.
      if (std::string(c.Format) == "doc")
        EXPECT_EQ(Antiword(saved + "/" + file), Antiword(work + "/" + file));
      else
        EXPECT_TRUE(bytes == ReadFileBytes(work + "/" + file)) << c.Format << ": " << file << " differs";
    }
  }
}

}  // namespace
}  // namespace kv
