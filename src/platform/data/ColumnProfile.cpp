// Value classification and field type choice for loaded columns.
#include "platform/data/ColumnProfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/system/CodePage.h"
#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Utf8.h"

namespace kv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from APos on; returns how many.
size_t Digits(std::string_view s, size_t& APos) {
  size_t start = APos;
  while (APos < s.size() && IsDigit(s[APos])) ++APos;
  return APos - start;
}

// "-?(0|[1-9][0-9]*)": the integer part of a canonical number.
bool CanonicalInteger(std::string_view s, size_t& APos) {
  // A leading minus is taken before the digits, so "-0" passes as an integer text with value 0,
  // while "-" alone and "-01" fail. APos is left after the digits either way, so ReadNumberText
  // can go on reading from there.
  if (APos < s.size() && s[APos] == '-') ++APos;
  size_t start = APos;
  size_t n = Digits(s, APos);
  return n > 0 && (n == 1 || s[start] != '0');
}

// Two or four digits at APos as a number.
int TwoDigits(std::string_view s, size_t APos) { return (s[APos] - '0') * 10 + (s[APos + 1] - '0'); }

// "yyyy-mm-dd" with digits in their places.
bool DateShape(std::string_view s) {
  // The size test comes first so the fixed index reads below stay inside s. Characters after the
  // tenth are not looked at, so ReadDateTimeText can use the same test on longer texts.
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!IsDigit(s[i])) return false;
  return true;
}

// The date-time value of a day (as EncodeDate gives it) from a closed
// formula, for the millions of dates a big file holds: days from 1970-01-01
// on the proleptic Gregorian calendar (H. Hinnant's days_from_civil), plus the
// 25,569 days from 1899-12-30.  False for a day that does not exist.
bool EncodeDay(int AYear, int AMonth, int ADay, TDateTime& AValue) {
  static const int MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Parts out of range fail. So do days past the month's end, with February given 29 days only in
  // leap years: divisible by 4, except centuries not divisible by 400.
  if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1) return false;
  const bool leap = AYear % 4 == 0 && (AYear % 100 != 0 || AYear % 400 == 0);
  if (ADay > MonthDays[AMonth - 1] + (AMonth == 2 && leap ? 1 : 0)) return false;
  // Months are counted from March so the leap day ends the year, and January and February belong
  // to the year before. For the first day of 1970: y is 1969, era 4, yearOfEra 369, dayOfYear 306
  // and dayOfEra 135080. Then 4 * 146097 + 135080 - 719468 is 0, so the value is 25569.
  const int y = AYear - (AMonth <= 2 ? 1 : 0);
  const int era = y / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (AMonth + (AMonth > 2 ? -3 : 9)) + 2) / 5 + ADay - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  AValue = static_cast<double>(int64_t(era) * 146097 + dayOfEra - 719468 + 25569);
  return true;
}

// "yyyy-mm-dd" naming a real day, the first ten characters of s.
bool ReadDate(std::string_view s, TDateTime& AValue) {
  // The year is built from two digit pairs, so a year written "0000" gives 0 and fails in
  // EncodeDay.
  return DateShape(s) && EncodeDay(TwoDigits(s, 0) * 100 + TwoDigits(s, 2), TwoDigits(s, 5), TwoDigits(s, 8), AValue);
}

bool IsDateText(std::string_view s) {
  TDateTime d;
  // Exactly ten characters, so a text with a time part is not a plain date.
  return s.size() == 10 && ReadDate(s, d);
}

// "hh:nn" or "hh:nn:ss" with an optional ".zzz", read as the date functions
// read it: the seconds with their fraction as one number, the milliseconds
// rounded from it.
bool ReadTime(std::string_view s, TDateTime& AValue) {
  // Every form starts with "hh:nn". Whatever follows must match exactly, so any extra trailing
  // character makes the whole text fail.
  if (s.size() < 5 || !IsDigit(s[0]) || !IsDigit(s[1]) || s[2] != ':' || !IsDigit(s[3]) || !IsDigit(s[4])) return false;
  const int h = TwoDigits(s, 0), mi = TwoDigits(s, 3);
  int sec = 0, ms = 0;
  size_t p = 5;
  if (p < s.size()) {
    // A seconds part needs ':' and two digits, so the text must be at least eight characters long.
    if (s[p] != ':' || p + 2 >= s.size() || !IsDigit(s[p + 1]) || !IsDigit(s[p + 2])) return false;
    p += 3;
    if (p < s.size()) {
      if (s[p] != '.') return false;
      ++p;
      // The fraction needs at least one digit and must end the text.
      if (Digits(s, p) == 0 || p != s.size()) return false;
      double fracSec = 0;
      // The seconds and their fraction are parsed as one number from index 6. "12:30:45.1234"
      // gives 45.1234, so sec is 45 and ms is lround(123.4) = 123.
      const char* first = s.data() + 6;
      if (std::from_chars(first, s.data() + s.size(), fracSec).ec != std::errc()) return false;
      sec = static_cast<int>(fracSec);
      ms = static_cast<int>(std::lround((fracSec - sec) * 1000));
      // A fraction that rounds up to a full second, such as 45.9996, would give 1000 ms. It is
      // held at 999 so the seconds stay as written.
      if (ms > 999) ms = 999;
    } else {
      sec = TwoDigits(s, 6);
    }
  }
  // The range checks come after parsing, since the seconds are only known then. Hour 24, minute 60
  // and second 60 are all refused.
  if (h > 23 || mi > 59 || sec > 59) return false;
  AValue = EncodeTime(h, mi, sec, ms);
  return true;
}

