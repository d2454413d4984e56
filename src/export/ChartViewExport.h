// The chart view exporter, `TcxGridChartViewExport`.
//
// A provider that takes pictures (the page and document writers) gets the
// chart as one picture in a single cell, drawn by the view at its own size.
// Any other provider (the workbook and text writers) gets the chart's data
// as a table: a header row, then one row per record of the view's data
// controller; column 0 holds the categories (header "Category"), each
// further column one series (header: the series' caption).  Every cell has
// a thin black border; the header cells are filled with the button-face
// colour.  No widths or heights are given: the provider's defaults apply.
//
// The exporter replaces the base's whole build: no records are collected,
// no base style is registered, no scales are used and grid mode stays as it
// is.
#pragma once

#include "export/GridCustomExport.h"

namespace kv {

class TcxGridChartView;

class TcxGridChartViewExport : public TcxGridCustomExport {
 public:
  using TcxGridCustomExport::TcxGridCustomExport;

  static TcxGridExportClass Class();

  // The picture when the provider accepts graphics, else the table.
  void Build() override;

  // The two table styles: thin black borders on all sides; the header's
  // also a solid button-face fill.
  static TcxExportCellStyle ValueStyle();
  static TcxExportCellStyle HeaderStyle();

 protected:
  virtual void ExportChartPicture();
  virtual void ExportChartTable();

  TcxGridChartView* ChartView() const;
};

}  // namespace kv
