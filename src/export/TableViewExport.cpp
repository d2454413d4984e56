// TcxGridTableViewExport: the lists of the layout, the header and its cell
// templates, the walk over the records, data rows with their cells, indents
// and expand cells, master rows and previews.  Group rows are in
// TableViewGroupRows.cpp, footers in TableViewFooters.cpp, cell merging and
// the cell pass in TableViewCells.cpp.
#include "export/TableViewExport.h"

#include <algorithm>
#include <climits>
#include <new>

#include "gridpack/Grid.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableViewInfo.h"
#include "platform/graphics/TextMetrics.h"

namespace kv {

// Created on first need, so items that never carry text, a value or a coverage start hold no extra
// storage.
TcxExportVisualItem::TExtra& TcxExportVisualItem::Extra() {
  if (!FExtra) FExtra = std::make_unique<TExtra>();
  return *FExtra;
}

const std::string& TcxExportVisualItem::Text() const {
  // Items without extra storage read as this shared empty string.
  static const std::string empty;
  return FExtra ? FExtra->Text : empty;
}

void TcxExportVisualItem::SetText(std::string AText) {
  // Storing empty text on an item without extra storage would change nothing it reads, so nothing
  // is allocated.
  if (AText.empty() && !FExtra) return;
  Extra().Text = std::move(AText);
}

const Variant& TcxExportVisualItem::CellValue() const {
  static const Variant null = Variant::Null();
  return FExtra ? FExtra->CellValue : null;
}

// Unlike the other setters, this one always allocates, even for a null value.
void TcxExportVisualItem::SetCellValue(const Variant& AValue) { Extra().CellValue = AValue; }

// INT32_MAX is the default when no extra storage exists, and SetCoveredFrom skips allocating for
// it.
int32_t TcxExportVisualItem::CoveredFrom() const { return FExtra ? FExtra->CoveredFrom : INT32_MAX; }

void TcxExportVisualItem::SetCoveredFrom(int32_t AValue) {
  if (AValue == INT32_MAX && !FExtra) return;
  Extra().CoveredFrom = AValue;
}

// PlaceOf maps the running count to a block and an offset, and a new block of BlockCapacity items
// is allocated when the count enters a block not yet present. Items are built in place and blocks
// never move, so a returned reference stays valid while more items are appended, until its block
// is released.
TcxExportVisualItem& TcxExportItemList::emplace_back() {
  const TPlace place = PlaceOf(FCount);
  if (place.Block == FBlocks.size()) {
    void* memory = AllocateLarge(BlockCapacity(place.Block) * sizeof(TcxExportVisualItem));
    FBlocks.push_back(TBlock{static_cast<TcxExportVisualItem*>(memory), 0});
  }
  TBlock& block = FBlocks[place.Block];
  TcxExportVisualItem* item = new (block.Items + place.Offset) TcxExportVisualItem();
  ++block.Used;
  ++FCount;
  return *item;
}

// Only the Used items were constructed, so only those are destroyed. Resetting the block to empty
// makes a second call on it do nothing.
void TcxExportItemList::FreeBlock(TBlock& ABlock, size_t ACapacity) noexcept {
  if (!ABlock.Items) return;
  for (size_t i = 0; i < ABlock.Used; ++i) ABlock.Items[i].~TcxExportVisualItem();
  FreeLarge(ABlock.Items, ACapacity * sizeof(TcxExportVisualItem));
  ABlock = TBlock();
}

void TcxExportItemList::ReleaseBefore(size_t AIndex) {
  // Blocks wholly before AIndex's block are freed. FReleased remembers how far freeing has gone,
  // so each block is freed once, and the min keeps an index beyond the allocated blocks in range.
  const size_t last = std::min(PlaceOf(AIndex).Block, FBlocks.size());
  for (; FReleased < last; ++FReleased) FreeBlock(FBlocks[FReleased], BlockCapacity(FReleased));
}

void TcxExportItemList::clear() {
  // Blocks already freed by ReleaseBefore have null Items and are skipped by FreeBlock.
  for (size_t b = 0; b < FBlocks.size(); ++b) FreeBlock(FBlocks[b], BlockCapacity(b));
  FBlocks.clear();
  FReleased = 0;
  FCount = 0;
}

TcxGridTableViewExport::~TcxGridTableViewExport() = default;

TcxGridExportClass TcxGridTableViewExport::Class() {
  return GridExportClassOf<TcxGridTableViewExport>("TcxGridTableViewExport");
}

void TcxGridTableViewExport::TBoundaryFilter::Add(TcxExportScale& AScale, int32_t AValue) {
  // The 32-bit product shifted right by 26 keeps its top 6 bits, giving 64 slots. A repeat of the
  // value last stored in a slot is dropped. A value pushed out of its slot by another is passed on
  // again, so AddBoundary can still receive duplicates.
  size_t slot = static_cast<uint32_t>(AValue) * 2654435761u >> 26;
  if (Used[slot] && Recent[slot] == AValue) return;
  Used[slot] = true;
  Recent[slot] = AValue;
  AScale.AddBoundary(AValue);
}

// --- Lists ------------------------------------------------------------------

void TcxGridTableViewExport::BeforeBuild() {
  TcxGridCustomExport::BeforeBuild();
  FLineCount = 1;
  FGroupSummaryCells.clear();
  FGroupSummaryCells.reserve(1024);
  FCellTemplates.clear();
  FExportItems.clear();
  FDataStyles.clear();
  // Fresh filters keep this build's boundaries from being judged against slots filled in an
  // earlier build.
  FColumnFilter = TBoundaryFilter();
  FRowFilter = TBoundaryFilter();
  FPreviewRecord = nullptr;
  FRowCellStyles.clear();
  FRowStyleScratch.clear();
  FRowStyleSequences.clear();
  // SIZE_MAX means no style sequence has been interned yet.
  FLastRowStyles = SIZE_MAX;
  FRowCellTemplates.clear();
  FIsRowCellTemplate.clear();
  FRowCellTemplatesKnown = false;
  FColumnTemplates.clear();
  FColumnTemplatesSeen = 0;
  FVisibleIndexes.clear();
  FVisibleIndexesKnown = false;
  FOutlineSteps.clear();
  // Outline steps are recorded only for a grouped view and a provider that accepts outline levels.
  FOutlineWanted = TableView()->GroupedColumnCount() > 0 &&
                   dynamic_cast<IcxRowOutlineTarget*>(FExportProvider.get()) != nullptr;
}

void TcxGridTableViewExport::AfterBuild() {
  TcxGridCustomExport::AfterBuild();
  FGroupSummaryCells.clear();
  // shrink_to_fit gives back the capacity of the large per-build vectors, not just their contents.
  FGroupSummaryCells.shrink_to_fit();
  FCellTemplates.clear();
  FExportItems.clear();
  FDataStyles.clear();
  FRowCellStyles.clear();
  FRowCellStyles.shrink_to_fit();
  FRowStyleSequences.clear();
  FColumnTemplates.clear();
  FColumnTemplatesSeen = 0;
  FVisibleIndexes.clear();
  FVisibleIndexesKnown = false;
  FOutlineSteps.clear();
  FOutlineSteps.shrink_to_fit();
}

// A step is recorded only where the level changes, and a second level at the same top replaces the
// first. For example, calls (0,1), (20,1), (40,2), (40,0) leave the steps {0,1} and {40,0}.
void TcxGridTableViewExport::NoteOutlineLevel(int ATop, int ALevel) {
  if (!FOutlineWanted) return;
  if (!FOutlineSteps.empty() && FOutlineSteps.back().Level == ALevel) return;
  if (!FOutlineSteps.empty() && FOutlineSteps.back().Top == ATop)
    FOutlineSteps.back().Level = ALevel;
  else
    FOutlineSteps.push_back({ATop, ALevel});
}

void TcxGridTableViewExport::WriteRowOutline() {
  auto* target = dynamic_cast<IcxRowOutlineTarget*>(FExportProvider.get());
  if (!target || FOutlineSteps.empty()) return;
  const std::vector<int32_t>& bounds = FRowScale.Items();
  const int rows = FRowScale.IntervalCount();
  // The first row at or below a y.
  auto rowAt = [&](int32_t AY) {
    return static_cast<int>(std::lower_bound(bounds.begin(), bounds.end(), AY) - bounds.begin());
  };
  // A step with a positive level covers the rows from its own top to the next step's top, or to
  // the last row. For example, with boundaries {0,20,40,60} and steps {0,1},{40,0}, rows 0 and 1
  // get level 1, and the level-0 step is skipped.
  for (size_t i = 0; i < FOutlineSteps.size(); ++i) {
    if (FOutlineSteps[i].Level <= 0) continue;
    const int first = std::min(rowAt(FOutlineSteps[i].Top), rows);
    const int last = i + 1 < FOutlineSteps.size() ? std::min(rowAt(FOutlineSteps[i + 1].Top), rows) : rows;
    if (last > first) target->DefineRowOutlineLevel(first, last - first, FOutlineSteps[i].Level);
  }
}

void TcxGridTableViewExport::FeedScales(const TRect& ABounds) {
  // An empty rectangle adds no boundaries. ExportHeader relies on this to keep hidden headers out
  // of the scales.
  if (ABounds.IsEmpty()) return;
  FColumnFilter.Add(FColumnScale, ABounds.Left);
  FColumnFilter.Add(FColumnScale, ABounds.Right);
  FRowFilter.Add(FRowScale, ABounds.Top);
  FRowFilter.Add(FRowScale, ABounds.Bottom);
}

TcxExportVisualItem* TcxGridTableViewExport::CreateExportItem(const TRect& ABounds) {
  TcxExportVisualItem& item = FExportItems.emplace_back();
  item.CellBounds = ABounds;
  FeedScales(ABounds);
  return &item;
}

TcxExportVisualItem* TcxGridTableViewExport::AddDataItem(const TRect& ABounds, int AStyleIndex,
                                                         TcxCustomGridRecord* ASource, TcxGridColumn* AValueObject) {
  TcxExportVisualItem* item = CreateExportItem(ABounds);
  item->CellStyleIndex = AStyleIndex;
  item->SetSourceObject(TcxExportObjectRef::Record(ASource));
  item->SetValueObject(TcxExportObjectRef::Column(AValueObject));
  return item;
}

TcxExportVisualItem* TcxGridTableViewExport::AddTextItem(const TRect& ABounds, const std::string& AText, bool AIsFill,
                                                         TColor ABorderColor, TcxBorderSides ABorderSides,
                                                         TAlignment AAlignment, const TcxViewParams& AParams) {
  // StyleFromParams is given no borders here; the sides are set below, each chosen side getting a
  // width-1 border in the resolved color. With clDefault no border is set.
  TcxExportCellStyle style = StyleFromParams(AParams, clDefault, 0, AAlignment);
  if (ABorderColor != clDefault) {
    uint32_t color = ResolveExportColor(ABorderColor);
    for (int side = cxBorderLeft; side <= cxBorderBottom; ++side)
      if (ABorderSides & (1 << side)) style.CellBorders[static_cast<size_t>(side)] = {0, 1, color};
  }
  return AddItem(ABounds, AText, AIsFill, FExportProvider->AddStyle(style));
}

TcxExportVisualItem* TcxGridTableViewExport::AddItem(const TRect& ABounds, const std::string& AText, bool AIsFill,
                                                     int AStyleIndex) {
  TcxExportVisualItem* item = CreateExportItem(ABounds);
  item->SetText(AText);
  item->IsFill = AIsFill;
  item->CellStyleIndex = AStyleIndex;
  return item;
}

TcxExportVisualItem* TcxGridTableViewExport::AddTemplate(const TRect& ABounds, TcxExportObjectRef ASource,
                                                         TcxExportObjectRef AValueObject) {
  TcxExportVisualItem& item = FCellTemplates.emplace_back();
  item.CellBounds = ABounds;
  item.SetSourceObject(ASource);
  item.SetValueObject(AValueObject);
  return &item;
}

TRect TcxGridTableViewExport::TemplateRect(const TcxExportVisualItem& ATemplate, int ATop, int ALeft) {
  // Only the top moves. Both horizontal edges are clamped to ALeft, cutting off the part under the
  // indent. For example, template [10,0,50,20] at top 100 and left 30 gives [30,100,50,120]. A
  // template wholly left of ALeft becomes empty.
  TRect r = ATemplate.CellBounds.Offset(0, ATop);
  r.Left = std::max(r.Left, ALeft);
  r.Right = std::max(r.Right, ALeft);
  return r;
}

const TcxExportVisualItem* TcxGridTableViewExport::ColumnTemplate(TcxGridColumn* AColumn) const {
  if (!AColumn) return nullptr;
  // Templates are only ever appended: the table takes in the new ones.
  for (; FColumnTemplatesSeen < FCellTemplates.size(); ++FColumnTemplatesSeen) {
    const TcxExportVisualItem& t = FCellTemplates[FColumnTemplatesSeen];
    if (TcxGridColumn* column = t.SourceObject().AsColumn()) FColumnTemplates.emplace(column, &t);
  }
  auto it = FColumnTemplates.find(AColumn);
  return it == FColumnTemplates.end() ? nullptr : it->second;
}

int TcxGridTableViewExport::VisibleIndexOf(const TcxGridColumn* AColumn) const {
  if (!AColumn) return -1;
  // The map is built once per build from the view's visible items. A null or invisible column
  // gives -1.
  if (!FVisibleIndexesKnown) {
    const std::vector<TcxCustomGridTableItem*> shown = TableView()->GetVisibleItems();
    FVisibleIndexes.reserve(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) FVisibleIndexes.emplace(shown[i], static_cast<int>(i));
    FVisibleIndexesKnown = true;
  }
  auto it = FVisibleIndexes.find(static_cast<const TcxCustomGridTableItem*>(AColumn));
  return it == FVisibleIndexes.end() ? -1 : it->second;
}

// --- View settings ------------------------------------------------------------

TcxGridTableViewInfo* TcxGridTableViewExport::TableViewInfo() {
  // Returns null when the layout is not table view info.
  return dynamic_cast<TcxGridTableViewInfo*>(LayoutInfo());
}

TColor TcxGridTableViewExport::GridLineColor() const {
  TColor color = TableView()->OptionsView.GridLineColor;
  // With no grid line color set in the view, clBtnShadow is used.
  return color == clDefault ? clBtnShadow : color;
}

TcxBorderSides TcxGridTableViewExport::GridLineSides() const {
  switch (TableView()->OptionsView.GridLines) {
    case glBoth:
      return cxBorderSidesAll;
    case glVertical:
      return cxBorderSideLeft | cxBorderSideRight;
    case glHorizontal:
      return cxBorderSideTop | cxBorderSideBottom;
    default:
      // Any other grid line setting gives no border sides.
      return 0;
  }
}

int TcxGridTableViewExport::HeaderOffset(TcxGridColumn*) {
  // The same for every column: header cells shift by the controller's left position minus the
  // indicator width. For example, an indicator 12 wide at position 0 moves a header that starts at
  // 12 to 0.
  const TcxGridTableView* view = TableView();
  int indicator = view->OptionsView.Indicator ? view->OptionsView.IndicatorWidth : 0;
  return view->Controller()->LeftPos() - indicator;
}

bool TcxGridTableViewExport::AlignsGroupSummaries() {
  return TableView()->OptionsView.GroupSummaryLayout != gslStandard;
}

void TcxGridTableViewExport::GetTemplateParams(TcxCustomGridRecord* ARecord, TcxExportVisualItem& ATemplate,
                                               TcxViewParams& AParams) {
  if (TcxGridColumn* column = ATemplate.SourceObject().AsColumn()) {
    TableView()->Styles()->GetContentParams(ARecord, column, AParams);
    return;
  }
  // Band templates get default params with zero color and text color.
  AParams = TcxViewParams();
  AParams.Color = 0;
  AParams.TextColor = 0;
}

bool TcxGridTableViewExport::HasPreview() const {
  const TcxGridPreview& preview = TableView()->Preview();
  return preview.Visible && preview.Column();
}

// --- Layout -------------------------------------------------------------------

void TcxGridTableViewExport::LayOut() {
  // The header runs first because it sets the record heights and the cell templates that records
  // use. The level-0 step ends the last group's outline before the footer. Merging runs last, once
  // every item exists.
  int top = 0, left = 0;
  ExportHeader(top, left);
  ExportRecords(top, left);
  NoteOutlineLevel(top, 0);
  left = 0;
  ExportFooter(top, left);
  MergeColumnCells();
}

void TcxGridTableViewExport::ExportHeader(int& ATop, int& /*ALeft*/) {
  TcxGridTableViewInfo* info = TableViewInfo();
  const TcxGridTableView* view = TableView();
  FDataWidth = info->DataWidth();
  const TcxGridHeaderViewInfo& header = info->HeaderViewInfo();
  const bool showHeader = view->OptionsView.Header;
  // Header cells give the scales boundaries only when the layout shows the header and the view
  // option is on. Otherwise the item is made with an empty rectangle and gets its real bounds
  // afterwards.
  const bool feedsScales = header.Visible() && showHeader;
  const int dy = ATop - header.Bounds().Top;
  int minTop = INT_MAX;
  for (int i = 0; i < header.Count(); ++i) {
    const TcxGridColumnHeaderViewInfo& cell = header.Items(i);
    TcxGridColumn* column = cell.Column();
    TRect r = cell.Bounds().Offset(HeaderOffset(column), dy);
    minTop = std::min(minTop, r.Top);
    TcxExportVisualItem* item = AddTextItem(feedsScales ? r : TRect(), cell.Text(), false, clBtnShadow,
                                            cxBorderSidesAll, cell.AlignmentHorz(), cell.Params());
    item->CellBounds = r;
    item->IsHidden = !showHeader;
    item->SetSourceObject(TcxExportObjectRef::Column(column));
    // ATop ends at the lowest header bottom. For example, headers [0,20] and [20,40] give minTop 0
    // and a record height of 40, and the templates are shifted to start at 0 and clamped to it.
    ATop = std::max(ATop, r.Bottom);
    AddTemplate(r, TcxExportObjectRef::Column(column), TcxExportObjectRef());
  }
  // Templates become positions inside one record: the record is as high as
  // the header area and its cells sit where the headers sit.  A view without
  // a visible column has no header to measure; its records take the data
  // row height of the layout.
  int recordHeight = 0;
  if (minTop != INT_MAX) {
    recordHeight = ATop - minTop;
    for (TcxExportVisualItem& t : FCellTemplates) {
      t.CellBounds = t.CellBounds.Offset(0, -minTop);
      t.CellBounds.Top = std::max(t.CellBounds.Top, 0);
      t.CellBounds.Bottom = std::min(t.CellBounds.Bottom, recordHeight);
    }
  }
  FDataRowHeight = recordHeight != 0 ? recordHeight : info->DataRowHeight();
  FBaseRowHeight = FDataRowHeight;
  // Without a shown header, records start at 0 and the header items keep their hidden places.
  if (!showHeader) ATop = 0;
}

void TcxGridTableViewExport::ExportRecords(int& ATop, int& ALeft) {
  int done = 0;
  for (TcxCustomGridRecord* record : FExportRecords) {
    // Progress is reported and the outline level noted before each record, at its top.
    ReportRecordsLaidOut(done++);
    NoteOutlineLevel(ATop, record->Level());
    ALeft = 0;
    if (dynamic_cast<TcxGridGroupRow*>(record))
      ExportGroupRow(ATop, ALeft, record);
    else if (dynamic_cast<TcxGridMasterDataRow*>(record))
      ExportMasterRow(ATop, ALeft, record);
    else if (dynamic_cast<TcxGridDataRow*>(record))
      ExportDataRow(ATop, ALeft, record);
    ExportGroupFooters(ATop, ALeft, record);
  }
}

int TcxGridTableViewExport::CheckedRowHeight(int ATop, int64_t AHeight) {
  // The sum is in 64 bits so a huge height cannot wrap. A negative height, or one reaching past
  // kMaxExportTop, raises an export error.
  if (AHeight < 0 || ATop + AHeight > kMaxExportTop) RaiseGridExportError(scxExportTooHigh);
  return static_cast<int>(AHeight);
}

void TcxGridTableViewExport::ExportDataRow(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord) {
  // The height includes the preview, so the indent spans the whole record.
  const int height = CheckedRowHeight(ATop, int64_t{FDataRowHeight} + PreviewHeight(ARecord));
  ALeft = ExportIndent(ATop, height, ARecord, ARecord->Expandable(), -1);
  const TcxGridPreview& preview = TableView()->Preview();
  if (preview.Place == ppTop && HasPreview()) ExportPreview(ATop, ALeft, ARecord);
  ExportRowCells(ATop, ALeft, ARecord);
  ATop += FDataRowHeight;
  if (preview.Place == ppBottom && HasPreview()) ExportPreview(ATop, ALeft, ARecord);
}

int TcxGridTableViewExport::DataCellStyle(size_t ATemplateIndex, const TcxViewParams& AParams, TAlignment AAlignment,
                                          bool AIsFill) {
  const TFont& font = AParams.Font ? *AParams.Font : DefaultFont();
  if (FDataStyles.size() <= ATemplateIndex) FDataStyles.resize(ATemplateIndex + 1);
  TDataStyleCache& cache = FDataStyles[ATemplateIndex];
  // Each template keeps only its last look. Consecutive records that look the same reuse the style
  // without adding another to the provider.
  if (cache.Valid && cache.Color == AParams.Color && cache.TextColor == AParams.TextColor &&
      cache.Bitmap == AParams.Bitmap && cache.Alignment == AAlignment && cache.Font == font)
    return cache.StyleIndex;
  cache.StyleIndex =
      FExportProvider->AddStyle(AIsFill ? StyleFromParams(AParams, clDefault, 0, AAlignment)
                                        : StyleFromParams(AParams, GridLineColor(), GridLineSides(), AAlignment));
  cache.Valid = true;
  cache.Color = AParams.Color;
  cache.TextColor = AParams.TextColor;
  cache.Bitmap = AParams.Bitmap;
  cache.Alignment = AAlignment;
  cache.Font = font;
  return cache.StyleIndex;
}

namespace {

// The column templates (not empty), sorted by left edge, with the widest
// one's width: the templates that can meet a rectangle are found by a
// binary search instead of a walk over all of them.
struct TColumnParts {
  std::vector<TRect> Parts;
  int32_t MaxWidth = 0;
};

TColumnParts ColumnParts(const std::deque<TcxExportVisualItem>& ATemplates) {
  TColumnParts parts;
  for (const TcxExportVisualItem& t : ATemplates) {
    if (!t.SourceObject().AsColumn() || t.CellBounds.IsEmpty()) continue;
    parts.Parts.push_back(t.CellBounds);
    parts.MaxWidth = std::max(parts.MaxWidth, t.CellBounds.Right - t.CellBounds.Left);
  }
  std::sort(parts.Parts.begin(), parts.Parts.end(),
            [](const TRect& A, const TRect& B) { return A.Left < B.Left; });
  return parts;
}

// Whether the column templates cover every pixel of ABounds: a sweep from
// left to right over the edges of the templates that meet it, keeping how
// often each stretch of ABounds' height is covered (a segment tree over
// the templates' top and bottom edges).
bool CoveredByColumns(const TRect& ABounds, const TColumnParts& AColumns) {
  if (ABounds.IsEmpty()) return true;
  const std::vector<TRect>& all = AColumns.Parts;
  // Templates that start left of ABounds.Right and may reach past ABounds.Left.
  auto first = std::lower_bound(all.begin(), all.end(), ABounds.Left - AColumns.MaxWidth,
                                [](const TRect& R, int32_t AValue) { return R.Left < AValue; });
  std::vector<TRect> parts;
  std::vector<int32_t> ys{ABounds.Top, ABounds.Bottom};
  for (auto it = first; it != all.end() && it->Left < ABounds.Right; ++it) {
    const TRect& r = *it;
    if (r.Right <= ABounds.Left || r.Bottom <= ABounds.Top || r.Top >= ABounds.Bottom) continue;
    TRect clipped{std::max(r.Left, ABounds.Left), std::max(r.Top, ABounds.Top), std::min(r.Right, ABounds.Right),
                  std::min(r.Bottom, ABounds.Bottom)};
    parts.push_back(clipped);
    ys.push_back(clipped.Top);
    ys.push_back(clipped.Bottom);
  }
  // Bounds that are not empty, with no column part meeting them, are not covered.
  if (parts.empty()) return false;
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // ys holds at least the two distinct edges of the bounds, so there is at least one slab.
  const size_t slabs = ys.size() - 1;
  auto slabOf = [&](int32_t AY) {
    return static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), AY) - ys.begin());
  };
  // Sweep events: at x, the slabs [top, bottom) gain (+1) or lose (-1) a part.
  struct TEvent {
    int32_t X;
    int Delta;
    size_t Top, Bottom;
  };
  std::vector<TEvent> events;
  events.reserve(parts.size() * 2);
  for (const TRect& r : parts) {
    events.push_back({r.Left, +1, slabOf(r.Top), slabOf(r.Bottom)});
    events.push_back({r.Right, -1, slabOf(r.Top), slabOf(r.Bottom)});
  }
  std::sort(events.begin(), events.end(), [](const TEvent& A, const TEvent& B) { return A.X < B.X; });
  // Count[n]: parts covering node n whole; Covered[n]: slabs of node n
  // covered by some part.
  std::vector<int> count(4 * slabs, 0);
  std::vector<size_t> covered(4 * slabs, 0);
  auto update = [&](auto&& ASelf, size_t ANode, size_t ALo, size_t AHi, size_t AFrom, size_t ATo, int ADelta) -> void {
    if (ATo <= ALo || AHi <= AFrom) return;
    if (AFrom <= ALo && AHi <= ATo) {
      count[ANode] += ADelta;
    } else {
      const size_t mid = (ALo + AHi) / 2;
      ASelf(ASelf, 2 * ANode, ALo, mid, AFrom, ATo, ADelta);
      ASelf(ASelf, 2 * ANode + 1, mid, AHi, AFrom, ATo, ADelta);
    }
    // Coverage is counted in slabs, not pixels. A leaf with no covering part counts 0, and an
    // inner node sums its children.
    if (count[ANode] > 0)
      covered[ANode] = AHi - ALo;
    else
      covered[ANode] = AHi - ALo == 1 ? 0 : covered[2 * ANode] + covered[2 * ANode + 1];
  };
  int32_t x = ABounds.Left;
  // Events at the same x are applied together before the next check, so the order of starts and
  // ends at one x does not matter. Starting at ABounds.Left catches a gap before the first part.
  // For example, parts [0,60) and [60,100) over [0,100) pass, but if the second ends at 90 the
  // final x is 90 and the result is false.
  for (size_t i = 0; i < events.size();) {
    // Every stretch between two event positions must be covered whole.
    if (events[i].X > x && covered[1] < slabs) return false;
    x = events[i].X;
    for (; i < events.size() && events[i].X == x; ++i)
      update(update, 1, 0, slabs, events[i].Top, events[i].Bottom, events[i].Delta);
  }
  return x >= ABounds.Right;
}

}  // namespace

