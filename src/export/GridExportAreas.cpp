// TcxGridCustomExport: cell areas of pixel rectangles, cell styles made from
// a view's style parameters, and the writers of filled, outlined, valued and
// merged areas.
#include <algorithm>
#include <climits>

#include "export/GridCustomExport.h"
#include "gridpack/CustomTableView.h"
#include "gridpack/DataSummary.h"
#include "gridpack/EditProperties.h"
#include "gridpack/GridRecords.h"
#include "platform/graphics/TextMetrics.h"

namespace kv {

// Right-justified maps to catRight and centered to catCenter; left-justified and any other value
// fall through to catLeft.
uint8_t ExportAlignment(TAlignment AAlignment) {
  switch (AAlignment) {
    case taRightJustify:
      return catRight;
    case taCenter:
      return catCenter;
    default:
      return catLeft;
  }
}

// Converts a pixel rectangle into cell indexes by looking its left/right edges up on the column
// scale and its top/bottom edges on the row scale, searching each whole scale with no hint.
TcxCellArea TcxGridCustomExport::CellSpan(const TRect& ABounds) const {
  TcxCellArea area;
  FColumnScale.GetSpan(ABounds.Left, ABounds.Right, area.Left, area.Right);
  FRowScale.GetSpan(ABounds.Top, ABounds.Bottom, area.Top, area.Bottom);
  return area;
}

// Finds the boundary indexes of AStart and AFinish within [ALo, AHi], trying the previous answer
// in AHint before searching. For example, with a hint of Start=3 and Finish=5, an area that begins
// where the last one ended gets start 5 at once, and its finish is tried at 7 (same width), then
// at 6, and only then searched for. The hint is overwritten with the result.
void TcxGridCustomExport::FindSpan(const TcxExportScale& AScale, int32_t AStart, int32_t AFinish, int ALo, int AHi,
                                   TSpanHint& AHint, int& AStartIndex, int& AFinishIndex) {
  // The same answers as GetSpanWithin (boundaries are unique once arranged);
  // a guess is taken only when it lies in the searched range and holds the
  // coordinate.
  const std::vector<int32_t>& values = AScale.Items();
  const int last = static_cast<int>(values.size()) - 1;
  // A guess counts only if it is at least ALow, at most AHi, inside the scale and holds exactly
  // the coordinate; a stale hint therefore falls through to the next try.
  auto holds = [&](int AIndex, int32_t AValue, int ALow) {
    return AIndex >= ALow && AIndex <= AHi && AIndex <= last && values[static_cast<size_t>(AIndex)] == AValue;
  };
  if (holds(AHint.Finish, AStart, ALo))
    AStartIndex = AHint.Finish;
  else if (holds(AHint.Start, AStart, ALo))
    AStartIndex = AHint.Start;
  else
    AStartIndex = AScale.FindBoundary(AStart, ALo, AHi);
  // The width of the previous span, so runs of equally wide cells find their finish without a
  // search.
  const int span = AHint.Finish - AHint.Start;
  // The finish is searched from the start index onward, never before it.
  if (holds(AStartIndex + span, AFinish, AStartIndex))
    AFinishIndex = AStartIndex + span;
  else if (holds(AStartIndex + 1, AFinish, AStartIndex))
    AFinishIndex = AStartIndex + 1;
  else
    AFinishIndex = AScale.FindBoundary(AFinish, AStartIndex, AHi);
  AHint.Start = AStartIndex;
  AHint.Finish = AFinishIndex;
}

// Columns and rows keep separate hints, so areas written along one row reuse the row answer and
// step the column answer forward.
TcxCellArea TcxGridCustomExport::CellSpanWithin(const TRect& ABounds, const TcxCellArea& AIndexRange) const {
  TcxCellArea area;
  FindSpan(FColumnScale, ABounds.Left, ABounds.Right, AIndexRange.Left, AIndexRange.Right, FColumnHint, area.Left,
           area.Right);
  FindSpan(FRowScale, ABounds.Top, ABounds.Bottom, AIndexRange.Top, AIndexRange.Bottom, FRowHint, area.Top,
           area.Bottom);
  return area;
}

// The first and last boundary index of each scale, used as the index range when an area may lie
// anywhere in the grid.
TcxCellArea TcxGridCustomExport::WholeGridRange() const {
  return {0, 0, FColumnScale.Count() - 1, FRowScale.Count() - 1};
}

// Builds a cell style from DefaultExportStyle, with colors resolved and the params' font or
// DefaultFont. Only the bold, italic, underline and strike-out bits are kept. A side gets a
// width-1 border in the resolved ABorderColor only when the color is not clDefault and the side's
// bit (1 << side) is set; otherwise it stays default with width 0.
TcxExportCellStyle TcxGridCustomExport::StyleFromParams(const TcxViewParams& AParams, TColor ABorderColor,
                                                        TcxBorderSides ABorderSides, TAlignment AAlignment) const {
  TcxExportCellStyle style = DefaultExportStyle();
  style.BrushBkColor = ResolveExportColor(AParams.Color);
  style.FontColor = ResolveExportColor(AParams.TextColor);
  const TFont& font = AParams.Font ? *AParams.Font : DefaultFont();
  style.SetFontName(font.Name);
  style.FontStyle = font.Style & (cfsBold | cfsItalic | cfsUnderline | cfsStrikeOut);
  style.FontSize = font.Size;
  style.FontCharset = font.Charset;
  style.AlignText = ExportAlignment(AAlignment);
  for (int side = cxBorderLeft; side <= cxBorderBottom; ++side) {
    TcxExportCellBorder& border = style.CellBorders[static_cast<size_t>(side)];
    border.IsDefault = ABorderColor == clDefault || !(ABorderSides & (1 << side));
    border.Width = border.IsDefault ? 0 : 1;
    if (!border.IsDefault) border.Color = ResolveExportColor(ABorderColor);
  }
  return style;
}

int TcxGridCustomExport::AddParamsStyle(const TcxViewParams& AParams, TAlignment AAlignment) {
  // Passing clDefault and no sides leaves every border default; the returned value is the
  // provider's index for the new style.
  return FExportProvider->AddStyle(StyleFromParams(AParams, clDefault, 0, AAlignment));
}

// Registers a copy of FBaseStyle that differs only in background color.
int TcxGridCustomExport::AddFillStyle(TColor AColor) {
  TcxExportCellStyle style = FBaseStyle;
  style.BrushBkColor = ResolveExportColor(AColor);
  return FExportProvider->AddStyle(style);
}

// For views that are not table views the color stays clNone, which is still resolved and
// registered.
int TcxGridCustomExport::AddViewFillStyle(int AStyleKind, TcxCustomGridTableItem* AItem) {
  TColor color = clNone;
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(FView)) {
    TcxViewParams params;
    view->Styles()->GetViewParams(AStyleKind, nullptr, AItem, params);
    color = params.Color;
  }
  return AddFillStyle(color);
}

