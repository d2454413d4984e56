// TcxGridBandedTableViewExport: band headers and band templates above the
// table exporter's column headers, the band offsets of the column headers,
// and the band areas of data rows.
#include "export/BandedTableViewExport.h"

#include <algorithm>

#include "gridpack/BandedTableView.h"
#include "gridpack/BandedTableViewInfo.h"

namespace kv {

TcxGridExportClass TcxGridBandedTableViewExport::Class() {
  return GridExportClassOf<TcxGridBandedTableViewExport>("TcxGridBandedTableViewExport");
}

TcxGridBandedTableView* TcxGridBandedTableViewExport::BandedView() const {
  return static_cast<TcxGridBandedTableView*>(FView);
}

TcxGridBandedTableViewInfo* TcxGridBandedTableViewExport::BandedViewInfo() {
  return dynamic_cast<TcxGridBandedTableViewInfo*>(LayoutInfo());
}

void TcxGridBandedTableViewExport::BeforeBuild() {
  TcxGridTableViewExport::BeforeBuild();
  FBandTemplates.clear();
  FBandTemplatesSeen = 0;
  FRootOffsets.clear();
}

const TcxExportVisualItem* TcxGridBandedTableViewExport::BandTemplate(const TcxGridBand* ABand) const {
  if (!ABand) return nullptr;
  // Templates are only ever appended (and cleared before a build): the table
  // takes in the new ones.
  if (FBandTemplatesSeen > FCellTemplates.size()) {
    FBandTemplates.clear();
    FBandTemplatesSeen = 0;
  }
  for (; FBandTemplatesSeen < FCellTemplates.size(); ++FBandTemplatesSeen) {
    const TcxExportVisualItem& t = FCellTemplates[FBandTemplatesSeen];
    if (!t.SourceObject().AsColumn() && t.SourceObject().AsBand()) FBandTemplates.emplace(t.SourceObject().AsBand(), &t);
  }
  auto it = FBandTemplates.find(ABand);
  return it == FBandTemplates.end() ? nullptr : it->second;
}

int TcxGridBandedTableViewExport::RootBandOffset(const TcxGridBand* ABand) const {
  const TcxExportVisualItem* t = ABand ? BandTemplate(ABand->RootBand()) : nullptr;
  return t ? static_cast<int>(t->ValueObject().AsInteger()) : 0;
}

namespace {

// For each band whose shown child bands lie side by side over its whole
// width down to its bottom, the top of those child bands; the band's area
// from there down is covered by theirs.
std::unordered_map<const TcxGridBand*, int> CoveredBandParts(const TcxGridBandsViewInfo& ABands) {
  std::unordered_map<const TcxGridBand*, std::vector<const TRect*>> children;
  for (int i = 0; i < ABands.Count(); ++i) {
    const TcxGridBandViewInfo& info = ABands.Items(i);
    if (!info.Band()->IsRoot() && !info.Bounds().IsEmpty()) children[info.Band()->ParentBand()].push_back(&info.Bounds());
  }
  std::unordered_map<const TcxGridBand*, int> covered;
  if (children.empty()) return covered;
  for (int i = 0; i < ABands.Count(); ++i) {
    const TcxGridBandViewInfo& info = ABands.Items(i);
    auto it = children.find(info.Band());
    if (it == children.end()) continue;
    const TRect& band = info.Bounds();
    const int top = it->second.front()->Top;
    int x = band.Left;
    bool tiled = top > band.Top && top < band.Bottom;
    for (const TRect* child : it->second) {
      // Child bands are laid out left to right without gaps.
      if (!tiled) break;
      tiled = child->Top == top && child->Bottom == band.Bottom && child->Left <= x;
      x = std::max(x, child->Right);
    }
    if (tiled && x >= band.Right) covered.emplace(info.Band(), top);
  }
  return covered;
}

}  // namespace

int TcxGridBandedTableViewExport::HeaderOffset(TcxGridColumn* AColumn) {
  auto* column = dynamic_cast<TcxGridBandedColumn*>(AColumn);
  const TcxExportVisualItem* t = column ? BandTemplate(column->Position().Band()) : nullptr;
  return t ? static_cast<int>(t->ValueObject().AsInteger()) : 0;
}

bool TcxGridBandedTableViewExport::AlignsGroupSummaries() {
  if (!TcxGridTableViewExport::AlignsGroupSummaries()) return false;
  // Summaries laid out along the columns need the columns in one row.
  const std::vector<TcxGridBandedColumn*> columns = BandedView()->GetVisibleColumns();
  return std::all_of(columns.begin(), columns.end(), [&](const TcxGridBandedColumn* AColumn) {
    return AColumn->Position().RowIndex() == columns.front()->Position().RowIndex();
  });
}

void TcxGridBandedTableViewExport::GetTemplateParams(TcxCustomGridRecord* ARecord, TcxExportVisualItem& ATemplate,
                                                     TcxViewParams& AParams) {
  if (!ATemplate.SourceObject().AsColumn() && ATemplate.SourceObject().AsBand()) {
    auto* band = static_cast<TcxGridBand*>(const_cast<void*>(ATemplate.SourceObject().AsBand()));
    BandedView()->Styles()->GetBandContentParams(ARecord, band, AParams);
    return;
  }
  TcxGridTableViewExport::GetTemplateParams(ARecord, ATemplate, AParams);
}

void TcxGridBandedTableViewExport::ExportBands(int& ATop, bool ARootBands) {
  TcxGridBandedTableViewInfo* info = BandedViewInfo();
  const bool showHeaders = BandedView()->OptionsView.BandHeaders;
  const int dy = ATop - info->HeaderViewInfo().Bounds().Top;
  int bottom = 0;
  int x = 0;
  const TcxGridBandsViewInfo& bands = info->BandsViewInfo();
  const std::unordered_map<const TcxGridBand*, int> covered = CoveredBandParts(bands);
  for (int i = 0; i < bands.Count(); ++i) {
    const TcxGridBandViewInfo& bandInfo = bands.Items(i);
    TcxGridBand* band = bandInfo.Band();
    if (band->IsRoot() != ARootBands) continue;
    const TRect& screen = bandInfo.Bounds();
    if (ARootBands) {
      FRootOffsets[band] = x - screen.Left;
    } else {
      // A band comes after its parent: the parent's root offset is known
      // (the walk up to the root is the fallback).
      auto known = FRootOffsets.find(band->ParentBand());
      const int offset = known != FRootOffsets.end() ? known->second : RootBandOffset(band->ParentBand());
      FRootOffsets[band] = offset;
      x = offset + screen.Left;
    }
    const TRect r{x, screen.Top + dy, x + screen.Width(), screen.Bottom + dy};
    if (!r.IsEmpty()) {
      TcxExportVisualItem* fill =
          AddTextItem(r, bandInfo.Text(), true, clDefault, 0, bandInfo.AlignmentHorz(), bandInfo.Params());
      // The part under the child bands is written over by their fills.
      if (auto part = covered.find(band); part != covered.end()) fill->SetCoveredFrom(part->second + dy);
    }
    AddTemplate(r, TcxExportObjectRef::Band(band), TcxExportObjectRef::Integer(x - screen.Left));
    const TcxGridBandHeaderViewInfo& header = bandInfo.HeaderViewInfo();
    const TRect h{x, header.Bounds().Top + dy, x + header.Bounds().Width(), header.Bounds().Bottom + dy};
    TcxExportVisualItem* item =
        AddTextItem(h, header.Text(), false, clBtnShadow, cxBorderSidesAll, header.AlignmentHorz(), header.Params());
    item->SetSourceObject(TcxExportObjectRef::Band(band));
    item->IsHidden = !showHeaders;
    if (showHeaders) bottom = std::max(bottom, h.Bottom);
    if (ARootBands) x += screen.Width();
  }
  ATop = bottom;
}

void TcxGridBandedTableViewExport::ExportHeader(int& ATop, int& ALeft) {
  int bottom = 0;
  ExportBands(bottom, true);
  const int rootBottom = bottom;
  bottom = ATop;
  ExportBands(bottom, false);
  const int childBottom = bottom;
  const size_t bandTemplates = FCellTemplates.size();
  const int top = ATop;
  TcxGridTableViewExport::ExportHeader(ATop, ALeft);
  const TcxGridBandedTableView* view = BandedView();
  if (!view->OptionsView.Header && view->Bands()->Count() > 0) ATop = std::max(rootBottom, childBottom);
  // Without a column header the table exporter has nothing to measure the
  // record by: the band templates become the column area of a record as
  // high as the layout's data row.
  if (FCellTemplates.size() == bandTemplates) {
    const TcxGridBandedTableViewInfo* info = BandedViewInfo();
    const int columnTop = top + info->BandLevelCount() * info->BandHeaderHeight();
    for (TcxExportVisualItem& t : FCellTemplates) {
      t.CellBounds = t.CellBounds.Offset(0, -columnTop);
      t.CellBounds.Top = std::max(t.CellBounds.Top, 0);
      t.CellBounds.Bottom = std::min(t.CellBounds.Bottom, FDataRowHeight);
    }
  }
  FLineCount = view->Bands()->LineCount();
  FBaseRowHeight = FLineCount > 0 ? std::max(1, FDataRowHeight / FLineCount) : FDataRowHeight;
}

}  // namespace kv
