// Shared string table: strings laid out in SST/CONTINUE record blocks as they
// arrive, EXTSST buckets computed when written.
#include "writers/xls/SharedStringTable.h"

#include <cstring>

namespace kv::xls {

TcxXLSSharedStringTable::TSSTBlock& TcxXLSSharedStringTable::AppendBlock(uint16_t ARecordId) {
  FBlocks.push_back(std::make_unique<TSSTBlock>());
  TSSTBlock& block = *FBlocks.back();
  block.RecordId = ARecordId;
  block.DataSize = 0;
  return block;
}

// FBlocks.back() is the block being filled; each string's start is recorded in FStringsInfo for
// the EXTSST buckets.
uint32_t TcxXLSSharedStringTable::AddString(std::u16string_view AText) {
  // E.g. a 40,000-unit text whose 32,767th unit is a high surrogate keeps 32,766 units, so the
  // pair is dropped rather than split.
  if (AText.size() > MaxStringLength) {
    size_t keep = MaxStringLength;
    if (AText[keep - 1] >= 0xD800 && AText[keep - 1] <= 0xDBFF) --keep;  // a pair stays whole
    AText = AText.substr(0, keep);
    ++FCutCount;
  }
  const uint32_t index = FStringCount;
  // Only the first block is the SST record; the counts are filled in below.
  if (FBlocks.empty()) AppendBlock(cxBiffSST).DataSize = 8;  // room for the two counts

  const size_t chars = AText.size();
  const size_t bytes = 2 * chars;
  // The 3-byte head (count and option byte) must not be split; a block with fewer than 4 free
  // bytes is left, and the string starts a new CONTINUE.
  if (size_t(FBlocks.back()->DataSize) + 4 > MaxRecordData) AppendBlock(cxBiffCONTINUE);
  TSSTBlock* block = FBlocks.back().get();

  // The count and option byte always stay together; as many whole characters
  // as fit follow them.
  size_t room = MaxRecordData - (block->DataSize + 3);
  // E.g. DataSize 8180 gives room 9: a 10-character text (20 bytes) puts 8 bytes here, DataSize
  // becomes 8191, and the other 12 bytes go to a CONTINUE. Rounding room down to even keeps a
  // character whole.
  size_t part = bytes < room ? bytes : room & ~size_t(1);
  FStringsInfo.push_back({static_cast<uint32_t>(FBlocks.size() - 1), block->DataSize});
  uint8_t* at = block->Data + block->DataSize;
  PutU16(at, static_cast<uint16_t>(chars));
  at[2] = 1;
  at += 3;
  const char16_t* src = AText.data();
  auto copyChars = [&](uint8_t* ATo, size_t ABytes) {
    for (size_t i = 0; i < ABytes / 2; ++i) PutU16(ATo + 2 * i, static_cast<uint16_t>(*src++));
  };
  copyChars(at, part);
  block->DataSize = static_cast<uint16_t>(block->DataSize + 3 + part);

  size_t left = bytes - part;
  while (left > 0) {
    block = &AppendBlock(cxBiffCONTINUE);
    // Each CONTINUE holds its option byte and at most 8,190 character bytes, the even part of
    // 8,191.
    size_t next = left <= MaxRecordData - 1 ? left : (MaxRecordData - 1) & ~size_t(1);
    block->Data[0] = 1;
    copyChars(block->Data + 1, next);
    block->DataSize = static_cast<uint16_t>(1 + next);
    left -= next;
  }

  ++FStringCount;
  // Total and unique counts are rewritten after every string and are equal, since no text is
  // shared.
  PutU32(FBlocks[0]->Data, FStringCount);
  PutU32(FBlocks[0]->Data + 4, FStringCount);
  return index;
}

// E.g. 100 strings: the loop passes (16,2), (24,3), (32,4) and stops as 100 is not above 128; 100
// is not below 96, so the result is 4 buckets of 32, starting at strings 0, 32, 64 and 96.
TcxXLSSharedStringTable::TBuckets TcxXLSSharedStringTable::BucketsFor(int64_t AStringCount) {
  TBuckets b;
  const int64_t c = AStringCount;
  while (c > int64_t(b.PerBucket) * b.Count) {
    b.PerBucket += 8;
    if (b.Count < MaxBuckets && c > int64_t(b.PerBucket) * b.Count) ++b.Count;
  }
  while (c < int64_t(b.PerBucket) * (b.Count - 1)) --b.Count;
  return b;
}

int64_t TcxXLSSharedStringTable::TotalSize() const {
  if (FStringCount == 0) return 0;
  int64_t size = 0;
  for (const auto& block : FBlocks) size += 4 + block->DataSize;
  // The EXTSST record: 4-byte header, 2-byte strings-per-bucket field and 8 bytes per bucket, as
  // WriteTo writes it.
  return size + 4 + 2 + 8 * BucketsFor(FStringCount).Count;
}

void TcxXLSSharedStringTable::WriteTo(TcxXLSByteSink& AStream, int64_t AStreamStart) const {
  if (FStringCount == 0) return;
  const TBuckets buckets = BucketsFor(FStringCount);
  // Stream position of each block's record, for the bucket entries.
  std::vector<int64_t> blockStart(FBlocks.size());
  // Assumes the sink now stands where the SST record begins; positions count from AStreamStart.
  int64_t pos = AStream.Position() - AStreamStart;
  for (size_t k = 0; k < FBlocks.size(); ++k) {
    blockStart[k] = pos;
    pos += 4 + FBlocks[k]->DataSize;
  }
  for (const auto& block : FBlocks) {
    AStream.WriteU16(block->RecordId);
    AStream.WriteU16(block->DataSize);
    AStream.Write(block->Data, block->DataSize);
  }
  AStream.WriteU16(cxBiffEXTSST);
  AStream.WriteU16(static_cast<uint16_t>(2 + 8 * buckets.Count));
  AStream.WriteU16(static_cast<uint16_t>(buckets.PerBucket));
  for (int j = 0; j < buckets.Count; ++j) {
    int64_t first = int64_t(buckets.PerBucket) * j;
    uint32_t streamPos = 0;
    uint16_t offset = 0;
    // A bucket whose first string lies past the last one gets a zero entry; otherwise the entry
    // holds the stream position of the string's count and its offset from the start of its record,
    // header included.
    if (first < FStringCount) {
      const TSSTStringInfo& info = FStringsInfo[static_cast<size_t>(first)];
      streamPos = static_cast<uint32_t>(blockStart[info.Block] + 4 + info.Offset);
      offset = static_cast<uint16_t>(4 + info.Offset);
    }
    AStream.WriteU32(streamPos);
    AStream.WriteU16(offset);
    AStream.WriteU16(0);
  }
}

}  // namespace kv::xls