// Area Right and Bottom are exclusive. Rows from ACoveredRow on are left unstyled: with Top=2,
// Bottom=6 and ACoveredRow=4 only rows 2 and 3 are styled; INT_MAX styles all rows; a value at or
// above Top styles none.
void TcxGridCustomExport::FillCells(const TcxCellArea& AArea, int AStyleIndex, TcxBorderSides ABorderSides,
                                    TColor ABorderColor, int ACoveredRow) {
  IcxExportProvider& provider = *FExportProvider;
  const int applyBottom = std::max(AArea.Top, std::min(AArea.Bottom, ACoveredRow));
  // Without a border color or sides, every cell takes AStyleIndex as it is.
  if (ABorderColor == clDefault || ABorderSides == 0) {
    for (int row = AArea.Top; row < applyBottom; ++row)
      for (int col = AArea.Left; col < AArea.Right; ++col) provider.ApplyStyleIndex(col, row, AStyleIndex);
    return;
  }
  // A copy of the given style, since AddStyle calls below may change what the provider holds.
  const TcxExportCellStyle plain = *provider.StyleAt(AStyleIndex);
  const uint32_t color = ResolveExportColor(ABorderColor);
  // The cells of one area take at most 16 different outlines; each is
  // registered once, when first met going row by row.
  int outlined[16];
  std::fill(std::begin(outlined), std::end(outlined), -1);
  // A cell's outline is the set of area edges it lies on, limited to ABorderSides. A one-column
  // area puts both left and right on every cell. Interior cells get a plain copy of the style,
  // registered like any other outline.
  auto outline = [&](int ACol, int ARow) {
    TcxBorderSides edges = 0;
    if (ACol == AArea.Left) edges |= cxBorderSideLeft;
    if (ARow == AArea.Top) edges |= cxBorderSideTop;
    if (ACol == AArea.Right - 1) edges |= cxBorderSideRight;
    if (ARow == AArea.Bottom - 1) edges |= cxBorderSideBottom;
    edges &= ABorderSides;
    int& index = outlined[edges];
    if (index < 0) {
      TcxExportCellStyle style = plain;
      for (int side = cxBorderLeft; side <= cxBorderBottom; ++side)
        if (edges & (1 << side)) style.CellBorders[static_cast<size_t>(side)] = {0, 1, color};
      index = provider.AddStyle(style);
    }
    return index;
  };
  for (int row = AArea.Top; row < applyBottom; ++row)
    for (int col = AArea.Left; col < AArea.Right; ++col) provider.ApplyStyleIndex(col, row, outline(col, row));
  // Every row was styled, so every outline needed has already been registered.
  if (applyBottom >= AArea.Bottom) return;
  // The rows left out: a cell's outline depends only on whether it is in the
  // first, a middle or the last row and column, so the first row left out,
  // the one after it and the last one meet every outline in the order a
  // full fill meets them.
  for (int row : {applyBottom, applyBottom + 1, AArea.Bottom - 1})
    if (row < AArea.Bottom)
      for (int col : {AArea.Left, AArea.Left + 1, AArea.Right - 1})
        if (col < AArea.Right) outline(col, row);
}

