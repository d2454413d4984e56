// Replacing files as the kvpublic program does it: a failed, interrupted or
// refused export leaves the file it would replace byte for byte as it was
// and no temporary files; a target held by another process, a read-only one
// and two exports at once are refused instead of overwritten; the overwrite
// question covers companion files; names are taken as they are written;
// limits of the formats are reported.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/system/Streams.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::RunProgram;
using testing::TProgram;
using testing::TRun;
using testing::TRunOptions;
using testing::TScratchDir;

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& AFolder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Whether a temporary file of an export lies in the folder.
bool HasTemporary(const std::string& AFolder) {
  for (const std::string& name : Names(AFolder))
    if (Contains(name, ".~kv")) return true;
  return false;
}

// A CSV of ARows rows and eight columns of numbers, texts and dates.
std::string BigCsv(int ARows) {
  std::string csv = "id,name,city,price,amount,day,note,code\n";
  for (int i = 0; i < ARows; ++i) {
    csv += std::to_string(i) + ",name " + std::to_string(i % 977) + ",城市" + std::to_string(i % 31) + "," +
           std::to_string(i % 1000) + ".25," + std::to_string(i * 3) + ",2024-03-" +
           std::to_string(10 + i % 19) + ",a note of row " + std::to_string(i) + ",C" + std::to_string(i % 7) + "\n";
  }
  return csv;
}

class ReplaceOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.File("out"));
    out = dir.File("out");
  }
  // The target of AFormat in the out folder.
  std::string Target(const std::string& AFormat) const { return out + "/old." + AFormat; }
  std::vector<std::string> Export(const std::string& ACsv, const std::string& AFormat, const std::string& AOutput) {
    return {"export", "--csv", ACsv, "--format", AFormat, "--output", AOutput, "--yes"};
  }
  // Files of an earlier export: the target, and the stylesheet of a document.
  void WriteOldFiles(const std::string& AFormat) const {
    dir.Write("out/old." + AFormat, "the old " + AFormat + " file");
    if (AFormat == "xml") dir.Write("out/old.xsl", "the old stylesheet");
  }
  void ExpectOldFiles(const std::string& AFormat) const {
    EXPECT_EQ(ReadFileBytes(Target(AFormat)), "the old " + AFormat + " file") << AFormat;
    if (AFormat == "xml") {
      EXPECT_EQ(ReadFileBytes(out + "/old.xsl"), "the old stylesheet");
    }
  }
  std::vector<std::string> OldNames(const std::string& AFormat) const {
    if (AFormat == "xml") return {"old.xml", "old.xsl"};
    return {"old." + AFormat};
  }
  // Starts an export of a big table and stops it (SIGSTOP) as soon as its
  // temporary file appears: the export is then in the middle of writing.
  std::unique_ptr<TProgram> StartAndStopWhileWriting(const std::string& ACsv, const std::string& AFormat,
                                                     const std::string& AOutput) {
    auto program = std::make_unique<TProgram>(Export(ACsv, AFormat, AOutput), dir);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!HasTemporary(out) && std::chrono::steady_clock::now() < deadline) {
      int status;
      if (::waitpid(program->Pid(), &status, WNOHANG) != 0) break;  // ended without writing
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(program->Pid(), SIGSTOP);
    EXPECT_TRUE(HasTemporary(out)) << AFormat << ": the export never started writing";
    return program;
  }
  TScratchDir dir;
  std::string out;
};

const char* const kFormats[] = {"txt", "xls", "html", "xml", "dbf", "csv"};

