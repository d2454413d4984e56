// Painting a grid's table or banded table view from its layout object.
#include "gridpack/GridPainter.h"

#include <algorithm>
#include <climits>

#include "gridpack/BandedTableView.h"
#include "gridpack/BandedTableViewInfo.h"
#include "gridpack/DataSummary.h"
#include "gridpack/Grid.h"
#include "gridpack/GridRecords.h"
#include "gridpack/TableView.h"
#include "gridpack/TableViewInfo.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/ui/Controls.h"

namespace kv {

namespace {

// Size of the expand button of group and master rows.
constexpr int kExpandButtonSize = 9;
// Pixels between a cell's edge and its text.
constexpr int kTextMargin = 2;

TTextFormat HorzFormat(TAlignment AAlignment) {
  // taRightJustify maps to tfRight and taCenter to tfCenter; every other alignment draws left.
  return AAlignment == taRightJustify ? tfRight : AAlignment == taCenter ? tfCenter : tfLeft;
}

// A text in its parameters' font and colour, in ARect less the margins,
// vertically centred.
void DrawCellText(TCanvas& ACanvas, const TRect& ARect, const std::string& AText, const TcxViewParams& AParams,
                  TAlignment AAlignment) {
  // Nothing is drawn without a font. The text colour clDefault means clWindowText, and the clear
  // brush leaves the filled cell background under the glyphs.
  if (AText.empty() || !AParams.Font) return;
  ACanvas.Font = *AParams.Font;
  ACanvas.Font.Color = AParams.TextColor == clDefault ? clWindowText : AParams.TextColor;
  ACanvas.Brush.Style = bsClear;
  // Only the horizontal edges are inset: a cell from x 10 to 60 draws its text between 12 and 58.
  const TRect inner{ARect.Left + kTextMargin, ARect.Top, ARect.Right - kTextMargin, ARect.Bottom};
  ACanvas.TextRect(inner, AText, HorzFormat(AAlignment) | tfVerticalCenter);
}

// A line in AColor from (AX1, AY1) to (AX2, AY2), the end excluded.
void Line(TCanvas& ACanvas, TColor AColor, int AX1, int AY1, int AX2, int AY2) {
  ACanvas.Pen.Color = AColor;
  ACanvas.Pen.Width = 1;
  ACanvas.Pen.Style = psSolid;
  ACanvas.MoveTo(AX1, AY1);
  ACanvas.LineTo(AX2, AY2);
}

// A header-like cell: the area, its frame for the look, its caption.
void PaintHeaderCell(TCanvas& ACanvas, const TRect& ARect, const std::string& AText, const TcxViewParams& AParams,
                     TAlignment AAlignment, const TcxLookAndFeel& ALook) {
  if (ARect.IsEmpty()) return;
  FillViewParamsArea(ACanvas, ARect, AParams);
  // lfStandard gets a raised 3D frame. Other looks draw only the right and bottom edges in
  // clBtnShadow, so adjacent cells share one-pixel dividers.
  if (ALook.Kind == lfStandard) {
    TRect frame = ARect;
    Frame3D(ACanvas, frame, clBtnHighlight, clBtnShadow, 1);
  } else {
    Line(ACanvas, clBtnShadow, ARect.Right - 1, ARect.Top, ARect.Right - 1, ARect.Bottom);
    Line(ACanvas, clBtnShadow, ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom - 1);
  }
  DrawCellText(ACanvas, ARect, AText, AParams, AAlignment);
}

// The expand button of a group or master row, centred in ACell.
void PaintExpandButton(TCanvas& ACanvas, const TRect& ACell, bool AExpanded) {
  // Centres the 9-pixel box: in a cell 20 wide starting at 100, x = 100 + (20 - 9) / 2 = 105.
  const int x = ACell.Left + (ACell.Width() - kExpandButtonSize) / 2;
  const int y = ACell.Top + (ACell.Height() - kExpandButtonSize) / 2;
  const TRect box = Bounds(x, y, kExpandButtonSize, kExpandButtonSize);
  ACanvas.Brush.Style = bsSolid;
  ACanvas.Brush.Color = clWindow;
  ACanvas.Pen.Color = clBtnShadow;
  ACanvas.Pen.Style = psSolid;
  ACanvas.Pen.Width = 1;
  ACanvas.Rectangle(box);
  // mid is 4. The horizontal bar makes a minus, and a collapsed row adds the vertical bar to make
  // a plus.
  const int mid = kExpandButtonSize / 2;
  Line(ACanvas, clBtnText, x + 2, y + mid, x + kExpandButtonSize - 2, y + mid);
  if (!AExpanded) Line(ACanvas, clBtnText, x + mid, y + 2, x + mid, y + kExpandButtonSize - 2);
}

// Where the column header cells lie, for placing a row's cells under them.
struct TColumnArea {
  int Top = 0;
  int Bottom = 0;
  // The header cell's vertical extent mapped into a row from ATop, AHeight high.
  void Map(const TRect& AHeader, int ATop, int AHeight, int& ACellTop, int& ACellBottom) const {
    // Scales the header's vertical position into the row. With the header area at 40..80, a cell
    // at 60..80 and a row at 100 that is 20 high, the cell maps to 110..120. The max(…, 1) keeps
    // the divisor positive.
    const int height = std::max(Bottom - Top, 1);
    ACellTop = ATop + (AHeader.Top - Top) * AHeight / height;
    ACellBottom = ATop + (AHeader.Bottom - Top) * AHeight / height;
  }
};

// Paints one table view, possibly banded, in this order: background, group-by box, band headers,
// column headers, rows, footer. Paint sets FInfo, FBandedInfo, FColumns and the data edges that
// the other methods read, so it must run first. PaintTableView makes one painter per paint.
class TTableViewPainter {
 public:
  TTableViewPainter(TCanvas& ACanvas, TcxGridTableView& AView, int AWidth, int AHeight)
      : FCanvas(ACanvas), FView(AView), FWidth(AWidth), FHeight(AHeight) {}

