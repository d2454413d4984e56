// The FORMAT records of the .xls workbook: one per index, their bytes.
#include <gtest/gtest.h>

#include "export/core/Export.h"
#include "platform/system/Streams.h"
#include "writers/xls/NumberFormats.h"

namespace kv::xls {
namespace {

TEST(NumberFormats, RecordsOncePerIndex) {
  TcxXLSNumberFormats f;
  f.UseBuiltIn(7);
  f.UseBuiltIn(7);
  f.UseBuiltIn(14);  // not a currency format: left to the reader
  EXPECT_EQ(f.IndexOf("0 \xE7\xAC\x94"), 164);
  EXPECT_EQ(f.IndexOf("#,##0"), 165);
  EXPECT_EQ(f.IndexOf("0 \xE7\xAC\x94"), 164);
  EXPECT_EQ(f.Count(), 3);

  TMemoryStream m;
  {
    TcxXLSByteSink sink(m);
    f.WriteTo(sink);
    sink.Flush();
    EXPECT_EQ(sink.Position(), f.TotalSize());
  }
  const std::string b = m.Data();
  // The third record: "#,##0" at index 165, five UTF-16 characters.
  const size_t at = b.size() - (4 + 5 + 10);
  const std::string want("\x1E\x04\x0F\x00\xA5\x00\x05\x00\x01#\0,\0#\0#\0" "0\0", 19);
  EXPECT_EQ(b.substr(at), want);
}

}  // namespace
}  // namespace kv::xls