TEST_F(ReplaceOutput, AFailedWriteKeepsTheOldFilesAndSaysWhy) {
  dir.Write("big.csv", BigCsv(400));
  // The file size limit with SIGXFSZ ignored, and with its default action
  // (which killed the process, leaving its temporary files and no message).
  for (bool defaultSignal : {false, true})
  for (const char* format : kFormats) {
    SCOPED_TRACE(defaultSignal ? "SIGXFSZ default" : "SIGXFSZ ignored");
    WriteOldFiles(format);
    // Files may grow to 8 KiB: every format's new file is larger.
    TRunOptions options;
    options.FileSizeLimit = 8192;
    options.DefaultFileSizeSignal = defaultSignal;
    TRun run = RunProgram(Export(dir.File("big.csv"), format, Target(format)), dir, options);
    EXPECT_EQ(run.Signal, 0) << format;
    EXPECT_EQ(run.Code, 1) << format << run.Err;
    EXPECT_TRUE(Contains(run.Err, "Cannot write file \"" + Target(format) + "\". File too large")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "nothing written: \"" + Target(format) + "\" is kept as it was")) << run.Err;
    ExpectOldFiles(format);
    EXPECT_EQ(Names(out), OldNames(format)) << format;
    for (const std::string& name : Names(out)) std::filesystem::remove(out + "/" + name);
  }
}

TEST_F(ReplaceOutput, AFullDiskKeepsTheOldFile) {
  const std::string small = dir.File("small");
  std::filesystem::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "a small file system cannot be mounted here; the size limit test stands in";
  dir.Write("big.csv", BigCsv(3000));
  for (const char* format : {"xls", "txt", "dbf", "csv"}) {
    const std::string target = small + "/old." + format;
    dir.Write("small/old." + std::string(format), "old");
    TRun run = RunProgram(Export(dir.File("big.csv"), format, target), dir);
    EXPECT_EQ(run.Code, 1) << format;
    EXPECT_TRUE(Contains(run.Err, "\"" + target + "\". No space left on device")) << run.Err;
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(Names(small), std::vector<std::string>{"old." + std::string(format)});
    std::filesystem::remove(target);
  }
  ::umount(small.c_str());
}

TEST_F(ReplaceOutput, InterruptedExportsKeepTheOldFile) {
  dir.Write("big.csv", BigCsv(60000));
  const struct {
    const char* Format;
    int Signal;
  } cases[] = {{"xls", SIGINT}, {"txt", SIGTERM}, {"dbf", SIGINT}, {"xml", SIGKILL},
               {"csv", SIGINT}, {"csv", SIGTERM}, {"csv", SIGHUP}, {"csv", SIGKILL}, {"csv", SIGXFSZ}};
  for (const auto& c : cases) {
    WriteOldFiles(c.Format);
    std::unique_ptr<TProgram> program = StartAndStopWhileWriting(dir.File("big.csv"), c.Format, Target(c.Format));
    ::kill(program->Pid(), c.Signal);
    ::kill(program->Pid(), SIGCONT);
    TRun run = program->Wait();
    EXPECT_EQ(run.Signal, c.Signal) << c.Format << run.Err;
    ExpectOldFiles(c.Format);
    // Ctrl-C and a termination request take the temporary files along; a
    // kill cannot, but never touches the old files.
    if (c.Signal != SIGKILL) {
      EXPECT_EQ(Names(out), OldNames(c.Format)) << c.Format;
    }
    for (const std::string& name : Names(out)) std::filesystem::remove_all(out + "/" + name);
  }
}

