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

TEST(TextMetrics, SpanOfTheCharactersWithinAPixelRange) {
  TFont font = FontOf(9);  // "a" 7, "i" 4, wide 12
  std::string emoji;
  for (int i = 0; i < 40000; ++i) emoji += "\xF0\x9F\x98\x80";  // U+1F600, wide: 12 pixels each
  struct TCase {
    std::string Text;
    int From, To;
    size_t Begin, End;
    int Left;
  } cases[] = {
      {"abc", 0, 100, 0, 3, 0},            // all of it
      {"abc", 7, 14, 1, 2, 7},             // exactly "b"
      {"abc", 6, 8, 0, 2, 0},              // "a" and "b" each reach in
      {"abc", -50, 1, 0, 1, 0},            // from before the start
      {"abc", 50, 60, 3, 3, 21},           // past the end: nothing, starting at its width
      {"中文字", 13, 20, 3, 6, 12},        // the second wide character
      {"a\xFFi", 7, 11, 1, 2, 7},          // a byte that is no UTF-8 counts as one character
      {emoji, 0, 100, 0, 9 * 4, 0},        // 9 emoji reach into 100 pixels
      {emoji, 7000, 7014, 583 * 4, 585 * 4, 583 * 12},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 12) + " " + std::to_string(c.From) + ".." + std::to_string(c.To));
    const TTextSpan span = TextSpanWithin(font, c.Text, c.From, c.To);
    EXPECT_EQ(span.Begin, c.Begin);
    EXPECT_EQ(span.End, c.End);
    EXPECT_EQ(span.Left, c.Left);
  }
  EXPECT_EQ(TextWidth(font, emoji), 40000 * 12);
}

TEST(TextMetrics, WrappedHeightsOfHugeTextsStayInRange) {
  // A million words, each on a line of its own in a 1,000-point font
  // ("ab" is 1,334 pixels wide, a blank 334): 1.7 billion pixels, more
  // than positions may reach, so the height is capped.
  TFont font = FontOf(1000);
  std::string words;
  for (int i = 0; i < 1000000; ++i) words += "ab ";
  EXPECT_EQ(WrappedLineCount(font, words, 1400), 1000000);
  EXPECT_EQ(WrappedTextHeight(font, words, 1400), kMaxWrappedTextHeight);
  EXPECT_EQ(WrappedTextHeight(font, "ab ab", 1400), 2 * TextHeight(font));
}

}  // namespace
}  // namespace kv