bool IsTimeText(std::string_view s) {
  TDateTime t;
  return ReadTime(s, t);
}

bool IsDateTimeText(std::string_view s) {
  TDateTime v;
  return ReadDateTimeText(s, v);
}

// Digits after the decimal point of a number text (before any exponent).
size_t DecimalsOf(std::string_view s) {
  // Only the first '.' counts, and the digit run after it stops at an exponent. So "1.250E3" has 3
  // decimals and "12" has none.
  size_t dot = s.find('.');
  if (dot == std::string_view::npos) return 0;
  size_t p = dot + 1;
  return Digits(s, p);
}

size_t Utf8Chars(std::string_view s) { return Utf8Length(s); }

// "true" / "false" in any case: 1; the other words a declared Boolean
// column accepts ("T", "F", "Y", "N", "Yes", "No"): 2; otherwise 0.
int BooleanWord(std::string_view s) {
  // Words longer than five characters are refused first, which also keeps the copy inside the
  // five-byte buffer. Only ASCII a-z are upper-cased.
  if (s.empty() || s.size() > 5) return 0;
  char upper[5];
  for (size_t i = 0; i < s.size(); ++i) upper[i] = s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 32) : s[i];
  const std::string_view u(upper, s.size());
  if (u == "TRUE" || u == "FALSE") return 1;
  if (u == "T" || u == "F" || u == "Y" || u == "N" || u == "YES" || u == "NO") return 2;
  return 0;
}

}  // namespace