TEST_F(ReplaceOutput, OfTwoExportsAtOnceExactlyOneWritesTheFile) {
  dir.Write("big.csv", BigCsv(20000));
  for (const char* format : {"xls", "dbf"}) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::string(format) + (existing ? ", replacing a file" : ", a new file"));
      if (existing) WriteOldFiles(format);
      // The first is stopped while it writes; the second runs to its end
      // meanwhile; then the first goes on.
      std::unique_ptr<TProgram> first = StartAndStopWhileWriting(dir.File("big.csv"), format, Target(format));
      TRun second = RunProgram(Export(dir.File("big.csv"), format, Target(format)), dir);
      ::kill(first->Pid(), SIGCONT);
      TRun firstRun = first->Wait();
      EXPECT_EQ((firstRun.Code == 0) + (second.Code == 0), 1) << firstRun.Err << second.Err;
      const TRun& loser = firstRun.Code == 0 ? second : firstRun;
      EXPECT_EQ(loser.Code, 1);
      EXPECT_TRUE(Contains(loser.Err, "\"" + Target(format) + "\". ")) << loser.Err;
      EXPECT_TRUE(Contains(loser.Err, existing ? "being used by another process" : "Another process created the file"))
          << loser.Err;
      // The file is the complete one a single export writes.
      std::filesystem::create_directory(dir.File("alone"));
      TRun alone = RunProgram(Export(dir.File("big.csv"), format, dir.File("alone/old." + std::string(format))), dir);
      ASSERT_EQ(alone.Code, 0) << alone.Err;
      EXPECT_EQ(ReadFileBytes(Target(format)), ReadFileBytes(dir.File("alone/old." + std::string(format))));
      EXPECT_FALSE(HasTemporary(out));
      std::filesystem::remove_all(dir.File("alone"));
      for (const std::string& name : Names(out)) std::filesystem::remove_all(out + "/" + name);
    }
  }
}

TEST_F(ReplaceOutput, HeldAndReadOnlyTargetsAreRefusedUntouched) {
  dir.Write("t.csv", "id,name\n1,x\n2,y\n");
  for (const char* format : kFormats) {
    WriteOldFiles(format);
    {
      // Another process holds the file open without sharing.
      int fd = ::open(Target(format).c_str(), O_RDWR);
      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
      TRun run = RunProgram(Export(dir.File("t.csv"), format, Target(format)), dir);
      ::close(fd);
      EXPECT_EQ(run.Code, 1) << format;
      EXPECT_TRUE(Contains(run.Err, "\"" + Target(format) +
                                        "\". The process cannot access the file because it is being used by "
                                        "another process"))
          << run.Err;
      ExpectOldFiles(format);
    }
    {
      ::chmod(Target(format).c_str(), 0444);
      TRun run = RunProgram(Export(dir.File("t.csv"), format, Target(format)), dir);
      EXPECT_EQ(run.Code, 1) << format;
      EXPECT_TRUE(Contains(run.Err, "\"" + Target(format) + "\". Permission denied")) << run.Err;
      ExpectOldFiles(format);
    }
    EXPECT_EQ(Names(out), OldNames(format)) << format;
    for (const std::string& name : Names(out)) std::filesystem::remove(out + "/" + name);
  }
}

TEST_F(ReplaceOutput, NoKeepsAnExistingCompanionAndYesReplacesIt) {
  // A note longer than a character field holds makes a memo field.
  dir.Write("memo.csv", "id,note\n1," + std::string(300, 'n') + "\n");
  const struct {
    const char* Format;
    const char* Companion;
  } cases[] = {{"xml", "old.xsl"}, {"dbf", "old.dbt"}};
  for (const auto& c : cases) {
    dir.Write(std::string("out/") + c.Companion, "companion");
    std::vector<std::string> args = Export(dir.File("memo.csv"), c.Format, Target(c.Format));
    args.back() = "--no";
    TRun run = RunProgram(args, dir);
    EXPECT_EQ(run.Code, 3) << c.Format << run.Err;
    EXPECT_TRUE(Contains(run.Err, "\"" + out + "/" + c.Companion + "\" exists and was kept")) << run.Err;
    EXPECT_EQ(Names(out), std::vector<std::string>{c.Companion});
    EXPECT_EQ(ReadFileBytes(out + "/" + c.Companion), "companion");

    args.back() = "--yes";
    run = RunProgram(args, dir);
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(ReadFileBytes(out + "/" + c.Companion), "companion");
    for (const std::string& name : Names(out)) std::filesystem::remove(out + "/" + name);
  }
}

