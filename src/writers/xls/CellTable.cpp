// Cell table: cell records in final form, written column by column.
#include "writers/xls/CellTable.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace kv::xls {

namespace {

constexpr size_t LabelHeadSize = 13;  // id, length, row, column, XF, count, flags

// Reads the 40-bit pool position that SetLabel8 and SetLabel16 store little-endian in record bytes
// 13 to 17, right after the 13-byte LABEL head.
uint64_t PoolOffsetOf(const TcxXLSCell& ACell) {
  uint64_t v = 0;
  for (int i = 0; i < 5; ++i) v |= uint64_t(ACell.Record[LabelHeadSize + i]) << (8 * i);
  return v;
}

constexpr size_t FirstPoolChunk = size_t(1) << 16;
constexpr size_t LastPoolChunk = size_t(1) << 22;
// Chunks are at most 4 MiB, which is below 2^26, so an offset within a chunk never spills into the
// chunk-number bits.
constexpr int PoolChunkShift = 26;

}  // namespace

TcxXLSCellsData::~TcxXLSCellsData() { FreePool(); }

uint8_t* TcxXLSCellsData::PoolAppend(size_t ASize, uint64_t& APosition) {
  // When the last chunk lacks room, a new chunk starts and the old chunk's tail stays unused.
  // Chunk sizes run 64 KiB, 128 KiB and so on, then 4 MiB each.
  if (FTextPool.empty() || FPoolUsed + ASize > FTextPool.back().Size) {
    const size_t size = FTextPool.empty() ? FirstPoolChunk : std::min(2 * FTextPool.back().Size, LastPoolChunk);
    // Reserving first means push_back cannot reallocate, so the chunk from AllocateLarge is not
    // lost if the vector cannot grow.
    FTextPool.reserve(FTextPool.size() + 1);
    FTextPool.push_back({static_cast<uint8_t*>(AllocateLarge(size)), size});
    FPoolUsed = 0;
  }
  // For example, in the third chunk with 100 bytes used, the position is (2 << 26) | 100.
  APosition = uint64_t(FTextPool.size() - 1) << PoolChunkShift | FPoolUsed;
  uint8_t* at = FTextPool.back().Bytes + FPoolUsed;
  FPoolUsed += ASize;
  return at;
}

const uint8_t* TcxXLSCellsData::PoolAt(uint64_t APosition) const {
  return FTextPool[size_t(APosition >> PoolChunkShift)].Bytes + (APosition & ((uint64_t(1) << PoolChunkShift) - 1));
}

void TcxXLSCellsData::FreePool() {
  for (const TPoolChunk& chunk : FTextPool) FreeLarge(chunk.Bytes, chunk.Size);
  FTextPool.clear();
  FPoolUsed = 0;
}

uint16_t TcxXLSCellsData::NumberFormatOf(const TcxXLSCell& ACell) {
  switch (ACell.NumberKind) {
    case TcxXLSNumberKind::DateTime:
      return 22;
    case TcxXLSNumberKind::DateOnly:
      return 14;
    case TcxXLSNumberKind::TimeOnly:
      return 21;
    case TcxXLSNumberKind::Currency:
      return 7;
    default:
      return 0;
  }
}

void TcxXLSCellsData::Resize(int AColCount, int ARowCount) {
  FColCount = AColCount < 0 ? 0 : AColCount;
  FRowCount = ARowCount < 0 ? 0 : ARowCount;
  // The old block and pool are released before the new block is allocated.
  FCells.reset();
  FreePool();
  const size_t count = size_t(FColCount) * size_t(FRowCount);
  // Each cell is written once below.
  FCells = std::unique_ptr<TcxXLSCell[], TcxXLSCellBlockFree>(
      static_cast<TcxXLSCell*>(AllocateLarge(count * sizeof(TcxXLSCell))), TcxXLSCellBlockFree{count});
  // The prototype BLANK has data length 6, XF 0, zero value bytes, kind General and no merged
  // area. Only row and column change per cell, and columns are the outer loop to match CellAt.
  TcxXLSCell blank{};
  PutU16(blank.Record, cxBiffBLANK);
  PutU16(blank.Record + 2, 6);
  TcxXLSCell* cell = FCells.get();
  for (int c = 0; c < FColCount; ++c) {
    PutU16(blank.Record + 6, static_cast<uint16_t>(c));
    for (int r = 0; r < FRowCount; ++r, ++cell) {
      PutU16(blank.Record + 4, static_cast<uint16_t>(r));
      *cell = blank;
    }
  }
  FCellCount = count;
  // Every BLANK record is 4 header bytes plus 6 data bytes; for example, 3 columns by 2 rows give
  // 6 cells and 60 bytes.
  FTotalSize = 10 * int64_t(count);
}