// Columns without merging become row cells, written together through one item per record. Merging
// columns keep one item per cell so single cells can be hidden. Band areas covered by columns are
// skipped, and other band areas become fills. This runs once per build.
void TcxGridTableViewExport::FindRowCellTemplates() {
  FRowCellTemplates.clear();
  FIsRowCellTemplate.assign(FCellTemplates.size(), kOwnItem);
  const TColumnParts columnParts = ColumnParts(FCellTemplates);
  for (size_t i = 0; i < FCellTemplates.size(); ++i) {
    const TcxExportVisualItem& t = FCellTemplates[i];
    TcxGridColumn* column = t.SourceObject().AsColumn();
    if (column && !column->Options.CellMerging) {
      FRowCellTemplates.push_back(i);
      FIsRowCellTemplate[i] = kRowCell;
    } else if (!column && CoveredByColumns(t.CellBounds, columnParts)) {
      // A band's area that its cells cover whole would be written over in
      // every record (the cells come later and take every cell's style):
      // it is left out, which changes nothing written and saves a fill per
      // record and band.
      FIsRowCellTemplate[i] = kCoveredFill;
    }
  }
  if (FDataStyles.size() < FCellTemplates.size()) FDataStyles.resize(FCellTemplates.size());
  FRowCellTemplatesKnown = true;
}

