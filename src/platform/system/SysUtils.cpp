// Number and date conversions after the class library's rules.
#include "platform/system/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "platform/system/Exceptions.h"

namespace kv {

TFormatSettings& FormatSettings() {
  // A function-local static gives one settings object for the process, built on first use. The
  // formatters here read it on each call, so a change applies to every later call.
  static TFormatSettings settings;
  return settings;
}

namespace {

// Decimal digits of |AValue| with 15 significant digits: digits (no leading
// zeros unless the value is zero) and the decimal exponent such that the
// value is 0.d1d2d3... x 10^exp.
struct TDecimal {
  // Trailing zeros are trimmed, except for a lone "0". For 123.45 the digits are "12345" with
  // Exponent 3, that is 0.12345 x 10^3.
  std::string Digits;
  int Exponent = 0;
  bool Negative = false;
};

TDecimal ToDecimal(double AValue, int APrecision) {
  TDecimal d;
  // The != 0 test keeps -0.0 from being marked negative.
  d.Negative = std::signbit(AValue) && AValue != 0;
  double v = std::fabs(AValue);
  if (v == 0) {
    d.Digits.assign(1, '0');  // (assign from a literal trips a GCC 12 -Wrestrict false positive)
    d.Exponent = 1;
    return d;
  }
  // Scientific form d.ddddde[+-]xx, rounded as printf's "%.*e" rounds.  The
  // shortest form that reads back as the same number is much quicker to
  // find; where it has no more than APrecision (at most 15) digits it is
  // that rounding too: a normal number lies within half a unit in the last
  // place of it (2^-53 of the number), far less than half a unit in the
  // APrecision-th digit.  Subnormal numbers have fewer bits: not so.
  char buf[64];
  // Without a precision, to_chars gives the shortest form that reads back as v. For 0.00125 that
  // is "1.25e-03".
  const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
  const char* exponent = std::find(static_cast<const char*>(buf), end, 'e');
  // The count is the mantissa digits less the '.', which exists only when there are two or more
  // digits. "1.25e-03" gives 4 - 1 = 3 and "5e+00" gives 1.
  const ptrdiff_t shortestDigits = exponent - buf - (exponent - buf > 1 ? 1 : 0);
  // The precision argument is digits after the point, hence APrecision - 1. 0.1 + 0.2 has the
  // 17-digit shortest form 3.0000000000000004e-01. It is redone as "3.00000000000000e-01", which
  // becomes Digits "3" once trailing zeros are trimmed.
  if (APrecision > 15 || shortestDigits > APrecision || v < std::numeric_limits<double>::min())
    end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, APrecision - 1).ptr;
  const char* e = std::find(static_cast<const char*>(buf), end, 'e');
  for (const char* p = buf; p < e; ++p)
    if (*p != '.') d.Digits.push_back(*p);
  int exp10 = 0;
  // from_chars does not accept '+', so parsing starts past the sign character and the sign is
  // applied on the next line.
  std::from_chars(e + 2, end, exp10);
  if (e[1] == '-') exp10 = -exp10;
  while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
  // Adding 1 turns d.ddd x 10^exp10 into 0.dddd x 10^Exponent. For "1.25e-03", exp10 is -3 and
  // Exponent is -2.
  d.Exponent = exp10 + 1;
  return d;
}

// Rounds a 15-digit decimal to ADecimals places after the point (half away
// from zero); returns integer digits and fraction digits.
void RoundFixed(const TDecimal& d, int ADecimals, std::string& AInt, std::string& AFrac) {
  // Build the full digit string with the decimal point at Exponent.
  std::string digits = d.Digits;
  // For Digits "125", Exponent -2 and ADecimals 4, the digits become "00125" with pointPos 0 and
  // keep 4. Digit 4 is '5', so "0012" rounds up to "0013": AInt is "" and AFrac is "0013", giving
  // 0.0013.
  int pointPos = d.Exponent;  // digits before the point
  if (pointPos < 0) {
    digits.insert(0, static_cast<size_t>(-pointPos), '0');
    pointPos = 0;
  }
  if (static_cast<int>(digits.size()) < pointPos) digits.append(static_cast<size_t>(pointPos) - digits.size(), '0');
  int keep = pointPos + ADecimals;
  if (static_cast<int>(digits.size()) < keep) digits.append(static_cast<size_t>(keep) - digits.size(), '0');
  // Only the first dropped digit decides. The digits are already a rounded decimal, so this is
  // half away from zero on that decimal.
  bool roundUp = static_cast<int>(digits.size()) > keep && digits[static_cast<size_t>(keep)] >= '5';
  digits.resize(static_cast<size_t>(keep));
  if (roundUp) {
    int i = keep - 1;
    while (i >= 0) {
      if (digits[static_cast<size_t>(i)] == '9') {
        digits[static_cast<size_t>(i)] = '0';
        --i;
      } else {
        ++digits[static_cast<size_t>(i)];
        break;
      }
    }
    // A carry out of every digit adds a leading 1 and moves the point. 9.99 to one place gives
    // "99", which becomes "00", then "100" with pointPos 2: AInt "10" and AFrac "0".
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      ++pointPos;
    }
  }
  AInt = digits.substr(0, static_cast<size_t>(pointPos));
  AFrac = digits.substr(static_cast<size_t>(pointPos));
  size_t nz = AInt.find_first_not_of('0');
  // An all-zero integer part leaves AInt empty. FormatSection then pads it to the section's
  // IntZeros.
  AInt = nz == std::string::npos ? std::string() : AInt.substr(nz);
}

}  // namespace