TEST_F(ReplaceOutput, ABackslashIsPartOfTheFileName) {
  dir.Write("t.csv", "id,name\n1,x\n");
  TRunOptions inOut;
  inOut.WorkingDir = out;
  for (const char* format : {"txt", "html", "xml", "xls", "dbf"}) {
    const std::string name = std::string("sub\\name.") + format;
    TRun run = RunProgram(Export(dir.File("t.csv"), format, "sub\\name"), dir, inOut);
    EXPECT_EQ(run.Code, 0) << format << run.Err;
    EXPECT_TRUE(Contains(run.Out, "wrote " + out + "/" + name)) << run.Out;
    EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + name)) << format;
    EXPECT_FALSE(std::filesystem::exists(out + "/sub")) << format;

    // The file checked is the file written: --no keeps it.
    dir.Write("out/" + name, "kept");
    std::vector<std::string> args = Export(dir.File("t.csv"), format, "sub\\name");
    args.back() = "--no";
    run = RunProgram(args, dir, inOut);
    EXPECT_EQ(run.Code, 3) << format << run.Err;
    EXPECT_EQ(ReadFileBytes(out + "/" + name), "kept");
    for (const std::string& file : Names(out)) std::filesystem::remove(out + "/" + file);
  }
}

TEST_F(ReplaceOutput, AnOutputWithoutAFileNameIsABadArgument) {
  dir.Write("t.csv", "id\n1\n");
  for (const std::string& output : {out + "/", out + "/.", out + "/.."}) {
    TRun run = RunProgram(Export(dir.File("t.csv"), "dbf", output), dir);
    EXPECT_EQ(run.Code, 2) << output;
    EXPECT_TRUE(Contains(run.Err, "names a folder, not a file")) << run.Err;
  }
  EXPECT_TRUE(Names(out).empty());
}

TEST_F(ReplaceOutput, ATextLongerThanAWorkbookCellIsReported) {
  dir.Write("long.csv", "id,text\n1," + std::string(32768, 'x') + "\n2,short\n");
  TRun run = RunProgram(Export(dir.File("long.csv"), "xls", Target("xls")), dir);
  EXPECT_EQ(run.Code, 1) << run.Err;
  EXPECT_TRUE(Contains(run.Err, "有 1 个单元格的文本超过32767个字符")) << run.Err;
  EXPECT_FALSE(Contains(run.Err, "nothing written")) << run.Err;
  EXPECT_GT(ReadFileBytes(Target("xls")).size(), 32767u);  // the workbook is written
}

TEST_F(ReplaceOutput, ADbfTableBeyondTheLimitsIsRefusedBeforeWriting) {
  std::string wide, wideRow, longRecord, longRow;
  for (int i = 0; i < 129; ++i) {
    wide += (i ? ",c" : "c") + std::to_string(i);
    wideRow += i ? ",1" : "1";
  }
  for (int i = 0; i < 20; ++i) {
    longRecord += (i ? ",t" : "t") + std::to_string(i);
    longRow += (i ? "," : "") + std::string(250, 'a');
  }
  dir.Write("wide.csv", wide + "\n" + wideRow + "\n");
  dir.Write("long.csv", longRecord + "\n" + longRow + "\n");
  const struct {
    const char* Csv;
    const char* Message;
  } cases[] = {{"wide.csv", "字段太多, DBF表最多有128个字段: 129 > 128"},
               {"long.csv", "记录太长, DBF表的记录最多有4000个字节: 5021 > 4000"}};
  for (const auto& c : cases) {
    WriteOldFiles("dbf");
    TRun run = RunProgram(Export(dir.File(c.Csv), "dbf", Target("dbf")), dir);
    EXPECT_EQ(run.Code, 1) << c.Csv;
    EXPECT_TRUE(Contains(run.Err, c.Message)) << run.Err;
    ExpectOldFiles("dbf");
    EXPECT_EQ(Names(out), OldNames("dbf"));
  }
}

}  // namespace
}  // namespace kv