size_t TcxGridTableViewExport::InternRowCellStyles() {
  const std::vector<int32_t>& styles = FRowStyleScratch;
  auto sameAt = [&](size_t AStart) {
    return AStart + styles.size() <= FRowCellStyles.size() &&
           std::equal(styles.begin(), styles.end(), FRowCellStyles.begin() + static_cast<ptrdiff_t>(AStart));
  };
  if (FLastRowStyles != SIZE_MAX && sameAt(FLastRowStyles)) return FLastRowStyles;
  // Records with equal cell styles share one stored run, so FRowCellStyles grows only with
  // distinct combinations. The last result is tried first, then the hash lookup, and sameAt
  // compares contents to rule out hash collisions. For example, {3,4}, {3,4}, {5,4} give offsets
  // 0, 0 and 2.
  uint64_t hash = 1469598103934665603ull;
  for (int32_t style : styles) hash = (hash ^ static_cast<uint32_t>(style)) * 1099511628211ull;
  auto [first, last] = FRowStyleSequences.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (sameAt(it->second)) return FLastRowStyles = it->second;
  const size_t start = FRowCellStyles.size();
  FRowCellStyles.insert(FRowCellStyles.end(), styles.begin(), styles.end());
  FRowStyleSequences.emplace(hash, start);
  return FLastRowStyles = start;
}

