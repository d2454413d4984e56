// The text-metrics model: pixel sizes by the documented formulas, widths per
// character class, bold and italic, invalid UTF-8, word wrapping.
#include <gtest/gtest.h>

#include "platform/graphics/TextMetrics.h"

namespace kv {
namespace {

TFont FontOf(int ASize, TFontStyles AStyle = 0) {
  TFont font;
  font.Size = ASize;
  font.Style = AStyle;
  return font;
}

TEST(TextMetrics, SizesFollowTheFormulas) {
  struct Case {
    int Size, Em, Height;
  } cases[] = {{9, 12, 15}, {8, 11, 13}, {10, 13, 16}, {12, 16, 20}, {0, 0, 0}, {72, 96, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    TFont font = FontOf(c.Size);
    EXPECT_EQ(FontPixelSize(font), c.Em);
    EXPECT_EQ(TextHeight(font), c.Height);
    EXPECT_EQ(font.Height(), -c.Em);
  }
  EXPECT_EQ(DefaultFont().Name, "宋体");
  EXPECT_EQ(DefaultFont().Size, 9);
}

TEST(TextMetrics, WidthsByCharacterClass) {
  TFont font = FontOf(9);  // em 12
  struct Case {
    const char* Text;
    int Width;
  } cases[] = {
      {"", 0},         {"Wg", 9 + 7},    {"合计", 24},     {"1,234.50", 7 * 6 + 4 * 2},
      {"il .", 4 * 4}, {"m@%", 27},      {"ＡＢ", 24},     {"あア한", 36},
      {"a\tb", 21},    {"\xFF\xFE", 14}, {"\xE5\x90", 14},  // a cut-short sequence: one "other" character per byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextWidth(font, c.Text), c.Width);
  }
  EXPECT_EQ(TextWidth(FontOf(9, fsBold), "合计A"), 12 + 12 + 9 + 3);
  EXPECT_EQ(TextWidth(FontOf(9, fsItalic), "ab"), 15);
  EXPECT_EQ(TextWidth(FontOf(9, fsItalic), ""), 0);
  EXPECT_EQ(TextExtent(FontOf(12), "x"), (TSize{9, 20}));
}

TEST(TextMetrics, WordWrapping) {
  TFont font = FontOf(9);  // "ab" = 14, blank = 4
  struct Case {
    const char* Text;
    int Width;
    int Lines;
  } cases[] = {
      {"", 100, 1},          {"ab ab ab", 32, 2},  // "ab ab" = 32 fits, the third word wraps
      {"ab ab ab", 31, 3},                         // only one word per line
      {"ab ab ab", 1000, 1}, {"ab\r\nab\nab\rab", 1000, 4},
      {"abcdefgh", 21, 3},  // 8 x 7 pixels broken between characters: 3 + 3 + 2
      {"合计合计", 30, 2},  // wide characters break anywhere: 2 + 2
      {"ab", 0, 2},         // no width: a character per line
      {"ab   ", 14, 1},     // trailing blanks do not make a line
      {"\n", 100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " / " + std::to_string(c.Width));
    EXPECT_EQ(WrappedLineCount(font, c.Text, c.Width), c.Lines);
    EXPECT_EQ(WrappedTextHeight(font, c.Text, c.Width), c.Lines * 15);
  }
}

}  // namespace
}  // namespace kv
