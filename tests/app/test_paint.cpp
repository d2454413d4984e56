// The painted host form: the panel across the top and the grid below, the
// host's styling files from the current directory doing what they do,
// style pictures named by a layout, and cells of tens of thousands of
// characters painted in the time of short ones.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/PaintRun.h"
#include "gridpack/Grid.h"
#include "library/KvPanel.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using app::PaintForm;
using app::PaintPanelHeight;
using testing::TCurrentDirGuard;
using testing::TScratchDir;

constexpr uint32_t HeaderColor = RGB(90, 160, 220), ContentColor = RGB(235, 245, 225);

void WriteBitmap(const std::string& AFileName, int AWidth, int AHeight, uint32_t (*APixel)(int, int)) {
  TBitmap b(AWidth, AHeight);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x) b.SetPixel(x, y, APixel(x, y));
  b.SaveToFile(AFileName);
}

uint32_t PanelPixel(int AX, int AY) { return RGB(static_cast<uint8_t>(20 * AX), static_cast<uint8_t>(20 * AY), 99); }

class PaintFormTest : public ::testing::Test {
 protected:
  PaintFormTest() {
    dir.Write("people.csv", "id,name\n1,张三\n2,李四\n");
    request.Csv = dir.File("people.csv");
    SetCurrentDir(dir.Path());
  }
  TCurrentDirGuard cwd;
  TScratchDir dir;
  app::TExportRequest request;
};

TEST_F(PaintFormTest, WithoutStylingFilesThePanelShowsItsCaption) {
  const TBitmap b = PaintForm(request, 400, 200);
  ASSERT_EQ(b.Width(), 400);
  ASSERT_EQ(b.Height(), 200);
  // The panel's raised bevel and its caption, the data's name, in the middle.
  EXPECT_EQ(b.Pixel(5, 0), 0xFFFFFFu);
  EXPECT_EQ(b.Pixel(5, PaintPanelHeight - 1), 0xA0A0A0u);
  int ink = 0;
  for (int y = 1; y < PaintPanelHeight - 1; ++y)
    for (int x = 150; x < 250; ++x) ink += b.Pixel(x, y) != 0xF0F0F0u;
  EXPECT_GT(ink, 30);
  // The grid below it, starting with its group-by box.
  EXPECT_EQ(b.Pixel(5, PaintPanelHeight + 1), 0xA0A0A0u);
}

TEST_F(PaintFormTest, StylingFilesOfTheCurrentDirectoryFillPanelHeadersAndCells) {
  WriteBitmap("panel.bmp", 8, 8, PanelPixel);
  WriteBitmap("header.bmp", 4, 4, [](int, int) { return HeaderColor; });
  WriteBitmap("content.bmp", 4, 4, [](int, int) { return ContentColor; });
  const TBitmap b = PaintForm(request, 400, 200);
  // Tiles over the whole panel, caption and bevels hidden.
  for (int y = 0; y < PaintPanelHeight; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(b.Pixel(x, y), PanelPixel(x % 8, y % 8)) << x << "," << y;
  // Header cells and data cells carry their pictures; the background too.
  int header = 0, content = 0;
  for (int y = PaintPanelHeight; y < 200; ++y)
    for (int x = 0; x < 400; ++x) {
      header += b.Pixel(x, y) == HeaderColor;
      content += b.Pixel(x, y) == ContentColor;
    }
  EXPECT_GT(header, 300);
  EXPECT_GT(content, 30000);  // cells and the background below the rows
  EXPECT_EQ(b.Pixel(399, 199), ContentColor);
}

TEST_F(PaintFormTest, ALayoutStyleNamesItsBitmapRelativeToTheLayoutFile) {
  std::filesystem::create_directories(dir.File("layouts/pics"));
  WriteBitmap(dir.File("layouts/pics/cells.bmp"), 4, 4, [](int, int) { return ContentColor; });
  dir.Write("layouts/people.json",
            R"({ "styles": { "cells": { "bitmap": "pics/cells.bmp" } }, "viewStyles": { "content": "cells" } })");
  request.Layout = dir.File("layouts/people.json");
  const TBitmap b = PaintForm(request, 300, 150);
  int content = 0;
  for (int y = PaintPanelHeight; y < 150; ++y)
    for (int x = 0; x < 300; ++x) content += b.Pixel(x, y) == ContentColor;
  EXPECT_GT(content, 500);
  EXPECT_EQ(b.Pixel(299, 149), 0xFFFFFFu);  // the background has no picture here

  dir.Write("layouts/broken.json", R"({ "styles": { "cells": { "bitmap": "nothing.bmp" } } })");
  request.Layout = dir.File("layouts/broken.json");
  try {
    PaintForm(request, 300, 150);
    ADD_FAILURE() << "a missing bitmap must fail the layout";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("style \"cells\": \"bitmap\": "), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("nothing.bmp"), std::string::npos) << e.Message();
  }
}

// Milliseconds PaintForm takes for a CSV of 20 rows whose text column holds
// ACell in every row.
long PaintMilliseconds(TScratchDir& ADir, app::TExportRequest& ARequest, const std::string& ACell) {
  std::string csv = "id,text\n";
  for (int i = 1; i <= 20; ++i) csv += std::to_string(i) + "," + ACell + "\n";
  ADir.Write("long.csv", csv);
  ARequest.Csv = ADir.File("long.csv");
  const auto start = std::chrono::steady_clock::now();
  const TBitmap b = PaintForm(ARequest, 800, 600);
  EXPECT_EQ(b.Width(), 800);
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

TEST_F(PaintFormTest, CellsOfTensOfThousandsOfCharactersPaintAsFastAsShortOnes) {
  // 40,000 emoji, right-to-left overrides, no-break spaces or byte-order
  // marks per cell: only what the cell shows of them is laid out.
  auto repeat = [](const std::string& AChar) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += AChar;
    return text;
  };
  // The baseline: cells as long of a character the code page has.  (A
  // sanitizer build on a busy machine needs more than the second a release
  // build takes, so the figure is a ratio to the baseline of the same run.)
  const long baseline = PaintMilliseconds(dir, request, repeat("中") + "end");
  for (const char* hostile : {"\xF0\x9F\x98\x80", "\xE2\x80\xAE", "\xC2\xA0", "\xEF\xBB\xBF"}) {
    const long spent = PaintMilliseconds(dir, request, repeat(hostile) + "end");
    EXPECT_LT(spent, std::max(1000L, 3 * baseline)) << "baseline " << baseline << " ms";
  }
}

}  // namespace
}  // namespace kv