void TcxGridTableViewExport::ExportRowCells(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord) {
  if (!FRowCellTemplatesKnown) FindRowCellTemplates();
  TcxGridTableViewStyles* styles = TableView()->Styles();
  TcxExportVisualItem* rowCells = nullptr;
  FRowStyleScratch.clear();
  // Templates are visited in index order, which is the order of FRowCellTemplates, so the styles
  // pushed here line up with those read in WriteRowCells.
  for (size_t i = 0; i < FCellTemplates.size(); ++i) {
    TcxExportVisualItem& t = FCellTemplates[i];
    TRect r = TemplateRect(t, ATop, ALeft);
    TcxViewParams params;
    if (TcxGridColumn* column = t.SourceObject().AsColumn()) {
      styles->GetContentParams(ARecord, column, params);
      TAlignment alignment = column->GetProperties(ARecord)->Alignment.Horz;
      const int style = DataCellStyle(i, params, alignment);
      if (FIsRowCellTemplate[i] != kRowCell) {
        AddDataItem(r, style, ARecord, column);
        continue;
      }
      if (!rowCells) {
        // One item for the cells of this record, at the place of the first.
        rowCells = &FExportItems.emplace_back();
        rowCells->CellBounds = TRect{ALeft, ATop, ALeft, ATop};
        rowCells->CellStyleIndex = style;
        rowCells->SetSourceObject(TcxExportObjectRef::Record(ARecord));
      }
      FRowStyleScratch.push_back(style);
      FeedScales(r);
    } else if (FIsRowCellTemplate[i] != kCoveredFill) {
      // Band areas: a fill without text or sides behind the cells.
      GetTemplateParams(ARecord, t, params);
      AddItem(r, std::string(), true, DataCellStyle(i, params, taLeftJustify, true));
    }
  }
  // The offset is known only once every style of the record has been pushed.
  if (rowCells)
    rowCells->SetValueObject(TcxExportObjectRef::Integer(static_cast<intptr_t>(InternRowCellStyles()),
                                                         TcxExportObjectRef::okRowCells));
}

