// TcxGridCardViewExport: the cards laid out in columns or rows of cards,
// caption widths, boundaries, and the cells of cards and separator strips.
#include "export/CardViewExport.h"

#include <algorithm>

#include "gridpack/CardViewInfo.h"
#include "gridpack/GridRecords.h"

namespace kv {

TcxGridExportClass TcxGridCardViewExport::Class() {
  return GridExportClassOf<TcxGridCardViewExport>("TcxGridCardViewExport");
}

// An indent on each side of a card, plus the separator strip when cards run in columns. With
// CardIndent 7 and SeparatorWidth 2 this is 16; RowSpacing mirrors it for ldVertical.
int TcxGridCardViewExport::ColumnSpacing() const {
  const TcxGridCardViewOptionsView& options = Options();
  return 2 * options.CardIndent + (CardView()->LayoutDirection == ldHorizontal ? options.SeparatorWidth : 0);
}

int TcxGridCardViewExport::RowSpacing() const {
  const TcxGridCardViewOptionsView& options = Options();
  return 2 * options.CardIndent + (CardView()->LayoutDirection == ldVertical ? options.SeparatorWidth : 0);
}

// When the given layout object is not a card view's, one is made once and kept. It is calculated
// over the given object's bounds, or over 800 x 600 when there is none.
TcxGridCardViewViewInfo* TcxGridCardViewExport::CardViewInfo() {
  if (auto* info = dynamic_cast<TcxGridCardViewViewInfo*>(LayoutInfo())) return info;
  if (!FOwnViewInfo) {
    FOwnViewInfo = CardView()->CreateViewInfo();
    FOwnViewInfo->Calculate(0, LayoutInfo() ? LayoutInfo()->Bounds() : TRect{0, 0, 800, 600});
  }
  return static_cast<TcxGridCardViewViewInfo*>(FOwnViewInfo.get());
}

// The separator and border fills are registered after the base style, and their indexes are kept
// for WriteCard and WriteCells.
void TcxGridCardViewExport::RegisterBaseStyle() {
  TcxGridCustomExport::RegisterBaseStyle();
  FCardSeparatorStyleIndex = AddFillStyle(Options().SeparatorColor);
  FCategorySeparatorStyleIndex = AddViewFillStyle(TcxGridCardViewStyles::vsCategorySeparator, nullptr);
  FLayerSeparatorStyleIndex = AddViewFillStyle(TcxGridCardViewStyles::vsLayerSeparator, nullptr);
  FCardBorderStyleIndex = AddViewFillStyle(TcxGridCardViewStyles::vsCardBorder, nullptr);
}

std::vector<TcxCustomGridTableItem*> TcxGridCardViewExport::RecordListItems() const {
  std::vector<TcxCustomGridTableItem*> items;
  for (TcxCustomGridTableItem* item : CardView()->GetVisibleItems())
    if (static_cast<TcxGridCardViewRow*>(item)->Kind != rkCategory) items.push_back(item);
  return items;
}

// The card starts zero high, and Build sets its bottom. The returned reference stays valid as
// FExportCards grows, since each card lives behind its own unique_ptr.
TcxExportCard& TcxGridCardViewExport::BuildCard(TcxCustomGridRecord* ARecord, int AX, int AY) {
  auto card = std::make_unique<TcxExportCard>();
  card->Owner = this;
  card->GridCard = ARecord;
  card->CardBounds = {AX, AY, AX + FCardWidth, AY};
  FLayoutBuilder->Build(*card);
  FExportCards.push_back(std::move(card));
  return *FExportCards.back();
}

// The strip is added both to the sheet's scale along the layout direction and to FCardSeparators,
// whose start and end pairs WriteCells turns into cell spans.
void TcxGridCardViewExport::AddCardSeparator(int APosition) {
  const int width = Options().SeparatorWidth;
  TcxExportScale& scale = CardView()->LayoutDirection == ldHorizontal ? FColumnScale : FRowScale;
  scale.AddBoundaries(APosition, APosition + width);
  FCardSeparators->AddBoundaries(APosition, APosition + width);
}

void TcxGridCardViewExport::LayOut() {
  FCardSeparators = std::make_unique<TcxExportScale>();
  FExportCards.clear();
  FLayoutBuilder = std::make_unique<TcxExportCardLayoutBuilder>(this);
  const TcxGridCardView* view = CardView();
  const TcxGridCardViewOptionsView& options = view->OptionsView;
  TcxGridCardViewViewInfo* info = CardViewInfo();
  const TcxGridCardViewRowLayoutController* rowLayout = view->RowLayoutController();
  FCardWidth = info->CardWidth();
  // Off when no width is set or the row layout reports one row per layer.
  FDrawsLayerSeparators = options.LayerSeparatorWidth != 0 && !rowLayout->IsOneRowPerLayer();
  // Every card is built from this same list of places.
  FLayoutBuilder->RowList = rowLayout->GetPlaces();

  // How many cards lie side by side and one below the other.
  const int n = RecordCount();
  FCardsAcross = 1;
  FCardsDown = 1;
  if (n > 0) {
    if (view->LayoutDirection == ldVertical) {
      // As many cards across as fit the client width, at least 1 and at most n. A client width of
      // 650, a card width of 200 and n = 7 give 3 across and (7 + 2) / 3 = 3 down.
      if (FCardWidth > 0) FCardsAcross = std::min(n, std::max(1, info->ClientWidth() / FCardWidth));
      FCardsDown = (n + FCardsAcross - 1) / FCardsAcross;
    } else {
      const int pitch = info->CardHeightWithSpacing();
      // The same rule down the client height, using the card pitch that includes spacing; the
      // cards across then follow.
      if (pitch > 0) FCardsDown = std::min(n, std::max(1, info->ClientHeight() / pitch));
      FCardsAcross = (n + FCardsDown - 1) / FCardsDown;
    }
  }

  const int indent = options.CardIndent;
  // maxHeight is the tallest card built so far in the whole export.
  int x = indent, y = indent, maxHeight = 0;
  for (int i = 0; i < n; ++i) {
    const TcxExportCard& card = BuildCard(Records(i), x, y);
    maxHeight = std::max(maxHeight, card.CardBounds.Height());
    if (view->LayoutDirection == ldHorizontal) {
      y += maxHeight + RowSpacing();
      // A column is full after every FCardsDown cards. With indent 7, card width 200 and separator
      // 2 at x = 7, the strip spans 214..216 and the next column starts at 7 + 200 + 16 = 223, one
      // indent past the strip.
      if ((i + 1) % FCardsDown == 0) {
        AddCardSeparator(x + FCardWidth + indent);
        x += FCardWidth + ColumnSpacing();
        y = indent;
      }
    } else {
      x += FCardWidth + ColumnSpacing();
      if ((i + 1) % FCardsAcross == 0) {
        AddCardSeparator(y + maxHeight + indent);
        y += maxHeight + RowSpacing();
        x = indent;
      }
    }
    ReportRecordsLaidOut(i + 1);
  }

  // This runs after every card is built, because widths are maxima over all cards, and before the
  // boundaries, because DataBounds depends on CaptionWidth.
  CalculateCaptionWidths();
  for (const auto& card : FExportCards) AddCardBoundaries(*card);
  // The right and bottom margins.
  FColumnScale.Arrange();
  // Arrange runs before LastBoundary is read, and one indent is added past it.
  FColumnScale.AddBoundary(FColumnScale.LastBoundary() + indent);
  FRowScale.Arrange();
  FRowScale.AddBoundary(FRowScale.LastBoundary() + indent);
}

void TcxGridCardViewExport::CalculateCaptionWidths() {
  // A nonzero CaptionWidth option overrides every measured width.
  const int fixed = Options().CaptionWidth;
  if (CardView()->RowLayout == rlVertical) {
    // One width per layer index, the widest of that layer in every card.
    std::vector<int> widths;
    for (const auto& card : FExportCards)
      for (size_t k = 0; k < card->Layers.size(); ++k) {
        if (widths.size() <= k) widths.resize(k + 1, 0);
        for (const auto& row : card->Layers[k]) widths[k] = std::max(widths[k], row->MeasuredCaptionWidth());
      }
    for (const auto& card : FExportCards)
      for (size_t k = 0; k < card->Layers.size(); ++k)
        for (const auto& row : card->Layers[k]) row->CaptionWidth = fixed != 0 ? fixed : widths[k];
    return;
  }
  // One width for the first rows of all layers; the others their own.
  int common = fixed;
  // common is the widest measured caption among the first rows of all layers in all cards, so that
  // those first rows line up.
  if (fixed == 0)
    for (const auto& card : FExportCards)
      for (const TcxExportCardLayer& layer : card->Layers)
        common = std::max(common, layer.front()->MeasuredCaptionWidth());
  for (const auto& card : FExportCards)
    for (const TcxExportCardLayer& layer : card->Layers)
      for (size_t j = 0; j < layer.size(); ++j)
        layer[j]->CaptionWidth = j == 0 ? common : fixed != 0 ? fixed : layer[j]->MeasuredCaptionWidth();
}

void TcxGridCardViewExport::AddCardBoundaries(const TcxExportCard& ACard) {
  auto addRect = [this](const TRect& ARect) {
    FColumnScale.AddBoundaries(ARect.Left, ARect.Right);
    FRowScale.AddBoundaries(ARect.Top, ARect.Bottom);
  };
  // The card's edges and its content area's (also without a border: an
  // empty card still has its place).
  addRect(ACard.CardBounds);
  addRect(ACard.InnerBounds());
  const int separator = Options().CategorySeparatorWidth;
  for (const TcxExportCardLayer& layer : ACard.Layers)
    for (const auto& row : layer) {
      addRect(row->RowBounds);
      // These extra boundaries give the indent, the strip below a category separator and the data
      // part cells of their own.
      if (row->Indented) FColumnScale.AddBoundary(row->IndentBounds().Right);
      if (row->HasSeparator) FRowScale.AddBoundary(std::min(row->RowBounds.Top + separator, row->RowBounds.Bottom));
      if (row->Row->Options.ShowCaption) FColumnScale.AddBoundary(row->DataBounds().Left);
    }
  if (ACard.HasLayerSeparators())
    for (size_t k = 0; k + 1 < ACard.Layers.size(); ++k) addRect(ACard.LayerSeparatorBounds(static_cast<int>(k)));
}

void TcxGridCardViewExport::WriteCard(const TcxExportCard& ACard) {
  // The border fill covers the whole card first, and the content fill then overwrites the inside,
  // leaving only the frame in the border style.
  FillCells(CellSpan(ACard.CardBounds), FCardBorderStyleIndex, cxBorderSidesAll, clDefault);
  TcxViewParams content;
  CardView()->Styles()->GetContentParams(ACard.GridCard, nullptr, content);
  FillCells(CellSpan(ACard.InnerBounds()), AddParamsStyle(content, taLeftJustify), cxBorderSidesAll, clDefault);
  for (size_t k = 0; k < ACard.Layers.size(); ++k) {
    for (const auto& row : ACard.Layers[k]) {
      const TcxCellArea range = CellSpan(row->RowBounds);
      const TcxGridCardViewRowOptions& options = row->Row->Options;
      // Parts without room are left out (their cells keep the content style).
      if (row->Indented && !row->IndentBounds().IsEmpty())
        WriteEmptyArea(row->IndentBounds(), range, row->IndentStyleIndex);
      if (row->HasSeparator && !row->SeparatorBounds().IsEmpty())
        WriteEmptyArea(row->SeparatorBounds(), range, FCategorySeparatorStyleIndex);
      if (options.ShowCaption && !row->CaptionBounds().IsEmpty())
        WriteValueArea(row->CaptionBounds(), range, Variant(row->CaptionText), row->CaptionStyleIndex);
      if (options.ShowData && !row->DataBounds().IsEmpty())
        WriteItemArea(row->DataBounds(), range, row->Row, ACard.GridCard, row->DataStyleIndex);
    }
    // A strip is written after every layer but the last.
    if (k + 1 < ACard.Layers.size() && ACard.HasLayerSeparators()) {
      const TRect strip = ACard.LayerSeparatorBounds(static_cast<int>(k));
      if (!strip.IsEmpty()) FillBounds(strip, FLayerSeparatorStyleIndex, 0, clDefault);
    }
  }
}

void TcxGridCardViewExport::WriteCells() {
  TcxGridCustomExport::WriteCells();
  for (const auto& card : FExportCards) WriteCard(*card);
  // The strips between columns (ldHorizontal) or rows (ldVertical) of cards
  // run from the second column (row) of the sheet to the last.
  const std::vector<int32_t>& pairs = FCardSeparators->Items();
  const bool horizontal = CardView()->LayoutDirection == ldHorizontal;
  // FCardSeparators holds a start and an end for each strip, so the entries are read in pairs.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    TcxCellArea area;
    if (horizontal) {
      FColumnScale.GetSpan(pairs[i], pairs[i + 1], area.Left, area.Right);
      area.Top = 1;
      area.Bottom = FRowScale.IntervalCount();
    } else {
      FRowScale.GetSpan(pairs[i], pairs[i + 1], area.Top, area.Bottom);
      area.Left = 1;
      area.Right = FColumnScale.IntervalCount();
    }
    FillCells(area, FCardSeparatorStyleIndex, 0, clDefault);
  }
}

void TcxGridCardViewExport::AfterBuild() {
  // The layout is dropped before the base's AfterBuild, and the next LayOut rebuilds it.
  FCardSeparators.reset();
  FLayoutBuilder.reset();
  FExportCards.clear();
  TcxGridCustomExport::AfterBuild();
}

}  // namespace kv