// ACoveredFrom is a pixel coordinate. It is raised to the area's top and turned into the row index
// where styling stops, so a value at or above Top styles nothing; when it is not above Bottom,
// coveredRow stays INT_MAX and every row is styled.
void TcxGridCustomExport::FillBounds(const TRect& ABounds, int AStyleIndex, TcxBorderSides ABorderSides,
                                     TColor ABorderColor, int32_t ACoveredFrom) {
  const TcxCellArea area = CellSpan(ABounds);
  int coveredRow = INT_MAX;
  if (ACoveredFrom < ABounds.Bottom) {
    int bottom = 0;
    FRowScale.GetSpan(std::max(ACoveredFrom, ABounds.Top), ABounds.Bottom, coveredRow, bottom);
  }
  FillCells(area, AStyleIndex, ABorderSides, ABorderColor, coveredRow);
}

// A null value writes nothing but still counts the cell and applies the merged style.
void TcxGridCustomExport::WriteEmptyArea(const TRect& ABounds, const TcxCellArea& AIndexRange, int AStyleIndex) {
  WriteValueArea(ABounds, AIndexRange, Variant::Null(), AStyleIndex);
}

void TcxGridCustomExport::WriteValueArea(const TRect& ABounds, const TcxCellArea& AIndexRange, const Variant& AValue,
                                         int AStyleIndex, const TcxDataSummaryItem* ASummary) {
  TcxCellArea area = CellSpanWithin(ABounds, AIndexRange);
  // Counted for every area, whether or not it holds a value.
  CountCell();
  if (!AValue.IsNull()) {
    FExportProvider->PutValue(area.Left, area.Top, AValue);
    // A summary's value shows as the grid shows its text
    // (TcxDataSummaryItem::FormatValue): with the summary's format; a count
    // without one as a whole number; else with its field's display format,
    // or as its column's editor shows values.
    if (ASummary && FDisplayFormats && (!ASummary->Format.empty() || ASummary->Kind != skCount)) {
      const TcxCustomGridTableItem* column = ASummary->ItemLink();
      std::string format = ASummary->Format;
      if (format.empty() && column) format = column->DataBinding()->DisplayFormat();
      PutDisplayFormat(area.Left, area.Top, AValue, column ? column->GetProperties() : nullptr, format, column);
    }
  }
  // The style spans the whole area from its top-left cell, which is where any value was put.
  FExportProvider->ApplyMergedStyle(area.Left, area.Top, area.RowSpan(), area.ColSpan(), AStyleIndex);
}

