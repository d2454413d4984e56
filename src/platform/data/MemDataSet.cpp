// Record storage of the in-memory dataset: value slots record by record, one
// pool for the texts.
#include "platform/data/MemDataSet.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kv {

namespace {

uint64_t BitsOf(double AValue) {
  uint64_t bits;
  std::memcpy(&bits, &AValue, sizeof bits);
  return bits;
}

double DoubleOf(uint64_t ABits) {
  double value;
  std::memcpy(&value, &ABits, sizeof value);
  return value;
}

// A text slot: its position in the pool above 24 bits of length.  A text of
// LongText bytes or more has LongText there and its length in 8 bytes before
// its bytes.
constexpr uint64_t LongText = 0xFFFFFF;
constexpr uint64_t MaxPoolSize = uint64_t(1) << 40;

// The pool is compacted when at least this much of it, and half, is waste.
constexpr size_t MinWasteToCompact = 1 << 16;

}  // namespace

// Reserve runs again here because a Reserve call made before the fields existed sized the slot
// buffers with a field count of zero; now it uses the real count.
void TMemDataSet::MakeStorage() {
  FFieldCount = static_cast<size_t>(FieldCount());
  FRead.assign(FFieldCount, TFieldData());
  FIds.clear();
  FSlots.clear();
  FKinds.clear();
  FPool.clear();
  FWaste = 0;
  FPoolPinned = false;
  if (FReserved > 0) Reserve(FReserved);
}

void TMemDataSet::CreateDataSet() {
  CheckInactive("CreateDataSet");
  CreateFields();
  MakeStorage();
  FCreated = true;
  Open();
}

void TMemDataSet::EmptyDataSet() {
  bool wasActive = Active();
  if (wasActive) Close();
  // Swapping with empty vectors releases the buffers' memory, which clear would keep as capacity.
  TLargeVector<uint64_t>().swap(FIds);
  TLargeVector<uint64_t>().swap(FSlots);
  TLargeVector<uint8_t>().swap(FKinds);
  TLargeVector<char>().swap(FPool);
  FWaste = 0;
  FPoolPinned = false;
  if (wasActive) Open();
}

void TMemDataSet::Reserve(size_t ARecords) {
  FReserved = ARecords;
  FIds.reserve(ARecords);
  FSlots.reserve(ARecords * FFieldCount);
  FKinds.reserve(ARecords * FFieldCount);
}

void TMemDataSet::ReserveText(size_t ABytes) { FPool.reserve(FPool.size() + ABytes); }

// The fields and storage are made only once, so closing and opening again keeps the records.
void TMemDataSet::InternalOpen() {
  // A dataset opened without CreateDataSet gets its fields on first opening.
  if (!FCreated) {
    CreateFields();
    MakeStorage();
    FCreated = true;
  }
}

// A short slot holds the position in its upper 40 bits and the length in its lower 24. For
// example, 500 << 24 | 100 is 100 bytes at 500. A long text's slot points at its 8-byte length,
// which memcpy reads because it may be unaligned.
std::string_view TMemDataSet::TextAt(size_t AAt) const {
  const uint64_t slot = FSlots[AAt];
  uint64_t position = slot >> 24, length = slot & LongText;
  if (length == LongText) {
    std::memcpy(&length, FPool.data() + position, sizeof length);
    position += sizeof length;
  }
  return std::string_view(FPool.data() + position, length);
}

// The slot is copied into the field's own buffer in FRead, so a later compaction or write of the
// pool never changes a value already read. Integers go back through int64_t, which restores
// negative values.
const TFieldData& TMemDataSet::InternalGetData(int ARecIndex, int AFieldIndex) const {
  const size_t at = At(static_cast<size_t>(ARecIndex), AFieldIndex);
  TFieldData& read = FRead[static_cast<size_t>(AFieldIndex)];
  switch (FKinds[at]) {
    case vkInteger:
      read = static_cast<int64_t>(FSlots[at]);
      break;
    case vkFloat:
      read = DoubleOf(FSlots[at]);
      break;
    case vkText: {
      // Assigning into the text already there reuses its buffer.
      const std::string_view text = TextAt(at);
      if (std::string* s = std::get_if<std::string>(&read))
        s->assign(text);
      else
        read.emplace<std::string>(text);
      break;
    }
    default:
      read = std::monostate{};
      break;
  }
  return read;
}

