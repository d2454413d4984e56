// UTF-8 decoding by the one validity rule, encoding, counting and cutting,
// and character widths compared with Python's Unicode data.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/system/Utf8.h"

namespace kv {
namespace {

TEST(Utf8, DecodesValidSequencesAndRejectsTheRestByteByByte) {
  struct Case {
    const char* Name;
    std::string Text;
    char32_t Code;  // of the first code point
    size_t Next;    // where the next one starts
    bool Valid;
  } cases[] = {
      {"ascii", "A", U'A', 1, true},
      {"two bytes", "\xC3\xA9", 0xE9, 2, true},
      {"three bytes", "\xE4\xB8\xAD", 0x4E2D, 3, true},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"last before surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
      {"lone continuation", "\x80", 0xFFFD, 1, false},
      {"overlong two", "\xC0\xAF", 0xFFFD, 1, false},
      {"overlong two C1", "\xC1\xBF", 0xFFFD, 1, false},
      {"overlong three", "\xE0\x80\xAF", 0xFFFD, 1, false},
      {"overlong four", "\xF0\x80\x80\xAF", 0xFFFD, 1, false},
      {"surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
      {"lead F5", "\xF5\x80\x80\x80", 0xFFFD, 1, false},
      {"cut short", "\xE4\xB8", 0xFFFD, 1, false},
      {"broken by ascii", "\xE4" "A\xAD", 0xFFFD, 1, false},
      {"FF", "\xFF", 0xFFFD, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    size_t pos = 0;
    char32_t code = 0;
    EXPECT_EQ(Utf8Next(c.Text, pos, code), c.Valid);
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(pos, c.Next);
    EXPECT_EQ(Utf8Valid(c.Text), c.Valid && c.Next == c.Text.size());
  }
}

TEST(Utf8, EncodesDecodesCountsAndCutsAtBoundaries) {
  std::u32string codes = U"a\u00E9\u4E2D\U0001F600";
  std::string text = Utf8Encode(codes);
  EXPECT_EQ(text, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8Decode(text), codes);
  EXPECT_EQ(Utf8Length(text), 4u);
  // Invalid bytes decode and count one by one.
  EXPECT_EQ(Utf8Decode("a\xE4\xB8" "b"), U"a\uFFFD\uFFFDb");
  EXPECT_EQ(Utf8Length("a\xE4\xB8" "b"), 4u);
  // A surrogate or a value above U+10FFFF cannot be written.
  std::string bad;
  Utf8Append(bad, 0xD800);
  Utf8Append(bad, 0x110000);
  EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");

  struct Cut {
    size_t Max, Bytes;
  } cuts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}, {100, 10}};
  for (const Cut& c : cuts) EXPECT_EQ(Utf8CutPoint(text, c.Max), c.Bytes) << c.Max;
  // Invalid bytes are cut between.
  EXPECT_EQ(Utf8CutPoint("\xE4\xB8" "b", 1), 1u);
}

TEST(Utf8, WidthsOfKnownCharacters) {
  struct Case {
    char32_t Code;
    int Width;
  } cases[] = {
      {U'A', 1},    {0x00E9, 1},  {0x0301, 0},  // combining acute
      {0x200B, 0},  {0x200D, 0},                // zero-width space and joiner (format)
      {0x00AD, 1},                              // soft hyphen shows
      {0x1100, 2},  {0x1160, 0},                // Hangul leading consonant, medial vowel
      {0x4E2D, 2},  {0x3000, 2},  {0x3001, 2},  // ideograph, ideographic space and comma
      {0xA000, 2},  {0xA4C6, 2},                // Yi syllables and radicals
      {0xAC00, 2},  {0xFF01, 2},  {0xFF61, 1},  // Hangul syllable, full-width !, half-width 。
      {0xFE0F, 0},                              // variation selector
      {0x1F600, 2}, {0x2764, 1},                // emoji presentation; text presentation
      {0x20000, 2}, {0x2FFFD, 2},               // ideograph planes, assigned or not
      {0x0000, 0},  {0x10FFFF, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePointWidth(c.Code), c.Width) << std::hex << uint32_t(c.Code);
  EXPECT_EQ(Utf8Width("a\xE4\xB8\xAD" "e\xCC\x81"), 4);  // a 中 e + combining acute
  EXPECT_EQ(Utf8Width("\xE4\xB8"), 2);                    // two invalid bytes, one column each
}

// Every 97th code point and both sides of every change of width, compared
// with the widths that the table's generator takes from Python's Unicode
// data: a sample of every block.
TEST(Utf8, WidthsMatchTheUnicodeData) {
  std::string command = "python3 -c \"import sys; sys.path.insert(0, '" KV_SOURCE_DIR
                        "/scripts'); import gen_char_widths as g\n"
                        "cps = set(range(0, 0x110000, 97))\n"
                        "prev = None\n"
                        "for cp in range(0x110000):\n"
                        "    w = 1 if 0xD800 <= cp <= 0xDFFF else g.width(cp)\n"
                        "    if w != prev: cps.update((cp - 1, cp)); prev = w\n"
                        "for cp in sorted(cps):\n"
                        "    if cp >= 0 and not 0xD800 <= cp <= 0xDFFF: print(cp, g.width(cp))\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  unsigned long code;
  int width;
  size_t compared = 0, wrong = 0;
  while (fscanf(pipe.get(), "%lu %d", &code, &width) == 2) {
    ++compared;
    if (CodePointWidth(static_cast<char32_t>(code)) != width && ++wrong <= 10)
      ADD_FAILURE() << "U+" << std::hex << code << ": " << CodePointWidth(static_cast<char32_t>(code)) << " instead of "
                    << std::dec << width;
  }
  EXPECT_GT(compared, 11000u);  // the sample reached every plane
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace kv
