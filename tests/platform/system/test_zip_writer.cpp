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
#include "support/ZipTestReader.h"

namespace kv {
namespace {

using testing::ReadZip;
using testing::TReadEntry;

std::string RandomBytes(size_t ASize, unsigned ASeed) {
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
  TZipWriter zip(sink, 1, AZip64From);
  zip.AddEntry("mimetype", "application/x-test", TZipMethod::Stored);
  zip.AddEntry("small.xml", "<a>hello hello hello hello</a>", TZipMethod::Deflated);
  zip.BeginEntry("xl/big.xml");
  for (size_t at = 0; at < ABig.size(); at += 7777) zip.Write(std::string_view(ABig).substr(at, 7777));
  zip.BeginEntry("noise.bin");  // ends the entry before
  zip.Write(ANoise);
  zip.EndEntry();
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
  EXPECT_LT(zip.size(), noise1.size() + big1.size() / 5);
}

TEST(ZipWriter, OutOfOrderCallsAreRefused) {
  std::string out;
  TZipStringSink sink(out);
  TZipWriter zip(sink);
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
    const std::string command = "/usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                "sys.exit(1 if z.testzip() is not None or len(z.namelist()) != 6 else 0)' " +
                                dir.File("p.zip");
    EXPECT_EQ(std::system(command.c_str()), 0) << "ZIP64 from " << zip64From;
  }
}

}  // namespace
}  // namespace kv
