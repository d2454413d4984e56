// UTF-8 text and character widths: the one place that decodes and encodes
// UTF-8 and knows how many terminal columns a character takes.
//
// Decoding follows one validity rule everywhere: a code point is taken only
// in its shortest form, never a surrogate (U+D800 to U+DFFF) and never above
// U+10FFFF.  Anything else (a byte that starts no sequence, a sequence cut
// short or broken by a byte that does not continue it, an overlong form, a
// surrogate, a value above U+10FFFF) is invalid: decoding moves one byte on
// and gives U+FFFD, so that the next byte is looked at afresh.
//
// Widths come from the Unicode data (generated into CharWidths.inc by
// scripts/gen_char_widths.py): 2 for East Asian wide and full-width
// characters (emoji with emoji presentation are wide), 0 for combining marks,
// format characters and U+0000, 1 for everything else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Decodes the code point that starts at APos and moves APos past it.  True
// for a valid sequence; false for an invalid one, after which APos has moved
// one byte and ACode is U+FFFD.  APos must be below AText.size().
// ASCII and well-formed three-byte sequences (most of CJK text) are decoded
// inline; every other sequence, invalid bytes included, by Utf8NextSlow,
// which decodes any sequence the same way.
bool Utf8NextSlow(std::string_view AText, size_t& APos, char32_t& ACode);
inline bool Utf8Next(std::string_view AText, size_t& APos, char32_t& ACode) {
  const unsigned char lead = static_cast<unsigned char>(AText[APos]);
  if (lead < 0x80) {
    ++APos;
    ACode = lead;
    return true;
  }
  if ((lead & 0xF0) == 0xE0 && AText.size() - APos >= 3) {
    const unsigned char b1 = static_cast<unsigned char>(AText[APos + 1]);
    const unsigned char b2 = static_cast<unsigned char>(AText[APos + 2]);
    if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
      const char32_t code = char32_t(lead & 0x0F) << 12 | char32_t(b1 & 0x3F) << 6 | char32_t(b2 & 0x3F);
      if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) {
        APos += 3;
        ACode = code;
        return true;
      }
    }
  }
  return Utf8NextSlow(AText, APos, ACode);
}
// Appends the UTF-8 form of ACode; a surrogate or a value above U+10FFFF
// appends U+FFFD.
void Utf8Append(std::string& AOut, char32_t ACode);
std::string Utf8Encode(std::u32string_view AText);
// The code points of AText, each invalid byte one U+FFFD.
std::u32string Utf8Decode(std::string_view AText);
// Whether AText is valid UTF-8 from end to end.
bool Utf8Valid(std::string_view AText);
// The number of code points, each invalid byte counting one.
size_t Utf8Length(std::string_view AText);
// The longest start of AText of at most AMaxBytes bytes that does not end
// inside a valid sequence: its length in bytes.
size_t Utf8CutPoint(std::string_view AText, size_t AMaxBytes);

// Terminal columns of a code point: 0, 1 or 2 (see above).
int CodePointWidth(char32_t ACode);
// Terminal columns of a UTF-8 text: the sum over its code points, an invalid
// byte counting as U+FFFD (one column).
int Utf8Width(std::string_view AText);

}  // namespace kv