std::string FloatToStrGeneral(double AValue, int APrecision) {
  if (std::isnan(AValue)) return "NAN";
  if (std::isinf(AValue)) return AValue > 0 ? "INF" : "-INF";
  TDecimal d = ToDecimal(AValue, APrecision);
  std::string out = d.Negative ? "-" : "";
  const char sep = FormatSettings().DecimalSeparator;
  // Both 0 and -0.0 reach here with Digits "0" and return "0" with no sign.
  if (d.Digits == "0") return "0";
  if (d.Exponent > APrecision || d.Exponent < -3) {
    // Scientific: d.dddE[-]x
    out.push_back(d.Digits[0]);
    if (d.Digits.size() > 1) {
      out.push_back(sep);
      out.append(d.Digits.substr(1));
    }
    out.push_back('E');
    out.append(std::to_string(d.Exponent - 1));
    return out;
  }
  if (d.Exponent <= 0) {
    out.push_back('0');
    out.push_back(sep);
    out.append(static_cast<size_t>(-d.Exponent), '0');
    out.append(d.Digits);
    return out;
  }
  // When there are fewer digits than integer places, zeros are appended: 1500 has Digits "15" and
  // Exponent 4, giving "1500".
  if (static_cast<int>(d.Digits.size()) <= d.Exponent) {
    out.append(d.Digits);
    out.append(static_cast<size_t>(d.Exponent) - d.Digits.size(), '0');
    return out;
  }
  out.append(d.Digits.substr(0, static_cast<size_t>(d.Exponent)));
  out.push_back(sep);
  out.append(d.Digits.substr(static_cast<size_t>(d.Exponent)));
  return out;
}

std::string FloatToStr(double AValue) { return FloatToStrGeneral(AValue, 15); }

