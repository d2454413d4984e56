// Code-page conversions, and what invalid UTF-8 becomes in them.
#include <gtest/gtest.h>

#include <errno.h>
#include <iconv.h>

#include <chrono>
#include <cstring>

#include "platform/system/CodePage.h"
#include "platform/system/Utf8.h"

namespace kv {
namespace {

TEST(CodePage, GbkRoundTripAndReplacement) {
  const std::string text = "\xE4\xB8\xAD\xE6\x96\x87 abc";  // "中文 abc"
  std::string gbk = EncodeText(text, 936);
  EXPECT_EQ(gbk, std::string("\xD6\xD0\xCE\xC4 abc"));
  EXPECT_EQ(DecodeText(gbk, 936), text);
  // A character GBK lacks becomes one "?".
  EXPECT_EQ(EncodeText("a\xF0\x9F\x98\x80z", 936), "a?z");
  // A stray byte that does not decode becomes "?".
  EXPECT_EQ(DecodeText("\xFF" "a", 936), "?a");
}

TEST(CodePage, InvalidUtf8BecomesOneMarkPerByteAndLosesNothingAfterIt) {
  struct Case {
    const char* Name;
    std::string Utf8;
    std::string Gbk;
    std::u16string Utf16;
  } cases[] = {
      // A lead byte followed by ASCII: the ASCII is kept, not taken as the
      // rest of the character.
      {"broken by ascii", "\xE4" "AB", "?AB", u"\uFFFDAB"},
      {"cut short at the end", "A\xE4\xB8", "A??", u"A\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAFz", "??z", u"\uFFFD\uFFFDz"},
      {"surrogate", "\xED\xA0\x80", "???", u"\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(EncodeText(c.Utf8, 936), c.Gbk);
    EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Utf16);
    std::u16string strict;
    EXPECT_FALSE(TryUtf8ToUtf16(c.Utf8, strict));
  }
}

TEST(CodePage, Utf16WithSurrogates) {
  std::string s = "A\xE4\xB8\xAD\xF0\x9F\x98\x80";
  std::u16string w = Utf8ToUtf16(s);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[1], 0x4E2D);
  EXPECT_EQ(Utf16ToUtf8(w), s);
}

TEST(CodePage, EncodedLengthAgreesWithEncoding) {
  const char* texts[] = {"",
                         "plain ascii",
                         "\xE4\xB8\xAD\xE6\x96\x87 abc",       // CJK ideographs
                         "\xE4\xB8\x80\xE9\xBE\xA5",           // U+4E00 and U+9FA5, the range's ends
                         "\xE9\xBE\xA6",                        // U+9FA6, just outside
                         "\xE2\x82\xAC 5",                      // euro sign: one byte in CP936
                         "\xED\x95\x9C\xEA\xB5\xAD",           // Korean: not in GBK
                         "a\xF0\x9F\x98\x80z",                  // outside the BMP
                         "\xEF\xBC\x8C\xE3\x80\x82",           // full-width punctuation
                         "\xE4\xB8",                            // cut short
                         "\xC3\x84rger \xC3\x84\xC3\x84",          // U+00C4, two-byte UTF-8, repeated
                         "\xE3\x81\x82\xE3\x82\xA2",                // hiragana and katakana
                         "\xC0\x80 \xED\xA0\x80",                  // overlong NUL, a surrogate: not UTF-8
                         "\xEF\xBC\x88\xE5\x8C\x97\xEF\xBC\x89"};   // full-width brackets around an ideograph
  // Twice: the second time the lengths of characters already met are remembered ones.
  for (int round = 0; round < 2; ++round)
    for (int cp : {936, CP_UTF8, 950, 1252, 932, 949, 1251})
      for (const char* t : texts)
        EXPECT_EQ(EncodedLength(t, cp), EncodeText(t, cp).size()) << cp << " " << t << " round " << round;
}

}  // namespace
// The code pages that encode each character alone are encoded character by
// character from a table; the bytes must be those iconv gives for the whole
// text, a "?" (or the caller's replacement) for each character it lacks.
std::string WholeTextByIconv(const std::string& AUtf8, const char* ACodePage, bool AReferences) {
  iconv_t cd = iconv_open(ACodePage, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << ACodePage;
  std::string out(AUtf8.size() * 4 + 16, '\0');  // room for a reference per character
  char* in = const_cast<char*>(AUtf8.data());
  size_t inLeft = AUtf8.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    EXPECT_EQ(errno, EILSEQ);
    const std::string_view rest(in, inLeft);
    size_t next = 0;
    char32_t code;
    Utf8Next(rest, next, code);
    const std::string mark = AReferences ? "&#" + std::to_string(uint32_t(code)) + ";" : "?";
    std::memcpy(outPtr, mark.data(), mark.size());
    outPtr += mark.size();
    outLeft -= mark.size();
    in += next;
    inLeft -= next;
  }
  iconv_close(cd);
  out.resize(size_t(outPtr - out.data()));
  return out;
}