// This gives the text's footprint in the pool, the same amount that DropText counts as waste.
size_t TMemDataSet::StoredTextSize(size_t AAt) const {
  const uint64_t length = FSlots[AAt] & LongText;
  return length == LongText ? TextAt(AAt).size() + sizeof(uint64_t) : length;
}

void TMemDataSet::DropText(size_t AAt) {
  if (FKinds[AAt] != vkText) return;
  const uint64_t length = FSlots[AAt] & LongText;
  FWaste += length == LongText ? TextAt(AAt).size() + sizeof(uint64_t) : length;
}

// The pool is rebuilt only when the waste is at least 64 KiB and at least half the pool. With a
// 200 KiB pool, 100 KiB of waste compacts and 90 KiB does not. The texts are copied in slot order,
// which leaves them in the order CompactInPlace needs. A pinned pool is skipped because a loader
// may still hold positions into it.
void TMemDataSet::CompactIfWasteful() {
  if (FPoolPinned || FWaste < MinWasteToCompact || FWaste * 2 < FPool.size()) return;
  TLargeVector<char> pool;
  pool.reserve(FPool.size() - FWaste);
  // Each long text has its 8-byte length written again before its bytes, and its slot keeps the
  // LongText marker.
  for (size_t at = 0; at < FKinds.size(); ++at) {
    if (FKinds[at] != vkText) continue;
    const uint64_t slot = FSlots[at];
    const std::string_view text = TextAt(at);
    const uint64_t position = pool.size();
    if ((slot & LongText) == LongText) {
      const uint64_t length = text.size();
      pool.insert(pool.end(), reinterpret_cast<const char*>(&length), reinterpret_cast<const char*>(&length + 1));
    }
    pool.insert(pool.end(), text.begin(), text.end());
    FSlots[at] = position << 24 | (slot & LongText);
  }
  FPool.swap(pool);
  FWaste = 0;
}

// Compaction happens inside the existing buffer, so no second pool is allocated.
bool TMemDataSet::CompactInPlace() {
  // Texts whose bytes lie in the pool in the order of their slots move
  // towards its start one after the other, each over bytes no longer used.
  uint64_t end = 0;
  // The texts must start in slot order without overlap; otherwise this returns false and leaves
  // everything as it was.
  for (size_t at = 0; at < FKinds.size(); ++at) {
    if (FKinds[at] != vkText) continue;
    const uint64_t position = FSlots[at] >> 24;
    if (position < end) return false;
    end = position + StoredTextSize(at);
  }
  size_t to = 0;
  for (size_t at = 0; at < FKinds.size(); ++at) {
    if (FKinds[at] != vkText) continue;
    const uint64_t slot = FSlots[at];
    const size_t size = StoredTextSize(at);
    // memmove is used because the destination range can overlap the source when a text moves only
    // a little.
    std::memmove(FPool.data() + to, FPool.data() + (slot >> 24), size);
    FSlots[at] = uint64_t(to) << 24 | (slot & LongText);
    to += size;
  }
  FPool.resize(to);
  FWaste = 0;
  // The capacity left over past the texts is handed to ReleaseLargeTail.
  ReleaseLargeTail(FPool.data(), FPool.capacity(), FPool.size());
  return true;
}

void TMemDataSet::TrimTextPool() {
  FPoolPinned = false;
  // Trimming needs only an eighth of the pool to be waste, plus 64 KiB. With a 1 MiB pool, 128 KiB
  // of waste is enough. Below that the adopted buffer is simply unpinned.
  if (FWaste < MinWasteToCompact || FWaste * 8 < FPool.size()) return;
  // When the texts are out of order, the pool is rebuilt through the copying path instead.
  if (!CompactInPlace()) CompactIfWasteful();
}