namespace {

// A FormatFloat format quotes literal text between double or single quotes.
// For the quote mark at AAt: the index after its closing mark (the end of
// the text when it is never closed).
size_t QuotedEnd(std::string_view AFormat, size_t AAt) {
  // The closing mark must be the same kind as the opening one, so a ' inside "..." stays literal
  // text.
  const size_t close = AFormat.find(AFormat[AAt], AAt + 1);
  return close == std::string_view::npos ? AFormat.size() : close + 1;
}

bool IsQuoteMark(char c) { return c == '"' || c == '\''; }

// Splits a FormatFloat format into its ";" sections; quoted text stays as
// it is, quote marks included.
std::vector<std::string> SplitSections(std::string_view f) {
  // Output starts with one empty section, so an empty format still yields one section. For
  // #,##0;(#,##0);"zero" the result is three sections; a ';' inside quotes does not split.
  std::vector<std::string> out(1);
  for (size_t i = 0; i < f.size();) {
    if (IsQuoteMark(f[i])) {
      const size_t end = QuotedEnd(f, i);
      out.back().append(f.substr(i, end - i));
      i = end;
    } else {
      if (f[i] == ';')
        out.emplace_back();
      else
        out.back().push_back(f[i]);
      ++i;
    }
  }
  return out;
}

// The text of a stretch of a section with the quote marks taken out.
std::string LiteralText(std::string_view ASection) {
  std::string out;
  for (size_t i = 0; i < ASection.size();) {
    if (IsQuoteMark(ASection[i])) {
      const size_t end = QuotedEnd(ASection, i);
      const size_t close = end - 1;
      // An unclosed quote runs to the end, with no closing mark to drop.
      const bool closed = close > i && close < ASection.size() && ASection[close] == ASection[i];
      out.append(ASection.substr(i + 1, (closed ? close : end) - i - 1));
      i = end;
    } else {
      out.push_back(ASection[i++]);
    }
  }
  return out;
}

// Where a section's number part lies: from the first unquoted placeholder
// ("0", "#", ".", ",") to the last one or to the end of an exponent
// ("E+00"); AFirst is npos when the section has none.
void FindNumberPart(const std::string& sec, size_t& AFirst, size_t& ALast) {
  AFirst = ALast = std::string::npos;
  for (size_t i = 0; i < sec.size(); ++i) {
    const char c = sec[i];
    if (IsQuoteMark(c)) {
      // Quoted text is skipped, so a '0' or '#' inside quotes is literal and not a placeholder.
      i = QuotedEnd(sec, i) - 1;
    } else if (c == '0' || c == '#' || c == '.' || c == ',') {
      if (AFirst == std::string::npos) AFirst = i;
      ALast = i;
    } else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-') &&
               AFirst != std::string::npos) {
      size_t j = i + 2;
      while (j < sec.size() && sec[j] == '0') ++j;
      ALast = j - 1;
      i = j - 1;
    }
  }
}

// What the number part asks for.
struct TDigitPlaces {
  bool Thousands = false, Sci = false, SciPlus = false;
  int IntZeros = 0, FracZeros = 0, FracHashes = 0, ExpZeros = 0;
};

TDigitPlaces ReadDigitPlaces(std::string_view body) {
  TDigitPlaces d;
  bool point = false;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // Reading stops at the exponent. A ',' counts only before the '.'. An integer '#' counts
    // nothing, because all integer digits are printed anyway.
    if ((c == 'E' || c == 'e') && i + 1 < body.size()) {
      d.Sci = true;
      d.SciPlus = body[i + 1] == '+';
      for (size_t j = i + 2; j < body.size() && body[j] == '0'; ++j) ++d.ExpZeros;
      break;
    }
    if (c == '.') {
      point = true;
    } else if (c == ',') {
      if (!point) d.Thousands = true;
    } else if (c == '0') {
      if (point)
        ++d.FracZeros;
      else
        ++d.IntZeros;
    } else if (c == '#') {
      if (point) ++d.FracHashes;
    }
  }
  return d;
}

