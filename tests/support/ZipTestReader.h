// A small ZIP reader for tests: the end record (or its ZIP64 form), the
// central directory, each entry's local header, stored or inflated data,
// each checked against its size and CRC.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>

namespace kv::testing {

// Reads ABytes bytes starting at AAt as a little-endian unsigned number. The loop starts at the
// last byte and shifts each earlier byte in below it, so the bytes 50 4B 05 06 give 0x06054B50.
// Because it uses at(), a read past the end of the archive throws std::out_of_range instead of
// reading stray memory.
inline uint64_t Get(const std::string& AZip, size_t AAt, int ABytes) {
  uint64_t v = 0;
  for (int i = ABytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(AZip.at(AAt + size_t(i)));
  return v;
}

// One entry as its central directory record describes it. Data is kept after inflating when Method
// is 8, and kept as stored otherwise.
struct TReadEntry {
  std::string Data;
  uint16_t Method = 0;
  uint16_t Flags = 0;
  uint32_t Crc = 0;
};

// Window bits of -15 tell zlib to read a raw deflate stream with no zlib header. The output starts
// at 64 KiB and doubles whenever it fills. The loop runs while inflate returns Z_OK, and the
// checks then require the stream to end exactly at the last input byte.
inline std::string Inflate(const std::string& AData) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  std::string out(1 << 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.data()));
  z.avail_in = static_cast<uInt>(AData.size());
  size_t used = 0;
  int result;
  do {
    if (used == out.size()) out.resize(out.size() * 2);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(out.size() - used);
    result = inflate(&z, Z_NO_FLUSH);
    used = out.size() - z.avail_out;
  } while (result == Z_OK);
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the deflate stream";
  inflateEnd(&z);
  out.resize(used);
  return out;
}

// Reads an archive the way a reader does: the end record (or its ZIP64
// form), the central directory, each entry's local header and data.
inline std::map<std::string, TReadEntry> ReadZip(const std::string& AZip) {
  std::map<std::string, TReadEntry> entries;
  // The end record is taken from the last 22 bytes, which is where it sits only when the archive
  // has no trailing comment.
  const size_t end = AZip.size() - 22;
  EXPECT_EQ(Get(AZip, end, 4), 0x06054B50u);
  uint64_t count = Get(AZip, end + 10, 2);
  uint64_t directory = Get(AZip, end + 16, 4);
  // If either the directory offset or the entry count holds its all-ones maximum, the real values
  // are read from the ZIP64 end record. That record is found through the 20-byte locator placed
  // right before the classic end record.
  const bool zip64End = directory == 0xFFFFFFFFu || count == 0xFFFF;
  if (zip64End) {
    const size_t locator = end - 20;
    EXPECT_EQ(Get(AZip, locator, 4), 0x07064B50u);
    const size_t end64 = Get(AZip, locator + 8, 8);
    EXPECT_EQ(Get(AZip, end64, 4), 0x06064B50u);
    count = Get(AZip, end64 + 32, 8);
    directory = Get(AZip, end64 + 48, 8);
  }
  size_t at = directory;
  for (uint64_t i = 0; i < count; ++i) {
    EXPECT_EQ(Get(AZip, at, 4), 0x02014B50u);
    TReadEntry e;
    e.Flags = static_cast<uint16_t>(Get(AZip, at + 8, 2));
    e.Method = static_cast<uint16_t>(Get(AZip, at + 10, 2));
    e.Crc = static_cast<uint32_t>(Get(AZip, at + 16, 4));
    // These fields start as their 32-bit values. Any that are all ones are replaced from the ZIP64
    // extra field below.
    uint64_t compressed = Get(AZip, at + 20, 4), size = Get(AZip, at + 24, 4), offset = Get(AZip, at + 42, 4);
    const size_t nameLength = Get(AZip, at + 28, 2), extraLength = Get(AZip, at + 30, 2);
    const std::string name = AZip.substr(at + 46, nameLength);
    size_t x = at + 46 + nameLength;
    // The only extra field accepted has id 1. After its 4-byte header come 8-byte values in a
    // fixed order: size, then compressed size, then offset. Each one is present only when its
    // 32-bit field was all ones.
    if (extraLength) {
      EXPECT_EQ(Get(AZip, x, 2), 1u);
      x += 4;
      if (size == 0xFFFFFFFFu) size = Get(AZip, x, 8), x += 8;
      if (compressed == 0xFFFFFFFFu) compressed = Get(AZip, x, 8), x += 8;
      if (offset == 0xFFFFFFFFu) offset = Get(AZip, x, 8), x += 8;
    }
    at += 46 + nameLength + extraLength;
    EXPECT_EQ(Get(AZip, offset, 4), 0x04034B50u) << name;
    EXPECT_EQ(AZip.substr(offset + 30, Get(AZip, offset + 26, 2)), name);
    // The data begins after the local header's 30 fixed bytes plus the local header's own name and
    // extra lengths. These lengths may differ from the ones in the central directory.
    const size_t data = offset + 30 + Get(AZip, offset + 26, 2) + Get(AZip, offset + 28, 2);
    const std::string raw = AZip.substr(data, compressed);
    e.Data = e.Method == 8 ? Inflate(raw) : raw;
    EXPECT_EQ(e.Data.size(), size) << name;
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), static_cast<uInt>(e.Data.size())), e.Crc)
        << name;
    entries[name] = e;
  }
  // The directory must end exactly where the end records begin. That point is 22 bytes from the
  // end of the file, plus 76 more (a 56-byte ZIP64 end record and a 20-byte locator) when the
  // ZIP64 form is used.
  EXPECT_EQ(at, AZip.size() - 22 - (zip64End ? 76 : 0)) << "the directory ends where the end records start";
  return entries;
}

}  // namespace kv::testing
