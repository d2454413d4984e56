// Number formats of the workbook: the FORMAT records of the globals and the
// translation of the program's float format texts into the workbook's
// number-format syntax.
//
// The workbook refers to its number formats by index.  Indexes below 164 are
// built in; a reader applies the built-in currency formats 5 to 8 with its own
// locale unless the workbook spells them out, so the writer writes a FORMAT
// record for each of those it uses, with the engine's currency format text.
// Formats of its own start at index 164.
//
// Float format texts (FormatFloat): "0" and "#" digit placeholders, "." the
// decimal point, "," anywhere among the digits turns on thousands grouping,
// "E+", "E-", "e+", "e-" an exponent, text in single or double quotes a
// literal, ";" separates the positive, negative and zero sections (an empty
// negative or zero section repeats the positive one); every other character
// is written as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "writers/xls/ByteSink.h"

namespace kv::xls {

constexpr uint16_t cxBiffFORMAT = 0x041E;
// First index of the workbook's own number formats.
constexpr uint16_t cxFirstUserFormat = 164;

// The number-format text of a float format text, or nothing when the text
// has no digit placeholder in a section or mixes literal text into the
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

// The FORMAT records of one workbook, in index order of their first use.
class TcxXLSNumberFormats {
 public:
  // Writes the record of built-in currency format AIndex when the workbook
  // uses it (5 to 8; other indexes are left to the reader); once per index.
  void UseBuiltIn(uint16_t AIndex);
  // The index of a format of the workbook's own with the UTF-8 text AText:
  // the index it already has, or the next free one from 164 on.  Nothing
  // (0, General) when the 65,536 indexes are used up.
  uint16_t IndexOf(std::string_view AText);

  int Count() const { return static_cast<int>(FItems.size()); }
  // Bytes WriteTo writes.
  int64_t TotalSize() const;
  void WriteTo(TcxXLSByteSink& ASink) const;

 private:
  struct TItem {
    uint16_t Index;
    std::string Text;  // UTF-8
    std::u16string Wide;
  };
  void Add(uint16_t AIndex, std::string_view AText);
  std::vector<TItem> FItems;
  uint32_t FNextIndex = cxFirstUserFormat;
};

}  // namespace kv::xls
