// The parts around the office service: texts a document holds, the page
// and column layout of a table, the completeness check of a saved file and
// the private temporary folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/office/CompoundFileCheck.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/office/WordTableLayout.h"
#include "platform/office/WordText.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::TScratchDir;

TEST(WordDocumentText, KeepsWhatADocumentHoldsAndSaysWhatItDoes) {
  const std::string fffd = WordReplacementCharacter;
  const struct {
    std::string In;
    std::string Out;
  } cases[] = {
      {"plain 文本 😀", "plain 文本 😀"},
      {"t\tl\vp\rq\n", "t\tl\vp\rq\n"},
      {std::string("a\0b\x07" "c\x1F", 6), "abc"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", fffd + fffd},
      {"\xED\xA0\x80\xED\xBF\xBF", fffd + fffd},
      {"\xC0\xAF", fffd + fffd},              // an overlong slash
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
      {"end\xE4\xB8", "end" + fffd + fffd},   // cut short
      {"\xEF\xBF\xBD\xC2\x80\x7F", "\xEF\xBF\xBD\xC2\x80\x7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordDocumentText(c.In), c.Out) << c.In;
    EXPECT_EQ(IsWordDocumentText(c.In), c.In == c.Out) << c.In;
  }
}

// A table that fits a portrait page stays portrait at the normal font; a
// wider one turns the page; one too wide even for that gets a smaller font,
// never below the floor.
TEST(WordTableLayout, PortraitLandscapeAndSmallerFont) {
  const struct {
    int Columns;
    int TextLength;
    bool Landscape;
    bool Smaller;
  } cases[] = {{3, 10, false, false}, {8, 8, false, false}, {10, 10, true, false},
               {17, 12, true, true},  {63, 20, true, true}};
  for (const auto& c : cases) {
    TWordTable table;
    table.Columns = c.Columns;
    table.Rows.assign(2, std::vector<std::string>(static_cast<size_t>(c.Columns), std::string(c.TextLength, 'x')));
    TWordTableLayout layout = LayoutWordTable(table, {});
    EXPECT_EQ(layout.Landscape, c.Landscape) << c.Columns;
    EXPECT_EQ(layout.FontPt < WordCellFontPt, c.Smaller) << c.Columns;
    EXPECT_GE(layout.FontPt, WordSmallestFontPt);
    const double width = (c.Landscape ? WordPageLongCm : WordPageShortCm) - 2 * WordPageMarginCm;
    EXPECT_NEAR(layout.WidthCm, width, 1e-9);
    double sum = 0;
    for (double w : layout.ColumnsCm) sum += w;
    EXPECT_NEAR(sum, width, 1e-6) << c.Columns;
  }
}

std::string CompoundFile(int ASectors) {
  // Header; sector 0 is the allocation table, 1.. a chain of data.
  std::string file(512, '\0');
  file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  auto put = [&](size_t AAt, uint32_t AValue) { PutU32(reinterpret_cast<uint8_t*>(file.data()) + AAt, AValue); };
  PutU16(reinterpret_cast<uint8_t*>(file.data()) + 30, 9);
  put(44, 1);
  put(68, 0xFFFFFFFE);
  for (int i = 0; i < 109; ++i) put(76 + 4 * i, 0xFFFFFFFF);
  put(76, 0);
  std::string fat(512, '\xFF');
  PutU32(reinterpret_cast<uint8_t*>(fat.data()), 0xFFFFFFFD);
  for (int s = 1; s <= ASectors; ++s)
    PutU32(reinterpret_cast<uint8_t*>(fat.data()) + 4 * s, s == ASectors ? 0xFFFFFFFE : static_cast<uint32_t>(s + 1));
  return file + fat + std::string(512 * static_cast<size_t>(ASectors), 'd');
}

TEST(CompoundFileCheck, AFileCutShortIsNoWholeFile) {
  TScratchDir dir;
  const std::string whole = CompoundFile(5);
  const struct {
    std::string Bytes;
    bool Whole;
  } cases[] = {{whole, true},
               {whole.substr(0, whole.size() - 512), false},
               {whole.substr(0, whole.size() - 1), false},
               {whole.substr(0, 1024), false},
               {whole.substr(0, 300), false},
               {std::string(4096, 'x'), false},
               {"", false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    dir.Write("f.doc", cases[i].Bytes);
    std::string why;
    EXPECT_EQ(IsWholeCompoundFile(dir.File("f.doc"), why), cases[i].Whole) << i << ": " << why;
    EXPECT_EQ(why.empty(), cases[i].Whole) << i;
  }
}

TEST(PrivateFolder, OnlyThisUserEntersItAndItGoesWithEverythingInIt) {
  TScratchDir dir;
  std::string path, second;
  {
    TPrivateFolder folder(dir.Path(), "kv-");
    TPrivateFolder other(dir.Path(), "kv-");
    path = folder.Path();
    second = other.Path();
    EXPECT_NE(path, second);
    // "kv-", this process's id, "-", 16 hex digits.
    const std::string owner = "kv-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(folder.Name().substr(0, owner.size()), owner);
    EXPECT_EQ(folder.Name().size(), owner.size() + 16u);
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::filesystem::create_directories(path + "/lu123.tmp/deeper");
    std::ofstream(path + "/lu123.tmp/deeper/f") << "x";
    std::ofstream(path + "/table.odt") << "data";
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(second));
}

// A child process that makes a private folder in ADir, with a file in it
// and, with AWithWriter, a writer process registered, and waits for
// signals; returned once the folder is made.
pid_t StartFolderHolder(const std::string& ADir, bool AWithWriter) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    TPrivateFolder folder(ADir, "kv-");
    if (AWithWriter) {
      pid_t writer = ::fork();
      if (writer == 0) {
        for (;;) ::pause();
      }
      folder.SetWriter(writer);
    }
    std::ofstream(folder.Path() + "/data") << "secret";
    if (::write(ready[1], "x", 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char c;
  if (child < 0 || ::read(ready[0], &c, 1) != 1) child = -1;
  ::close(ready[0]);
  return child;
}

// A termination signal removes the folders (the process that writes into
// one ended first), then ends the process as the signal would.
TEST(PrivateFolder, ATerminationSignalRemovesTheFolder) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
    TScratchDir dir;
    pid_t child = StartFolderHolder(dir.Path(), true);
    ASSERT_GT(child, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    ::kill(child, sig);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0) << sig;
  }
}

// The id of a process that has ended (a child that exited and was reaped).
pid_t EndedProcessId() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string MakeFolder(const std::string& APath, mode_t AMode) {
  std::filesystem::create_directory(APath);
  ::chmod(APath.c_str(), AMode);
  std::ofstream(APath + "/data") << "x";
  return APath;
}

// Only our own folders of an ended process go: by name (prefix, process id,
// 16 hex digits), by kind (a folder, not a link) and by owner and mode.
TEST(PrivateFolder, TheSweepRemovesOnlyFoldersOfEndedProcesses) {
  TScratchDir dir;
  const std::string base = dir.Path() + "/";
  const std::string ended = std::to_string(EndedProcessId());
  const std::string hex = "0123456789abcdef";
  pid_t live = ::fork();
  if (live == 0) {
    for (;;) ::pause();
  }
  const std::string stale = MakeFolder(base + "kv-" + ended + "-" + hex, 0700);
  const std::string keep[] = {
      MakeFolder(base + "kv-" + std::to_string(live) + "-" + hex, 0700),      // its process runs
      MakeFolder(base + "kv-" + std::to_string(::getpid()) + "-" + hex, 0700),  // this process's
      MakeFolder(base + "kv-" + ended + "-" + hex.substr(1), 0700),            // 15 hex digits
      MakeFolder(base + "kv-" + ended + "-0123456789abcdeg", 0700),            // not hex
      MakeFolder(base + "other-" + ended + "-" + hex, 0700),                   // another prefix
      MakeFolder(base + "kv-" + ended + "-fedcba9876543210", 0750),            // others may enter
      MakeFolder(base + "kv-0" + ended + "-" + hex, 0700),                     // not a process id
  };
  const std::string target = MakeFolder(base + "target", 0700);
  const std::string link = base + "kv-" + ended + "-aaaaaaaaaaaaaaaa";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string file = base + "kv-" + ended + "-bbbbbbbbbbbbbbbb";
  std::ofstream(file) << "x";

  EXPECT_EQ(SweepStalePrivateFolders(dir.Path(), "kv-"), 1);
  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const std::string& path : keep) EXPECT_TRUE(std::filesystem::exists(path + "/data")) << path;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::exists(target + "/data"));
  EXPECT_TRUE(std::filesystem::exists(file));
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
  for (const std::string& path : keep) ::chmod(path.c_str(), 0700);
}

