// A set of bytes that a text is searched for, one table look per byte of the
// text (std::string_view::find_first_of searches the whole set for each);
// a set of up to four bytes is looked for eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kv {

class TByteSet {
 public:
  constexpr explicit TByteSet(std::string_view ABytes) {
    for (const char c : ABytes) {
      const unsigned char b = static_cast<unsigned char>(c);
      if (FIn[b]) continue;
      FIn[b] = true;
      if (FCount < 4) FWords[FCount] = Ones * b;
      ++FCount;
    }
  }
  constexpr bool Has(char AByte) const { return FIn[static_cast<unsigned char>(AByte)]; }
  // The position of the first byte of AText in the set, or AText.size().
  size_t FindIn(std::string_view AText) const {
    const char* const data = AText.data();
    const size_t size = AText.size();
    size_t i = 0;
    if (FCount <= 4) {
      for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        uint64_t found = 0;
        for (int k = 0; k < FCount; ++k) found |= ZeroByte(word ^ FWords[k]);
        if (found) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
          // The lowest mark is exact: marks above a zero byte may be false.
          i += static_cast<size_t>(__builtin_ctzll(found)) / 8;
#endif
          break;
        }
      }
    }
    while (i < size && !FIn[static_cast<unsigned char>(data[i])]) ++i;
    return i;
  }
  bool AnyIn(std::string_view AText) const { return FindIn(AText) < AText.size(); }

 private:
  static constexpr uint64_t Ones = 0x0101010101010101u;
  // Nonzero exactly when one of the eight bytes is zero.
  static constexpr uint64_t ZeroByte(uint64_t x) { return (x - Ones) & ~x & (Ones << 7); }

  bool FIn[256] = {};
  uint64_t FWords[4] = {};  // each byte of the set eight times over
  int FCount = 0;
};

}  // namespace kv
