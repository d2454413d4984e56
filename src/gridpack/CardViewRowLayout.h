// The row layout of card views: which rows a card shows, in which order,
// and in which layer each lies.
//
// A row's Position gives a column (ColIndex) and a line (RowIndex).  With
// `RowLayout` rlHorizontal the rows of one line lie side by side and form a
// layer; the lines are the layers, top to bottom.  With rlVertical the rows
// of one column lie one above the other and form a layer; the columns are the
// layers, left to right.  Positions need not be consecutive: the controller
// numbers the layers from 0 in order, and the rows inside a layer from 0 in
// order (equal positions keep the order of the view's rows).
#pragma once

#include <vector>

namespace kv {

class TcxGridCardView;
class TcxGridCardViewRow;

// A shown row and its place: column and line index as the card shows them.
struct TcxGridCardRowPlace {
  TcxGridCardViewRow* Row = nullptr;
  int ColumnIndex = 0;
  int LineIndex = 0;
};

class TcxGridCardViewRowLayoutController {
 public:
  explicit TcxGridCardViewRowLayoutController(const TcxGridCardView* AView) : FView(AView) {}

  // Whether a card shows the row: it is visible and its category row, if it
  // has an expand button, is expanded.
  bool IsRowShown(const TcxGridCardViewRow* ARow) const;
  // The shown rows in the card's order (layer by layer, each in order),
  // with their places.
  std::vector<TcxGridCardRowPlace> GetPlaces() const;
  // The shown rows in the card's order.
  std::vector<TcxGridCardViewRow*> VisibleRows() const;
  // The place of a shown row; -1 for rows not shown.
  int ColumnIndex(const TcxGridCardViewRow* ARow) const;
  int LineIndex(const TcxGridCardViewRow* ARow) const;
  // The layer of a place: its line (rlHorizontal) or its column (rlVertical).
  int LayerIndex(const TcxGridCardRowPlace& APlace) const;
  // The number of layers, and whether each holds exactly one row.
  int LayerCount() const;
  bool IsOneRowPerLayer() const;

 private:
  const TcxGridCardView* FView;
};

}  // namespace kv