// For "#,##0.00" and 1234.567: IntZeros is 1, FracZeros 2 and Thousands true. RoundFixed gives ip
// "1234" and fp "57", grouping gives "1,234", and the result is "1,234.57" with the separators
// from FormatSettings.
std::string FormatSection(const std::string& sec, double AValue, bool AWithMinus) {
  // A literal prefix up to the number part, a literal suffix after it.
  size_t first, last;
  FindNumberPart(sec, first, last);
  if (first == std::string::npos) return LiteralText(sec);
  std::string prefix = LiteralText(std::string_view(sec).substr(0, first));
  std::string suffix = LiteralText(std::string_view(sec).substr(last + 1));
  const TDigitPlaces places = ReadDigitPlaces(std::string_view(sec).substr(first, last - first + 1));
  const bool thousands = places.Thousands, sci = places.Sci, sciPlus = places.SciPlus;
  const int intZeros = places.IntZeros, fracZeros = places.FracZeros, fracHashes = places.FracHashes,
            expZeros = places.ExpZeros;

  const TFormatSettings& fs = FormatSettings();
  double v = std::fabs(AValue);
  std::string ip, fp;
  int expValue = 0;
  if (sci) {
    if (v != 0) {
      // The scaling leaves as many integer digits as the format has zeros. 12345 with "0.00E+00"
      // gives expValue 4, v 1.2345 and "1.23E+04". With "00.0E+0", IntZeros 2 gives expValue 3, v
      // 12.345 and "12.3E+3".
      expValue = static_cast<int>(std::floor(std::log10(v)));
      int intDigits = intZeros > 0 ? intZeros : 1;
      expValue -= intDigits - 1;
      v /= std::pow(10.0, expValue);
    }
  }
  TDecimal d = ToDecimal(v, 15);
  RoundFixed(d, fracZeros + fracHashes, ip, fp);
  // Trim optional fraction digits.
  while (static_cast<int>(fp.size()) > fracZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
  if (static_cast<int>(ip.size()) < intZeros) ip.insert(0, static_cast<size_t>(intZeros) - ip.size(), '0');
  // isZero is computed before grouping adds separators. It suppresses the minus for values that
  // round to zero: -0.001 with "0.00" gives "0.00".
  bool isZero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
  if (thousands && ip.size() > 3) {
    std::string grouped;
    // For ip "1234567", lead is 1, so separators go before index 1 and index 4: "1,234,567". With
    // lead 0, "123456" gets one before index 3.
    size_t lead = ip.size() % 3;
    for (size_t i = 0; i < ip.size(); ++i) {
      if (i != 0 && (i + 3 - lead) % 3 == 0) grouped.push_back(fs.ThousandSeparator);
      grouped.push_back(ip[i]);
    }
    ip = grouped;
  }
  std::string num = ip;
  if (!fp.empty()) {
    num.push_back(fs.DecimalSeparator);
    num += fp;
  }
  if (sci) {
    num.push_back('E');
    if (expValue < 0)
      num.push_back('-');
    else if (sciPlus)
      num.push_back('+');
    std::string e = std::to_string(std::abs(expValue));
    if (static_cast<int>(e.size()) < expZeros) e.insert(0, static_cast<size_t>(expZeros) - e.size(), '0');
    num += e;
  }
  // The negative section is formatted with AWithMinus false, because its own text shows the sign.
  std::string sign = (AWithMinus && AValue < 0 && !isZero) ? "-" : "";
  return sign + prefix + num + suffix;
}

}  // namespace

namespace {

const char* const kPositiveCurrencyLayouts[] = {"$n", "n$", "$ n", "n $"};
const char* const kNegativeCurrencyLayouts[] = {"($n)", "-$n",  "$-n",  "$n-",  "(n$)", "-n$",  "n-$",   "n$-",
                                                "-n $", "-$ n", "n $-", "$ n-", "$ -n", "n- $", "($ n)", "(n $)"};

}  // namespace

// Forms out of range give nullptr, which callers must check before ApplyCurrencyLayout.
const char* PositiveCurrencyLayout(int AForm) {
  return AForm >= 0 && AForm < 4 ? kPositiveCurrencyLayouts[AForm] : nullptr;
}

const char* NegativeCurrencyLayout(int AForm) {
  return AForm >= 0 && AForm < 16 ? kNegativeCurrencyLayouts[AForm] : nullptr;
}

// Each '$' in the layout becomes ASymbol and each 'n' becomes AAmount; other characters are
// copied. With layout "($ n)", symbol "kr" and amount "1.50", the result is "(kr 1.50)". The
// inserted text is not rescanned.
std::string ApplyCurrencyLayout(std::string_view ALayout, std::string_view ASymbol, std::string_view AAmount) {
  std::string result;
  for (char c : ALayout) {
    if (c == '$')
      result += ASymbol;
    else if (c == 'n')
      result += AAmount;
    else
      result += c;
  }
  return result;
}