// A folder left by a process killed with SIGKILL is gone once the next
// process makes a folder of the same kind there.
TEST(PrivateFolder, TheNextFolderSweepsWhatASigkillLeft) {
  TScratchDir dir;
  // No writer: nothing would end it after the SIGKILL.
  pid_t child = StartFolderHolder(dir.Path(), false);
  ASSERT_GT(child, 0);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  std::vector<std::filesystem::path> left(std::filesystem::directory_iterator(dir.Path()), {});
  ASSERT_EQ(left.size(), 1u);
  {
    TPrivateFolder next(dir.Path(), "kv-");
    EXPECT_FALSE(std::filesystem::exists(left[0]));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

// The process of the next test, started afresh (no handler installed yet):
// the host's handler first, then an export's temporary file and a private
// folder in $KV_CLEANUP_DIR; it waits for the signal.
TEST(TerminationCleanup, DISABLED_HostProcess) {
  const char* folder = std::getenv("KV_CLEANUP_DIR");
  const char* signal = std::getenv("KV_CLEANUP_SIGNAL");
  if (!folder || !signal) GTEST_SKIP();
  struct sigaction host {};
  host.sa_handler = [](int) { ::_exit(42); };
  ::sigaction(std::atoi(signal), &host, nullptr);
  TReplacingFiles files;
  std::ofstream(files.AddFile(std::string(folder) + "/out.txt")) << "half";
  TPrivateFolder privateFolder(folder, "kv-");
  std::ofstream(privateFolder.Path() + "/data") << "secret";
  for (;;) ::pause();
}

// One signal runs every clean-up (the exports' temporary files and the
// private folders), then the host's own handler.
TEST(TerminationCleanup, OneSignalRemovesTemporariesAndFoldersThenRunsTheHostsHandler) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TScratchDir dir;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("KV_CLEANUP_DIR", dir.Path().c_str(), 1);
      ::setenv("KV_CLEANUP_SIGNAL", std::to_string(sig).c_str(), 1);
      ::execl("/proc/self/exe", "test", "--gtest_also_run_disabled_tests",
              "--gtest_filter=TerminationCleanup.DISABLED_HostProcess", static_cast<char*>(nullptr));
      ::_exit(3);
    }
    auto entries = [&] { return std::distance(std::filesystem::directory_iterator(dir.Path()), {}); };
    for (int i = 0; i < 3000 && entries() < 2; ++i) ::usleep(10000);
    ::usleep(100000);  // the folder's file written
    EXPECT_EQ(entries(), 2) << sig;
    ::kill(child, sig);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << sig << " " << status;
    EXPECT_EQ(entries(), 0) << sig;
  }
}

}  // namespace
}  // namespace kv
