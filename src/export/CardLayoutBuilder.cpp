// The layout classes of the card view exporter: a card's rows grouped into
// layers and placed (TcxExportCardLayoutBuilder), the parts of a card row
// (TcxExportCardRow) and of a card (TcxExportCard).
#include <algorithm>

#include "export/CardViewExport.h"
#include "gridpack/AutoWidthObject.h"
#include "gridpack/CardViewInfo.h"
#include "gridpack/EditProperties.h"
#include "platform/graphics/TextMetrics.h"

namespace kv {

// --- TcxExportCardRow ---------------------------------------------------------------

const TcxGridCardViewExport& TcxExportCardRow::Exporter() const { return *Owner->Owner; }

// Indent, caption and data parts all start at this top, so the strip drawn by SeparatorBounds sits
// above them instead of under their contents.
int TcxExportCardRow::PartsTop() const {
  // Below the separator strip, never below the row (a strip wider than the
  // row leaves its parts empty rather than upside down).
  return std::min(RowBounds.Top + (HasSeparator ? Exporter().Options().CategorySeparatorWidth : 0), RowBounds.Bottom);
}

// Clamps an offset from the row's left into the row: a negative offset counts as 0, and with Left
// 100, Right 180 an offset of 120 gives 180, so a caption wider than the row stops at the row's
// right edge.
int TcxExportCardRow::RowX(int AOffset) const {
  return std::min(RowBounds.Left + std::max(AOffset, 0), RowBounds.Right);
}

// From the row's left to IndentWidth, clamped to the row; WriteCard writes it only for indented
// rows.
TRect TcxExportCardRow::IndentBounds() const {
  return {RowBounds.Left, PartsTop(), RowX(IndentWidth), RowBounds.Bottom};
}

// Without data the caption takes the rest of the row; otherwise it ends CaptionWidth from the
// row's left. Its left is clamped to its right: Left 0, IndentWidth 20 and CaptionWidth 10 give
// 10..10, an empty caption that WriteCard skips.
TRect TcxExportCardRow::CaptionBounds() const {
  const int right = Row->Options.ShowData ? RowX(CaptionWidth) : RowBounds.Right;
  const int left = std::min(Indented ? RowX(IndentWidth) : RowBounds.Left, right);
  return {left, PartsTop(), right, RowBounds.Bottom};
}

// Data starts at CaptionWidth when a caption is shown (MeasuredCaptionWidth counts the indent in),
// at the indent's right when only indented, otherwise at the row's left, and it runs to the row's
// right.
TRect TcxExportCardRow::DataBounds() const {
  int left = RowBounds.Left;
  if (Row->Options.ShowCaption)
    left = RowX(CaptionWidth);
  else if (Indented)
    left = RowX(IndentWidth);
  return {left, PartsTop(), RowBounds.Right, RowBounds.Bottom};
}

// The strip covers the row's top CategorySeparatorWidth pixels, cut at the row's bottom. In
// rlVertical it spans the row; otherwise it spans the card inside its border, since there only a
// category row alone in its layer gets one.
TRect TcxExportCardRow::SeparatorBounds() const {
  const TcxGridCardViewExport& exporter = Exporter();
  const int top = RowBounds.Top;
  const int bottom = std::min(top + exporter.Options().CategorySeparatorWidth, RowBounds.Bottom);
  if (exporter.CardView()->RowLayout == rlVertical) return {RowBounds.Left, top, RowBounds.Right, bottom};
  const int border = exporter.Options().CardBorderWidth;
  return {Owner->CardBounds.Left + border, top, Owner->CardBounds.Right - border, bottom};
}

// CalculateCaptionWidths takes maxima of this across cards: an indent of 16 and a text width of 50
// give 16 + 50 + 8 = 74.
int TcxExportCardRow::MeasuredCaptionWidth() const {
  int width = Indented ? Exporter().Options().CategoryIndent : 0;
  if (Row->Options.ShowCaption && Row->Options.ShowData) width += TextWidth(CaptionFont, CaptionText) + 8;
  return width;
}

// --- TcxExportCard ------------------------------------------------------------------------

bool TcxExportCard::HasLayerSeparators() const { return Owner->DrawsLayerSeparators() && Layers.size() >= 2; }

// BuildLayers puts a row in every layer it opens, so front() always has one. After placing, a
// layer's rows share one bottom (rlHorizontal) or one right edge (rlVertical), so the first row is
// enough to position the strip.
TRect TcxExportCard::LayerSeparatorBounds(int AIndex) const {
  const TcxExportCardRow& first = *Layers[static_cast<size_t>(AIndex)].front();
  const int border = Owner->Options().CardBorderWidth;
  const int width = Owner->Options().LayerSeparatorWidth;
  if (Owner->CardView()->RowLayout == rlHorizontal)
    return {CardBounds.Left + border, first.RowBounds.Bottom, CardBounds.Right - border,
            first.RowBounds.Bottom + width};
  return {first.RowBounds.Right, CardBounds.Top + border, first.RowBounds.Right + width, CardBounds.Bottom - border};
}

// A border wider than half the card collapses the area to zero width or height rather than
// inverting it.
TRect TcxExportCard::InnerBounds() const {
  const int border = Owner->Options().CardBorderWidth;
  TRect inner{CardBounds.Left + border, CardBounds.Top + border, CardBounds.Right - border, CardBounds.Bottom - border};
  if (inner.Right < inner.Left) inner.Right = inner.Left;
  if (inner.Bottom < inner.Top) inner.Bottom = inner.Top;
  return inner;
}

// --- TcxExportCardLayoutBuilder --------------------------------------------------------------

int TcxExportCardLayoutBuilder::LayerKey(const TcxGridCardRowPlace& APlace) {
  return Owner->CardView()->RowLayout == rlHorizontal ? APlace.LineIndex : APlace.ColumnIndex;
}

// The row's style indexes come from the card's record. Its height is its line count times the data
// font's row height; its top stays 0 until the layers are placed.
std::unique_ptr<TcxExportCardRow> TcxExportCardLayoutBuilder::NewRow(const TcxGridCardRowPlace& APlace) {
  TcxGridCardView* view = Owner->CardView();
  TcxGridCardViewStyles* styles = view->Styles();
  const TcxGridCardViewOptionsView& options = view->OptionsView;
  TcxGridCardViewRow* row = APlace.Row;
  TcxCustomGridRecord* record = Card->GridCard;
  auto result = std::make_unique<TcxExportCardRow>();
  result->Owner = Card;
  result->Row = row;
  result->Place = APlace;

  TcxViewParams captionParams;
  styles->GetRowCaptionPartParams(record, row, captionParams);
  result->CaptionFont = captionParams.Font ? *captionParams.Font : DefaultFont();
  // The caption style is registered only for shown captions, while the data style below is
  // registered in every case.
  if (row->Options.ShowCaption)
    result->CaptionStyleIndex = Owner->AddParamsStyle(captionParams, row->CaptionAlignmentHorz);
  TcxViewParams dataParams;
  styles->GetRowDataPartParams(record, row, dataParams);
  result->DataStyleIndex = Owner->AddParamsStyle(dataParams, row->GetProperties(record)->Alignment.Horz);

  const bool button = row->HasExpandButton();
  TcxGridCardViewRow* category = row->CategoryRow();
  // Rows with an expand button or under a category are indented; in rlHorizontal only the row in
  // column 0 of its line is, so rows further along the line do not repeat the indent.
  result->Indented = (button || category) && (view->RowLayout != rlHorizontal || APlace.ColumnIndex == 0);
  // The expand button's width plus 4 pixels, otherwise the view's category indent.
  result->IndentWidth = button ? Owner->CardViewInfo()->ExpandButtonWidth() + 4 : options.CategoryIndent;
  if (result->Indented) {
    TcxViewParams indentParams = captionParams;
    // A row under a category takes its indent fill from that category row's style; an
    // expand-button row keeps its caption style.
    if (!button && category) styles->GetCategoryRowParams(record, category, indentParams);
    result->IndentStyleIndex = Owner->AddParamsStyle(indentParams, taLeftJustify);
  }

  result->CaptionText = row->Caption();
  // The caption separator is appended only when data follows the caption.
  if (row->Options.ShowData) result->CaptionText += options.CaptionSeparator;
  const int left = Card->CardBounds.Left;
  result->RowBounds = {left, 0, left + row->Position.Width(),
                       row->Position.LineCount() * TcxGridCardViewExport::FontRowHeight(dataParams)};
  return result;
}

// Only consecutive places with equal keys share a layer, so keys 0, 0, 1, 0 give three layers. The
// i == 0 test opens the first layer even when its key equals the starting previous of 0.
void TcxExportCardLayoutBuilder::BuildLayers() {
  Card->Layers.clear();
  int previous = 0;
  for (size_t i = 0; i < RowList.size(); ++i) {
    const int key = LayerKey(RowList[i]);
    if (i == 0 || key != previous) Card->Layers.emplace_back();
    Card->Layers.back().push_back(NewRow(RowList[i]));
    previous = key;
  }
  MarkCategorySeparators();
}

// The first layer never gets a separator. In rlHorizontal a category row gets one only when it is
// alone in its layer; in rlVertical any category row but the first of its layer does.
void TcxExportCardLayoutBuilder::MarkCategorySeparators() {
  const int width = Owner->Options().CategorySeparatorWidth;
  // With no separator width, no row is marked and no row grows.
  if (width == 0) return;
  const bool horizontal = Owner->CardView()->RowLayout == rlHorizontal;
  for (size_t k = 1; k < Card->Layers.size(); ++k) {
    TcxExportCardLayer& layer = Card->Layers[k];
    for (size_t j = 0; j < layer.size(); ++j) {
      TcxExportCardRow& row = *layer[j];
      row.HasSeparator = row.Row->Kind == rkCategory && (horizontal ? layer.size() == 1 : j != 0);
      // The row grows by the layer separator width (none by default); the
      // separator strip is drawn over its top CategorySeparatorWidth pixels
      // and the row's parts start below the strip.
      if (row.HasSeparator) row.RowBounds.Bottom += Owner->Options().LayerSeparatorWidth;
    }
  }
}

// Stacks layers downward inside the border. A lone row fills the inner width; otherwise
// TcxAutoWidthObject shares the inner width out in proportion to the rows' layout widths. Every
// row in a layer takes the tallest row's height.
void TcxExportCardLayoutBuilder::PlaceHorizontalLayers() {
  TRect& bounds = Card->CardBounds;
  const int border = Owner->Options().CardBorderWidth;
  const int inner = std::max(0, bounds.Width() - 2 * border);
  const int left = bounds.Left + border;
  int y = bounds.Top + border;
  for (TcxExportCardLayer& layer : Card->Layers) {
    if (layer.size() == 1) {
      layer.front()->RowBounds.Left = left;
      layer.front()->RowBounds.Right = left + inner;
    } else {
      TcxAutoWidthObject widths(inner);
      for (const auto& row : layer) widths.AddItem(row->Row->Position.Width());
      widths.Calculate();
      int x = left;
      for (size_t j = 0; j < layer.size(); ++j) {
        layer[j]->RowBounds.Left = x;
        x += widths.Items(static_cast<int>(j)).AutoWidth;
        layer[j]->RowBounds.Right = x;
      }
    }
    int height = 0;
    for (const auto& row : layer) height = std::max(height, row->RowBounds.Height());
    for (const auto& row : layer) {
      row->RowBounds.Top = y;
      row->RowBounds.Bottom = y + height;
    }
    y += height;
  }
  bounds.Bottom = y + border;
  // Layer k moves down k separator widths: with width 2, layer 1 moves 2 and layer 2 moves 4, and
  // a three-layer card grows by 4.
  if (Card->HasLayerSeparators()) {
    const int width = Owner->Options().LayerSeparatorWidth;
    for (size_t k = 1; k < Card->Layers.size(); ++k)
      for (const auto& row : Card->Layers[k]) row->RowBounds = row->RowBounds.Offset(0, static_cast<int>(k) * width);
    bounds.Bottom += static_cast<int>(Card->Layers.size() - 1) * width;
  }
}

// Layers become side-by-side columns, with the inner width shared out over the widest row of each
// layer; rows stack downward inside each column.
void TcxExportCardLayoutBuilder::PlaceVerticalLayers() {
  TRect& bounds = Card->CardBounds;
  const int border = Owner->Options().CardBorderWidth;
  const int separator = Card->HasLayerSeparators() ? Owner->Options().LayerSeparatorWidth : 0;
  TcxAutoWidthObject widths(std::max(0, bounds.Width() - 2 * border));
  for (const TcxExportCardLayer& layer : Card->Layers) {
    int widest = 0;
    for (const auto& row : layer) widest = std::max(widest, row->Row->Position.Width());
    widths.AddItem(widest);
  }
  widths.Calculate();
  int x = bounds.Left + border;
  // Starts at two borders so that a card without rows is still as high as its border.
  int bottom = bounds.Top + 2 * border;
  for (size_t k = 0; k < Card->Layers.size(); ++k) {
    int width = widths.Items(static_cast<int>(k)).AutoWidth;
    // Each layer after the first gives its first pixels to the strip on its left. An auto width of
    // 50 with a separator of 3 moves x by 3 and leaves 47; a layer narrower than the strip shrinks
    // to 0.
    if (k > 0 && separator > 0) {
      x += std::min(separator, width);
      width = std::max(0, width - separator);
    }
    int y = bounds.Top + border;
    for (const auto& row : Card->Layers[k]) {
      const int height = row->RowBounds.Height();
      row->RowBounds = {x, y, x + width, y + height};
      y += height;
    }
    // The card's bottom is the lowest column of rows plus the border.
    bottom = std::max(bottom, y + border);
    x += width;
  }
  bounds.Bottom = bottom;
}

// ACard needs its Left, Top and width set; its Bottom comes from the placing. Card keeps pointing
// at ACard after the call.
void TcxExportCardLayoutBuilder::Build(TcxExportCard& ACard) {
  Card = &ACard;
  BuildLayers();
  if (Owner->CardView()->RowLayout == rlHorizontal)
    PlaceHorizontalLayers();
  else
    PlaceVerticalLayers();
}

}  // namespace kv
