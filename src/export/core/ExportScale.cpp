// Integer lists and scales.
#include "export/core/ExportScale.h"

#include <algorithm>

#include "platform/system/Exceptions.h"

namespace kv {

// Raises a list-index error for any index outside 0 to Count() - 1; FindBoundary and IntervalSize
// depend on this check.
int32_t TcxExportIntList::Values(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[AIndex];
}

void TcxExportIntList::SetValues(int AIndex, int32_t AValue) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems[AIndex] = AValue;
}

int TcxExportIntList::Add(int32_t AValue) {
  FItems.push_back(AValue);
  return Count() - 1;
}

// Reserves only when fewer than two slots are free, so the two pushes in AddBoundaries never
// reallocate between them. The new capacity is double the size, with a floor of 1024: at size 1500
// and capacity 1501 it becomes 3000.
void TcxExportScale::Grow() {
  if (FItems.capacity() - FItems.size() < 2) FItems.reserve(std::max<size_t>(FItems.size() * 2, 1024));
}

void TcxExportScale::AddBoundary(int32_t AValue) {
  Grow();
  FItems.push_back(AValue);
}

void TcxExportScale::AddBoundaries(int32_t AValue1, int32_t AValue2) {
  Grow();
  FItems.push_back(AValue1);
  FItems.push_back(AValue2);
}

int32_t TcxExportScale::LastBoundary() const { return Values(Count() - 1); }

// Sorts ascending and drops duplicates, so {5, 3, 5} becomes {3, 5}. FindBoundary's binary search
// is correct only on a list in this state.
void TcxExportScale::Arrange() {
  std::sort(FItems.begin(), FItems.end());
  FItems.erase(std::unique(FItems.begin(), FItems.end()), FItems.end());
}

int TcxExportScale::IndexOfBoundary(int32_t AValue) const { return FindBoundary(AValue, 0, Count() - 1); }

// Binary search over [ALo, AHi]. When AValue is absent it raises a list-index error carrying the
// value itself, not an index.
int TcxExportScale::FindBoundary(int32_t AValue, int ALo, int AHi) const {
  int lo = ALo, hi = AHi;
  while (lo <= hi) {
    // Sums in 64 bits so that lo + hi cannot overflow int.
    int mid = static_cast<int>((static_cast<int64_t>(lo) + hi) / 2);
    int32_t v = Values(mid);  // a range reaching outside the list fails here
    if (v < AValue)
      lo = mid + 1;
    else if (v == AValue)
      return mid;
    else
      hi = mid - 1;
  }
  RaiseListIndexError(AValue);
}

// The finish is searched only from the start's index onward, so a finish below the start raises
// the list-index error.
void TcxExportScale::GetSpan(int32_t AStart, int32_t AFinish, int& AStartIndex, int& AFinishIndex) const {
  AStartIndex = IndexOfBoundary(AStart);
  AFinishIndex = FindBoundary(AFinish, AStartIndex, Count() - 1);
}

void TcxExportScale::GetSpanWithin(int32_t AStart, int32_t AFinish, int ALo, int AHi, int& AStartIndex,
                                   int& AFinishIndex) const {
  AStartIndex = FindBoundary(AStart, ALo, AHi);
  AFinishIndex = FindBoundary(AFinish, AStartIndex, AHi);
}

// The interval runs from boundary AIndex to AIndex + 1, so the last index raises through Values.
int32_t TcxExportScale::IntervalSize(int AIndex) const { return Values(AIndex + 1) - Values(AIndex); }

}  // namespace kv
