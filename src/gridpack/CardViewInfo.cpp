// The layout object of card views.
#include "gridpack/CardViewInfo.h"

#include <algorithm>
#include <vector>

#include "gridpack/CardView.h"
#include "gridpack/CardViewRowLayout.h"
#include "platform/graphics/TextMetrics.h"

namespace kv {

TcxGridCardViewViewInfo::TcxGridCardViewViewInfo(const TcxGridCardView* AView) : TcxCustomGridTableViewInfo(AView) {}

const TcxGridCardView* TcxGridCardViewViewInfo::GridView() const {
  return static_cast<const TcxGridCardView*>(TcxCustomGridTableViewInfo::GridView());
}

int TcxGridCardViewViewInfo::CardColumnSpacing() const {
  const TcxGridCardView* view = GridView();
  // The width one card takes besides its own: the indent on both sides, plus the separator strip
  // between columns of cards when they run down first. With CardIndent 7 and SeparatorWidth 2 that
  // is 16 for ldHorizontal and 14 for ldVertical.
  return 2 * view->OptionsView.CardIndent +
         (view->LayoutDirection == ldHorizontal ? view->OptionsView.SeparatorWidth : 0);
}

int TcxGridCardViewViewInfo::CardRowSpacing() const {
  const TcxGridCardView* view = GridView();
  return 2 * view->OptionsView.CardIndent +
         (view->LayoutDirection == ldVertical ? view->OptionsView.SeparatorWidth : 0);
}

int TcxGridCardViewViewInfo::RowHeight(TcxGridCardViewRow* ARow) const {
  TcxViewParams params;
  // The data part params are used, so caption and category rows are measured with their own
  // chain's font.
  GridView()->Styles()->GetRowDataPartParams(nullptr, ARow, params);
  // With a font 13 high and LineCount 2 this gives 2 * (13 + 4) = 34.
  return ARow->Position.LineCount() * (TextHeight(params.Font ? *params.Font : DefaultFont()) + 4);
}

void TcxGridCardViewViewInfo::Calculate(int AFirstRecordIndex, const TRect& ABounds) {
  TcxCustomGridTableViewInfo::Calculate(AFirstRecordIndex, ABounds);
  const TcxGridCardView* view = GridView();
  const TcxGridCardViewOptionsView& options = view->OptionsView;
  FCardWidth = options.CardWidth;
  if (options.CardAutoWidth) {
    const int pitch = options.CardWidth + CardColumnSpacing();
    // With CardWidth 200, a pitch of 216 and ClientWidth 700, across is 3 and the card width
    // becomes 233. A client narrower than one pitch still gets one card, the full width.
    const int across = pitch > 0 ? std::max(1, ClientWidth() / pitch) : 1;
    FCardWidth = ClientWidth() / across;
  }

  const TcxGridCardViewRowLayoutController* layout = view->RowLayoutController();
  const std::vector<TcxGridCardRowPlace> places = layout->GetPlaces();
  std::vector<int> layerSizes;  // highest row (rlHorizontal) or rows' sum (rlVertical) per layer
  for (const TcxGridCardRowPlace& place : places) {
    const size_t layer = static_cast<size_t>(layout->LayerIndex(place));
    // Layer indexes that no row uses keep size 0.
    if (layerSizes.size() <= layer) layerSizes.resize(layer + 1, 0);
    const int height = RowHeight(place.Row);
    layerSizes[layer] =
        view->RowLayout == rlHorizontal ? std::max(layerSizes[layer], height) : layerSizes[layer] + height;
  }
  int height = 0;
  if (view->RowLayout == rlHorizontal) {
    for (int size : layerSizes) height += size;
    // Separators are added only with at least two layers, a positive separator width and more than
    // one row in some layer.
    const bool separators = layerSizes.size() >= 2 && options.LayerSeparatorWidth > 0 && !layout->IsOneRowPerLayer();
    if (separators) height += static_cast<int>(layerSizes.size() - 1) * options.LayerSeparatorWidth;
  } else {
    for (int size : layerSizes) height = std::max(height, size);
  }
  // Layers 21 and 34 high with a separator of 2 and CardBorderWidth 3 give 21 + 34 + 2 + 6 = 63.
  FCardHeight = height + 2 * options.CardBorderWidth;
}

}  // namespace kv
