// The placeholders the terminal grid shows for binary values: a bitmap's
// size from its header, a byte count for anything else.
#include <gtest/gtest.h>

#include <string>

#include "app/TerminalGrid.h"

namespace kv::app {
namespace {

// The first bytes of a bitmap file: its signature, a header of AHeaderSize
// bytes and the sides (16-bit in the core header, 32-bit in later ones).
std::string BitmapStart(uint32_t AHeaderSize, int32_t AWidth, int32_t AHeight) {
  std::string bytes = "BM" + std::string(12, '\0');
  auto put = [&bytes](uint32_t AValue, int ASize) {
    for (int i = 0; i < ASize; ++i) bytes.push_back(static_cast<char>((AValue >> (8 * i)) & 0xFF));
  };
  put(AHeaderSize, 4);
  const int side = AHeaderSize == 12 ? 2 : 4;
  put(static_cast<uint32_t>(AWidth), side);
  put(static_cast<uint32_t>(AHeight), side);
  return bytes + std::string(32, '\0');
}

TEST(TerminalCells, BinaryValuesShowAsPlaceholders) {
  const struct {
    std::string Bytes;
    const char* Shown;
  } cases[] = {
      {BitmapStart(40, 64, 64), "[图片 64×64]"},
      {BitmapStart(40, 640, -480), "[图片 640×480]"},  // rows top down
      {BitmapStart(124, 3, 2), "[图片 3×2]"},
      {BitmapStart(12, 32, 16), "[图片 32×16]"},      // the core header
      {BitmapStart(40, 0, 5), "[二进制 58 B]"},         // no picture after all
      {BitmapStart(20, 64, 64), "[二进制 58 B]"},       // a header of no known size
      {"BM6", "[二进制 3 B]"},                          // too short for a header
      {std::string("\x89PNG\r\n\x1a\n", 8) + std::string(1226, 'x'), "[二进制 1234 B]"},
      {std::string(1, '\0'), "[二进制 1 B]"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BinaryCellText(c.Bytes), c.Shown) << c.Shown;
}

}  // namespace
}  // namespace kv::app
