// The row layout of card views.
#include "gridpack/CardViewRowLayout.h"

#include <algorithm>

#include "gridpack/CardView.h"

namespace kv {

// Null and invisible rows are never shown. A category row hides its rows only when it has an
// expand button and is collapsed; a category without a button never hides them.
bool TcxGridCardViewRowLayoutController::IsRowShown(const TcxGridCardViewRow* ARow) const {
  if (!ARow || !ARow->Visible()) return false;
  const TcxGridCardViewRow* category = ARow->CategoryRow();
  return !(category && category->HasExpandButton() && !category->Expanded());
}

// Rebuilt on every call, so every caller pays a full collect and sort. Example with rlHorizontal:
// shown rows at RowIndex 2, 5, 5 with ColIndex 3, 1, 4 become layers 0, 1, 1 and places within
// their layer 0, 0, 1.
std::vector<TcxGridCardRowPlace> TcxGridCardViewRowLayoutController::GetPlaces() const {
  const bool byLines = FView->RowLayout == rlHorizontal;
  struct TEntry {
    TcxGridCardViewRow* Row;
    int Layer, Within, Index;
  };
  std::vector<TEntry> entries;
  for (int i = 0; i < FView->RowCount(); ++i) {
    TcxGridCardViewRow* row = FView->Rows(i);
    if (!IsRowShown(row)) continue;
    const TcxGridCardViewRowPosition& p = row->Position;
    // The view index i is the last sort key, so rows with equal positions keep the view's row
    // order.
    entries.push_back({row, byLines ? p.RowIndex() : p.ColIndex(), byLines ? p.ColIndex() : p.RowIndex(), i});
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& A, const TEntry& B) {
    if (A.Layer != B.Layer) return A.Layer < B.Layer;
    if (A.Within != B.Within) return A.Within < B.Within;
    return A.Index < B.Index;
  });
  std::vector<TcxGridCardRowPlace> places;
  places.reserve(entries.size());
  int layer = -1, within = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Layers are renumbered densely: a gap in positions, such as 2 then 5, becomes consecutive
    // layers 0 then 1.
    if (i == 0 || entries[i].Layer != entries[i - 1].Layer) {
      ++layer;
      within = 0;
    } else {
      ++within;
    }
    // With rlHorizontal the layer is the line and the place inside it is the column; with
    // rlVertical it is the other way round.
    places.push_back(byLines ? TcxGridCardRowPlace{entries[i].Row, within, layer}
                             : TcxGridCardRowPlace{entries[i].Row, layer, within});
  }
  return places;
}

std::vector<TcxGridCardViewRow*> TcxGridCardViewRowLayoutController::VisibleRows() const {
  std::vector<TcxGridCardViewRow*> rows;
  for (const TcxGridCardRowPlace& place : GetPlaces()) rows.push_back(place.Row);
  return rows;
}

// Each lookup rebuilds all places, so asking this for every row costs quadratic time in the row
// count.
int TcxGridCardViewRowLayoutController::ColumnIndex(const TcxGridCardViewRow* ARow) const {
  for (const TcxGridCardRowPlace& place : GetPlaces())
    if (place.Row == ARow) return place.ColumnIndex;
  return -1;
}

int TcxGridCardViewRowLayoutController::LineIndex(const TcxGridCardViewRow* ARow) const {
  for (const TcxGridCardRowPlace& place : GetPlaces())
    if (place.Row == ARow) return place.LineIndex;
  return -1;
}

int TcxGridCardViewRowLayoutController::LayerIndex(const TcxGridCardRowPlace& APlace) const {
  return FView->RowLayout == rlHorizontal ? APlace.LineIndex : APlace.ColumnIndex;
}

int TcxGridCardViewRowLayoutController::LayerCount() const {
  const std::vector<TcxGridCardRowPlace> places = GetPlaces();
  // Places are sorted by layer and layers are numbered without gaps, so the last place's layer
  // plus one is the layer count.
  return places.empty() ? 0 : LayerIndex(places.back()) + 1;
}

bool TcxGridCardViewRowLayoutController::IsOneRowPerLayer() const {
  const std::vector<TcxGridCardRowPlace> places = GetPlaces();
  // Because numbering is dense, the layer count equals the row count only when every layer holds
  // exactly one row; no shown rows counts as true.
  return places.empty() || LayerIndex(places.back()) + 1 == static_cast<int>(places.size());
}

}  // namespace kv