void TMemDataSet::SetText(size_t AAt, std::string_view AValue) {
  const uint64_t length = AValue.size();
  // A long text is never overwritten in place, because a shorter text would have to drop the
  // 8-byte length prefix.
  if (FKinds[AAt] == vkText && (FSlots[AAt] & LongText) != LongText && (FSlots[AAt] & LongText) >= length) {
    // The new text fits where the old one was.
    const uint64_t position = FSlots[AAt] >> 24;
    std::memcpy(FPool.data() + position, AValue.data(), AValue.size());
    // The bytes left over between the new end and the old end become waste, while the position
    // stays the same.
    FWaste += (FSlots[AAt] & LongText) - length;
    FSlots[AAt] = position << 24 | length;
  } else {
    // Otherwise the text is appended at the end of the pool, and the old text, if any, counts as
    // waste.
    DropText(AAt);
    const uint64_t position = FPool.size();
    const size_t needed = AValue.size() + (length >= LongText ? sizeof length : 0);
    // The 40 position bits limit the pool to 1 TiB.
    if (position + needed > MaxPoolSize) throw EDatabaseError("Too much text for a dataset");
    if (length >= LongText)
      FPool.insert(FPool.end(), reinterpret_cast<const char*>(&length), reinterpret_cast<const char*>(&length + 1));
    FPool.insert(FPool.end(), AValue.begin(), AValue.end());
    // A length of 20,000,000, which is at least 0xFFFFFF, stores LongText in the slot and the real
    // length in the 8 bytes at its position.
    FSlots[AAt] = position << 24 | std::min(length, LongText);
  }
  FKinds[AAt] = vkText;
  CompactIfWasteful();
}

// The old text must be counted as waste before the slot is overwritten, because afterwards its
// length is gone.
void TMemDataSet::StoreData(size_t AAt, const TFieldData& AValue) {
  if (const std::string* text = std::get_if<std::string>(&AValue)) {
    SetText(AAt, *text);
    return;
  }
  DropText(AAt);
  if (const int64_t* i = std::get_if<int64_t>(&AValue)) {
    FSlots[AAt] = static_cast<uint64_t>(*i);
    FKinds[AAt] = vkInteger;
  } else if (const double* d = std::get_if<double>(&AValue)) {
    FSlots[AAt] = BitsOf(*d);
    FKinds[AAt] = vkFloat;
  } else {
    FSlots[AAt] = 0;
    FKinds[AAt] = vkNull;
  }
  CompactIfWasteful();
}

// A negative ARecIndex appends a new record with the next id and null slots. Fields past
// AValues.size() become null. The returned value is the record's index.
int TMemDataSet::InternalPost(int ARecIndex, std::vector<TFieldData>&& AValues) {
  size_t r = static_cast<size_t>(ARecIndex);
  if (ARecIndex < 0) {
    r = FIds.size();
    FIds.push_back(FNextId++);
    FSlots.resize(FSlots.size() + FFieldCount, 0);
    FKinds.resize(FKinds.size() + FFieldCount, vkNull);
  }
  for (size_t f = 0; f < FFieldCount; ++f)
    StoreData(At(r, static_cast<int>(f)), f < AValues.size() ? AValues[f] : TFieldData());
  AValues.clear();
  return static_cast<int>(r);
}

void TMemDataSet::InternalDelete(int ARecIndex) {
  const size_t first = At(static_cast<size_t>(ARecIndex), 0);
  // The texts are counted as waste while their slots still exist; the erase below loses them.
  // Erasing does not move the pool, so the other records' positions stay valid.
  for (size_t at = first; at < first + FFieldCount; ++at) DropText(at);
  FIds.erase(FIds.begin() + ARecIndex);
  FSlots.erase(FSlots.begin() + std::ptrdiff_t(first), FSlots.begin() + std::ptrdiff_t(first + FFieldCount));
  FKinds.erase(FKinds.begin() + std::ptrdiff_t(first), FKinds.begin() + std::ptrdiff_t(first + FFieldCount));
  CompactIfWasteful();
}

uint64_t TMemDataSet::InternalRecordId(int ARecIndex) const { return FIds[static_cast<size_t>(ARecIndex)]; }

int TMemDataSet::InternalFindRecordId(uint64_t AId) const {
  // A binary search is correct because ids only grow along FIds: each new id is FNextId++ at the
  // end, and deletion keeps the order. A missing id gives -1.
  auto it = std::lower_bound(FIds.begin(), FIds.end(), AId);
  if (it == FIds.end() || *it != AId) return -1;
  return static_cast<int>(it - FIds.begin());
}