std::string FormatFloat(std::string_view AFormat, double AValue) {
  if (AFormat.empty()) return FloatToStr(AValue);
  std::vector<std::string> sections = SplitSections(AFormat);
  // The third section is used only for an exact zero. A value that merely rounds to zero takes the
  // first or second section.
  if (AValue == 0 && sections.size() >= 3 && !sections[2].empty()) return FormatSection(sections[2], 0, false);
  // For "0;(0)" and -5, the second section gives "(5)". An empty second section falls through to
  // the first, which then prints its own minus.
  if (AValue < 0 && sections.size() >= 2 && !sections[1].empty()) return FormatSection(sections[1], AValue, false);
  return FormatSection(sections[0], AValue, true);
}

std::string IntToStr(int64_t AValue) { return std::to_string(AValue); }

bool TryStrToInt64(std::string_view AText, int64_t& AValue) {
  std::string s = Trim(AText);
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // The text is trimmed first, and strtoll takes an optional sign and base-10 digits. Overflow
  // sets ERANGE, and any character left after the number also returns false.
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  AValue = v;
  return true;
}

int64_t StrToInt64(std::string_view AText) {
  int64_t v;
  if (!TryStrToInt64(AText, v)) throw EConvertError("'" + std::string(AText) + "' is not a valid integer value");
  return v;
}

bool TryStrToFloat(std::string_view AText, double& AValue) {
  std::string s = Trim(AText);
  if (s.empty()) return false;
  for (char& c : s)
    if (c == FormatSettings().DecimalSeparator) c = '.';
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end != '\0') return false;
  // The hex test runs after strtod has consumed the whole text. strtod's inf and nan spellings
  // contain none of these letters and pass.
  if (s.find_first_of("xXpP") != std::string::npos) return false;  // no hex floats
  AValue = v;
  return true;
}

double StrToFloat(std::string_view AText) {
  double v;
  if (!TryStrToFloat(AText, v)) throw EConvertError("'" + std::string(AText) + "' is not a valid floating point value");
  return v;
}

bool IsLeapYear(int y) { return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0); }

namespace {
const int DaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Days from 0001-01-01 (day 1) in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int y, int m, int d) {
  int64_t days = 0;
  int64_t yy = y - 1;
  // Counts the days in the years before y. 1900-01-01 gives 1899*365 + 474 - 18 + 4 + 1 = 693596.
  days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  for (int i = 0; i < m - 1; ++i) days += DaysInMonth[IsLeapYear(y)][i];
  return days + d;
}
const int64_t DateDelta = 693594;  // days from 0001-01-01 to 1899-12-31
}  // namespace

bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& AValue) {
  if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 ||
      ADay > DaysInMonth[IsLeapYear(AYear)][AMonth - 1])
    return false;
  // Subtracting DateDelta makes 1900-01-01 encode as 693596 - 693594 = 2.
  AValue = static_cast<double>(DaysFromCivil(AYear, AMonth, ADay) - DateDelta);
  return true;
}

TDateTime EncodeDate(int AYear, int AMonth, int ADay) {
  TDateTime v;
  if (!TryEncodeDate(AYear, AMonth, ADay, v)) throw EConvertError("Invalid argument to date encode");
  return v;
}

TDateTime EncodeTime(int AHour, int AMin, int ASec, int AMSec) {
  if (AHour < 0 || AHour > 23 || AMin < 0 || AMin > 59 || ASec < 0 || ASec > 59 || AMSec < 0 || AMSec > 999)
    throw EConvertError("Invalid argument to time encode");
  // The result is the fraction of a day: 12:00 gives 0.5.
  return (AHour * 3600000.0 + AMin * 60000.0 + ASec * 1000.0 + AMSec) / 86400000.0;
}