void TcxGridCustomExport::WriteItemArea(const TRect& ABounds, const TcxCellArea& AIndexRange,
                                        TcxCustomGridTableItem* AItem, TcxCustomGridRecord* ARecord, int AStyleIndex) {
  TcxCellArea area = CellSpanWithin(ABounds, AIndexRange);
  CountCell();
  // A null item leaves the area without a value, only counted and styled.
  if (AItem) {
    // A picture is tried only when the provider takes graphics and the column may hold pictures.
    // WritePicture returning true means no value is written, even when the picture turned out
    // empty.
    if (!(FExportProvider->AcceptsGraphics() && MayShowPictures(AItem) &&
          WritePicture(area.Left, area.Top, AItem, ARecord))) {
      Variant value;
      TcxCustomEditProperties* properties = nullptr;
      GetCellValue(ARecord, AItem, value, properties);
      FExportProvider->PutValue(area.Left, area.Top, value);
      if (FDisplayFormats) PutDisplayFormat(area.Left, area.Top, value, properties, std::string(), AItem);
    }
  }
  FExportProvider->ApplyMergedStyle(area.Left, area.Top, area.RowSpan(), area.ColSpan(), AStyleIndex);
}

// Writes one unmerged cell, taking its style as a whole rather than as a registered index.
void TcxGridCustomExport::PutStyledValue(int ACol, int ARow, const TcxExportCellStyle& AStyle, const Variant& AValue) {
  FExportProvider->PutValue(ACol, ARow, AValue);
  FExportProvider->ApplyStyle(ACol, ARow, AStyle);
}

void TcxGridCustomExport::PutDisplayFormat(int ACol, int ARow, const Variant& AValue,
                                           const TcxCustomEditProperties* AProperties,
                                           const std::string& ASummaryFormat, const TcxCustomGridTableItem* AItem) {
  if (!FDisplayFormats) return;
  // Only date values (varDate or varSQLTimeStamp) and numeric values get a display format, as
  // DateTime or Float respectively.
  const bool isDate = AValue.VarType() == varDate || AValue.VarType() == varSQLTimeStamp;
  if (!isDate && !VarIsNumeric(AValue)) return;
  const TcxDisplayFormatKind kind = isDate ? TcxDisplayFormatKind::DateTime : TcxDisplayFormatKind::Float;
  if (!ASummaryFormat.empty()) {
    FDisplayFormats->PutDisplayFormat(ACol, ARow, kind, ASummaryFormat);
    return;
  }
  // The editors that show their value through a display format of their
  // own, or through the data's when they have none (as the cells show it).
  const std::string* format = EditDisplayFormat(AProperties);
  const bool dateEditor = dynamic_cast<const TcxDateEditProperties*>(AProperties) != nullptr;
  // Date values need a date editor and other values a non-date editor; otherwise, or with no
  // editor format, nothing is set.
  if (!format || isDate != dateEditor) return;
  if (!format->empty()) {
    FDisplayFormats->PutDisplayFormat(ACol, ARow, kind, *format);
  } else if (AItem && ShowsDataDisplayFormat(*AItem, AProperties)) {
    FDisplayFormats->PutDisplayFormat(ACol, ARow, kind, AItem->DataBinding()->DisplayFormat());
  }
}

// Returns false only when the record's properties for the item are not image properties. The
// picture is loaded from the record's value at the item's index and put only if it is non-empty.
bool TcxGridCustomExport::WritePicture(int ACol, int ARow, TcxCustomGridTableItem* AItem,
                                       TcxCustomGridRecord* ARecord) {
  auto* properties = dynamic_cast<TcxImageProperties*>(AItem->GetProperties(ARecord));
  if (!properties) return false;
  std::unique_ptr<TGraphic> picture = properties->LoadPicture(ARecord->Values(AItem->Index()));
  if (picture && !picture->Empty()) FExportProvider->PutGraphic(ACol, ARow, *picture);
  return true;
}

// Height of a sample with a capital and a descending letter, plus 4 pixels of padding: text 16
// pixels high gives a row height of 20.
int TcxGridCustomExport::FontRowHeight(const TFont& AFont) { return TextExtent(AFont, "Wg").cy + 4; }

int TcxGridCustomExport::FontRowHeight(const TcxViewParams& AParams) {
  return FontRowHeight(AParams.Font ? *AParams.Font : DefaultFont());
}

// Text width plus 4 pixels of padding; the params overload below falls back to DefaultFont when
// the params carry no font.
int TcxGridCustomExport::TextWidthPlus(const TFont& AFont, const std::string& AText) {
  return TextWidth(AFont, AText) + 4;
}

int TcxGridCustomExport::TextWidthPlus(const TcxViewParams& AParams, const std::string& AText) {
  return TextWidthPlus(AParams.Font ? *AParams.Font : DefaultFont(), AText);
}

}  // namespace kv
