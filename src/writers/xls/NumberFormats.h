// The FORMAT records of the .xls workbook.
//
// The workbook refers to its number formats by index.  Indexes below 164 are
// built in; a reader applies the built-in currency formats 5 to 8 with its own
// locale unless the workbook spells them out, so the writer writes a FORMAT
// record for each of those it uses, with the engine's currency format text.
// Formats of its own start at index 164.  The format texts come from the
// translation both workbook writers share (writers/common/NumberFormatText.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writers/common/NumberFormatText.h"
#include "writers/xls/ByteSink.h"

namespace kv::xls {

constexpr uint16_t cxBiffFORMAT = 0x041E;
// First index of the workbook's own number formats.
constexpr uint16_t cxFirstUserFormat = 164;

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