void DecodeDate(TDateTime AValue, int& AYear, int& AMonth, int& ADay) {
  // trunc drops the time toward zero, so a negative value's time part does not move its day.
  int64_t n = static_cast<int64_t>(std::trunc(AValue)) + DateDelta;  // day number from 0001-01-01 = 1
  if (n >= 1 && n <= 3652059) {
    // Years 1 to 9999 without a loop: days counted from 0000-03-01, so that
    // the leap day ends the counted year (H. Hinnant's civil_from_days).
    const int64_t z = n + 305;  // 0000-03-01 is day -305
    // 146097 is the number of days in a 400-year cycle. For n = 1: z = 306, doe 306, yoe 0, doy
    // 306 and mp 10. That gives day 1, month 1 and year 0 + 1 = 1, which is 0001-01-01.
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    ADay = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    AMonth = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    AYear = static_cast<int>(yoe + era * 400 + (AMonth <= 2 ? 1 : 0));
    return;
  }
  // Civil-from-days on a 400-year cycle.
  int64_t t = n - 1;
  int64_t y = 1;
  y += 400 * (t / 146097);
  t %= 146097;
  int64_t c = t / 36524;
  // The last day of a 400-year or 4-year block would give a fifth block, so c and k are capped at
  // 3.
  if (c == 4) c = 3;
  y += 100 * c;
  t -= c * 36524;
  y += 4 * (t / 1461);
  t %= 1461;
  int64_t k = t / 365;
  if (k == 4) k = 3;
  y += k;
  t -= k * 365;
  int m = 0;
  bool leap = IsLeapYear(static_cast<int>(y));
  while (t >= DaysInMonth[leap][m]) {
    t -= DaysInMonth[leap][m];
    ++m;
  }
  AYear = static_cast<int>(y);
  AMonth = m + 1;
  ADay = static_cast<int>(t) + 1;
}

void DecodeTime(TDateTime AValue, int& AHour, int& AMin, int& ASec, int& AMSec) {
  // fabs makes a negative value's time its distance from midnight: -1.25 reads as 06:00.
  double frac = std::fabs(AValue - std::trunc(AValue));
  int64_t ms = static_cast<int64_t>(std::llround(frac * 86400000.0));
  // Rounding to milliseconds can reach a full day, such as a fraction just under 1. The cap keeps
  // it at 23:59:59.999 of the same day.
  if (ms >= 86400000) ms = 86399999;
  AHour = static_cast<int>(ms / 3600000);
  AMin = static_cast<int>(ms / 60000 % 60);
  ASec = static_cast<int>(ms / 1000 % 60);
  AMSec = static_cast<int>(ms % 1000);
}

TDateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  // Uses local time in whole seconds, so milliseconds are always zero.
  return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) + EncodeTime(lt.tm_hour, lt.tm_min, lt.tm_sec, 0);
}

TDateTime Date() { return std::floor(Now()); }

