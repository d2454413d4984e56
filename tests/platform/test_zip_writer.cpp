// The ZIP writer: archives read back through their central directory (ZIP64
// fields included) and inflated with zlib, and judged by Python's zipfile.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "platform/system/ZipWriter.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

// Reads ABytes bytes at AAt as a little-endian unsigned value, folding them from the last byte to
// the first: bytes 50 4B 05 06 give 0x06054B50. at() throws when the range runs past the end.
uint64_t Get(const std::string& AZip, size_t AAt, int ABytes) {
  uint64_t v = 0;
  for (int i = ABytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(AZip.at(AAt + size_t(i)));
  return v;
}

// Method 0 is stored and 8 is deflated; in Flags, bit 8 marks a data descriptor and 0x800 a UTF-8
// name.
struct TReadEntry {
  std::string Data;
  uint16_t Method = 0;
  uint16_t Flags = 0;
  uint32_t Crc = 0;
};

std::string Inflate(const std::string& AData) {
  z_stream z{};
  // windowBits -15 selects raw deflate with no zlib header, which is how ZIP stores data.
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  std::string out(1 << 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.data()));
  z.avail_in = static_cast<uInt>(AData.size());
  size_t used = 0;
  int result;
  do {
    // The output doubles each time it fills, from 64 KiB to 128 KiB and so on, and used is
    // recomputed from avail_out after each call.
    if (used == out.size()) out.resize(out.size() * 2);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(out.size() - used);
    result = inflate(&z, Z_NO_FLUSH);
    used = out.size() - z.avail_out;
  } while (result == Z_OK);
  EXPECT_EQ(result, Z_STREAM_END);
  // Input left over means the compressed size taken from the directory is longer than the deflate
  // stream.
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the deflate stream";
  inflateEnd(&z);
  out.resize(used);
  return out;
}

// Reads an archive the way a reader does: the end record (or its ZIP64
// form), the central directory, each entry's local header and data.
std::map<std::string, TReadEntry> ReadZip(const std::string& AZip) {
  std::map<std::string, TReadEntry> entries;
  // The end record is taken to be the last 22 bytes, which holds only when the archive has no
  // comment. Its entry count is at +10 and the directory offset at +16.
  const size_t end = AZip.size() - 22;
  EXPECT_EQ(Get(AZip, end, 4), 0x06054B50u);
  uint64_t count = Get(AZip, end + 10, 2);
  uint64_t directory = Get(AZip, end + 16, 4);
  // 0xFFFF or 0xFFFFFFFF means the real value is in the ZIP64 end record. The 20-byte locator
  // before the end record gives that record's offset at +8; the record holds the count at +32 and
  // the directory offset at +48.
  if (directory == 0xFFFFFFFFu || count == 0xFFFF) {
    const size_t locator = end - 20;
    EXPECT_EQ(Get(AZip, locator, 4), 0x07064B50u);
    const size_t end64 = Get(AZip, locator + 8, 8);
    EXPECT_EQ(Get(AZip, end64, 4), 0x06064B50u);
    count = Get(AZip, end64 + 32, 8);
    directory = Get(AZip, end64 + 48, 8);
  }
  size_t at = directory;
  for (uint64_t i = 0; i < count; ++i) {
    // Central header fields: flags at +8, method at +10, CRC at +16, sizes at +20 and +24, name
    // and extra lengths at +28 and +30, local offset at +42, name at +46.
    EXPECT_EQ(Get(AZip, at, 4), 0x02014B50u);
    TReadEntry e;
    e.Flags = static_cast<uint16_t>(Get(AZip, at + 8, 2));
    e.Method = static_cast<uint16_t>(Get(AZip, at + 10, 2));
    e.Crc = static_cast<uint32_t>(Get(AZip, at + 16, 4));
    uint64_t compressed = Get(AZip, at + 20, 4), size = Get(AZip, at + 24, 4), offset = Get(AZip, at + 42, 4);
    const size_t nameLength = Get(AZip, at + 28, 2), extraLength = Get(AZip, at + 30, 2);
    const std::string name = AZip.substr(at + 46, nameLength);
    size_t x = at + 46 + nameLength;
    // Only a ZIP64 extra field (id 1) is expected. Its 8-byte values come in the order size,
    // compressed size, offset, and each is present only when its 32-bit field is 0xFFFFFFFF.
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
    // Data starts after the 30-byte local header plus the local name and extra lengths, which may
    // differ from the central ones.
    const size_t data = offset + 30 + Get(AZip, offset + 26, 2) + Get(AZip, offset + 28, 2);
    // The length comes from the central directory, since streamed entries (flag 8) carry their
    // sizes in a data descriptor after the data.
    const std::string raw = AZip.substr(data, compressed);
    e.Data = e.Method == 8 ? Inflate(raw) : raw;
    EXPECT_EQ(e.Data.size(), size) << name;
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), static_cast<uInt>(e.Data.size())), e.Crc)
        << name;
    entries[name] = e;
  }
  // 76 bytes are the 56-byte ZIP64 end record plus its 20-byte locator.
  EXPECT_EQ(at, AZip.size() - 22 - (directory > 0xFFFFFFFEu || count == 0xFFFF ? 76 : 0));
  return entries;
}