TEST(CodePage, EncodingCharacterByCharacterGivesTheBytesOfTheWholeText) {
  // Every 5th character of the Basic Multilingual Plane but the surrogates,
  // between runs of ASCII, and a character outside it.
  std::string text;
  for (char32_t c = 0x80; c < 0x10000; c += 5) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    Utf8Append(text, c);
    if (c % 7 == 0) text += "ab";
  }
  text += "\xF0\x9F\x98\x80!";
  const struct {
    int CodePage;
    const char* IconvName;
  } pages[] = {{936, "CP936"}, {950, "CP950"}, {932, "CP932"}, {949, "CP949"},
               {874, "CP874"}, {1250, "CP1250"}, {1251, "CP1251"}, {1257, "CP1257"}};
  const auto reference = [](char32_t ACode) { return "&#" + std::to_string(uint32_t(ACode)) + ";"; };
  for (const auto& page : pages) {
    // Twice: the second time from characters already in the table.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(EncodeText(text, page.CodePage), WholeTextByIconv(text, page.IconvName, false)) << page.CodePage;
      EXPECT_EQ(EncodeText(text, page.CodePage, reference), WholeTextByIconv(text, page.IconvName, true))
          << page.CodePage;
      std::string appended = "head";
      AppendEncodedText(appended, text, page.CodePage);
      EXPECT_EQ(appended, "head" + WholeTextByIconv(text, page.IconvName, false)) << page.CodePage;
    }
  }
  // Invalid UTF-8 in the middle: one "?" per bad byte, the rest as before.
  EXPECT_EQ(EncodeText("\xE4\xB8\xAD\xFF\xE4\xB8\xAD\xC0\xAF", 936), "\xD6\xD0?\xD6\xD0??");
}

TEST(CodePage, LongTextsOfUnmappableCharactersConvertInLinearTime) {
  // 40,000 characters GBK lacks become 40,000 "?"; a text twice as long
  // takes about twice as long (a whole second for one cell was the fault).
  auto timed = [](const std::string& AText, std::string& AOut) {
    const auto start = std::chrono::steady_clock::now();
    AOut = EncodeText(AText, 936);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (const char* unmappable : {"\xF0\x9F\x98\x80", "\xE2\x80\xAE", "\xC2\xA0", "\xEF\xBB\xBF"}) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += std::string(unmappable) + (i % 1000 == 0 ? "中" : "");
    std::string out;
    const double once = timed(text, out);
    EXPECT_EQ(out.size(), 40000u + 40 * 2);
    EXPECT_EQ(out.substr(0, 3), "?\xD6\xD0");
    EXPECT_EQ(EncodedLength(text, 936), out.size());
    EXPECT_LT(once, 0.5) << unmappable;
  }
}

TEST(CodePage, MultiByteSequencesSurviveEveryPlaceInALongText) {
  // GBK texts of two-byte characters after 0 to 3 one-byte ones, long
  // enough to be converted in pieces: whatever the pieces, every
  // character comes back.
  for (int lead = 0; lead < 4; ++lead) {
    std::string utf8 = std::string(static_cast<size_t>(lead), 'a');
    for (int i = 0; i < 700; ++i) utf8 += i % 7 ? "中" : "x";
    const std::string gbk = EncodeText(utf8, 936);
    EXPECT_EQ(DecodeText(gbk, 936), utf8) << lead;
    // A cut last character is replaced, the rest kept.
    EXPECT_EQ(DecodeText(gbk.substr(0, gbk.size() - 1), 936), utf8.substr(0, utf8.size() - 3) + "?") << lead;
  }
}

}  // namespace kv