TcxExportCellStyle TcxGridTableViewExport::ExpandButtonStyle(TcxBorderSides ASides) const {
  TcxExportCellStyle style = DefaultExportStyle();
  uint32_t color = ResolveExportColor(GridLineColor());
  for (int side = cxBorderLeft; side <= cxBorderBottom; ++side) {
    TcxExportCellBorder& border = style.CellBorders[static_cast<size_t>(side)];
    // Sides not chosen are marked default with zero width; chosen ones get a width-1 border in the
    // grid line color.
    if (ASides & (1 << side)) {
      border = {0, 1, color};
    } else {
      border.IsDefault = 1;
      border.Width = 0;
    }
  }
  style.BrushBkColor = ResolveExportColor(clBtnFace);
  return style;
}

int TcxGridTableViewExport::ExportIndent(int ATop, int AHeight, TcxCustomGridRecord* ARecord, bool AWithExpandCell,
                                         int ALevel) {
  const int indent = TableViewInfo()->LevelIndent();
  // Without a given level, a record at level L gets L indent cells, or L+1 with an expand cell.
  // For example, level 2 with an expand cell gives cells at 0, 1 and 2 indents, with the button
  // rightmost. Level 0 without one gives none and returns 0.
  if (ALevel == -1) ALevel = ARecord->Level() - 1 + (AWithExpandCell ? 1 : 0);
  TcxCustomGridRecord* record = ARecord;
  while (ALevel >= 0 && record && record->Level() > ALevel) record = record->ParentRecord();
  TRect r{ALevel * indent, ATop, (ALevel + 1) * indent, ATop + AHeight};
  // The indent column is closed at the bottom only under the view's last
  // row, and not under an expanded row (its children follow below it).
  TcxBorderSides sides = GridLineSides();
  if (!ARecord->IsLast() || (AWithExpandCell && record && record->Expanded()))
    sides &= static_cast<TcxBorderSides>(~cxBorderSideBottom);
  TcxGridTableViewStyles* styles = TableView()->Styles();
  for (int level = ALevel; level >= 0; --level) {
    if (AWithExpandCell && level == ALevel) {
      const char* text = record && record->Expanded() ? "-" : "+";
      int style = FExportProvider->AddStyle(ExpandButtonStyle(sides));
      record = record ? record->ParentRecord() : nullptr;
      AddItem(r, text, false, style);
    } else {
      TcxViewParams params;
      if (dynamic_cast<TcxGridGroupRow*>(record))
        styles->GetGroupParams(record, level, params);
      else
        styles->GetContentParams(record, nullptr, params);
      // Indent cells never get a top side, so cells stacked over several records read as one
      // column.
      TcxExportCellStyle style = StyleFromParams(params, GridLineColor(),
                                                 sides & static_cast<TcxBorderSides>(~cxBorderSideTop), taLeftJustify);
      record = record ? record->ParentRecord() : nullptr;
      AddItem(r, std::string(), false, FExportProvider->AddStyle(style));
    }
    r = r.Offset(-indent, 0);
  }
  return (ALevel + 1) * indent;
}