bool ReadIntegerText(std::string_view AText, int64_t& AValue) {
  size_t p = 0;
  // The whole text must be the canonical form, so "+5", "007" and " 5" are not integer texts.
  if (!CanonicalInteger(AText, p) || p != AText.size()) return false;
  const bool negative = AText[0] == '-';
  // The 64-bit range: up to 2^63 - 1, or 2^63 below zero.
  const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  uint64_t v = 0;
  for (size_t i = negative ? 1 : 0; i < AText.size(); ++i) {
    const uint64_t digit = static_cast<uint64_t>(AText[i] - '0');
    // Overflow is caught before the multiply. For "9223372036854775808" the last step has v
    // 922337203685477580 and digit 8; (2^63 - 1 - 8) / 10 is 922337203685477579, so the text
    // fails. With a leading minus the limit is one higher, and the same digits pass as the
    // smallest 64-bit value.
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // The negation is done in unsigned arithmetic because 2^63 has no positive int64.
  AValue = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

bool ReadNumberText(std::string_view AText, double& AValue) {
  size_t p = 0;
  // The grammar is checked in full before any conversion, so forms a converter might take, such as
  // "1.", ".5" or "inf", are refused here.
  if (!CanonicalInteger(AText, p)) return false;
  if (p < AText.size() && AText[p] == '.') {
    ++p;
    if (Digits(AText, p) == 0) return false;
  }
  if (p < AText.size() && (AText[p] == 'e' || AText[p] == 'E')) {
    ++p;
    if (p < AText.size() && (AText[p] == '+' || AText[p] == '-')) ++p;
    if (Digits(AText, p) == 0) return false;
  }
  if (p != AText.size()) return false;
  // The common case directly; texts at the ends of the double range (and a
  // decimal separator that is one of the number's own characters) the way
  // the float field reads them.
  const char separator = FormatSettings().DecimalSeparator;
  double d = 0;
  const std::from_chars_result r = std::from_chars(AText.data(), AText.data() + AText.size(), d);
  const bool plain = separator == '.' || AText.find(separator) == std::string_view::npos;
  // from_chars alone is used when it reads the whole text and the locale separator does not occur
  // in it. A range error, a partial read or a separator found in the text sends the text to
  // TryStrToFloat.
  if (!plain || r.ec != std::errc() || r.ptr != AText.data() + AText.size()) {
    if (!TryStrToFloat(AText, d)) return false;
  }
  // An infinite result is refused whichever way the text was converted.
  if (!std::isfinite(d)) return false;
  AValue = d;
  return true;
}

bool ReadDateTimeText(std::string_view AText, TDateTime& AValue) {
  TDateTime date, time;
  // The date comes from the first ten characters. A date with nothing after it is a date-time at
  // midnight.
  if (AText.size() < 10 || !ReadDate(AText, date)) return false;
  if (AText.size() == 10) {
    AValue = date;
    return true;
  }
  // A separator with nothing after it (eleven characters) is refused, and the time must take all
  // of the rest of the text.
  if (AText.size() <= 11 || (AText[10] != ' ' && AText[10] != 'T') || !ReadTime(AText.substr(11), time)) return false;
  AValue = date + time;
  return true;
}

void TColumnProfile::CountInteger(int64_t AValue) {
  // The first integer sets both bounds. The fields start at zero and would otherwise pull the
  // minimum or maximum toward 0.
  if (FIntegers == 0) FMin = FMax = AValue;
  FMin = std::min(FMin, AValue);
  FMax = std::max(FMax, AValue);
  ++FIntegers;
  // Every integer also counts as a number with no decimals, so a column of all integers is also a
  // column of all numbers.
  CountNumber(static_cast<double>(AValue), 0);
}

void TColumnProfile::CountNumber(double AValue, size_t ADecimals) {
  ++FNumbers;
  FMaxAbs = std::max(FMaxAbs, std::fabs(AValue));
  FMaxDecimals = std::max(FMaxDecimals, ADecimals);
}

void TColumnProfile::Measure(size_t ABytes, size_t AChars) {
  FMaxBytes = std::max(FMaxBytes, ABytes);
  FMaxChars = std::max(FMaxChars, AChars);
}

void TColumnProfile::AddInteger(int64_t AValue) {
  ++FNonNull;
  CountInteger(AValue);
  // 0 and 1 count toward a declared Boolean column but not toward a guessed one, which needs
  // Boolean words.
  if (AValue == 0 || AValue == 1) ++FBooleans;
  // The decimal text is ASCII, so its length serves as both the byte count and the character
  // count.
  size_t len = IntToStr(AValue).size();
  Measure(len, len);
}

void TColumnProfile::AddFloat(double AValue) {
  ++FNonNull;
  std::string text = FloatToStr(AValue);
  // Non-finite values are not counted as numbers, so one NaN or infinity keeps the column from
  // resolving to a numeric type. The decimals are read from FloatToStr's text.
  if (std::isfinite(AValue)) CountNumber(AValue, DecimalsOf(text));
  Measure(text.size(), text.size());
}

void TColumnProfile::AddText(std::string_view AText) {
  ++FNonNull;
  FTextBytes += AText.size();
  // Numbers, dates and times start with a digit (or a minus sign).
  const char first = AText.empty() ? ' ' : AText[0];
  if (IsDigit(first) || first == '-') {
    int64_t v;
    // A canonical integer is finished here. It cannot also be a date, a time or a Boolean word, so
    // the rest is skipped.
    if (ReadIntegerText(AText, v)) {
      CountInteger(v);
      if (v == 0 || v == 1) ++FBooleans;
      Measure(AText.size(), AText.size());
      return;
    }
    double d;
    // A non-canonical number such as "1.50" still counts, with 2 decimals. A text that fails is
    // just not a number and may still be a date.
    if (ReadNumberText(AText, d)) CountNumber(d, DecimalsOf(AText));
    // Dates and times must start with a digit, so a leading minus ends the checks here.
    if (IsDigit(first)) {
      // A date is a date-time too; the time forms differ from both at the third character.
      if (IsDateText(AText)) {
        ++FDates;
        ++FDateTimes;
      } else if (IsDateTimeText(AText)) {
        ++FDateTimes;
      } else if (IsTimeText(AText)) {
        ++FTimes;
      }
    }
  }
  switch (BooleanWord(AText)) {
    case 1:
      ++FBoolWords;
      ++FBooleans;
      break;
    case 2:
      ++FBooleans;  // accepted by a declared Boolean column, not guessed as one
      break;
    default:
      break;
  }
  // Seven-bit text has equal byte and character counts. Other text is measured in bytes of the
  // system code page, the unit of string sizes, and in characters as Utf8Length counts them.
  if (IsSevenBit(AText))
    Measure(AText.size(), AText.size());
  else
    Measure(EncodedLength(AText, SystemCodePage()), Utf8Chars(AText));
}

// The blob's size in bytes serves as both lengths. Any blob makes a guessed column a blob column.
void TColumnProfile::AddBlob(size_t ASize) {
  ++FNonNull;
  ++FBlobs;
  Measure(ASize, ASize);
}

// At least 1, so a column of empty texts still gets a usable string size.
int TColumnProfile::TextSize() const { return static_cast<int>(std::max<size_t>(FMaxBytes, 1)); }

TFieldType TColumnProfile::IntegerKind(TFieldType AAtLeast) const {
  // With no integers at all (an all-null column) the requested kind is kept.
  if (FIntegers == 0) return AAtLeast;
  // AAtLeast is a floor: a narrow kind is kept only when the range fits it; otherwise the next
  // wider one is tried. A declared ftSmallint holding 40000 becomes ftInteger, not ftWord, because
  // ftWord is only kept when it was asked for.
  if (AAtLeast == ftSmallint && FMin >= -32768 && FMax <= 32767) return ftSmallint;
  if (AAtLeast == ftWord && FMin >= 0 && FMax <= 65535) return ftWord;
  // ftLargeint is never narrowed, and ftAutoInc stays ftAutoInc while the values fit 32 bits.
  if (AAtLeast != ftLargeint && FMin >= INT32_MIN && FMax <= INT32_MAX)
    return AAtLeast == ftAutoInc ? ftAutoInc : ftInteger;
  return ftLargeint;
}

TFieldType TColumnProfile::FromValues(int& ASize) const {
  ASize = 0;
  // A column with only nulls becomes a one-byte string.
  if (FNonNull == 0) {
    ASize = 1;
    return ftString;
  }
  // The order decides mixed columns: any blob first, then Boolean words, integers, numbers, dates
  // and date-times. Only "true"/"false" are guessed as Boolean, and time texts are never guessed,
  // so such columns fall to text.
  if (FBlobs > 0) return ftBlob;
  if (FBoolWords == FNonNull) return ftBoolean;
  if (AllIntegers()) return IntegerKind(ftInteger);
  if (AllNumbers()) return ftFloat;
  if (FDates == FNonNull) return ftDate;
  if (FDateTimes == FNonNull) return ftDateTime;
  // Text longer than MaxStringFieldSize bytes becomes a memo, with size 0.
  if (FMaxBytes > MaxStringFieldSize) return ftMemo;
  ASize = TextSize();
  return ftString;
}

TFieldType TColumnProfile::Resolve(TFieldType ADeclared, int ADeclaredSize, int& ASize) const {
  // The declared size is the first answer. A case that falls back to FromValues has the size reset
  // there.
  ASize = ADeclaredSize;
  switch (ADeclared) {
    case ftBoolean:
      // 0/1 integers and all the Boolean words fit a declared Boolean; any other value makes the
      // column fall through.
      if (FBooleans == FNonNull) return ftBoolean;
      break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
      // Integer kinds carry no size. Values with fractions widen to float rather than to text.
      ASize = 0;
      if (AllIntegers()) return IntegerKind(ADeclared);
      if (AllNumbers()) return ftFloat;
      break;
    case ftBCD:
      // A BCD field holds four decimals within the Currency range; more
      // decimals or larger values need the decimal-text field.
      if (AllNumbers() && FMaxDecimals <= 4 && FMaxAbs < 9.2e14) return ftBCD;
      if (AllNumbers()) {
        // The decimal-text field gets at least the declared decimals, widened to the most seen:
        // declared 2 with a value of 6 decimals gives 6.
        ASize = std::max(ADeclaredSize, static_cast<int>(FMaxDecimals));
        return ftFMTBcd;
      }
      break;
    case ftFloat:
    case ftCurrency:
    case ftFMTBcd:
      if (AllNumbers()) return ADeclared;
      break;
    case ftDate:
      // A declared date column whose values carry times widens to date-time, so the times are
      // kept.
      if (FDates == FNonNull) return ftDate;
      if (FDateTimes == FNonNull) return ftDateTime;
      break;
    case ftDateTime:
    case ftTimeStamp:
      if (FDateTimes == FNonNull) return ADeclared;
      break;
    case ftTime:
      if (FTimes == FNonNull) return ftTime;
      break;
    case ftString:
    case ftFixedChar:
      if (FMaxBytes > MaxStringFieldSize) return ftMemo;
      // Sizes only grow: a declared size of 10 holding a 14-byte value gives 14.
      ASize = std::max(ADeclaredSize, TextSize());
      return ADeclared;
    case ftWideString:
      if (FMaxBytes > MaxStringFieldSize) return ftMemo;
      // Wide strings are sized in characters, with at least 1.
      ASize = std::max({ADeclaredSize, static_cast<int>(FMaxChars), 1});
      return ftWideString;
    case ftGuid:
      // 38 is the size FieldTypeOfDeclaration gives a GUID column. Longer texts or any blob fall
      // back to guessing.
      if (FMaxChars <= 38 && FBlobs == 0) return ftGuid;
      break;
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftGraphic:
      // Memo and binary declarations take any value, so they are kept as declared.
      return ADeclared;
    default:
      break;
  }
  // Every declaration the values do not fit ends here, and so does ftUnknown.
  return FromValues(ASize);
}

TFieldType FieldTypeOfDeclaration(std::string_view ADeclared, int& ASize) {
  ASize = 0;
  // Matching is done on the trimmed, ASCII upper-cased text, so letter case in the declaration
  // does not matter.
  std::string decl = UpperCaseAscii(Trim(ADeclared));
  std::string name = decl;
  std::vector<int> params;
  size_t open = decl.find('(');
  if (open != std::string::npos) {
    name = Trim(decl.substr(0, open));
    size_t close = decl.find(')', open);
    // A missing ')' takes the rest of the text as the parameter list.
    std::string inner = decl.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    size_t start = 0;
    while (start <= inner.size()) {
      size_t comma = inner.find(',', start);
      int64_t v;
      // Each comma-separated parameter is kept only when it reads as an integer from 0 to 99999;
      // the others are dropped.
      if (TryStrToInt64(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start), v) &&
          v >= 0 && v < 100000)
        params.push_back(static_cast<int>(v));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (name == n) return true;
    return false;
  };
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  int first = params.empty() ? 0 : params[0];
  // A declaration that is only parameters, such as "(10)", has an empty name.
  if (name.empty()) return ftUnknown;
  if (is({"BOOLEAN", "BOOL", "BIT", "LOGICAL"})) return ftBoolean;
  if (is({"SMALLINT", "INT2", "TINYINT"})) return ftSmallint;
  if (is({"BIGINT", "INT8", "UNSIGNED BIG INT"})) return ftLargeint;
  if (is({"MONEY", "CURRENCY", "SMALLMONEY"})) return ftCurrency;
  // Precision up to 18 with at most 4 decimals fits a BCD field. "DECIMAL(12,2)" gives ftBCD with
  // size 2, "DECIMAL(20,2)" gives ftFMTBcd with size 2, and a bare "DECIMAL" gives ftFloat.
  if (is({"DECIMAL", "NUMERIC", "NUMBER"})) {
    if (params.empty()) return ftFloat;
    int precision = params[0];
    ASize = params.size() > 1 ? params[1] : 0;
    return precision <= 18 && ASize <= 4 ? ftBCD : ftFMTBcd;
  }
  if (is({"DATE"})) return ftDate;
  if (is({"TIME"})) return ftTime;
  if (is({"DATETIME", "TIMESTAMP", "SMALLDATETIME", "DATETIME2"})) return ftDateTime;
  if (is({"GUID", "UUID", "UNIQUEIDENTIFIER"})) {
    ASize = 38;
    return ftGuid;
  }
  if (is({"MEMO", "LONGTEXT", "MEDIUMTEXT", "NTEXT", "CLOB", "NOTE", "LONGVARCHAR"})) return ftMemo;
  if (is({"IMAGE", "GRAPHIC", "PICTURE"})) return ftGraphic;
  if (is({"NCHAR", "NVARCHAR", "NATIONAL CHAR", "NATIONAL CHARACTER", "NATIONAL VARCHAR", "NATIVE CHARACTER",
          "NATIONAL CHARACTER VARYING", "NVARCHAR2"})) {
    ASize = first;
    return ftWideString;
  }
  if (is({"CHAR", "CHARACTER", "VARCHAR", "VARYING CHARACTER", "CHARACTER VARYING", "VARCHAR2", "STRING", "TEXT"})) {
    ASize = first;
    return ftString;
  }
  // The remaining declarations by the database's own affinity rules.
  if (has("INT")) return ftInteger;
  if (has("CHAR") || has("CLOB") || has("TEXT")) {
    ASize = first;
    return ftString;
  }
  if (has("BLOB") || has("BINARY")) return ftBlob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return ftFloat;
  return ftUnknown;
}

}  // namespace kv
