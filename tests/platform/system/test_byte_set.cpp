// Byte sets: the first byte of a text in the set, wherever it lies in the
// eight-byte words the small sets are searched by, and in none.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/ByteSet.h"

namespace kv {
namespace {

TEST(ByteSet, FindsTheFirstByteOfTheSetAnywhere) {
  static constexpr TByteSet small(",\"\r\n");      // searched a word at a time
  static constexpr TByteSet large("<>&\"\r\n");    // searched byte by byte
  for (const TByteSet* set : {&small, &large}) {
    EXPECT_EQ(set->FindIn(""), 0u);
    for (size_t length : {1u, 7u, 8u, 9u, 16u, 23u}) {
      // Texts of bytes outside the set, high ones among them.
      std::string text;
      for (size_t i = 0; i < length; ++i) text += i % 3 ? 'a' : '\xE4';
      EXPECT_FALSE(set->AnyIn(text)) << length;
      EXPECT_EQ(set->FindIn(text), length);
      for (size_t at = 0; at < length; ++at) {
        for (char c : {'"', '\r', '\n'}) {
          std::string with = text;
          with[at] = c;
          if (at + 1 < length) with[length - 1] = '"';  // a later one does not count
          EXPECT_EQ(set->FindIn(with), at) << length << " " << at << " " << int(c);
        }
      }
    }
  }
  // Bytes next to those of the set are not in it; a repeated byte counts once.
  static constexpr TByteSet repeated(",,,,,\n");
  EXPECT_EQ(repeated.FindIn("+-./\x0B\x0C\x0E\xAC,"), 8u);
  EXPECT_EQ(small.FindIn(std::string("\0\x01+-!#\x0B\x0C\x0E\xA2", 10)), 10u);
  EXPECT_TRUE(large.AnyIn("x&y"));
  EXPECT_TRUE(small.Has(',') && !small.Has('&') && large.Has('&'));
}

}  // namespace
}  // namespace kv
