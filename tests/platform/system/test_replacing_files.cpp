// Output files that replace their targets only when complete: the old file
// stays until Commit, temporaries go on Discard, targets are locked, read-only
// and held targets are refused, folders of pictures are merged, messages name
// the target with the system's reason.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/system/Exceptions.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/system/Streams.h"
#include "support/TestErrors.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::MessageOf;
using testing::TScratchDir;

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& AFolder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder)) names.push_back(entry.path().filename());
  // Sorting makes the comparisons below independent of the order in which the directory lists its
  // entries.
  std::sort(names.begin(), names.end());
  return names;
}

// The stream is a local, so it goes out of scope when this returns, before the caller reads the
// file back or commits it.
void WriteFile(const std::string& AName, const std::string& ABytes) {
  TFileStream f(AName, fmCreate);
  f.WriteString(ABytes);
}

// The first scope ends without Commit, and afterwards only the original t.dbf remains, still
// holding its old text, so both temporaries must be removed on destruction.
TEST(ReplacingFiles, OldFilesStayUntilCommitAndTemporariesGoOnDiscard) {
  TScratchDir dir;
  WriteFile(dir.File("t.dbf"), "old table");
  {
    TReplacingFiles output;
    // AddFile returns the temporary path that the caller writes to, not the target; the target is
    // only touched on Commit.
    const std::string table = output.AddFile(dir.File("t.dbf"));
    const std::string memo = output.AddFile(dir.File("t.dbt"));
    // Companions share their temporary stem, in the target's folder.
    EXPECT_EQ(ChangeFileExt(table, ".dbt"), memo);
    EXPECT_EQ(ExtractFilePath(table), dir.Path() + "/");
    WriteFile(table, "new table");
    WriteFile(memo, "new memo");
    EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), "old table");
    // ReplacementPath maps a pending target to its temporary and ReplacedFileName maps the
    // temporary back to the target.
    EXPECT_EQ(ReplacementPath(dir.File("t.dbt")), memo);
    EXPECT_EQ(ReplacedFileName(memo), dir.File("t.dbt"));
  }  // not committed
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"t.dbf"});
  EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), "old table");

  TReplacingFiles output;
  WriteFile(output.AddFile(dir.File("t.dbf")), "new table");
  WriteFile(output.AddFile(dir.File("t.dbt")), "new memo");
  output.Commit();
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"t.dbf", "t.dbt"}));
  EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), "new table");
  EXPECT_EQ(ReadFileBytes(dir.File("t.dbt")), "new memo");
  // Once committed, the target is no longer pending, so ReplacementPath returns the target
  // unchanged.
  EXPECT_EQ(ReplacementPath(dir.File("t.dbf")), dir.File("t.dbf"));  // no longer pending
}

// Each case is refused for a different reason: a read-only file, a folder carrying the target's
// name, and a file held open exclusively by holder. The message always has the form Cannot create
// file "<target>". <reason>.
TEST(ReplacingFiles, RefusesTargetsThatCannotBeWrittenNamingThem) {
  TScratchDir dir;
  WriteFile(dir.File("ro.xls"), "old");
  ::chmod(dir.File("ro.xls").c_str(), 0444);
  std::filesystem::create_directory(dir.File("folder.xls"));
  WriteFile(dir.File("held.xls"), "old");
  // holder stays open until the test ends, so held.xls is locked for the whole loop.
  TFileStream holder(dir.File("held.xls"), fmOpenReadWrite | fmShareExclusive);

  const struct {
    const char* Name;
    const char* Reason;
  } cases[] = {
      {"ro.xls", "Permission denied"},
      {"folder.xls", "Is a directory"},
      {"held.xls", FileInUseReason},
  };
  for (const auto& c : cases) {
    // Each case gets its own TReplacingFiles, so one refusal cannot affect the next.
    TReplacingFiles output;
    EXPECT_EQ(MessageOf<EFCreateError>([&] { output.AddFile(dir.File(c.Name)); }),
              "Cannot create file \"" + dir.File(c.Name) + "\". " + c.Reason)
        << c.Name;
  }
  EXPECT_EQ(ReadFileBytes(dir.File("ro.xls")), "old");
  EXPECT_EQ(ReadFileBytes(dir.File("held.xls")), "old");
  // Only the three original entries are listed, so no refused AddFile left a temporary behind.
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder.xls", "held.xls", "ro.xls"}));
}

TEST(ReplacingFiles, HoldsTheOldFileLockedUntilDone) {
  TScratchDir dir;
  WriteFile(dir.File("out.txt"), "old");
  // The writer is held through unique_ptr so the test can destroy it at a chosen point, after
  // Commit, and show that the lock is released then.
  auto output = std::make_unique<TReplacingFiles>();
  WriteFile(output->AddFile(dir.File("out.txt")), "new");
  // A second export, and any open without sharing, is refused meanwhile.
  TReplacingFiles second;
  EXPECT_THROW(second.AddFile(dir.File("out.txt")), EFCreateError);
  EXPECT_THROW(TFileStream(dir.File("out.txt"), fmOpenReadWrite | fmShareExclusive), EFOpenError);
  output->Commit();
  output.reset();
  TReplacingFiles third;
  // This succeeds only after output has been destroyed, which shows the lock on the target is
  // released.
  EXPECT_NO_THROW(third.AddFile(dir.File("out.txt")));
}

