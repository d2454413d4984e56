// The layout object of card views: the client area the cards are laid out
// in and the card metrics a painter (or an exporter) asks for, computed from
// the options and the fonts' text metrics (platform/TextMetrics.h).
//
// With T(f) the text height of font f:
//   expand button      = cxGridCardExpandButtonWidth (11 pixels)
//   row height         = Position.LineCount * (T(the row's data font) + 4),
//                        the data font being the caption-row, category-row
//                        or content style's as the row's kind says
//   card height        = rlHorizontal: the sum over the layers of their
//                        highest row, rlVertical: the highest sum of the
//                        rows of one layer; plus the layer separators between
//                        layers (when there are at least 2 layers, not one
//                        row per layer, and LayerSeparatorWidth > 0) and
//                        2 * CardBorderWidth
//   column spacing     = 2 * CardIndent, + SeparatorWidth with ldHorizontal
//   row spacing        = 2 * CardIndent, + SeparatorWidth with ldVertical
//   card width         = CardWidth; with CardAutoWidth the client width
//                        divided by max(1, client width div (CardWidth +
//                        column spacing))
#pragma once

#include "gridpack/TableViewInfo.h"

namespace kv {

class TcxGridCardView;
class TcxGridCardViewRow;

constexpr int cxGridCardExpandButtonWidth = 11;

class TcxGridCardViewViewInfo : public TcxCustomGridTableViewInfo {
 public:
  explicit TcxGridCardViewViewInfo(const TcxGridCardView* AView);
  const TcxGridCardView* GridView() const;

  void Calculate(int AFirstRecordIndex, const TRect& ABounds) override;

  // The client area (the bounds laid out in).
  int ClientWidth() const { return Bounds().Width(); }
  int ClientHeight() const { return Bounds().Height(); }
  int ExpandButtonWidth() const { return cxGridCardExpandButtonWidth; }
  int CardWidth() const { return FCardWidth; }
  int CardHeight() const { return FCardHeight; }
  int CardColumnSpacing() const;
  int CardRowSpacing() const;
  // The pitch of cards one below the other.
  int CardHeightWithSpacing() const { return FCardHeight + CardRowSpacing(); }
  // The height of a row without a record's styles.
  int RowHeight(TcxGridCardViewRow* ARow) const;

 private:
  int FCardWidth = 0;
  int FCardHeight = 0;
};

}  // namespace kv
