// UTF-8 decoding and encoding by the one validity rule, and character
// widths from the generated table of the Unicode data.
#include "platform/system/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace kv {

namespace {

// One run of code points, First to Last inclusive, that share one column width. CodePointWidth
// searches the list by First, so the entries must be ordered by First.
struct TWidthRange {
  char32_t First, Last;
  int Width;
};

constexpr TWidthRange WidthRanges[] = {
#include "platform/system/CharWidths.inc"
};

bool IsContinuation(unsigned char AByte) { return (AByte & 0xC0) == 0x80; }

// The position of the first byte at or after APos that is not ASCII (or the
// end): texts are mostly ASCII, which is looked at eight bytes at a time.
size_t SkipAscii(std::string_view AText, size_t APos) {
  // The memcpy reads eight bytes with no alignment need. Any byte with its top bit set makes the
  // masked word non-zero, so the block loop stops at the block holding the first non-ASCII byte
  // and the byte loop finds it exactly. Example: at APos 0 in 10 bytes, bytes 0 to 7 are tested as
  // one word, then bytes 8 and 9 one at a time. APos must not be past AText.size(), or the
  // unsigned subtraction wraps.
  uint64_t word;
  while (AText.size() - APos >= 8 &&
         (std::memcpy(&word, AText.data() + APos, 8), (word & 0x8080808080808080ULL) == 0))
    APos += 8;
  while (APos < AText.size() && static_cast<unsigned char>(AText[APos]) < 0x80) ++APos;
  return APos;
}

}  // namespace

// Takes any lead byte, so for three-byte sequences it gives the same result as the inline path. An
// invalid sequence always moves APos exactly one byte.
bool Utf8NextSlow(std::string_view AText, size_t& APos, char32_t& ACode) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(AText[i]); };
  unsigned char lead = byte(APos);
  if (lead < 0x80) {
    ++APos;
    ACode = lead;
    return true;
  }
  // The sequence's length, the bits of the lead byte and the smallest value
  // a sequence of that length may carry.
  size_t length;
  char32_t code, least;
  // Lead bytes 0xC0 and 0xC1 are left out because every two-byte form starting with them carries
  // less than 0x80. Bytes from 0xF5 up could only carry values above U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    length = 0, code = 0, least = 0;
  }
  // The size check keeps every byte read inside AText. When a byte is not a continuation, ok ends
  // the loop before any later byte is read.
  bool ok = length > 0 && AText.size() - APos >= length;
  for (size_t k = 1; ok && k < length; ++k) {
    ok = IsContinuation(byte(APos + k));
    code = (code << 6) | (byte(APos + k) & 0x3F);
  }
  // Example: E0 80 80 decodes to 0, below least 0x800, so it fails. F4 90 80 80 builds 0x110000,
  // which is above the limit.
  if (ok && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
    APos += length;
    ACode = code;
    return true;
  }
  // Moving on only one byte means each byte of a broken sequence is looked at afresh. Example: E4
  // 41 gives U+FFFD, then 'A'.
  ++APos;
  ACode = ReplacementCharacter;
  return false;
}

// The value decides the length: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four. Example: U+00E9 gives 0xC0|0x03 and 0x80|0x29, that is C3 A9.
void Utf8Append(std::string& AOut, char32_t ACode) {
  if (ACode > 0x10FFFF || (ACode >= 0xD800 && ACode <= 0xDFFF)) ACode = ReplacementCharacter;
  if (ACode < 0x80) {
    AOut.push_back(static_cast<char>(ACode));
  } else if (ACode < 0x800) {
    AOut.push_back(static_cast<char>(0xC0 | (ACode >> 6)));
    AOut.push_back(static_cast<char>(0x80 | (ACode & 0x3F)));
  } else if (ACode < 0x10000) {
    AOut.push_back(static_cast<char>(0xE0 | (ACode >> 12)));
    AOut.push_back(static_cast<char>(0x80 | ((ACode >> 6) & 0x3F)));
    AOut.push_back(static_cast<char>(0x80 | (ACode & 0x3F)));
  } else {
    AOut.push_back(static_cast<char>(0xF0 | (ACode >> 18)));
    AOut.push_back(static_cast<char>(0x80 | ((ACode >> 12) & 0x3F)));
    AOut.push_back(static_cast<char>(0x80 | ((ACode >> 6) & 0x3F)));
    AOut.push_back(static_cast<char>(0x80 | (ACode & 0x3F)));
  }
}

std::string Utf8Encode(std::u32string_view AText) {
  std::string out;
  // Every code point takes at least one byte, so the input size is a lower bound on the output.
  out.reserve(AText.size());
  for (char32_t c : AText) Utf8Append(out, c);
  return out;
}

std::u32string Utf8Decode(std::string_view AText) {
  std::u32string out;
  // Each input byte yields at most one code point, so the byte count bounds the output length.
  out.reserve(AText.size());
  char32_t c;
  for (size_t pos = 0; pos < AText.size();) {
    Utf8Next(AText, pos, c);
    out.push_back(c);
  }
  return out;
}

bool Utf8Valid(std::string_view AText) {
  char32_t c;
  // ASCII runs are skipped eight bytes at a time, and only the other sequences are decoded; the
  // first invalid one ends the check.
  for (size_t pos = SkipAscii(AText, 0); pos < AText.size(); pos = SkipAscii(AText, pos))
    if (!Utf8Next(AText, pos, c)) return false;
  return true;
}

size_t Utf8Length(std::string_view AText) {
  size_t count = 0;
  char32_t c;
  for (size_t pos = 0; pos < AText.size();) {
    // ASCII bytes count one each, in bulk. Then one valid sequence, or one invalid byte, counts
    // one.
    const size_t ascii = SkipAscii(AText, pos);
    count += ascii - pos;
    pos = ascii;
    if (pos < AText.size()) {
      Utf8Next(AText, pos, c);
      ++count;
    }
  }
  return count;
}

size_t Utf8CutPoint(std::string_view AText, size_t AMaxBytes) {
  // When the whole text fits, no decoding is needed.
  if (AMaxBytes >= AText.size()) return AText.size();
  size_t pos = 0, cut = 0;
  char32_t c;
  while (pos < AText.size()) {
    // Keeps the end of the last unit that finishes within AMaxBytes. Example: "aé" is 61 C3 A9;
    // with AMaxBytes 2 the result is 1, because é ends at 3. An invalid byte is its own one-byte
    // unit, so a cut may fall right after it.
    Utf8Next(AText, pos, c);
    if (pos > AMaxBytes) break;
    cut = pos;
  }
  return cut;
}

int CodePointWidth(char32_t ACode) {
  // The last range that starts at or before ACode.
  const TWidthRange* end = std::end(WidthRanges);
  // upper_bound finds the first range starting after ACode. The range just before it is the only
  // one that can hold ACode.
  const TWidthRange* r =
      std::upper_bound(std::begin(WidthRanges), end, ACode, [](char32_t c, const TWidthRange& x) { return c < x.First; });
  // A code below the first range's start, or in a gap between ranges, takes width 1.
  if (r == std::begin(WidthRanges)) return 1;
  --r;
  return ACode <= r->Last ? r->Width : 1;
}

int Utf8Width(std::string_view AText) {
  int width = 0;
  char32_t c;
  for (size_t pos = 0; pos < AText.size();) {
    // An invalid byte adds the width of U+FFFD.
    Utf8Next(AText, pos, c);
    width += CodePointWidth(c);
  }
  return width;
}

}  // namespace kv
