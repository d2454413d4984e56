// TcxGridChartViewExport: a chart as one picture cell or as a table of its
// categories and series values.
#include "export/ChartViewExport.h"

#include <memory>

#include "gridpack/ChartView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/CodePage.h"

namespace kv {

TcxGridExportClass TcxGridChartViewExport::Class() {
  return GridExportClassOf<TcxGridChartViewExport>("TcxGridChartViewExport");
}

// The exporter stores its view as a plain grid view, so the cast relies on the exporter of a chart
// view being built with a TcxGridChartView as its view.
TcxGridChartView* TcxGridChartViewExport::ChartView() const { return static_cast<TcxGridChartView*>(FView); }

TcxExportCellStyle TcxGridChartViewExport::ValueStyle() {
  TcxExportCellStyle style = DefaultExportStyle();
  // All four borders get the same setting, so every cell of the table carries a full frame.
  for (TcxExportCellBorder& border : style.CellBorders) border = {0, 1, 0};
  return style;
}

TcxExportCellStyle TcxGridChartViewExport::HeaderStyle() {
  // The header style starts from the value style, so both share the same borders and differ only
  // in the fill.
  TcxExportCellStyle style = ValueStyle();
  style.BrushStyle = cbsSolid;
  style.BrushBkColor = ResolveExportColor(clBtnFace);
  return style;
}

void TcxGridChartViewExport::Build() {
  // The choice is made on every build, so the same exporter gives a picture to one provider and a
  // table to another.
  if (FExportProvider->AcceptsGraphics())
    ExportChartPicture();
  else
    ExportChartTable();
}

void TcxGridChartViewExport::ExportChartPicture() {
  FExportProvider->DefineGrid(1, 1, false);
  // The picture is owned here and freed when the method returns, after PutGraphic has used it.
  std::unique_ptr<TBitmap> picture = ChartView()->CreatePicture();
  FExportProvider->PutGraphic(0, 0, *picture);
}

void TcxGridChartViewExport::ExportChartTable() {
  const TcxGridChartView* view = ChartView();
  const TcxExportCellStyle valueStyle = ValueStyle();
  const TcxExportCellStyle headerStyle = HeaderStyle();
  const int seriesCount = view->SeriesCount();
  const int recordCount = view->RecordCount();
  FExportProvider->DefineDefaultStyle(DefaultExportStyle());
  // The grid has one category column plus one per series, and a header row plus one per record.
  // For example, 3 series and 5 records give 4 columns and 6 rows. With no series, std::max still
  // keeps the category column.
  FExportProvider->DefineGrid(std::max(seriesCount + 1, 1), recordCount + 1, false);

  FExportProvider->PutWideText(0, 0, u"Category");
  for (int r = 0; r < recordCount; ++r) PutStyledValue(0, r + 1, valueStyle, view->GetCategoryValue(r));
  // The header style is applied after the cell's text is put, once per header cell.
  FExportProvider->ApplyStyle(0, 0, headerStyle);
  for (int s = 0; s < seriesCount; ++s) {
    const TcxGridChartSeries* series = view->Series(s);
    // Series captions come as UTF-8 and are converted, because header cells are written as UTF-16
    // text.
    FExportProvider->PutWideText(s + 1, 0, Utf8ToUtf16(series->GetDisplayText()));
    for (int r = 0; r < recordCount; ++r) PutStyledValue(s + 1, r + 1, valueStyle, view->GetSeriesValue(r, series));
    FExportProvider->ApplyStyle(s + 1, 0, headerStyle);
  }
}

}  // namespace kv