void TcxGridTableViewExport::ExportMasterRow(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord) {
  ExportDataRow(ATop, ALeft, ARecord);
  // An extra row is added only for an expanded master when a cell cache exists. It holds a hidden
  // placeholder item from the indent to the data width, whose expanded record makes WriteCells
  // call ExportDetail.
  if (!ARecord->Expanded() || !FHasCellCache) return;
  CheckedRowHeight(ATop, FBaseRowHeight);
  ALeft = ExportIndent(ATop, FBaseRowHeight, ARecord, false, ARecord->Level());
  TcxExportVisualItem* item =
      AddDataItem(TRect{ALeft, ATop, FDataWidth, ATop + FBaseRowHeight}, FBaseStyleIndex, ARecord, nullptr);
  item->IsHidden = true;
  ATop += FBaseRowHeight;
}

void TcxGridTableViewExport::ExportPreview(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord) {
  TcxGridColumn* column = TableView()->Preview().Column();
  TcxViewParams params;
  TableView()->Styles()->GetContentParams(ARecord, column, params);
  // The preview spans from the indent to the data width, at the same height PreviewHeight gave
  // ExportDataRow.
  TRect r{ALeft, ATop, FDataWidth, ATop + PreviewHeight(ARecord)};
  Variant value;
  TcxCustomEditProperties* properties = nullptr;
  GetCellValue(ARecord, column, value, properties);
  std::string text = value.IsEmptyOrNull() ? std::string() : value.AsString();
  AddTextItem(r, text, false, GridLineColor(), GridLineSides(), properties->Alignment.Horz, params);
  ATop = r.Bottom;
}