std::string FormatDateTime(std::string_view f, TDateTime v) {
  int y, mo, d, h, mi, s, ms;
  DecodeDate(v, y, mo, d);
  DecodeTime(v, h, mi, s, ms);
  std::string out;
  out.reserve(f.size() + 8);
  // Appends x in at least w characters, zeros in front.
  auto pad = [&out](int x, size_t w) -> std::string& {
    char digits[16];
    const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, x).ptr - digits);
    if (n < w) out.append(w - n, '0');
    return out.append(digits, n);
  };
  size_t i = 0;
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < f.size() && (f[i + n] | 0x20) == c) ++n;
    return n;
  };
  while (i < f.size()) {
    char c = f[i];
    char lc = static_cast<char>(c | 0x20);
    if (c == '"' || c == '\'') {
      size_t j = f.find(c, i + 1);
      // An unclosed quote copies to the end. i becomes f.size() + 1, which ends the loop.
      if (j == std::string_view::npos) j = f.size();
      out.append(f.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    size_t n;
    switch (lc) {
      case 'y':
        n = run('y');
        // One or two y print the year modulo 100 in two digits. Three or more print the full year
        // with at least four digits, so year 5 gives "0005".
        n <= 2 ? pad(y % 100, 2) : pad(y, 4);
        i += n;
        break;
      case 'm':
        n = run('m');
        // Every run of m is the month; minutes use n.
        pad(mo, n >= 2 ? 2 : 1);
        i += n;
        break;
      case 'd':
        n = run('d');
        pad(d, n >= 2 ? 2 : 1);
        i += n;
        break;
      case 'h':
        n = run('h');
        pad(h, n >= 2 ? 2 : 1);
        i += n;
        break;
      case 'n':
        n = run('n');
        pad(mi, n >= 2 ? 2 : 1);
        i += n;
        break;
      case 's':
        n = run('s');
        pad(s, n >= 2 ? 2 : 1);
        i += n;
        break;
      case 'z':
        n = run('z');
        // One or two z print milliseconds unpadded; three or more pad them to three digits.
        pad(ms, n >= 3 ? 3 : 1);
        i += n;
        break;
      default:
        // Any other character, such as a separator, is copied as it stands.
        out.push_back(c);
        ++i;
        break;
    }
  }
  return out;
}

// The format strings from FormatSettings go through FormatDateTime, so their '/' and ':' are
// printed literally.
std::string DateToStr(TDateTime v) { return FormatDateTime(FormatSettings().ShortDateFormat, v); }
std::string TimeToStr(TDateTime v) { return FormatDateTime(FormatSettings().LongTimeFormat, v); }
std::string DateTimeToStr(TDateTime v) {
  int h, mi, s, ms;
  DecodeTime(v, h, mi, s, ms);
  // A value exactly at midnight prints its date alone.
  if (h == 0 && mi == 0 && s == 0 && ms == 0) return DateToStr(v);
  return DateToStr(v) + " " + TimeToStr(v);
}

bool TryStrToDateTime(std::string_view AText, TDateTime& AValue) {
  std::string s = Trim(AText);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  int consumed = 0;
  TDateTime date = 0;
  bool hasDate = false;
  // Accepts year-month-day with '-' or '/'. %n records how many characters were read, so the rest
  // can be parsed as a time.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) == 3 ||
      std::sscanf(s.c_str(), "%4d/%2d/%2d%n", &y, &mo, &d, &consumed) == 3) {
    if (!TryEncodeDate(y, mo, d, date)) return false;
    hasDate = true;
    s = s.substr(static_cast<size_t>(consumed));
    // One ' ' or 'T' between the date and the time is dropped.
    if (!s.empty() && (s[0] == ' ' || s[0] == 'T')) s = s.substr(1);
    if (s.empty()) {
      AValue = date;
      return true;
    }
  }
  int n = 0;
  double fracSec = 0;
  // A time is hours:minutes with an optional ":seconds" that may have a fraction. "12:30:05.25"
  // gives sec 5 and ms 250. The seconds must use the rest of the text.
  if (std::sscanf(s.c_str(), "%2d:%2d%n", &h, &mi, &n) == 2) {
    std::string rest = s.substr(static_cast<size_t>(n));
    if (!rest.empty()) {
      int n2 = 0;
      if (std::sscanf(rest.c_str(), ":%lf%n", &fracSec, &n2) != 1 || static_cast<size_t>(n2) != rest.size())
        return false;
      sec = static_cast<int>(fracSec);
      ms = static_cast<int>(std::lround((fracSec - sec) * 1000));
      // A fraction such as 59.9996 rounds to 1000 ms, so it is capped at 999.
      if (ms > 999) ms = 999;
    }
    // The ranges are checked here so that bad input returns false, because EncodeTime would throw.
    if (h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0) return false;
    TDateTime t = EncodeTime(h, mi, sec, ms);
    AValue = hasDate ? date + t : t;
    return true;
  }
  // Text that is neither a date nor a time, or a date followed by something that is not a time,
  // returns false.
  return false;
}

std::string Trim(std::string_view AText) {
  size_t b = 0, e = AText.size();
  while (b < e && static_cast<unsigned char>(AText[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(AText[e - 1]) <= ' ') --e;
  return std::string(AText.substr(b, e - b));
}

std::string TrimRight(std::string_view AText) {
  size_t e = AText.size();
  while (e > 0 && static_cast<unsigned char>(AText[e - 1]) <= ' ') --e;
  return std::string(AText.substr(0, e));
}

}  // namespace kv
