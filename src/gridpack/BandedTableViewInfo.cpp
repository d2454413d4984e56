// Layout objects of banded table views (formulas in BandedTableViewInfo.h
// and docs/text-metrics.md).
#include "gridpack/BandedTableViewInfo.h"

#include <algorithm>

#include "gridpack/BandedTableView.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/system/Exceptions.h"

namespace kv {

const TcxGridBandViewInfo& TcxGridBandsViewInfo::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

const TcxGridBandViewInfo* TcxGridBandsViewInfo::FindItem(const TcxGridBand* ABand) const {
  for (const TcxGridBandViewInfo& item : FItems)
    if (item.Band() == ABand) return &item;
  return nullptr;
}

TcxGridBandedTableViewInfo::TcxGridBandedTableViewInfo(const TcxGridBandedTableView* AView)
    : TcxGridTableViewInfo(AView) {}

const TcxGridBandedTableView* TcxGridBandedTableViewInfo::GridView() const {
  return static_cast<const TcxGridBandedTableView*>(TcxGridTableViewInfo::GridView());
}

namespace {

std::vector<TcxGridBand*> ShownChildBands(const TcxGridBand* ABand) {
  std::vector<TcxGridBand*> children;
  for (int i = 0; i < ABand->ChildBandCount(); ++i)
    if (ABand->ChildBands(i)->Visible()) children.push_back(ABand->ChildBands(i));
  return children;
}

std::vector<TcxGridBand*> ShownRootBands(const TcxGridBands& ABands) {
  std::vector<TcxGridBand*> roots;
  for (TcxGridBand* band : ABands.OrderedRootBands())
    if (band->Visible()) roots.push_back(band);
  return roots;
}

// The visible columns of each row that holds one (rows whose columns are
// all hidden leave no row behind).
std::vector<std::vector<TcxGridBandedColumn*>> VisibleRows(const TcxGridBand* ABand) {
  std::vector<std::vector<TcxGridBandedColumn*>> rows;
  for (int r = 0; r < ABand->RowCount(); ++r) {
    std::vector<TcxGridBandedColumn*> shown;
    for (TcxGridBandedColumn* column : ABand->RowColumns(r))
      if (column->Visible()) shown.push_back(column);
    if (!shown.empty()) rows.push_back(std::move(shown));
  }
  return rows;
}

// Whether each band of ABands is shown (it and every band above it are
// visible), by index; one walk up per band at most, shared by the bands
// below it.
std::vector<bool> ActuallyVisibleBands(const TcxGridBands& ABands) {
  std::unordered_map<const TcxGridBand*, bool> known;
  known.reserve(static_cast<size_t>(ABands.Count()));
  std::vector<const TcxGridBand*> path;
  std::vector<bool> shown(static_cast<size_t>(ABands.Count()));
  for (int i = 0; i < ABands.Count(); ++i) {
    path.clear();
    const TcxGridBand* band = ABands.Items(i);
    bool visible = true;
    for (; band; band = band->ParentBand()) {
      if (auto it = known.find(band); it != known.end()) {
        visible = it->second;
        break;
      }
      path.push_back(band);
    }
    // From the top of the path down: a band is shown when it is visible and
    // the one above it is shown.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      visible = visible && (*it)->Visible();
      known.emplace(*it, visible);
    }
    shown[static_cast<size_t>(i)] = known[ABands.Items(i)];
  }
  return shown;
}

int LevelCount(const TcxGridBand* ABand) {
  int deepest = 0;
  for (const TcxGridBand* child : ShownChildBands(ABand)) deepest = std::max(deepest, LevelCount(child));
  return deepest + 1;
}

}  // namespace

int TcxGridBandedTableViewInfo::BandWidth(const TcxGridBand* ABand, int AExtra) const {
  if (ABand->Width() > 0) return ABand->Width() + AExtra;
  if (auto known = FBandWidths.find(ABand); known != FBandWidths.end()) return known->second + AExtra;
  int width = 0;
  std::vector<TcxGridBand*> children = ShownChildBands(ABand);
  if (!children.empty()) {
    for (const TcxGridBand* child : children) width += BandWidth(child, 0);
  } else {
    for (const auto& row : VisibleRows(ABand)) {
      int rowWidth = 0;
      for (const TcxGridBandedColumn* column : row) rowWidth += column->Width();
      width = std::max(width, rowWidth);
    }
  }
  FBandWidths.emplace(ABand, width);
  return width + AExtra;
}

void TcxGridBandedTableViewInfo::Calculate(int AFirstRecordIndex, const TRect& ABounds) {
  TcxGridTableViewInfo::Calculate(AFirstRecordIndex, ABounds);
  const int lines = std::max(FLineCount, 1);
  FDataRowHeight *= lines;
  if (!GridView()->IsFooterMultiSummaries()) FFooterHeight = (FFooterHeight - 2 * 2) * lines + 2 * 2;
}

