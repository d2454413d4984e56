// The number-format translation both workbook writers share: float and
// date-time format texts in the workbooks' syntax, the built-in currency
// formats and the grid's date formats.
#include <gtest/gtest.h>

#include "export/core/Export.h"
#include "platform/system/SysUtils.h"
#include "writers/common/NumberFormatText.h"

namespace kv {
namespace {

TEST(NumberFormatText, FloatFormatsTranslate) {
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
      {"abc", "\"abc\""},  // literal only: the number is not shown
      {"\xE5\x90\x88\xE8\xAE\xA1", "\"\xE5\x90\x88\xE8\xAE\xA1\""},
      {"", nullptr},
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

TEST(NumberFormatText, DateTimeFormatsTranslate) {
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

TEST(NumberFormatText, BuiltInCurrencyFormats) {
  // The engine's currency format from the default settings: symbol first,
  // minus between symbol and number, two decimals.
  ASSERT_EQ(CurrencyExportFormat(), "\xEF\xBF\xA5,0.00;\xEF\xBF\xA5-,0.00");
  EXPECT_EQ(BuiltInCurrencyFormat(7), "\"\xEF\xBF\xA5\"#,##0.00;\"\xEF\xBF\xA5\"-#,##0.00");
  EXPECT_EQ(BuiltInCurrencyFormat(8), "\"\xEF\xBF\xA5\"#,##0.00;[Red]\"\xEF\xBF\xA5\"-#,##0.00");
  EXPECT_EQ(BuiltInCurrencyFormat(5), "\"\xEF\xBF\xA5\"#,##0;\"\xEF\xBF\xA5\"-#,##0");
  EXPECT_EQ(BuiltInCurrencyFormat(6), "\"\xEF\xBF\xA5\"#,##0;[Red]\"\xEF\xBF\xA5\"-#,##0");
  EXPECT_EQ(BuiltInCurrencyFormat(4), "");
}

TEST(NumberFormatText, GridDateFormatsFollowTheSettings) {
  TFormatSettings& settings = FormatSettings();
  const TFormatSettings saved = settings;
  struct TCase {
    const char* ShortDate;
    const char* LongTime;
    const char* Date;
    const char* Time;
    const char* DateTime;
  };
  const TCase cases[] = {
      {"yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss"},
      {"d/m/yy", "h:nn", "d/m/yy", "h:mm", "d/m/yy h:mm"},
      {"yyyy-mm-dd", "hh mm", "yyyy-mm-dd", "", ""},  // minutes the workbook reads as a month
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ShortDate + std::string(" ") + c.LongTime);
    settings.ShortDateFormat = c.ShortDate;
    settings.LongTimeFormat = c.LongTime;
    EXPECT_EQ(GridDateNumberFormat(TcxWorkbookDateKind::DateOnly), c.Date);
    EXPECT_EQ(GridDateNumberFormat(TcxWorkbookDateKind::TimeOnly), c.Time);
    EXPECT_EQ(GridDateNumberFormat(TcxWorkbookDateKind::DateTime), c.DateTime);
  }
  settings = saved;
}

}  // namespace
}  // namespace kv