// Neither target exists at first. Once first has committed, second's Commit finds a file it did
// not replace and throws; the first file's text stays, and second's temporary is gone.
TEST(ReplacingFiles, ANewTargetCreatedMeanwhileByAnotherIsKept) {
  TScratchDir dir;
  TReplacingFiles first, second;
  WriteFile(first.AddFile(dir.File("new.xls")), "first");
  WriteFile(second.AddFile(dir.File("new.xls")), "second");
  first.Commit();
  EXPECT_EQ(MessageOf<EFCreateError>([&] { second.Commit(); }),
            "Cannot create file \"" + dir.File("new.xls") + "\". Another process created the file while it was written");
  EXPECT_EQ(ReadFileBytes(dir.File("new.xls")), "first");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"new.xls"});
}

TEST(ReplacingFiles, ReplacedFilesKeepTheirPermissionsAndLinks) {
  TScratchDir dir;
  WriteFile(dir.File("real.txt"), "old");
  ::chmod(dir.File("real.txt").c_str(), 0600);
  // link.txt points to real.txt, whose mode is 0600; the commit must write through the link, keep
  // the link itself and leave the mode as it was.
  std::filesystem::create_symlink(dir.File("real.txt"), dir.File("link.txt"));
  TReplacingFiles output;
  WriteFile(output.AddFile(dir.File("link.txt")), "new");
  output.Commit();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadFileBytes(dir.File("real.txt")), "new");
  struct stat st;
  ASSERT_EQ(::stat(dir.File("real.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ReplacingFiles, PicturesAreMergedIntoTheirFolderOnCommitOnly) {
  TScratchDir dir;
  std::filesystem::create_directory(dir.File("p.images"));
  WriteFile(dir.File("p.images/p_0.bmp"), "old 0");
  WriteFile(dir.File("p.images/other.txt"), "kept");
  {
    TReplacingFiles output;
    output.AddFolder(dir.File("p.images"));
    // Files in a folder registered with AddFolder get temporaries somewhere else. The caller
    // creates the temporary folder itself; p_1 is then written without creating a folder, so both
    // files share that temporary folder.
    const std::string temp = ReplacementPath(dir.File("p.images/p_0.bmp"));
    ASSERT_NE(temp, dir.File("p.images/p_0.bmp"));
    std::filesystem::create_directory(ExtractFilePath(temp));
    WriteFile(temp, "new 0");
    WriteFile(ReplacementPath(dir.File("p.images/p_1.bmp")), "new 1");
    EXPECT_EQ(ReadFileBytes(dir.File("p.images/p_0.bmp")), "old 0");
    output.Commit();
  }
  // The merge keeps other.txt, replaces p_0.bmp and adds p_1.bmp, and the directory listing shows
  // no temporary folder left over.
  EXPECT_EQ(Names(dir.File("p.images")), (std::vector<std::string>{"other.txt", "p_0.bmp", "p_1.bmp"}));
  EXPECT_EQ(ReadFileBytes(dir.File("p.images/p_0.bmp")), "new 0");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"p.images"});

  // A folder that does not exist yet comes whole; one never written stays away.
  {
    TReplacingFiles output;
    output.AddFolder(dir.File("q.images"));
    output.AddFolder(dir.File("r.images"));
    // q.images did not exist before, so its temporary folder becomes it whole. Nothing was written
    // for r.images, so no folder appears for it.
    const std::string temp = ReplacementPath(dir.File("q.images/q_0.bmp"));
    std::filesystem::create_directory(ExtractFilePath(temp));
    WriteFile(temp, "q");
    output.Commit();
  }
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"p.images", "q.images"}));
  EXPECT_EQ(ReadFileBytes(dir.File("q.images/q_0.bmp")), "q");
}

TEST(ReplacingFiles, AFailedWriteNamesTheTargetAndTheSystemsReason) {
  TScratchDir dir;
  WriteFile(dir.File("big.txt"), "old");
  // Files may grow to 4 KiB only: the write past it fails as on a full disk.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored because exceeding RLIMIT_FSIZE would otherwise send that signal to the
  // process; ignored, the write fails with "File too large". Only the soft limit is lowered to
  // 4096, and the hard limit is kept so the old limit can be restored.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {4096, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  {
    TReplacingFiles output;
    TFileStream file(output.AddFile(dir.File("big.txt")), fmCreate);
    // 10000 bytes pass the 4096-byte limit. The stream is open on the temporary, yet the message
    // must name the target, big.txt.
    message = MessageOf<EWriteError>([&] { file.WriteString(std::string(10000, 'x')); });
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "Cannot write file \"" + dir.File("big.txt") + "\". File too large");
  // Without Commit the old text stays, and the temporary is removed.
  EXPECT_EQ(ReadFileBytes(dir.File("big.txt")), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"big.txt"});
}

}  // namespace
}  // namespace kv
