// Number and date texts of the platform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/system/SysUtils.h"

namespace kv {
namespace {

TEST(FloatToStr, GeneralFormatUpTo15Digits) {
  struct Case { double v; const char* text; };
  const Case cases[] = {{1.5, "1.5"},     {0.1, "0.1"},        {1e20, "1E20"},     {0, "0"},
                        {-2.25, "-2.25"}, {1.5e-5, "1.5E-5"},  {0.0001, "0.0001"}, {100, "100"},
                        {123456789012345.0, "123456789012345"}, {1e15, "1E15"},    {1.0 / 3, "0.333333333333333"},
                        {0.1 + 0.2, "0.3"}, {2.5e-4, "0.00025"}, {123456789012345678.0, "1.23456789012346E17"},
                        {1.7976931348623157e308, "1.79769313486232E308"}, {5e-324, "4.94065645841247E-324"},
                        {-9.99999999999999e-5, "-9.99999999999999E-5"}, {0.999999999999999949, "1"}};
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;
}

// The general format's digits are the number rounded to the precision as
// printf's "%.*e" rounds it, trailing zeros dropped, whatever shortcut finds
// them: checked against printf for numbers of every size and form.
TEST(FloatToStr, DigitsAreThoseOfPrintfRounding) {
  const auto digitsOf = [](const std::string& AText) {
    std::string digits;
    for (char c : AText.substr(0, AText.find_first_of("eE")))
      if (c >= '0' && c <= '9') digits += c;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits;
  };
  uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    double v;
    switch (i % 4) {
      case 0: {  // any finite bit pattern
        const uint64_t bits = next();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        break;
      }
      case 1:  // cents
        v = double(int64_t(next() % 100000000)) / 100;
        break;
      case 2:  // a few decimals at any scale
        v = double(int64_t(next() % 100000)) * std::pow(10.0, int(next() % 40) - 20);
        break;
      default:  // sums that print with 17 digits
        v = double(next() % 1000) / 10 + 0.2;
        break;
    }
    for (int precision : {7, 15}) {
      char printed[64];
      std::snprintf(printed, sizeof printed, "%.*e", precision - 1, v);
      ASSERT_EQ(digitsOf(FloatToStrGeneral(v, precision)), digitsOf(printed)) << printed << " " << precision;
    }
  }
}

TEST(FormatFloat, SectionsThousandsAndLiterals) {
  struct Case { const char* fmt; double v; const char* text; };
  const Case cases[] = {
      {",0.00", 1234567.891, "1,234,567.89"},
      // Integer parts whose digit count is not a multiple of three.
      {",0.00", 15800, "15,800.00"},
      {"#,##0", 12345678, "12,345,678"},
      {"#,##0", 1234, "1,234"},
      {"#,##0", 123456, "123,456"},
      {"0.00", 2.675, "2.68"},
      {"0.##", 2.5, "2.5"},
      {"#,##0", 999.5, "1,000"},
      {"'$',0.00;('$',0.00)", -12.5, "($12.50)"},
      {"\xEF\xBF\xA5,0.00;\xEF\xBF\xA5-,0.00", -3, "\xEF\xBF\xA5-3.00"},
      {",0.00 'kg'", 5, "5.00 kg"},
      {"0.00", -0.001, "0.00"},
      {"0.00E+00", 12345, "1.23E+04"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.fmt, c.v), c.text) << c.fmt;
}

TEST(Dates, EncodeDecodeAndFormat) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 2, 28), 60);
  EXPECT_EQ(EncodeDate(2026, 12, 10), 46366);
  TDateTime v = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
  EXPECT_EQ(DateTimeToStr(v), "2024-02-29 13:05:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 1)), "2024-03-01");
  int y, m, d;
  DecodeDate(EncodeDate(1600, 3, 1), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 16000301);
  TDateTime parsed;
  ASSERT_TRUE(TryStrToDateTime("2024-02-29 13:05:09", parsed));
  EXPECT_DOUBLE_EQ(parsed, v);
  EXPECT_FALSE(TryStrToDateTime("2023-02-29", parsed));
}

// Every day of years 1 to 9999 decodes to the date that encodes to it, with
// a time of day or not, and the days run on without a gap; negative values
// count the day towards zero.
TEST(Dates, EveryDayDecodesToTheDateThatEncodesIt) {
  int y, m, d;
  int previous = 0;
  for (TDateTime day = EncodeDate(1, 1, 1); day <= EncodeDate(9999, 12, 31); day += 1) {
    // A time of day lies away from zero (-1.25 is 1899-12-29 06:00).
    DecodeDate(day + (int64_t(day) % 2 ? (day < 0 ? -0.75 : 0.75) : 0), y, m, d);
    TDateTime back;
    ASSERT_TRUE(TryEncodeDate(y, m, d, back)) << day;
    ASSERT_EQ(back, day) << y << "-" << m << "-" << d;
    const int key = y * 10000 + m * 100 + d;
    ASSERT_GT(key, previous);
    previous = key;
  }
  DecodeDate(-1.25, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
}

}  // namespace
}  // namespace kv