void TcxXLSCellsData::SetRecord(TcxXLSCell& ACell, uint16_t ARecordId, uint16_t ADataSize, TcxXLSNumberKind AKind) {
  // TotalSize stays exact by adding the size change; for example, BLANK (6) to NUMBER (14) adds 8.
  // Value bytes 10 to 17 are cleared, so shorter records carry no stale value or pool position.
  FTotalSize += int64_t(ADataSize) - ACell.DataSize();
  PutU16(ACell.Record, ARecordId);
  PutU16(ACell.Record + 2, ADataSize);
  std::memset(ACell.Record + 10, 0, 8);
  ACell.NumberKind = AKind;
}

void TcxXLSCellsData::SetBlank(TcxXLSCell& ACell) { SetRecord(ACell, cxBiffBLANK, 6, TcxXLSNumberKind::General); }

void TcxXLSCellsData::SetNumber(TcxXLSCell& ACell, double AValue, TcxXLSNumberKind AKind) {
  SetRecord(ACell, cxBiffNUMBER, 14, AKind);
  PutDouble(ACell.Record + 10, AValue);
}

void TcxXLSCellsData::SetBoolean(TcxXLSCell& ACell, bool AValue) {
  SetRecord(ACell, cxBiffBOOLERR, 8, TcxXLSNumberKind::General);
  ACell.Record[10] = AValue ? 1 : 0;
  // Byte 11 being zero marks a boolean value rather than an error code.
  ACell.Record[11] = 0;
}

void TcxXLSCellsData::SetLabelSST(TcxXLSCell& ACell, uint32_t AStringIndex) {
  SetRecord(ACell, cxBiffLABELSST, 10, TcxXLSNumberKind::General);
  PutU32(ACell.Record + 10, AStringIndex);
}

void TcxXLSCellsData::SetLabel8(TcxXLSCell& ACell, std::string_view AChars) {
  // Longer text is cut to 255 characters. A replaced label's earlier pool bytes stay in the pool
  // until Resize frees it.
  if (AChars.size() > 255) AChars = AChars.substr(0, 255);
  SetRecord(ACell, cxBiffLABEL, static_cast<uint16_t>(9 + AChars.size()), TcxXLSNumberKind::General);
  uint64_t at;
  std::memcpy(PoolAppend(AChars.size(), at), AChars.data(), AChars.size());
  PutU16(ACell.Record + 10, static_cast<uint16_t>(AChars.size()));
  ACell.Record[12] = 0;
  for (int i = 0; i < 5; ++i) ACell.Record[LabelHeadSize + i] = static_cast<uint8_t>(at >> (8 * i));
}

void TcxXLSCellsData::SetLabel16(TcxXLSCell& ACell, std::u16string_view AChars) {
  if (AChars.size() > 255) AChars = AChars.substr(0, 255);
  SetRecord(ACell, cxBiffLABEL, static_cast<uint16_t>(9 + 2 * AChars.size()), TcxXLSNumberKind::General);
  uint64_t at;
  uint8_t* to = PoolAppend(2 * AChars.size(), at);
  PutU16(ACell.Record + 10, static_cast<uint16_t>(AChars.size()));
  // Flag 1 marks 16-bit characters at 2 pool bytes each; `to` stays valid while filling because
  // chunks never move.
  ACell.Record[12] = 1;
  for (int i = 0; i < 5; ++i) ACell.Record[LabelHeadSize + i] = static_cast<uint8_t>(at >> (8 * i));
  for (char16_t ch : AChars) {
    PutU16(to, static_cast<uint16_t>(ch));
    to += 2;
  }
}

void TcxXLSCellsData::WriteTo(TcxXLSByteSink& AStream) const {
  for (const TcxXLSCell& cell : std::span(FCells.get(), FCellCount)) {
    size_t size = 4 + size_t(cell.DataSize());
    // A LABEL is written as its 13-byte head followed by its characters from the pool. For
    // example, "abc" in 8 bits has data length 12 and size 16, so 3 pool bytes follow the head.
    if (cell.RecordId() == cxBiffLABEL) {
      AStream.Write(cell.Record, LabelHeadSize);
      AStream.Write(PoolAt(PoolOffsetOf(cell)), size - LabelHeadSize);
    } else {
      AStream.Write(cell.Record, size);
    }
  }
}

}  // namespace kv::xls
