// Number formats: float format texts translated into the workbook's syntax,
// the built-in currency formats and the FORMAT records' bytes.
#include <gtest/gtest.h>

#include "export/core/Export.h"
#include "platform/system/Streams.h"
#include "writers/xls/NumberFormats.h"

namespace kv::xls {
namespace {

TEST(NumberFormats, FloatFormatsTranslate) {
  struct TCase {
    const char* Float;
    const char* Workbook;  // nullptr: does not translate
  };
  const TCase cases[] = {
      {"0", "0"},
      {"0.00", "0.00"},
      {"#,##0", "#,##0"},
      {",0.00", "#,##0.00"},
      {"0000,", "0,000"},
      {"\xEF\xBF\xA5,0.00", "\"\xEF\xBF\xA5\"#,##0.00"},
      {"\xEF\xBF\xA5,0.00;\xEF\xBF\xA5-,0.00", "\"\xEF\xBF\xA5\"#,##0.00;\"\xEF\xBF\xA5\"-#,##0.00"},
      {"\xE5\x90\x88\xE8\xAE\xA1 \xEF\xBF\xA5,0.00", "\"\xE5\x90\x88\xE8\xAE\xA1\" \"\xEF\xBF\xA5\"#,##0.00"},
      {"0 \xE7\xAC\x94", "0 \"\xE7\xAC\x94\""},
      {"0.0%", "0.0\"%\""},  // a float format does not scale by 100
      {"'Total: '0", "\"Total\": 0"},
      {"0.00E+00", "0.00E+00"},
      {"0.00;;zero", "0.00;-0.00;\"zero\""},
      {"0.00;(0.00);", "0.00;(0.00);0.00"},
      {"say \"hi\" 0", "\"say\" \"hi\" 0"},
      {"0-00", nullptr},  // text between digits
      {"abc", nullptr},
      {"0;0;0;0", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Float);
    std::optional<std::string> got = FloatFormatToNumberFormat(c.Float);
    if (c.Workbook) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.Workbook);
    } else {
      EXPECT_FALSE(got.has_value());
    }
  }
}

TEST(NumberFormats, DateTimeFormatsTranslate) {
  struct TCase {
    const char* DateTime;
    const char* Workbook;  // nullptr: does not translate
  };
  const TCase cases[] = {
      {"yyyy-mm-dd", "yyyy-mm-dd"},
      {"yy/m/d", "yy/m/d"},
      {"YYYY-MM-DD HH:NN:SS", "yyyy-mm-dd hh:mm:ss"},
      {"yyyy\xE5\xB9\xB4m\xE6\x9C\x88" "d\xE6\x97\xA5", "yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\""},
      {"yyy", "yyyy"},  // more than two y: four digits
      {"mmm", "mm"},    // more than two m: two digits, never a month name
      {"h:nn", "h:mm"},
      {"nn:ss", "mm:ss"},
      {"hh:nn:ss.zzz", "hh:mm:ss.000"},
      {"'at' hh\"h\"", "\"at\" hh\"h\""},
      {"d.m.yyyy", "d\".\"m\".\"yyyy"},
      {"hh mm", nullptr},   // read as minutes there
      {"yyyy nn", nullptr}, // minutes not next to hours or seconds
      {"ss.z", nullptr},    // one-digit milliseconds
      {"zzz", nullptr},
      {"'none'", nullptr},  // no part at all
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DateTime);
    std::optional<std::string> got = DateTimeFormatToNumberFormat(c.DateTime);
    if (c.Workbook) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.Workbook);
    } else {
      EXPECT_FALSE(got.has_value());
    }
  }
}

TEST(NumberFormats, BuiltInCurrencyFormats) {
  // The engine's currency format from the default settings: symbol first,
  // minus between symbol and number, two decimals.
  ASSERT_EQ(CurrencyExportFormat(), "\xEF\xBF\xA5,0.00;\xEF\xBF\xA5-,0.00");
  EXPECT_EQ(BuiltInCurrencyFormat(7), "\"\xEF\xBF\xA5\"#,##0.00;\"\xEF\xBF\xA5\"-#,##0.00");
  EXPECT_EQ(BuiltInCurrencyFormat(8), "\"\xEF\xBF\xA5\"#,##0.00;[Red]\"\xEF\xBF\xA5\"-#,##0.00");
  EXPECT_EQ(BuiltInCurrencyFormat(5), "\"\xEF\xBF\xA5\"#,##0;\"\xEF\xBF\xA5\"-#,##0");
  EXPECT_EQ(BuiltInCurrencyFormat(6), "\"\xEF\xBF\xA5\"#,##0;[Red]\"\xEF\xBF\xA5\"-#,##0");
  EXPECT_EQ(BuiltInCurrencyFormat(4), "");
}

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