  void Paint();

 private:
  void PaintGroupByBox(int ATop, int AHeight);
  void PaintBandHeaders();
  void PaintColumnHeaders();
  void PaintRecords(int ATop, int ABottom);
  void PaintIndent(TcxCustomGridRecord* ARecord, int ALevels, int ATop, int AHeight);
  void PaintGroupRow(TcxGridGroupRow* ARow, int ATop, int AHeight);
  void PaintDataRow(TcxCustomGridRecord* ARecord, int ATop, int AHeight);
  void PaintFooter(int ATop);
  void GridLines(const TRect& ACell);

  TCanvas& FCanvas;
  TcxGridTableView& FView;
  int FWidth, FHeight;
  TcxGridTableViewInfo* FInfo = nullptr;
  // Null when the view's layout object is not a banded one; the band painting steps check it.
  TcxGridBandedTableViewInfo* FBandedInfo = nullptr;
  TColumnArea FColumns;
  // FDataLeft and FDataRight are the x range of the data area in view coordinates, already shifted
  // by the horizontal scroll.
  int FDataLeft = 0;
  int FDataRight = 0;
  TColor FGridLineColor = clBtnShadow;
};

void TTableViewPainter::Paint() {
  FInfo = FView.ViewInfo();
  FBandedInfo = dynamic_cast<TcxGridBandedTableViewInfo*>(FInfo);
  const TcxGridTableOptionsView& options = FView.OptionsView;
  if (options.GridLineColor != clDefault) FGridLineColor = options.GridLineColor;
  // The indicator width less the horizontal scroll position: scrolling right moves every cell left
  // by LeftPos.
  FDataLeft = FInfo->IndicatorWidth() - FView.Controller()->LeftPos();
  FDataRight = FDataLeft + FInfo->DataWidth();

  TcxViewParams params;
  FView.Styles()->GetViewParams(TcxGridTableViewStyles::vsBackground, nullptr, nullptr, params);
  FillViewParamsArea(FCanvas, {0, 0, FWidth, FHeight}, params);

  const TcxGridHeaderViewInfo& header = FInfo->HeaderViewInfo();
  // FColumns spans all column header cells, so that Map can place each cell's vertical slice
  // within a row.
  FColumns.Top = INT_MAX;
  FColumns.Bottom = INT_MIN;
  for (int i = 0; i < header.Count(); ++i) {
    FColumns.Top = std::min(FColumns.Top, header.Items(i).Bounds().Top);
    FColumns.Bottom = std::max(FColumns.Bottom, header.Items(i).Bounds().Bottom);
  }
  // Rows start below the band headers of a banded view, or below the column headers when they are
  // visible. With no header cells, FColumns becomes a one-pixel range at rowsTop instead of its
  // INT_MAX/INT_MIN start.
  int rowsTop = header.Bounds().Top;
  if (FBandedInfo) rowsTop += FBandedInfo->BandLevelCount() * FBandedInfo->BandHeaderHeight();
  if (header.Visible()) rowsTop = header.Bounds().Bottom;
  if (header.Count() == 0) FColumns = {rowsTop, rowsTop + 1};

  if (FInfo->GroupByBoxHeight() > 0) PaintGroupByBox(0, FInfo->GroupByBoxHeight());
  if (FBandedInfo) PaintBandHeaders();
  if (header.Visible()) PaintColumnHeaders();
  // A shown footer takes the bottom FooterHeight pixels, and the rows stop above it.
  const int footerTop = options.Footer ? FHeight - FInfo->FooterHeight() : FHeight;
  PaintRecords(rowsTop, footerTop);
  if (options.Footer) PaintFooter(footerTop);
}

void TTableViewPainter::PaintGroupByBox(int ATop, int AHeight) {
  TcxViewParams params;
  FView.Styles()->GetViewParams(TcxGridTableViewStyles::vsGroupByBox, nullptr, nullptr, params);
  FillViewParamsArea(FCanvas, {0, ATop, FWidth, ATop + AHeight}, params);
  // A header button per grouped column, side by side.
  int x = 6;
  for (int i = 0; i < FView.GroupedColumnCount(); ++i) {
    TcxGridColumn* column = FView.GroupedColumns(i);
    TcxViewParams header;
    FView.Styles()->GetHeaderParams(column, header);
    const int width = TextWidth(*header.Font, column->Caption()) + 4 * kTextMargin;
    PaintHeaderCell(FCanvas, {x, ATop + 6, x + width, ATop + AHeight - 6}, column->Caption(), header, taLeftJustify,
                    FView.Control() ? FView.Control()->LookAndFeel : TcxLookAndFeel());
    x += width + 6;
  }
}

void TTableViewPainter::PaintBandHeaders() {
  if (FBandedInfo->BandHeaderHeight() <= 0) return;
  const TcxLookAndFeel look = FView.Control() ? FView.Control()->LookAndFeel : TcxLookAndFeel();
  const TcxGridBandsViewInfo& bands = FBandedInfo->BandsViewInfo();
  for (int i = 0; i < bands.Count(); ++i) {
    const TcxGridBandHeaderViewInfo& header = bands.Items(i).HeaderViewInfo();
    PaintHeaderCell(FCanvas, header.Bounds(), header.Text(), header.Params(), header.AlignmentHorz(), look);
  }
}

void TTableViewPainter::PaintColumnHeaders() {
  const TcxLookAndFeel look = FView.Control() ? FView.Control()->LookAndFeel : TcxLookAndFeel();
  const TcxGridHeaderViewInfo& header = FInfo->HeaderViewInfo();
  for (int i = 0; i < header.Count(); ++i) {
    const TcxGridColumnHeaderViewInfo& cell = header.Items(i);
    PaintHeaderCell(FCanvas, cell.Bounds(), cell.Text(), cell.Params(), cell.AlignmentHorz(), look);
  }
}

void TTableViewPainter::PaintRecords(int ATop, int ABottom) {
  TcxGridViewData* data = FView.ViewData();
  int y = ATop;
  // Rows are painted until they run out or y reaches ABottom. A row that starts just above ABottom
  // may run past it and is then covered by the footer painted afterwards.
  for (int i = 0; i < data->RecordCount() && y < ABottom; ++i) {
    TcxCustomGridRecord* record = data->Records(i);
    if (auto* group = dynamic_cast<TcxGridGroupRow*>(record)) {
      PaintGroupRow(group, y, FInfo->GroupRowHeight());
      y += FInfo->GroupRowHeight();
    } else {
      PaintDataRow(record, y, FInfo->DataRowHeight());
      y += FInfo->DataRowHeight();
    }
  }
}

void TTableViewPainter::GridLines(const TRect& ACell) {
  const TcxGridLines lines = FView.OptionsView.GridLines;
  // glBoth draws both lines, while glVertical and glHorizontal draw one each along the cell's
  // right or bottom edge.
  if (lines == glBoth || lines == glVertical)
    Line(FCanvas, FGridLineColor, ACell.Right - 1, ACell.Top, ACell.Right - 1, ACell.Bottom);
  if (lines == glBoth || lines == glHorizontal)
    Line(FCanvas, FGridLineColor, ACell.Left, ACell.Bottom - 1, ACell.Right, ACell.Bottom - 1);
}

// The indent cells of the group levels above a row, each in its group's
// parameters.
void TTableViewPainter::PaintIndent(TcxCustomGridRecord* ARecord, int ALevels, int ATop, int AHeight) {
  const int indent = FInfo->LevelIndent();
  // One indent cell per group level above the row. With an indent of 16, level 1 fills FDataLeft +
  // 16 to FDataLeft + 32.
  for (int k = 0; k < ALevels; ++k) {
    TcxViewParams params;
    FView.Styles()->GetGroupParams(ARecord, k, params);
    FillViewParamsArea(FCanvas, {FDataLeft + k * indent, ATop, FDataLeft + (k + 1) * indent, ATop + AHeight}, params);
  }
}

void TTableViewPainter::PaintGroupRow(TcxGridGroupRow* ARow, int ATop, int AHeight) {
  const int level = ARow->Level();
  const int indent = FInfo->LevelIndent();
  PaintIndent(ARow, level, ATop, AHeight);
  TcxViewParams params;
  FView.Styles()->GetGroupParams(ARow, level, params);
  // The group row spans from its level's indent to the data's right edge, but is at least one
  // indent wide so the expand button always fits.
  const TRect row{FDataLeft + level * indent, ATop, std::max(FDataRight, FDataLeft + (level + 1) * indent),
                  ATop + AHeight};
  FillViewParamsArea(FCanvas, row, params);
  PaintExpandButton(FCanvas, {row.Left, row.Top, row.Left + indent, row.Bottom}, ARow->Expanded());
  DrawCellText(FCanvas, {row.Left + indent, row.Top, row.Right, row.Bottom}, ARow->DisplayText(), params,
               taLeftJustify);
  // Any grid-line setting other than glNone gives the group row its bottom line.
  if (FView.OptionsView.GridLines != glNone)
    Line(FCanvas, FGridLineColor, row.Left, row.Bottom - 1, row.Right, row.Bottom - 1);
}

void TTableViewPainter::PaintDataRow(TcxCustomGridRecord* ARecord, int ATop, int AHeight) {
  const int indent = FInfo->LevelIndent();
  const int levels = ARecord->Level();
  PaintIndent(ARecord, levels, ATop, AHeight);
  const int cellsLeft = FDataLeft + FInfo->FirstItemAdditionalWidth();
  // Master views fill one indent cell after the group indents and put the row's expand button in
  // it.
  if (FView.IsMaster()) {
    TcxViewParams params;
    FView.Styles()->GetContentParams(ARecord, nullptr, params);
    const TRect cell{FDataLeft + levels * indent, ATop, FDataLeft + (levels + 1) * indent, ATop + AHeight};
    FillViewParamsArea(FCanvas, cell, params);
    PaintExpandButton(FCanvas, cell, ARecord->Expanded());
  }
  // Bands first: the parts of a row their columns leave free.
  if (FBandedInfo) {
    auto& styles = static_cast<TcxGridBandedTableViewStyles&>(*FView.Styles());
    const TcxGridBandsViewInfo& bands = FBandedInfo->BandsViewInfo();
    for (int i = 0; i < bands.Count(); ++i) {
      const TcxGridBandViewInfo& band = bands.Items(i);
      // Only top bands (depth 0) are filled, from cellsLeft at the earliest, so the indent and
      // expand areas are not overdrawn.
      if (band.Depth() != 0) continue;
      TcxViewParams params;
      styles.GetBandContentParams(ARecord, band.Band(), params);
      FillViewParamsArea(FCanvas, {std::max(band.Bounds().Left, cellsLeft), ATop, band.Bounds().Right, ATop + AHeight},
                         params);
    }
  }
  const TcxGridHeaderViewInfo& header = FInfo->HeaderViewInfo();
  for (int i = 0; i < header.Count(); ++i) {
    const TcxGridColumnHeaderViewInfo& item = header.Items(i);
    TcxGridColumn* column = item.Column();
    TRect cell = item.Bounds();
    FColumns.Map(item.Bounds(), ATop, AHeight, cell.Top, cell.Bottom);
    // Only the column that straddles cellsLeft is trimmed, so its text starts after the indent and
    // expand area.
    if (cell.Left < cellsLeft && cell.Right > cellsLeft) cell.Left = cellsLeft;  // the first column's indent
    TcxViewParams params;
    FView.Styles()->GetContentParams(ARecord, column, params);
    FillViewParamsArea(FCanvas, cell, params);
    TcxCustomEditProperties* properties = column->GetProperties(ARecord);
    DrawCellText(FCanvas, cell, ARecord->CellDisplayText(column, properties), params,
                 properties ? properties->Alignment.Horz : taLeftJustify);
    GridLines(cell);
  }
}

void TTableViewPainter::PaintFooter(int ATop) {
  TcxViewParams params;
  FView.Styles()->GetFooterParams(nullptr, nullptr, -1, params);
  const TRect area{0, ATop, FWidth, FHeight};
  FillViewParamsArea(FCanvas, area, params);
  Line(FCanvas, clBtnShadow, area.Left, area.Top, area.Right, area.Top);
  const TcxLookAndFeel look = FView.Control() ? FView.Control()->LookAndFeel : TcxLookAndFeel();
  const TcxDataSummary& summary = FView.DataController()->Summary();
  const TcxDataSummaryItems& items = summary.FooterSummaryItems();
  const TcxGridHeaderViewInfo& header = FInfo->HeaderViewInfo();
  const int cellsLeft = FDataLeft + FInfo->FirstItemAdditionalWidth();
  for (int i = 0; i < header.Count(); ++i) {
    const TcxGridColumnHeaderViewInfo& item = header.Items(i);
    TcxGridColumn* column = item.Column();
    int k = 0;
    while (k < items.Count() && items.Items(k)->ItemLink() != column) ++k;
    if (k == items.Count()) continue;
    TRect cell = item.Bounds();
    // The footer's inner height, less 2 pixels above and below, stands in for the header area, so
    // multi-row band layouts keep their shape.
    FColumns.Map(item.Bounds(), ATop + 2, FHeight - ATop - 4, cell.Top, cell.Bottom);
    if (cell.Left < cellsLeft && cell.Right > cellsLeft) cell.Left = cellsLeft;
    // The cell is shrunk by one pixel on each side so that neighbouring footer frames do not
    // touch.
    cell = {cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1};
    TcxViewParams cellParams;
    FView.Styles()->GetFooterCellParams(nullptr, column, -1, items.Items(k), cellParams);
    FillViewParamsArea(FCanvas, cell, cellParams);
    FCanvas.Brush.Color = look.FooterBorderColor();
    FCanvas.FrameRect(cell);
    DrawCellText(FCanvas, cell, summary.FooterSummaryTexts(k), cellParams, column->FooterAlignmentHorz);
  }
}

}  // namespace

void FillViewParamsArea(TCanvas& ACanvas, const TRect& ARect, const TcxViewParams& AParams) {
  if (ARect.IsEmpty()) return;
  TBitmap* bitmap = AParams.Bitmap;
  // A non-empty bitmap replaces the colour entirely and is tiled from the area's top-left. For
  // example, a 16-pixel-wide bitmap in a 40-wide area is copied at x offsets 0, 16 and 32, and the
  // last copy is cut to 8.
  if (bitmap && !bitmap->Empty()) {
    const int w = bitmap->Width(), h = bitmap->Height();
    HDC source = bitmap->Canvas().Handle();
    for (int y = ARect.Top; y < ARect.Bottom; y += h)
      for (int x = ARect.Left; x < ARect.Right; x += w)
        BitBlt(ACanvas.Handle(), x, y, std::min(w, ARect.Right - x), std::min(h, ARect.Bottom - y), source, 0, 0,
               SRCCOPY);
    return;
  }
  ACanvas.Brush.Style = bsSolid;
  // clDefault means clWindow.
  ACanvas.Brush.Color = AParams.Color == clDefault ? clWindow : AParams.Color;
  ACanvas.FillRect(ARect);
}

void PaintTableView(TCanvas& ACanvas, int ALeft, int ATop, TcxGridTableView& AView) {
  TcxGrid* grid = AView.Control();
  // Without a grid, the view is painted at 800 by 600, the same as a TcxGrid's default client
  // size.
  const int width = grid ? grid->Width : 800, height = grid ? grid->Height : 600;
  // A canvas of its own on the same pixels: the view's (0, 0) at (ALeft,
  // ATop), clipped to the client area and to the target's clip.
  const TDeviceContext& target = *ACanvas.Handle();
  TCanvas canvas(ACanvas.Bitmap());
  // The target's clip is moved into view coordinates and cut to the client size. A clip of 0..300
  // with ALeft 100 becomes -100..200, then 0..200.
  const TRect clip = ACanvas.ClipRect().Offset(-ALeft, -ATop);
  canvas.SetTarget(
      ACanvas.Bitmap(), {target.Origin.X + ALeft, target.Origin.Y + ATop},
      TRect{std::max(0, clip.Left), std::max(0, clip.Top), std::min(width, clip.Right), std::min(height, clip.Bottom)});
  // When nothing of the view lies inside the clip, nothing is painted.
  if (canvas.ClipRect().IsEmpty()) return;
  TTableViewPainter(canvas, AView, width, height).Paint();
}

void PaintGrid(TCanvas& ACanvas, int ALeft, int ATop, TcxGrid& AGrid) {
  // Only a focused table view is painted. Any other view, or none, gets a plain clWindow fill of
  // the grid's client size.
  if (auto* view = dynamic_cast<TcxGridTableView*>(AGrid.FocusedView())) {
    PaintTableView(ACanvas, ALeft, ATop, *view);
    return;
  }
  ACanvas.Brush.Style = bsSolid;
  ACanvas.Brush.Color = clWindow;
  ACanvas.FillRect(Bounds(ALeft, ATop, AGrid.Width, AGrid.Height));
}

}  // namespace kv