// --- Loading in bulk -----------------------------------------------------------

void TMemDataSet::AppendRecords(size_t ACount) {
  if (State() != dsBrowse) throw EDatabaseError("Dataset not in browse mode");
  if (ACount == 0) return;
  // Record indexes are ints, so the total is capped at INT_MAX.
  if (FIds.size() + ACount > size_t(std::numeric_limits<int>::max()))
    throw EDatabaseError("Too many records for a dataset");
  for (size_t i = 0; i < ACount; ++i) FIds.push_back(FNextId++);
  // The buffers are sized from the new record count, so all new slots start as null zeros.
  FSlots.resize(FIds.size() * FFieldCount, 0);
  FKinds.resize(FIds.size() * FFieldCount, vkNull);
  RecordsAppended();
}

void TMemDataSet::CheckBulk(int ARecIndex, int AFieldIndex) const {
  if (State() != dsBrowse) throw EDatabaseError("Dataset not in browse mode");
  if (ARecIndex < 0 || size_t(ARecIndex) >= FIds.size()) RaiseListIndexError(ARecIndex);
  if (AFieldIndex < 0 || size_t(AFieldIndex) >= FFieldCount) RaiseListIndexError(AFieldIndex);
}

void TMemDataSet::StoreNumber(int ARecIndex, int AFieldIndex, uint64_t ABits, TKind AKind) {
  CheckBulk(ARecIndex, AFieldIndex);
  const size_t at = At(size_t(ARecIndex), AFieldIndex);
  // Straight into the slot (a loader fills null slots); a text replaced
  // leaves waste to count.
  const bool replacesText = FKinds[at] == vkText;
  // Compaction is tried only when a text was replaced, since storing a number over a null or
  // number leaves no waste.
  if (replacesText) DropText(at);
  FSlots[at] = ABits;
  FKinds[at] = AKind;
  if (replacesText) CompactIfWasteful();
}

void TMemDataSet::StoreInteger(int ARecIndex, int AFieldIndex, int64_t AValue) {
  StoreNumber(ARecIndex, AFieldIndex, static_cast<uint64_t>(AValue), vkInteger);
}

void TMemDataSet::StoreFloat(int ARecIndex, int AFieldIndex, double AValue) {
  StoreNumber(ARecIndex, AFieldIndex, BitsOf(AValue), vkFloat);
}

void TMemDataSet::StoreText(int ARecIndex, int AFieldIndex, std::string_view AValue) {
  CheckBulk(ARecIndex, AFieldIndex);
  SetText(At(size_t(ARecIndex), AFieldIndex), AValue);
}

void TMemDataSet::AdoptTextPool(TLargeVector<char>&& ABytes) {
  if (std::find(FKinds.begin(), FKinds.end(), vkText) != FKinds.end())
    throw EDatabaseError("The dataset holds texts already");
  FPool = std::move(ABytes);
  FWaste = FPool.size();
  FPoolPinned = true;
}

void TMemDataSet::StorePoolText(int ARecIndex, int AFieldIndex, size_t APosition, size_t ALength) {
  CheckBulk(ARecIndex, AFieldIndex);
  // The comparison is written as ALength > size - APosition so that adding the two cannot
  // overflow.
  if (APosition > FPool.size() || ALength > FPool.size() - APosition) RaiseListIndexError(static_cast<int>(APosition));
  const size_t at = At(size_t(ARecIndex), AFieldIndex);
  if (ALength >= LongText || APosition + ALength > MaxPoolSize) {
    // Too long for a slot to point at (its length goes before its bytes):
    // a copy at the end of the pool.
    const std::string copy(FPool.data() + APosition, ALength);
    SetText(at, copy);
    return;
  }
  DropText(at);
  FSlots[at] = uint64_t(APosition) << 24 | ALength;
  FKinds[at] = vkText;
  // The adopted bytes start out all counted as waste, so each text pointed at takes its length
  // back out of FWaste, never below zero.
  FWaste -= std::min(FWaste, ALength);
}

}  // namespace kv
