// The layout object of chart views: where every part of a chart lies, and
// the painting of a chart from it.
//
// `Calculate` places, inside the chart's bounds and an 8-pixel margin: the
// title on the first line (centred), the legend on the side its position
// names (a frame holding a 10 x 10 colour swatch and a caption per entry),
// and the diagram in what is left.  For columns, lines and areas the value
// axis runs up the left of the diagram with its tick labels right-aligned
// before it, the category labels under it; for bars the value axis runs
// along the bottom and the category labels stand left of it, the first
// category at the top.  Pies share the diagram in a row, one per series,
// each captioned below when there are several.
//
// The value axis spans from the smallest to the largest value, 0 included,
// in whole steps of 1, 2, 2.5 or 5 times a power of ten (whole numbers only
// when every value is whole), about one step per 40 pixels, at most 10.  A
// value v lies at Position(v): for upright diagrams the row
// Bottom - round((v - Min) / (Max - Min) * Height) of the diagram
// rectangle, so Max lies on its top row and Min on the row just below it
// (where the category axis is drawn); for bars the column
// Left + round((v - Min) / (Max - Min) * Width).  A column (bar) runs from
// the position of 0 to that of its value, so its length is proportional to
// the value.
//
// Each category owns an equal share of the category axis; its columns (or
// bars) take three quarters of that share, one per series side by side, and
// lines and areas pass through its middle.  Columns, bars, swatches,
// gridlines and axes are whole-pixel fills in exact colours; lines, areas,
// pies and texts are drawn anti-aliased.
#pragma once

#include <string>
#include <vector>

#include "gridpack/ChartView.h"
#include "platform/system/Types.h"

namespace kv {

class TCanvas;

struct TcxChartLegendItem {
  std::string Text;
  TColor Color = clBlack;
  TRect SwatchBounds;
  TRect TextBounds;
};

struct TcxChartTick {
  double Value = 0;
  int Position = 0;  // row (upright diagrams) or column (bars)
  std::string Text;
  TRect TextBounds;  // empty when tick labels are off
};

struct TcxChartCategoryLabel {
  std::string Text;
  // Beside the axis: the category's share, or (labels too wide for their
  // shares, put on two staggered lines) two shares' room; the text is
  // clipped to it.
  TRect Bounds;
};

// One column or bar: a series' value at a category.
struct TcxChartBar {
  int SeriesIndex = 0;
  int RecordIndex = 0;
  double Value = 0;
  TRect Bounds;
};

// One point of a line or area; a record without a number has none.
struct TcxChartPoint {
  int RecordIndex = 0;
  bool HasValue = false;
  TPoint Point;
};

struct TcxChartSlice {
  int RecordIndex = 0;
  TColor Color = clBlack;
  double StartAngle = 0;  // degrees, counter-clockwise from three o'clock
  double SweepAngle = 0;  // negative: clockwise
};

struct TcxChartPie {
  int SeriesIndex = 0;
  TRect Bounds;  // the pie's square
  std::vector<TcxChartSlice> Slices;
  std::string Caption;  // empty when the chart has one series
  TRect CaptionBounds;
};

class TcxGridChartViewInfo {
 public:
  explicit TcxGridChartViewInfo(const TcxGridChartView& AView) : FView(AView) {}

  // Lays the chart out in ABounds.
  void Calculate(const TRect& ABounds);
  // Draws the chart as laid out: white ground, title, legend, gridlines,
  // axes, the diagram, tick and category labels.
  void Paint(TCanvas& ACanvas) const;

  const TcxGridChartView& View() const { return FView; }
  // Bar diagrams lie across; the others stand upright.
  bool IsHorizontal() const { return FView.DiagramKind == cdkBar; }
  bool HasAxes() const { return FView.DiagramKind != cdkPie; }
  // The pixel row (upright) or column (bars) of a value on the value axis.
  int Position(double AValue) const;

  TRect Bounds;
  TRect TitleBounds;   // empty without a title
  TRect LegendBounds;  // empty without a legend
  std::vector<TcxChartLegendItem> LegendItems;
  // The diagram rectangle: gridlines and columns lie inside it, the axes
  // just outside its left and bottom edges.
  TRect DiagramBounds;

  double AxisMin = 0, AxisMax = 1, AxisStep = 1;
  std::vector<TcxChartTick> Ticks;
  std::vector<TcxChartCategoryLabel> CategoryLabels;
  std::vector<TcxChartBar> Bars;
  std::vector<std::vector<TcxChartPoint>> Lines;  // per series (lines and areas)
  std::vector<TcxChartPie> Pies;

  // Colours of the parts that are not series.
  static constexpr TColor GroundColor = clWhite;
  static constexpr TColor AxisColor = clGray;
  static constexpr TColor GridlineColor = static_cast<TColor>(0xDDDDDD);
  static constexpr TColor LegendFrameColor = clSilver;

 private:
  // The value of a series at a record as a number (false: none).
  bool Number(int ARecordIndex, int ASeriesIndex, double& AValue) const;
  void CalculateLegend(TRect& ARest);
  void CalculateAxisRange(int AAxisLength);
  void CalculateUpright(const TRect& AArea);
  void CalculateHorizontal(const TRect& AArea);
  void CalculatePies(const TRect& AArea);
  // The category band AIndex of ACount along [AStart, AStart + ALength).
  static void Band(int AStart, int ALength, int ACount, int AIndex, int& ABandStart, int& ABandEnd);
  std::string TickText(double AValue) const;

  void PaintLegend(TCanvas& ACanvas) const;
  void PaintAxes(TCanvas& ACanvas) const;
  void PaintSeries(TCanvas& ACanvas) const;
  void PaintPies(TCanvas& ACanvas) const;
  void PaintLabels(TCanvas& ACanvas) const;

  const TcxGridChartView& FView;
  int FRecordCount = 0;
};

}  // namespace kv
