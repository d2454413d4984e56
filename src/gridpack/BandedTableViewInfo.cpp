// Layout objects of banded table views (formulas in BandedTableViewInfo.h
// and docs/text-metrics.md).
#include "gridpack/BandedTableViewInfo.h"

#include <algorithm>
#include <utility>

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

// The levels of ABand's tree of shown bands (1: no shown child bands),
// walked with a stack of our own: bands may nest thousands deep.
int LevelCount(const TcxGridBand* ABand) {
  int deepest = 0;
  std::vector<std::pair<const TcxGridBand*, int>> pending{{ABand, 1}};
  while (!pending.empty()) {
    const auto [band, level] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, level);
    for (const TcxGridBand* child : ShownChildBands(band)) pending.emplace_back(child, level + 1);
  }
  return deepest;
}

}  // namespace

int TcxGridBandedTableViewInfo::BandWidth(const TcxGridBand* ABand, int AExtra) const {
  if (ABand->Width() > 0) return ABand->Width() + AExtra;
  if (auto known = FBandWidths.find(ABand); known != FBandWidths.end()) return known->second + AExtra;
  // The widths of the bands below are worked out first, deepest first, with
  // a stack of our own (bands may nest thousands deep); each is kept.
  auto widthOf = [this](const TcxGridBand* ABandBelow) {
    return ABandBelow->Width() > 0 ? ABandBelow->Width() : FBandWidths.at(ABandBelow);
  };
  std::vector<std::pair<const TcxGridBand*, bool>> pending{{ABand, false}};  // band, children pushed
  while (!pending.empty()) {
    const size_t top = pending.size() - 1;
    const TcxGridBand* band = pending[top].first;
    if (band->Width() > 0 || FBandWidths.count(band)) {
      pending.pop_back();
      continue;
    }
    const std::vector<TcxGridBand*> children = ShownChildBands(band);
    if (!pending[top].second) {
      pending[top].second = true;
      for (const TcxGridBand* child : children) pending.emplace_back(child, false);
      continue;
    }
    pending.pop_back();
    int width = 0;
    if (!children.empty()) {
      for (const TcxGridBand* child : children) width += widthOf(child);
    } else {
      for (const auto& row : VisibleRows(band)) {
        int rowWidth = 0;
        for (const TcxGridBandedColumn* column : row) rowWidth += column->Width();
        width = std::max(width, rowWidth);
      }
    }
    FBandWidths.emplace(band, width);
  }
  return FBandWidths.at(ABand) + AExtra;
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
  // A band, then each of its child bands in order with everything inside
  // it: depth first, parents before children, with a stack of our own
  // (bands may nest thousands deep).
  struct TPlace {
    TcxGridBand* Band;
    int Left, Depth, Extra, Clip;
  };
  std::vector<TPlace> pending{{ABand, ALeft, ADepth, AExtra, AClip}};
  while (!pending.empty()) {
    const TPlace place = pending.back();
    pending.pop_back();
    const std::vector<TcxGridBand*> children = PlaceOneBand(place.Band, place.Left, place.Depth, place.Extra, place.Clip);
    if (children.empty()) continue;
    const int right = std::min(place.Left + BandWidth(place.Band, place.Extra), place.Clip);
    std::vector<TPlace> places;
    int x = place.Left;
    for (size_t i = 0; i < children.size(); ++i) {
      const int extra = i == 0 ? place.Extra : 0;
      places.push_back({children[i], std::min(x, right), place.Depth + 1, extra, right});
      x += BandWidth(children[i], extra);
    }
    pending.insert(pending.end(), places.rbegin(), places.rend());
  }
}

std::vector<TcxGridBand*> TcxGridBandedTableViewInfo::PlaceOneBand(TcxGridBand* ABand, int ALeft, int ADepth,
                                                                    int AExtra, int AClip) {
  const TcxGridBandedTableView* view = GridView();
  const int right = std::min(ALeft + BandWidth(ABand, AExtra), AClip);
  std::vector<TcxGridBand*> children = ShownChildBands(ABand);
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
  if (!children.empty()) return children;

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
  return children;
}

}  // namespace kv
