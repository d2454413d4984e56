// Number formats shared by the workbook writers (.xls and .xlsx): the
// program's float and date-time format texts translated into the workbooks'
// number-format syntax, the currency format, and the formats the grid shows
// dates and times with when a column has no display format of its own.
//
// Float format texts (FormatFloat): "0" and "#" digit placeholders, "." the
// decimal point, "," anywhere among the digits turns on thousands grouping,
// "E+", "E-", "e+", "e-" an exponent, text in single or double quotes a
// literal, ";" separates the positive, negative and zero sections (an empty
// negative or zero section repeats the positive one); every other character
// is written as it is.  A section without any digit placeholder shows only
// its literal text, in the grid as in the workbook.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The number-format text of a float format text, or nothing when the text
// is empty, has more than three sections or mixes literal text into the
// digits.  The result is UTF-8.
std::optional<std::string> FloatFormatToNumberFormat(std::string_view AFloatFormat);

// The number-format text of a date-time format text (FormatDateTime: "y",
// "m", "d", "h", "n" minutes, "s" and "z" milliseconds in runs, text in
// quotes a literal, every other character written as it is), or nothing when
// the workbook cannot show it the same way: minutes that the workbook would
// read as a month, or a month it would read as minutes (it takes "m" right
// after hours or right before seconds as minutes), and milliseconds other
// than three digits after the seconds and a point.  The result is UTF-8.
std::optional<std::string> DateTimeFormatToNumberFormat(std::string_view ADateTimeFormat);

// The text of built-in currency format AIndex (5 to 8) in this workbook:
// CurrencyExportFormat translated, without decimals for 5 and 6, negative
// numbers red for 6 and 8.  Empty for any other index or a currency format
// that does not translate.
std::string BuiltInCurrencyFormat(uint16_t AIndex);

// What part of a date-time value a cell shows.
enum class TcxWorkbookDateKind { DateTime, DateOnly, TimeOnly };

// The number format the grid shows such a value with when its column has no
// display format: the short date format, the long time format, or both
// separated by a space (the class library's DateTimeToStr), translated; empty
// when the settings' formats do not translate.
std::string GridDateNumberFormat(TcxWorkbookDateKind AKind);

}  // namespace kv