std::string RandomBytes(size_t ASize, unsigned ASeed) {
  // A fixed seed gives the same bytes on every call, which byte-identical packages depend on.
  std::mt19937 random(ASeed);
  std::string s(ASize, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

// What a package holds: small parts whole, a big part streamed in pieces of
// odd sizes, incompressible bytes that fill many output chunks, an empty
// streamed part and a name beyond ASCII.
std::string SamplePackage(uint64_t AZip64From, std::string& ABig, std::string& ANoise) {
  ABig.clear();
  for (int i = 0; i < 200000; ++i) ABig += "<row r=\"" + std::to_string(i) + "\"><c><v>1.5</v></c></row>";
  ANoise = RandomBytes(3 << 20, 7);
  std::string out;
  TZipStringSink sink(out);
  // Each test builds this package once with 0xFFFFFFFF and once with 100 as AZip64From.
  TZipWriter zip(sink, 1, AZip64From);
  zip.AddEntry("mimetype", "application/x-test", TZipMethod::Stored);
  zip.AddEntry("small.xml", "<a>hello hello hello hello</a>", TZipMethod::Deflated);
  zip.BeginEntry("xl/big.xml");
  // The pieces are 7777 bytes long, and substr shortens the last one to what is left.
  for (size_t at = 0; at < ABig.size(); at += 7777) zip.Write(std::string_view(ABig).substr(at, 7777));
  zip.BeginEntry("noise.bin");  // ends the entry before
  zip.Write(ANoise);
  zip.EndEntry();
  // "empty" gets no Write, and AddEntry ends it.
  zip.BeginEntry("empty");
  zip.AddEntry("名字.txt", "", TZipMethod::Deflated);
  zip.Finish();
  return out;
}

TEST(ZipWriter, EntriesReadBackWithTheirMethodsAndFlags) {
  for (uint64_t zip64From : {uint64_t(0xFFFFFFFFu), uint64_t(100)}) {
    SCOPED_TRACE(zip64From);
    std::string big, noise;
    const std::string zip = SamplePackage(zip64From, big, noise);
    // The first entry starts the file, stored and readable as it is.
    EXPECT_EQ(zip.substr(30, 8), "mimetype");
    EXPECT_EQ(zip.substr(38, 18), "application/x-test");
    std::map<std::string, TReadEntry> entries = ReadZip(zip);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries["mimetype"].Method, 0);
    EXPECT_EQ(entries["small.xml"].Data, "<a>hello hello hello hello</a>");
    EXPECT_EQ(entries["small.xml"].Method, 8);
    EXPECT_EQ(entries["xl/big.xml"].Data, big);
    EXPECT_EQ(entries["xl/big.xml"].Flags & 8, 8) << "streamed: sizes in a data descriptor";
    EXPECT_EQ(entries["noise.bin"].Data, noise);
    EXPECT_EQ(entries["empty"].Data, "");
    EXPECT_EQ(entries["名字.txt"].Flags & 0x800, 0x800) << "UTF-8 name";
    EXPECT_EQ(entries["small.xml"].Flags & 0x800, 0);
  }
}

TEST(ZipWriter, SameContentSameBytesAndDeflateShrinksText) {
  std::string big1, big2, noise1, noise2;
  EXPECT_EQ(SamplePackage(0xFFFFFFFFu, big1, noise1), SamplePackage(0xFFFFFFFFu, big2, noise2));
  const std::string zip = SamplePackage(0xFFFFFFFFu, big1, noise1);
  // The text rows must deflate to under a fifth of their size, since the random bytes barely
  // shrink.
  EXPECT_LT(zip.size(), noise1.size() + big1.size() / 5);
}

TEST(ZipWriter, OutOfOrderCallsAreRefused) {
  std::string out;
  TZipStringSink sink(out);
  TZipWriter zip(sink);
  // Write before any BeginEntry is refused, and so is any entry after Finish.
  EXPECT_THROW(zip.Write("x"), std::logic_error);
  zip.Finish();
  EXPECT_THROW(zip.BeginEntry("late"), std::logic_error);
  EXPECT_THROW(zip.AddEntry("late", "", TZipMethod::Stored), std::logic_error);
}

// Python's zipfile tests every entry's CRC, the ZIP64 forms included.
TEST(ZipWriter, PythonZipfileAcceptsIt) {
  if (std::system("/usr/bin/python3 -c 'import zipfile' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  testing::TScratchDir dir;
  for (uint64_t zip64From : {uint64_t(0xFFFFFFFFu), uint64_t(100)}) {
    std::string big, noise;
    dir.Write("p.zip", SamplePackage(zip64From, big, noise));
    // testzip returns None when every CRC checks out; the script exits 1 on a bad entry or a count
    // other than 6.
    const std::string command = "/usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                "sys.exit(1 if z.testzip() is not None or len(z.namelist()) != 6 else 0)' " +
                                dir.File("p.zip");
    EXPECT_EQ(std::system(command.c_str()), 0) << "ZIP64 from " << zip64From;
  }
}

}  // namespace
}  // namespace kv