void TcxGridBandedTableViewInfo::CalculateHeader(int ATop, const TRect& ABounds) {
  // Widths are kept while the header is laid out, and only then: the bands
  // may change between two layouts.
  struct TWidthsKept {
    std::unordered_map<const TcxGridBand*, int>& Widths;
    ~TWidthsKept() { Widths.clear(); }
  } widthsKept{FBandWidths};
  FBandWidths.clear();
  const TcxGridBandedTableView* view = GridView();
  const TcxGridBandedTableOptionsView& options = view->OptionsView;
  FBands.FItems.clear();
  FLineCount = view->Bands()->LineCount();
  const std::vector<TcxGridBand*> roots = ShownRootBands(*view->Bands());

  FBandLevelCount = 0;
  for (const TcxGridBand* root : roots) FBandLevelCount = std::max(FBandLevelCount, LevelCount(root));
  FBandHeaderHeight = 0;
  if (options.BandHeaders) {
    FBandHeaderHeight = options.BandHeaderHeight;
    if (FBandHeaderHeight <= 0) {
      int textHeight = 0;
      TcxViewParams params;
      const std::vector<bool> shown = ActuallyVisibleBands(*view->Bands());
      for (int i = 0; i < view->Bands()->Count(); ++i) {
        TcxGridBand* band = view->Bands()->Items(i);
        if (!shown[static_cast<size_t>(i)]) continue;
        view->Styles()->GetBandHeaderParams(band, params);
        textHeight = std::max(textHeight, TextHeight(*params.Font));
      }
      if (textHeight == 0) textHeight = TextHeight(view->Font());
      FBandHeaderHeight = std::max(options.BandHeaderLineCount, 1) * textHeight + 4;
    }
  }
  FHeaderTop = ATop;
  FColumnTop = ATop + FBandLevelCount * FBandHeaderHeight;

  // Root bands: left-fixed, scrolling (moved by the scroll position),
  // right-fixed at the right edge.
  const int start = ABounds.Left + FIndicatorWidth;
  int fixedLeft = 0, fixedRight = 0;
  FDataWidth = 0;
  for (size_t i = 0; i < roots.size(); ++i) {
    const int width = BandWidth(roots[i], i == 0 ? FFirstItemAdditionalWidth : 0);
    FDataWidth += width;
    if (roots[i]->FixedKind() == fkLeft) fixedLeft += width;
    if (roots[i]->FixedKind() == fkRight) fixedRight += width;
  }
  int scrolling = start + fixedLeft - view->Controller()->LeftPos();
  int fixed = start;
  int right = std::max(ABounds.Right - fixedRight, start + fixedLeft);
  int rightmost = start;
  for (size_t i = 0; i < roots.size(); ++i) {
    TcxGridBand* root = roots[i];
    const int extra = i == 0 ? FFirstItemAdditionalWidth : 0;
    const int width = BandWidth(root, extra);
    int& x = root->FixedKind() == fkLeft ? fixed : root->FixedKind() == fkRight ? right : scrolling;
    PlaceBand(root, x, 0, extra, x + width);
    x += width;
    rightmost = std::max(rightmost, x);
  }
  FHeader.FBounds = {start, ATop, std::max(ABounds.Right, rightmost), FColumnTop + FLineCount * FHeaderHeight};
}

void TcxGridBandedTableViewInfo::PlaceBand(TcxGridBand* ABand, int ALeft, int ADepth, int AExtra, int AClip) {
  const TcxGridBandedTableView* view = GridView();
  const int right = std::min(ALeft + BandWidth(ABand, AExtra), AClip);
  const std::vector<TcxGridBand*> children = ShownChildBands(ABand);
  const int top = FHeaderTop + ADepth * FBandHeaderHeight;
  const int headerLevels = children.empty() ? FBandLevelCount - ADepth : 1;

  TcxGridBandViewInfo info;
  info.FBand = ABand;
  info.FDepth = ADepth;
  info.FBounds = {ALeft, top, std::max(ALeft, right), FColumnTop + FLineCount * FHeaderHeight};
  view->Styles()->GetBandBackgroundParams(ABand, info.FParams);
  info.FHeader.FBounds = {ALeft, top, std::max(ALeft, right), top + headerLevels * FBandHeaderHeight};
  info.FHeader.FText = ABand->Caption();
  info.FHeader.FAlignmentHorz = ABand->HeaderAlignmentHorz;
  view->Styles()->GetBandHeaderParams(ABand, info.FHeader.FParams);
  FBands.FItems.push_back(std::move(info));

  if (!children.empty()) {
    int x = ALeft;
    for (size_t i = 0; i < children.size(); ++i) {
      const int extra = i == 0 ? AExtra : 0;
      PlaceBand(children[i], std::min(x, right), ADepth + 1, extra, right);
      x += BandWidth(children[i], extra);
    }
    return;
  }
  int line = 0;
  for (const auto& row : VisibleRows(ABand)) {
    int x = ALeft;
    int rowLines = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      TcxGridBandedColumn* column = row[i];
      const int width = column->Width() + (i == 0 ? AExtra : 0);
      const int lines = column->Position().LineCount();
      const int cellTop = FColumnTop + line * FHeaderHeight;
      const int left = std::min(x, right);
      FHeader.FItems.push_back(
          MakeHeaderCell(column, {left, cellTop, std::min(x + width, right), cellTop + lines * FHeaderHeight}));
      x += width;
      rowLines = std::max(rowLines, lines);
    }
    line += rowLines;
  }
}

}  // namespace kv
