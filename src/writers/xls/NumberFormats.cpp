// The FORMAT records of the .xls workbook.
#include "writers/xls/NumberFormats.h"

#include "platform/system/CodePage.h"

namespace kv::xls {

void TcxXLSNumberFormats::Add(uint16_t AIndex, std::string_view AText) {
  TItem item{AIndex, std::string(AText), Utf8ToUtf16(AText)};
  if (item.Wide.size() > 255) item.Wide.resize(255);  // the most a format text holds
  FItems.push_back(std::move(item));
}

void TcxXLSNumberFormats::UseBuiltIn(uint16_t AIndex) {
  // Only currency formats 5 to 8 get a record, each at most once; an empty text from
  // BuiltInCurrencyFormat adds nothing.
  if (AIndex < 5 || AIndex > 8) return;
  for (const TItem& item : FItems)
    if (item.Index == AIndex) return;
  const std::string text = BuiltInCurrencyFormat(AIndex);
  if (!text.empty()) Add(AIndex, text);
}

uint16_t TcxXLSNumberFormats::IndexOf(std::string_view AText) {
  for (const TItem& item : FItems)
    if (item.Index >= cxFirstUserFormat && item.Text == AText) return item.Index;
  // FNextIndex is 32-bit, so it can pass 0xFFFF and mark the indexes as used up.
  if (FNextIndex > 0xFFFF) return 0;
  const uint16_t index = static_cast<uint16_t>(FNextIndex++);
  Add(index, AText);
  return index;
}

int64_t TcxXLSNumberFormats::TotalSize() const {
  int64_t size = 0;
  // Each record takes 4 header bytes, index 2, count 2 and flag 1, then 2 bytes per character; for
  // example, 10 characters take 29 bytes.
  for (const TItem& item : FItems) size += 4 + 5 + 2 * int64_t(item.Wide.size());
  return size;
}

void TcxXLSNumberFormats::WriteTo(TcxXLSByteSink& ASink) const {
  for (const TItem& item : FItems) {
    const uint16_t n = static_cast<uint16_t>(item.Wide.size());
    ASink.WriteU16(cxBiffFORMAT);
    ASink.WriteU16(static_cast<uint16_t>(5 + 2 * n));
    ASink.WriteU16(item.Index);
    ASink.WriteU16(n);
    ASink.WriteU8(1);  // UTF-16 characters
    for (char16_t ch : item.Wide) ASink.WriteU16(static_cast<uint16_t>(ch));
  }
}

}  // namespace kv::xls
