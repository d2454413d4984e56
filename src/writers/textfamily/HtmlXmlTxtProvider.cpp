// The cell store shared by the HTML, XML and text writers.
#include "writers/textfamily/HtmlXmlTxtProvider.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "export/core/ExportEngine.h"
#include "export/core/ExportHelpers.h"
#include "export/core/ExportMessages.h"
#include "export/core/ExportStyleManager.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Variant.h"

namespace kv {

// --- cell buffers ---

TcxCellBuffer::TcxCellBuffer(TcxCellBuffer&& AOther) noexcept : FSize(AOther.FSize) {
  // The raw bytes are copied whether they hold inline text or the heap pointer. Zeroing the source
  // size means the source no longer frees that block, since Clear frees only when FSize exceeds
  // kInlineSize.
  std::memcpy(FBytes, AOther.FBytes, sizeof FBytes);
  AOther.FSize = 0;
}

// Goes through Assign, which already handles overlap between the source bytes and this buffer's
// own storage.
TcxCellBuffer& TcxCellBuffer::operator=(const TcxCellBuffer& AOther) {
  if (this != &AOther) Assign(AOther.View());
  return *this;
}

TcxCellBuffer& TcxCellBuffer::operator=(TcxCellBuffer&& AOther) noexcept {
  if (this != &AOther) {
    // Frees this buffer's own heap block before it takes over the other's bytes or pointer.
    Clear();
    FSize = AOther.FSize;
    std::memcpy(FBytes, AOther.FBytes, sizeof FBytes);
    AOther.FSize = 0;
  }
  return *this;
}

// While FSize exceeds kInlineSize, the first bytes of FBytes hold a heap pointer. memcpy reads it
// without requiring FBytes to be aligned for a pointer.
char* TcxCellBuffer::HeapBlock() const {
  char* block;
  std::memcpy(&block, FBytes, sizeof block);
  return block;
}

void TcxCellBuffer::SetHeapBlock(char* ABlock) { std::memcpy(FBytes, &ABlock, sizeof ABlock); }

void TcxCellBuffer::Assign(std::string_view ABytes) {
  // FSize is 32-bit, so longer values are refused before anything changes.
  if (ABytes.size() > UINT32_MAX) throw EcxExportData("cell value too long");
  const size_t size = ABytes.size();
  if (size <= kInlineSize) {
    if (FSize > kInlineSize) {
      // ABytes may lie inside the heap block: copy before freeing it.
      char bytes[kInlineSize];
      std::memcpy(bytes, ABytes.data(), size);
      std::free(HeapBlock());
      std::memcpy(FBytes, bytes, size);
    } else {
      // memmove, because ABytes may be a view of this buffer's own inline bytes.
      std::memmove(FBytes, ABytes.data(), size);
    }
    FSize = static_cast<uint32_t>(size);
    return;
  }
  char* block = FSize > kInlineSize ? HeapBlock() : nullptr;
  // Assigning the buffer's whole heap block to itself changes nothing. A view into part of the
  // block is still handled, since fresh is filled before the old block is freed.
  if (block && block == ABytes.data() && size == FSize) return;
  char* fresh = static_cast<char*>(std::malloc(size));
  // On allocation failure the buffer keeps its old value and block.
  if (!fresh) throw std::bad_alloc();
  std::memcpy(fresh, ABytes.data(), size);
  std::free(block);
  SetHeapBlock(fresh);
  FSize = static_cast<uint32_t>(size);
}

void TcxCellBuffer::Clear() {
  if (FSize > kInlineSize) std::free(HeapBlock());
  FSize = 0;
}

// --- the pool of long values ---

uint64_t TcxCellPool::Add(std::string_view ABytes) {
  // Bump allocation: a value goes at FUsed in the last block. When it does not fit, the rest of
  // that block is abandoned and a new block is started, at least kBlockSize or the value's size if
  // larger, so one value never spans blocks.
  const size_t size = ABytes.size();
  if (FBlocks.empty() || FUsed + size > FBlocks.back().Size) {
    const size_t blockSize = std::max(size, kBlockSize);
    // Positions hold the block index in their high 32 bits and the offset in their low 32 bits, so
    // both must fit 32 bits.
    if (FBlocks.size() >= UINT32_MAX || blockSize > UINT32_MAX) throw EcxExportData("cell value too long");
    FBlocks.push_back(TBlock{static_cast<char*>(AllocateLarge(blockSize)), blockSize});
    FUsed = 0;
  }
  TBlock& block = FBlocks.back();
  std::memcpy(block.Data + FUsed, ABytes.data(), size);
  // Example: offset 100 in the third block (index 2) gives (2 << 32) | 100.
  const uint64_t position = (static_cast<uint64_t>(FBlocks.size() - 1) << 32) | FUsed;
  FUsed += size;
  return position;
}

void TcxCellPool::Clear() noexcept {
  // Each block is returned with the size it was allocated with.
  for (const TBlock& block : FBlocks) FreeLarge(block.Data, block.Size);
  FBlocks.clear();
  FUsed = 0;
}

// --- provider ---

TcxCustomHtmlXmlTXTExportProvider::TcxCustomHtmlXmlTXTExportProvider(const std::string& AFileName)
    : TcxCustomExportProvider(AFileName), FProviderStyle(DefaultExportStyle()) {
  // The shared style registry is obtained by the target file name and released in the destructor.
  FSharedStyles = TcxExportStyleManager::Acquire(AFileName);
  TrackImageProvider(true);
}

TcxCustomHtmlXmlTXTExportProvider::~TcxCustomHtmlXmlTXTExportProvider() {
  // Undoes the TrackImageProvider(true) call made in the constructor.
  TrackImageProvider(false);
  FNestedCaches.clear();
  if (FSharedStyles) FSharedStyles->Release();
}

void TcxCustomHtmlXmlTXTExportProvider::DoBeforeDestroy() {
  FNestedCaches.clear();
  // Swapping with an empty vector releases the storage itself, which clear would keep.
  TLargeVector<TSlot>().swap(FSlots);
  FPool.Clear();
  FMergeSizes.clear();
  FColumnWidths.clear();
  FRowHeights.clear();
}

// --- the store ---

std::string_view TcxCustomHtmlXmlTXTExportProvider::SlotBytes(const TSlot& ASlot) const {
  // A slot's bytes have three layouts, chosen by its size field. Up to kInlineSize, they lie in
  // Low and on into High. Below kLongSize, they lie in the pool at position (High << 32) | Low. At
  // kLongSize the field is saturated, and the real 64-bit count precedes the bytes in the pool.
  const uint32_t size = ASlot.SizeField();
  if (size <= kInlineSize) return std::string_view(reinterpret_cast<const char*>(&ASlot.Low), size);
  const char* at = FPool.At((static_cast<uint64_t>(ASlot.High) << 32) | ASlot.Low);
  if (size < kLongSize) return std::string_view(at, size);
  uint64_t longSize;
  std::memcpy(&longSize, at, sizeof longSize);
  return std::string_view(at + sizeof longSize, static_cast<size_t>(longSize));
}

TcxCellView TcxCustomHtmlXmlTXTExportProvider::Cell(int ACol, int ARow) const {
  const TSlot& slot = Slot(ACol, ARow);
  TcxCellView view;
  view.Buffer = TcxCellBytes(SlotBytes(slot));
  view.ValueKind = slot.ValueKind();
  view.StyleNo = slot.StyleNo;
  view.Covered = slot.Flags() & kCovered;
  view.Merged = slot.Flags() & kMerged;
  if (view.Merged) {
    // Merge sizes are keyed by row times column count plus column, the same key MergeCells uses.
    // With 10 columns, column 3 of row 2 gives 23.
    auto it = FMergeSizes.find(static_cast<size_t>(ARow) * FColumnWidths.size() + static_cast<size_t>(ACol));
    // A 1 x 1 merge has no entry, so the view keeps its default merge sizes.
    if (it != FMergeSizes.end()) {
      view.MergeColumns = it->second.first;
      view.MergeRows = it->second.second;
    }
  }
  return view;
}

// --- checks ---

void TcxCustomHtmlXmlTXTExportProvider::CheckColumn(int ACol) const {
  if (ACol < 0 || ACol >= ColumnCount()) RaiseExportError(scxInvalidColumnIndex, ACol);
}

void TcxCustomHtmlXmlTXTExportProvider::CheckRow(int ARow) const {
  // No rows before DefineGrid.
  if (ARow < 0 || ARow >= RowCount()) RaiseExportError(scxInvalidRowIndex, ARow);
}

void TcxCustomHtmlXmlTXTExportProvider::CheckStyleNo(int AStyleIndex) const {
  // Only the upper bound is checked. A negative index passes, and StyleOf maps it to the
  // provider's own default style.
  if (AStyleIndex >= FSharedStyles->StyleCount()) RaiseExportError(scxInvalidStyleIndex, AStyleIndex);
}

// --- styles ---

const TcxExportCellStyle& TcxCustomHtmlXmlTXTExportProvider::StyleOf(int AStyleNo) const {
  // Negative style numbers stand for FProviderStyle, which DefineDefaultStyle sets and DefineGrid
  // adjusts for grid lines.
  if (AStyleNo < 0) return FProviderStyle;
  return *FSharedStyles->StyleAt(AStyleNo);
}

const TcxExportCellStyle* TcxCustomHtmlXmlTXTExportProvider::CellStyleAt(int ACol, int ARow) {
  CheckCell(ACol, ARow);
  return &StyleOf(Slot(ACol, ARow).StyleNo);
}

const TcxExportCellStyle* TcxCustomHtmlXmlTXTExportProvider::StyleAt(int AStyleIndex) {
  CheckStyleNo(AStyleIndex);
  return &StyleOf(AStyleIndex);
}

int TcxCustomHtmlXmlTXTExportProvider::AddStyle(const TcxExportCellStyle& AStyle) {
  return FSharedStyles->AddStyle(AStyle);
}

void TcxCustomHtmlXmlTXTExportProvider::ApplyStyleIndex(int ACol, int ARow, int AStyleIndex) {
  CheckCell(ACol, ARow);
  CheckStyleNo(AStyleIndex);
  Slot(ACol, ARow).StyleNo = AStyleIndex;
}

void TcxCustomHtmlXmlTXTExportProvider::CopyCellStyle(int ACol, int ARow, int ASourceCol, int ASourceRow) {
  CheckCell(ACol, ARow);
  CheckCell(ASourceCol, ASourceRow);
  Slot(ACol, ARow).StyleNo = Slot(ASourceCol, ASourceRow).StyleNo;
}

void TcxCustomHtmlXmlTXTExportProvider::ApplyStyle(int ACol, int ARow, const TcxExportCellStyle& AStyle) {
  CheckCell(ACol, ARow);
  // Each call registers AStyle with the shared registry and stores the index it returns.
  Slot(ACol, ARow).StyleNo = AddStyle(AStyle);
}

void TcxCustomHtmlXmlTXTExportProvider::ApplyMergedStyle(int ACol, int ARow, int ARowSpan, int AColSpan,
                                                         int AStyleIndex) {
  // The style goes on the top-left cell. MergeCells then clamps the spans and marks the area.
  ApplyStyleIndex(ACol, ARow, AStyleIndex);
  MergeCells(ACol, ARow, ARowSpan, AColSpan);
}

void TcxCustomHtmlXmlTXTExportProvider::DefineDefaultStyle(const TcxExportCellStyle& AStyle) {
  FProviderStyle = AStyle;
}

void TcxCustomHtmlXmlTXTExportProvider::PrepareEmptyCells() {
  // Cells of one style become cells of one reduced style: the last pair is
  // remembered (the registry's answer for a style never changes).
  int32_t lastStyle = INT32_MIN, lastReduced = -1;
  for (TSlot& slot : FSlots) {
    // Empty means no value, or a text of zero bytes. Only the last pair is remembered, so styles
    // 5, 5, 7, 5 in that order call AddStyle three times: for 5, for 7, and for 5 again.
    if ((slot.ValueKind() == vkNone || slot.ValueKind() == vkText) && slot.SizeField() == 0) {
      if (slot.StyleNo != lastStyle) {
        TcxExportCellStyle style = StyleOf(slot.StyleNo);
        style.FontSize = 1;
        lastStyle = slot.StyleNo;
        lastReduced = AddStyle(style);
      }
      slot.StyleNo = lastReduced;
    }
  }
}

// --- grid ---

void TcxCustomHtmlXmlTXTExportProvider::DefineGrid(int AColCount, int ARowCount, bool AShowGridLines) {
  // Both counts must be at least 1.
  if (AColCount < 1 || ARowCount < 1) RaiseExportError(scxInvalidColumnRowCount);
  // Redefining the grid drops all earlier values, merges, nested contents and pool blocks.
  FNestedCaches.clear();
  FMergeSizes.clear();
  TLargeVector<TSlot>().swap(FSlots);
  FPool.Clear();
  // Multiplied in size_t, so large grids do not overflow int.
  FSlots.resize(static_cast<size_t>(AColCount) * static_cast<size_t>(ARowCount));
  FColumnWidths.assign(static_cast<size_t>(AColCount), 0);
  FRowHeights.assign(static_cast<size_t>(ARowCount), 0);
  // Grid lines affect only the provider's default style. Cells with registered styles keep their
  // own borders.
  for (TcxExportCellBorder& border : FProviderStyle.CellBorders) border.Width = AShowGridLines ? 1 : 0;
}

void TcxCustomHtmlXmlTXTExportProvider::DefineColumnWidth(int ACol, int AWidth) {
  CheckColumn(ACol);
  if (AWidth < 0) RaiseExportError(scxIllegalWidth);
  FColumnWidths[static_cast<size_t>(ACol)] = AWidth;
}

void TcxCustomHtmlXmlTXTExportProvider::DefineRowHeight(int ARow, int AHeight) {
  CheckRow(ARow);
  if (AHeight < 0) RaiseExportError(scxIllegalHeight);
  FRowHeights[static_cast<size_t>(ARow)] = AHeight;
}

void TcxCustomHtmlXmlTXTExportProvider::MergeCells(int ACol, int ARow, int ARowSpan, int AColSpan) {
  CheckCell(ACol, ARow);
  // Spans are clamped to the grid's edge and to at least 1. With 5 columns, ACol 3 and AColSpan 4
  // give 2 columns, and a span of 0 or less gives 1.
  int cols = std::max(1, std::min(AColSpan, ColumnCount() - ACol));
  int rows = std::max(1, std::min(ARowSpan, RowCount() - ARow));
  // Every cell of the area is marked covered, the top-left one included. That cell is then turned
  // into the merged, uncovered one.
  for (int c = ACol; c < ACol + cols; ++c)
    for (int r = ARow; r < ARow + rows; ++r) {
      TSlot& slot = Slot(c, r);
      slot.SetFlags(slot.Flags() | kCovered);
    }
  TSlot& topLeft = Slot(ACol, ARow);
  topLeft.SetFlags(static_cast<uint8_t>((topLeft.Flags() & ~kCovered) | kMerged));
  const size_t index = static_cast<size_t>(ARow) * FColumnWidths.size() + static_cast<size_t>(ACol);
  // A 1 x 1 merge keeps its merged flag but loses any stored size.
  if (cols == 1 && rows == 1)
    FMergeSizes.erase(index);
  else
    FMergeSizes[index] = {cols, rows};
}

// --- values ---

void TcxCustomHtmlXmlTXTExportProvider::PutBytes(int ACol, int ARow, TcxValueKind AKind, std::string_view ABytes) {
  CheckCell(ACol, ARow);
  TSlot& slot = Slot(ACol, ARow);
  const size_t size = ABytes.size();
  // The size field saturates at kLongSize, which tells SlotBytes that a stored 64-bit count comes
  // first.
  slot.SetValue(static_cast<uint8_t>(AKind), static_cast<uint32_t>(std::min<size_t>(size, kLongSize)));
  if (size <= kInlineSize) {
    // Zeroed first, so bytes past the value in Low and High are zero.
    slot.Low = slot.High = 0;
    std::memcpy(&slot.Low, ABytes.data(), size);
  } else {
    uint64_t position;
    if (size < kLongSize) {
      position = FPool.Add(ABytes);
    } else {
      // The byte count goes in front of the bytes, in one piece with them.
      std::string prefixed(sizeof(uint64_t) + size, '\0');
      const uint64_t longSize = size;
      std::memcpy(prefixed.data(), &longSize, sizeof longSize);
      std::memcpy(prefixed.data() + sizeof longSize, ABytes.data(), size);
      position = FPool.Add(prefixed);
    }
    // Overwriting a long value leaves its old bytes in the pool until Clear or DefineGrid.
    slot.Low = static_cast<uint32_t>(position);
    slot.High = static_cast<uint32_t>(position >> 32);
  }
}

void TcxCustomHtmlXmlTXTExportProvider::PutDouble(int ACol, int ARow, double AValue) {
  // The double's raw bytes are stored. AppendCellValueText decodes them only when exactly
  // sizeof(double) bytes are present.
  char bytes[sizeof AValue];
  std::memcpy(bytes, &AValue, sizeof AValue);
  PutBytes(ACol, ARow, vkDouble, std::string_view(bytes, sizeof bytes));
}

void TcxCustomHtmlXmlTXTExportProvider::PutInteger(int ACol, int ARow, int32_t AValue) {
  char bytes[sizeof AValue];
  std::memcpy(bytes, &AValue, sizeof AValue);
  PutBytes(ACol, ARow, vkInteger, std::string_view(bytes, sizeof bytes));
}

void TcxCustomHtmlXmlTXTExportProvider::PutText(int ACol, int ARow, const std::string& AText) {
  PutBytes(ACol, ARow, vkText, AText);
}

void TcxCustomHtmlXmlTXTExportProvider::PutWideText(int ACol, int ARow, const std::u16string& AText) {
  // UTF-16 units are stored as raw bytes, two per unit.
  PutBytes(ACol, ARow, vkWideText,
           std::string_view(reinterpret_cast<const char*>(AText.data()), AText.size() * sizeof(char16_t)));
}

std::string TcxCustomHtmlXmlTXTExportProvider::ValueText(const Variant& AValue) {
  switch (AValue.VarType()) {
    case varNull:
      return std::string();
    case varCurrency:
      // Currency is a scaled integer: raw 12345 gives 1.2345 before formatting.
      return FormatFloat(CurrencyExportFormat(), static_cast<double>(AValue.RawInt()) / 10000.0);
    case varSQLTimeStamp:
      return DateTimeToStr(AValue.RawDouble());
    case varFMTBcd:
      // BCD values within currency range are formatted like currency; other values are formatted
      // as a float.
      if (AValue.BcdFitsCurrency())
        return FormatFloat(CurrencyExportFormat(), static_cast<double>(AValue.AsCurrency()) / 10000.0);
      return FloatToStr(AValue.RawDouble());
    case varString:
      return AValue.RawText();
    default:
      return AValue.AsString();
  }
}

void TcxCustomHtmlXmlTXTExportProvider::PutValue(int ACol, int ARow, const Variant& AValue) {
  // Strings are stored from their raw text directly, without building a copy through ValueText.
  if (AValue.VarType() == varString) {
    PutText(ACol, ARow, AValue.RawText());
    return;
  }
  PutText(ACol, ARow, ValueText(AValue));
}

void TcxCustomHtmlXmlTXTExportProvider::PutGraphic(int ACol, int ARow, TGraphic& AGraphic) {
  CheckCell(ACol, ARow);
  std::string packed;
  // The picture is packed with the target file name, and the packed bytes are stored as a
  // vkGraphic value.
  PackGraphic(TargetFileName(), AGraphic, packed);
  PutBytes(ACol, ARow, vkGraphic, packed);
}

void TcxCustomHtmlXmlTXTExportProvider::Finish() { DoFinish(); }

// --- reading ---

TcxCacheItem TcxCustomHtmlXmlTXTExportProvider::CellItem(int ACol, int ARow) const {
  CheckCell(ACol, ARow);
  const TcxCellView view = Cell(ACol, ARow);
  TcxCacheItem item;
  // Copies the bytes into the item's own buffer, whereas Cell returns a view into the slots and
  // the pool.
  item.Buffer.Assign(view.Buffer.View());
  item.ValueKind = view.ValueKind;
  item.StyleNo = view.StyleNo;
  item.Covered = view.Covered;
  item.Merged = view.Merged;
  item.MergeColumns = view.MergeColumns;
  item.MergeRows = view.MergeRows;
  return item;
}

bool TcxCustomHtmlXmlTXTExportProvider::ReadCellValue(int ACol, int ARow, std::string& ATarget) const {
  CheckCell(ACol, ARow);
  ATarget.assign(SlotBytes(Slot(ACol, ARow)));
  // False for an empty value of any kind.
  return !ATarget.empty();
}

bool TcxCustomHtmlXmlTXTExportProvider::AppendCellValueText(int ACol, int ARow, std::string& AOut) const {
  CheckCell(ACol, ARow);
  const TSlot& item = Slot(ACol, ARow);
  const std::string_view bytes = SlotBytes(item);
  const size_t start = AOut.size();
  switch (item.ValueKind()) {
    case vkText:
      AOut += bytes;
      break;
    case vkWideText: {
      // An odd trailing byte is dropped by the division.
      std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
      std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
      AOut += WideToAnsiText(wide, 0);
      break;
    }
    case vkDouble:
      if (bytes.size() == sizeof(double)) {
        double value;
        std::memcpy(&value, bytes.data(), sizeof value);
        AOut += FloatToStr(value);
      }
      break;
    case vkInteger:
      if (bytes.size() == sizeof(int32_t)) {
        int32_t value;
        std::memcpy(&value, bytes.data(), sizeof value);
        char digits[16];
        // 16 characters hold any int32 with its sign (at most 11).
        AOut.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
      }
      break;
    default:  // no value, a picture
      break;
  }
  // True only when text was appended. An empty text value, a picture or no value gives false.
  return AOut.size() != start;
}

int TcxCustomHtmlXmlTXTExportProvider::SpanWidth(int ACol, int ARow) const {
  CheckCell(ACol, ARow);
  const TcxCellView item = Cell(ACol, ARow);
  // Merged cells sum the widths of the columns they span: widths 40 and 60 spanned from column 0
  // give 100.
  if (!item.Merged) return ColumnWidth(ACol);
  int width = 0;
  for (int c = ACol; c < ACol + item.MergeColumns; ++c) width += ColumnWidth(c);
  return width;
}

std::shared_ptr<IcxCellInternalCache> TcxCustomHtmlXmlTXTExportProvider::CellContent(int ACol, int ARow) const {
  // Fast path when no cell holds nested content.
  if (FNestedCaches.empty()) return nullptr;
  auto it = FNestedCaches.find(TcxCellKey(ACol, ARow));
  return it == FNestedCaches.end() ? nullptr : it->second;
}

std::string TcxCustomHtmlXmlTXTExportProvider::TargetFileName() const { return WideToAnsiText(FTargetName, 0); }

// --- nested contents ---

void TcxCustomExportProviderSupportedCellInternalChache::OutputCells(TStream&) { PrepareEmptyCells(); }

void TcxCustomExportProviderSupportedCellInternalChache::OutputStyles(TStream&) {}

void TcxCustomExportProviderSupportedCellInternalChache::RemoveCellCache(int ACol, int ARow) {
  CheckCell(ACol, ARow);
  FNestedCaches.erase(TcxCellKey(ACol, ARow));
}

void TcxCustomExportProviderSupportedCellInternalChache::PutCellCache(int ACol, int ARow,
                                                                      std::shared_ptr<IcxCellInternalCache> AContent) {
  // A null content removes the cell's entry instead of storing null.
  if (!AContent) {
    RemoveCellCache(ACol, ARow);
    return;
  }
  CheckCell(ACol, ARow);
  FNestedCaches[TcxCellKey(ACol, ARow)] = std::move(AContent);
}

}  // namespace kv
