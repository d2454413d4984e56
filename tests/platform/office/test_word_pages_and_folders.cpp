// The parts around the office service: texts a document holds, the page
// and column layout of a table, the completeness check of a saved file and
// the private temporary folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/office/CompoundFileCheck.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/PrivateFolder.h"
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
    EXPECT_EQ(folder.Name().substr(0, 3), "kv-");
    EXPECT_EQ(folder.Name().size(), 3u + 16u);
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

// A termination signal removes the folders (the process that writes into
// one ended first), then ends the process as the signal would.
TEST(PrivateFolder, ATerminationSignalRemovesTheFolder) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
    TScratchDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      TPrivateFolder folder(dir.Path(), "kv-");
      pid_t writer = ::fork();
      if (writer == 0) {
        for (;;) ::pause();
      }
      folder.SetWriter(writer);
      std::ofstream(folder.Path() + "/data") << "secret";
      if (::write(ready[1], "x", 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    ::kill(child, sig);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0) << sig;
  }
}

}  // namespace
}  // namespace kv
