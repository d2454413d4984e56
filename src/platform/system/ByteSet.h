// A set of bytes that a text is searched for, one table look per byte of the
// text (std::string_view::find_first_of searches the whole set for each).
#pragma once

#include <cstddef>
#include <string_view>

namespace kv {

class TByteSet {
 public:
  constexpr explicit TByteSet(std::string_view ABytes) {
    for (const char c : ABytes) FIn[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool Has(char AByte) const { return FIn[static_cast<unsigned char>(AByte)]; }
  // The position of the first byte of AText in the set, or AText.size().
  size_t FindIn(std::string_view AText) const {
    const char* const data = AText.data();
    const size_t size = AText.size();
    size_t i = 0;
    while (i < size && !FIn[static_cast<unsigned char>(data[i])]) ++i;
    return i;
  }
  bool AnyIn(std::string_view AText) const { return FindIn(AText) < AText.size(); }

 private:
  bool FIn[256] = {};
};

}  // namespace kv