int TcxGridTableViewExport::PreviewHeight(TcxCustomGridRecord* ARecord) {
  if (!HasPreview()) return 0;
  // ExportDataRow asks for each record's height before ExportPreview does, so the last record's
  // height is cached. BeforeBuild clears that cache.
  if (ARecord == FPreviewRecord) return FPreviewHeight;
  const TcxGridPreview& preview = TableView()->Preview();
  int height = FBaseRowHeight * preview.MaxLineCount;
  if (preview.AutoHeight) {
    TcxGridColumn* column = preview.Column();
    TcxViewParams params;
    TableView()->Styles()->GetContentParams(ARecord, column, params);
    Variant value;
    TcxCustomEditProperties* properties = nullptr;
    GetCellValue(ARecord, column, value, properties);
    std::string text = value.IsEmptyOrNull() ? std::string() : value.AsString();
    // WrappedTextHeight stays far below the int range; the row is checked
    // where it is placed.
    int measured = WrappedTextHeight(params.Font ? *params.Font : DefaultFont(), text, FDataWidth) + 6;
    // For example, with base height 20 and at most 3 lines the cap is 60, so a measured 45 stays
    // 45 and 80 becomes 60. With no line limit, the measured height is used as it is.
    height = preview.MaxLineCount > 0 ? std::min(height, measured) : measured;
  }
  FPreviewRecord = ARecord;
  FPreviewHeight = height;
  return height;
}

}  // namespace kv
