// Packed byte form, hash and equality of cell styles.
#include "export/core/ExportCellStyle.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "export/core/ExportHelpers.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/Utf8.h"

namespace kv {

namespace {

// Appends little-endian numbers to a packed buffer.
struct TPacker {
  uint8_t* At;
  void Byte(uint8_t AValue) { *At++ = AValue; }
  void U32(uint32_t AValue) {
    PutU32(At, AValue);
    At += 4;
  }
};

}  // namespace

// The whole buffer is zeroed first because Packed copies all cxFontNameSize bytes, so leftovers of
// an earlier, longer name would otherwise change the hash and equality.
void TcxExportCellStyle::SetFontName(std::string_view AName) {
  std::memset(FontName, 0, sizeof FontName);
  // Do not keep half of a UTF-8 sequence.
  size_t n = Utf8CutPoint(AName, cxFontNameSize - 1);
  std::memcpy(FontName, AName.data(), n);
}

std::string TcxExportCellStyle::FontNameText() const {
  return std::string(FontName, strnlen(FontName, sizeof FontName));
}

// Only the listed fields are written, so padding inside the struct never reaches the hash or
// equality.
TcxExportCellStyle::TPacked TcxExportCellStyle::Packed() const {
  TPacked bytes;
  TPacker p{bytes.data()};
  p.Byte(AlignText);
  std::memcpy(p.At, FontName, cxFontNameSize);
  p.At += cxFontNameSize;
  p.Byte(FontStyle);
  p.U32(FontColor);
  // A negative size is packed as its 32-bit two's complement pattern, so equal sizes still give
  // equal bytes.
  p.U32(static_cast<uint32_t>(FontSize));
  p.U32(FontCharset);
  for (const TcxExportCellBorder& border : CellBorders) {
    p.Byte(border.IsDefault);
    p.U32(static_cast<uint32_t>(border.Width));
    p.U32(border.Color);
  }
  p.Byte(BrushStyle);
  p.U32(BrushBkColor);
  p.U32(BrushFgColor);
  // Fails in debug builds when TPacked's size and the bytes written here disagree, as after adding
  // a field to only one of them.
  assert(p.At == bytes.data() + bytes.size());
  return bytes;
}

uint32_t TcxExportCellStyle::ComputeHash() const {
  TPacked bytes = Packed();
  return ExportHash(bytes.data(), bytes.size());
}

// Because equality compares the packed bytes that ComputeHash hashes, equal styles always have
// equal hashes.
bool operator==(const TcxExportCellStyle& A, const TcxExportCellStyle& B) { return A.Packed() == B.Packed(); }

bool operator==(const TcxExportCellBorder& A, const TcxExportCellBorder& B) {
  return A.IsDefault == B.IsDefault && A.Width == B.Width && A.Color == B.Color;
}

}  // namespace kv
