// The chart layout object: placing the title, legend, axes, labels and the
// diagram's shapes, and painting them on a canvas.
#include "gridpack/ChartViewInfo.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/system/SysUtils.h"

namespace kv {

namespace {

constexpr int kMargin = 8;        // around the chart's parts
constexpr int kSwatch = 10;       // legend colour swatches are squares of this size
constexpr int kLegendPad = 6;     // inside the legend frame
constexpr int kLegendGap = 4;     // swatch to caption, line to line
constexpr int kLegendSpacing = 12;  // between entries of a legend in a row
constexpr int kLabelGap = 4;      // axis to its labels
// The axis length divided by this gives the number of value intervals, clamped to 1 to 10; a 300
// pixel axis gets 7.
constexpr int kPixelsPerStep = 40;
constexpr int kMarker = 5;        // line points: squares of this size

}  // namespace

// A value counts only when it converts and is finite. NaN and infinities are skipped everywhere
// Number is used: in the range, bars, points and slices.
bool TcxGridChartViewInfo::Number(int ARecordIndex, int ASeriesIndex, double& AValue) const {
  return ChartValueToNumber(FView.GetSeriesValue(ARecordIndex, FView.Series(ASeriesIndex)), AValue) &&
         std::isfinite(AValue);
}

// The length is split into equal shares at fractional positions that are then rounded, so
// neighbouring bands share an edge with no gaps. With start 0, length 100 and 3 bands, band 1 runs
// from 33 to 67. A count of 0 is treated as 1.
void TcxGridChartViewInfo::Band(int AStart, int ALength, int ACount, int AIndex, int& ABandStart, int& ABandEnd) {
  const double share = static_cast<double>(ALength) / std::max(ACount, 1);
  ABandStart = AStart + static_cast<int>(std::lround(share * AIndex));
  ABandEnd = AStart + static_cast<int>(std::lround(share * (AIndex + 1)));
}

// With horizontal bars, AxisMin maps to Left - 1, the axis line's column, and AxisMax to Right -
// 1. Upright, AxisMin maps to Bottom and AxisMax to Top. An empty range puts every value at
// AxisMin's position.
int TcxGridChartViewInfo::Position(double AValue) const {
  const double range = AxisMax - AxisMin;
  const double part = range > 0 ? (AValue - AxisMin) / range : 0;
  if (IsHorizontal())
    return DiagramBounds.Left - 1 + static_cast<int>(std::lround(part * DiagramBounds.Width()));
  return DiagramBounds.Bottom - static_cast<int>(std::lround(part * DiagramBounds.Height()));
}

std::string TcxGridChartViewInfo::TickText(double AValue) const {
  // Steps are decimal, so six places are more than any tick needs; they
  // also hide the binary remainders of repeated additions.
  if (std::fabs(AValue) < AxisStep * 1e-9) AValue = 0;
  // The format adds thousands separators and drops trailing zero decimals.
  return FormatFloat(",0.######", AValue);
}

void TcxGridChartViewInfo::Calculate(const TRect& ABounds) {
  // Every output is reset first, so calling Calculate again does not pile up legend items, ticks,
  // labels or shapes.
  Bounds = ABounds;
  TitleBounds = LegendBounds = DiagramBounds = TRect();
  LegendItems.clear();
  Ticks.clear();
  CategoryLabels.clear();
  Bars.clear();
  Lines.clear();
  Pies.clear();
  FRecordCount = FView.RecordCount();

  // The area left for the diagram starts as the bounds less a margin on each side. The title, then
  // the legend, cut their room from it.
  TRect rest{ABounds.Left + kMargin, ABounds.Top + kMargin, ABounds.Right - kMargin, ABounds.Bottom - kMargin};
  if (!FView.Title.Text.empty()) {
    const int height = TextHeight(FView.Title.Font);
    TitleBounds = {rest.Left, rest.Top, rest.Right, rest.Top + height};
    rest.Top += height + kMargin;
  }
  CalculateLegend(rest);
  // A title or legend larger than the chart would invert the remaining rectangle; these clamps
  // leave it empty instead.
  rest.Right = std::max(rest.Right, rest.Left);
  rest.Bottom = std::max(rest.Bottom, rest.Top);
  if (FView.DiagramKind == cdkPie)
    CalculatePies(rest);
  else if (IsHorizontal())
    CalculateHorizontal(rest);
  else
    CalculateUpright(rest);
}

void TcxGridChartViewInfo::CalculateLegend(TRect& ARest) {
  const TcxGridChartLegendPosition position = FView.Legend.Position;
  if (position == clpNone) return;
  // Pies list categories, one entry per record, coloured by record index to match the slices.
  // Every other kind lists the series.
  if (FView.DiagramKind == cdkPie) {
    for (int i = 0; i < FRecordCount; ++i)
      LegendItems.push_back({FView.GetCategoryDisplayText(i), ChartPaletteColor(i), {}, {}});
  } else {
    for (int i = 0; i < FView.SeriesCount(); ++i)
      LegendItems.push_back({FView.Series(i)->GetDisplayText(), FView.Series(i)->Color(), {}, {}});
  }
  // With no entries, LegendBounds stays empty, so nothing is painted and the rest keeps its size.
  if (LegendItems.empty()) return;

  const TFont& font = FView.Legend.Font;
  // A line is never lower than a swatch, so swatches never overlap the next line.
  const int lineHeight = std::max(TextHeight(font), kSwatch);
  const int count = static_cast<int>(LegendItems.size());
  auto place = [&](TcxChartLegendItem& AItem, int AX, int AY, int ATextWidth) {
    const int swatchTop = AY + (lineHeight - kSwatch) / 2;
    AItem.SwatchBounds = kv::Bounds(AX, swatchTop, kSwatch, kSwatch);
    AItem.TextBounds = kv::Bounds(AX + kSwatch + kLegendGap, AY, ATextWidth, lineHeight);
  };

  if (position == clpLeft || position == clpRight) {
    int textWidth = 0;
    for (const TcxChartLegendItem& item : LegendItems) textWidth = std::max(textWidth, TextWidth(font, item.Text));
    // A legend takes at most a third of the width; longer captions are cut.
    textWidth = std::min(textWidth, std::max(ARest.Width() / 3 - 2 * kLegendPad - kSwatch - kLegendGap, 0));
    const int width = 2 * kLegendPad + kSwatch + kLegendGap + textWidth;
    // This is count lines with a gap between each pair, plus the padding at top and bottom.
    const int height = 2 * kLegendPad + count * lineHeight + (count - 1) * kLegendGap;
    const int left = position == clpRight ? ARest.Right - width : ARest.Left;
    // The legend is centred vertically; when it is taller than the rest it starts at the top.
    const int top = ARest.Top + std::max((ARest.Height() - height) / 2, 0);
    LegendBounds = kv::Bounds(left, top, width, height);
    for (int i = 0; i < count; ++i)
      place(LegendItems[static_cast<size_t>(i)], left + kLegendPad, top + kLegendPad + i * (lineHeight + kLegendGap),
            textWidth);
    // The legend's width plus a margin is taken from the side it stands on.
    if (position == clpRight)
      ARest.Right -= width + kMargin;
    else
      ARest.Left += width + kMargin;
    return;
  }

  // Top or bottom: the entries in one row, centred (cut at the chart's sides).
  std::vector<int> widths;
  // Each entry adds a spacing after itself, so starting at minus one spacing cancels the last one.
  // Two captions 30 and 40 wide give 0 + 56 + 66 = 122.
  int width = 2 * kLegendPad - kLegendSpacing;
  for (const TcxChartLegendItem& item : LegendItems) {
    widths.push_back(TextWidth(font, item.Text));
    width += kSwatch + kLegendGap + widths.back() + kLegendSpacing;
  }
  const int height = 2 * kLegendPad + lineHeight;
  const int left = ARest.Left + std::max((ARest.Width() - width) / 2, 0);
  const int top = position == clpTop ? ARest.Top : ARest.Bottom - height;
  LegendBounds = {left, top, std::min(left + width, ARest.Right), top + height};
  int x = left + kLegendPad;
  for (int i = 0; i < count; ++i) {
    place(LegendItems[static_cast<size_t>(i)], x, top + kLegendPad, widths[static_cast<size_t>(i)]);
    x += kSwatch + kLegendGap + widths[static_cast<size_t>(i)] + kLegendSpacing;
  }
  if (position == clpTop)
    ARest.Top += height + kMargin;
  else
    ARest.Bottom -= height + kMargin;
}

// low and high start at 0, so the axis always includes zero. whole stays true only while every
// value is an integer.
void TcxGridChartViewInfo::CalculateAxisRange(int AAxisLength) {
  double low = 0, high = 0;
  bool whole = true;
  for (int s = 0; s < FView.SeriesCount(); ++s)
    for (int r = 0; r < FRecordCount; ++r) {
      double v;
      if (!Number(r, s, v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
      whole = whole && v == std::floor(v);
    }
  // Equal limits, such as no values or all zeros, give a range of one unit, from low to low + 1.
  if (high == low) high = low + 1;
  const int intervals = std::clamp(AAxisLength / kPixelsPerStep, 1, 10);
  const double raw = (high - low) / intervals;
  // magnitude is the power of ten at or below the raw step. For values 0 to 87 on a 300 pixel
  // axis: 7 intervals, raw 12.43 and magnitude 10. The candidate 10 is too small, so step 20,
  // AxisMax ceil(4.35) * 20 = 100, and ticks at 0, 20 and so on up to 100.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * magnitude;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    const double candidate = m * magnitude;
    // The tolerance keeps a candidate equal to raw from being skipped by a rounding error.
    if (candidate < raw * (1 - 1e-9)) continue;
    // With integer data, fractional steps such as 2.5 or any step under 1 are skipped, so tick
    // labels stay whole.
    if (whole && candidate != std::floor(candidate)) continue;
    step = candidate;
    break;
  }
  if (whole) step = std::max(step, 1.0);
  AxisStep = step;
  // The 1e-9 nudges keep a limit that lies exactly on a multiple of the step from gaining an extra
  // step through rounding error.
  AxisMin = std::floor(low / step + 1e-9) * step;
  AxisMax = std::ceil(high / step - 1e-9) * step;
  if (AxisMax <= AxisMin) AxisMax = AxisMin + step;

  // The step count is rounded because the division may come out as 4.9999 or 5.0001.
  const int count = static_cast<int>(std::lround((AxisMax - AxisMin) / step));
  for (int k = 0; k <= count; ++k) {
    TcxChartTick tick;
    tick.Value = AxisMin + k * step;
    tick.Text = TickText(tick.Value);
    Ticks.push_back(tick);
  }
}

void TcxGridChartViewInfo::CalculateUpright(const TRect& AArea) {
  const bool labels = FView.ValueAxis.TickLabels;
  const int tickHeight = TextHeight(FView.ValueAxis.Font);
  const int labelHeight = TextHeight(FView.Font);
  // Category labels wider than their share go on two staggered lines, each
  // label then having the room of two shares.
  std::vector<std::string> texts;
  int widest = 0;
  for (int r = 0; r < FRecordCount; ++r) {
    texts.push_back(FView.GetCategoryDisplayText(r));
    widest = std::max(widest, TextWidth(FView.Font, texts.back()));
  }
  // Staggering needs more than one record. It starts when the widest label is wider than a
  // record's share of the width less six margins.
  const bool staggered = FRecordCount > 1 && widest > (AArea.Width() - kMargin * 6) / FRecordCount;
  TRect& d = DiagramBounds;
  // Half a tick label height is left above the diagram, so the label of the top tick, centred on
  // it, stays inside the area.
  d.Top = AArea.Top + (labels ? tickHeight / 2 : 0);
  d.Bottom = std::max(AArea.Bottom - kLabelGap - labelHeight * (staggered ? 2 : 1), d.Top);
  // The range depends only on the height here. The tick label width depends on the tick texts, so
  // the left edge can only be set after this.
  CalculateAxisRange(d.Height());
  int tickWidth = 0;
  if (labels)
    for (const TcxChartTick& tick : Ticks) tickWidth = std::max(tickWidth, TextWidth(FView.ValueAxis.Font, tick.Text));
  // The extra pixel leaves column d.Left - 1 for the value axis line painted in PaintSeries.
  d.Left = AArea.Left + (labels ? tickWidth + kLabelGap + 2 : 0) + 1;
  d.Right = std::max(AArea.Right - kLabelGap, d.Left);

  for (TcxChartTick& tick : Ticks) {
    tick.Position = Position(tick.Value);
    if (labels) {
      const int top = tick.Position - tickHeight / 2;
      tick.TextBounds = {AArea.Left, top, d.Left - 1 - kLabelGap, top + tickHeight};
    }
  }

  const int seriesCount = FView.SeriesCount();
  // Slots are kept for every series even for columns, where each point is left without a value and
  // the list is cleared at the end.
  Lines.assign(static_cast<size_t>(seriesCount), {});
  for (int r = 0; r < FRecordCount; ++r) {
    int start, end;
    Band(d.Left, d.Width(), FRecordCount, r, start, end);
    const int share = end - start;
    const int line = staggered ? r % 2 : 0;
    const int top = d.Bottom + kLabelGap + line * labelHeight;
    // A staggered label's neighbours on the same line are two shares away, so it gets two shares
    // less 2 pixels and labels do not touch.
    const int room = staggered ? 2 * share - 2 : share;
    const int middle = start + share / 2;
    CategoryLabels.push_back({texts[static_cast<size_t>(r)],
                              {middle - room / 2, top, middle - room / 2 + room, top + labelHeight}});
    if (FView.DiagramKind == cdkColumn && seriesCount > 0) {
      // A record's columns fill three quarters of its share, split among the series, each at least
      // 1 pixel wide; the group is centred in the share.
      const int thickness = std::max(share * 3 / 4 / seriesCount, 1);
      const int x0 = start + (share - thickness * seriesCount) / 2;
      for (int s = 0; s < seriesCount; ++s) {
        double v;
        if (!Number(r, s, v)) continue;
        const int x = x0 + s * thickness;
        const int y = Position(v), zero = Position(0);
        // A positive column ends just above the zero row, and a negative one starts just below it.
        // The +1 includes the value's own pixel, and the zero row is left to the axis line.
        TRect rect = v >= 0 ? TRect{x, y, x + thickness, zero} : TRect{x, zero + 1, x + thickness, y + 1};
        Bars.push_back({s, r, v, rect});
      }
    }
    for (int s = 0; s < seriesCount; ++s) {
      TcxChartPoint point;
      point.RecordIndex = r;
      double v;
      // Columns never get line points, so only line and area charts fill Lines with values.
      point.HasValue = FView.DiagramKind != cdkColumn && Number(r, s, v);
      // Points sit at the middle of their record's share, the same x as the category label's
      // centre.
      if (point.HasValue) point.Point = {start + share / 2, Position(v)};
      Lines[static_cast<size_t>(s)].push_back(point);
    }
  }
  if (FView.DiagramKind == cdkColumn) Lines.clear();
}

void TcxGridChartViewInfo::CalculateHorizontal(const TRect& AArea) {
  const bool labels = FView.ValueAxis.TickLabels;
  const int tickHeight = TextHeight(FView.ValueAxis.Font);
  int categoryWidth = 0;
  std::vector<std::string> texts;
  for (int r = 0; r < FRecordCount; ++r) {
    texts.push_back(FView.GetCategoryDisplayText(r));
    categoryWidth = std::max(categoryWidth, TextWidth(FView.Font, texts.back()));
  }
  categoryWidth = std::min(categoryWidth, AArea.Width() / 3);
  TRect& d = DiagramBounds;
  // The label column is at most a third of the width. After it come the gap, 2 pixels and one
  // column for the axis line.
  d.Left = AArea.Left + categoryWidth + kLabelGap + 2 + 1;
  d.Top = AArea.Top;
  // The 1 pixel keeps the category axis row, painted at d.Bottom, inside the area below the tick
  // labels.
  d.Bottom = std::max(AArea.Bottom - (labels ? kLabelGap + tickHeight : 0) - 1, d.Top);
  // The last tick label is centred on the diagram's right edge: leave it
  // half its width.  Its width depends on the range, which depends on the
  // length; a second pass settles it.
  d.Right = std::max(AArea.Right - kLabelGap, d.Left);
  // The first pass uses the full width to find the last tick's label. The right edge then shrinks
  // to leave half that label, and the second pass recomputes the range for the narrower length.
  // Without labels, one pass is enough.
  for (int pass = 0; pass < 2; ++pass) {
    Ticks.clear();
    CalculateAxisRange(d.Width());
    if (!labels) break;
    const int half = TextWidth(FView.ValueAxis.Font, Ticks.back().Text) / 2;
    d.Right = std::max(AArea.Right - half - 1, d.Left);
  }
  for (TcxChartTick& tick : Ticks) {
    tick.Position = Position(tick.Value);
    if (labels) {
      const int width = TextWidth(FView.ValueAxis.Font, tick.Text);
      const int left = tick.Position - width / 2;
      tick.TextBounds = {left, d.Bottom + kLabelGap, left + width, d.Bottom + kLabelGap + tickHeight};
    }
  }

  const int seriesCount = FView.SeriesCount();
  for (int r = 0; r < FRecordCount; ++r) {
    int start, end;
    Band(d.Top, d.Height(), FRecordCount, r, start, end);
    // Category labels fill the column left of the axis, one band high, and are painted
    // right-aligned.
    CategoryLabels.push_back({texts[static_cast<size_t>(r)], {AArea.Left, start, d.Left - 1 - kLabelGap, end}});
    if (seriesCount == 0) continue;
    const int share = end - start;
    const int thickness = std::max(share * 3 / 4 / seriesCount, 1);
    const int y0 = start + (share - thickness * seriesCount) / 2;
    for (int s = 0; s < seriesCount; ++s) {
      double v;
      if (!Number(r, s, v)) continue;
      const int y = y0 + s * thickness;
      const int x = Position(v), zero = Position(0);
      // A positive bar starts right of the zero column and includes the value's pixel; a negative
      // one ends at the zero column. Either way, the zero column stays free for the axis line.
      TRect rect = v >= 0 ? TRect{zero + 1, y, x + 1, y + thickness} : TRect{x, y, zero, y + thickness};
      Bars.push_back({s, r, v, rect});
    }
  }
}

void TcxGridChartViewInfo::CalculatePies(const TRect& AArea) {
  DiagramBounds = AArea;
  const int count = FView.SeriesCount();
  if (count == 0) return;
  // Series captions under the pies appear only when there is more than one pie; their room is a
  // text line plus a gap.
  const int captionHeight = count > 1 ? TextHeight(FView.Font) + kLabelGap : 0;
  for (int s = 0; s < count; ++s) {
    int cellLeft, cellRight;
    Band(AArea.Left, AArea.Width(), count, s, cellLeft, cellRight);
    // The diameter fits the pie's cell in both directions, less a margin. Too small a pie adds no
    // entry at all, caption included.
    const int diameter = std::min(cellRight - cellLeft - kMargin, AArea.Height() - captionHeight - kMargin);
    if (diameter < 2) continue;
    TcxChartPie pie;
    pie.SeriesIndex = s;
    const int left = cellLeft + (cellRight - cellLeft - diameter) / 2;
    const int top = AArea.Top + (AArea.Height() - captionHeight - diameter) / 2;
    pie.Bounds = kv::Bounds(left, top, diameter, diameter);
    if (count > 1) {
      pie.Caption = FView.Series(s)->GetDisplayText();
      pie.CaptionBounds = {cellLeft, pie.Bounds.Bottom + kLabelGap, cellRight, pie.Bounds.Bottom + captionHeight};
    }
    // Slices of the positive values, clockwise from twelve o'clock.
    double total = 0;
    for (int r = 0; r < FRecordCount; ++r) {
      double v;
      if (Number(r, s, v) && v > 0) total += v;
    }
    // For example, values 1 and 3 give a total of 4. The first slice starts at 90 with sweep -90;
    // the second starts at 0 with sweep -270.
    double angle = 90;
    // Without positive values the pie keeps no slices but is still added, so its caption is drawn.
    for (int r = 0; r < FRecordCount && total > 0; ++r) {
      double v;
      if (!Number(r, s, v) || v <= 0) continue;
      const double sweep = -360.0 * v / total;
      pie.Slices.push_back({r, ChartPaletteColor(r), angle, sweep});
      angle += sweep;
    }
    Pies.push_back(std::move(pie));
  }
}

// --- Painting ----------------------------------------------------------------------------------

void TcxGridChartViewInfo::Paint(TCanvas& ACanvas) const {
  // The whole chart area is filled with the ground colour first; everything else is drawn over it.
  ACanvas.Brush = {GroundColor, bsSolid};
  ACanvas.FillRect(Bounds);
  if (!TitleBounds.IsEmpty()) {
    ACanvas.Font = FView.Title.Font;
    ACanvas.Brush.Style = bsClear;
    ACanvas.TextRect(TitleBounds, FView.Title.Text, tfCenter | tfVerticalCenter);
  }
  PaintLegend(ACanvas);
  // Pies have no axes, ticks or category labels.
  if (FView.DiagramKind == cdkPie) {
    PaintPies(ACanvas);
    return;
  }
  // The order matters: gridlines go under the shapes, and the axis lines (drawn at the end of
  // PaintSeries) and the labels go over them.
  PaintAxes(ACanvas);
  PaintSeries(ACanvas);
  PaintLabels(ACanvas);
}

void TcxGridChartViewInfo::PaintLegend(TCanvas& ACanvas) const {
  if (LegendBounds.IsEmpty()) return;
  ACanvas.Brush = {LegendFrameColor, bsSolid};
  // FrameRect draws the frame in the brush colour, so the brush is set to the frame colour just
  // before.
  ACanvas.FrameRect(LegendBounds);
  ACanvas.Font = FView.Legend.Font;
  for (const TcxChartLegendItem& item : LegendItems) {
    // Entries past the frame (a row wider than the chart) are cut there.
    const TRect inner{LegendBounds.Left + 1, LegendBounds.Top + 1, LegendBounds.Right - 1, LegendBounds.Bottom - 1};
    // Only the right edge is clipped. An entry wholly past the frame becomes empty and is not
    // drawn.
    const TRect swatch{item.SwatchBounds.Left, item.SwatchBounds.Top, std::min(item.SwatchBounds.Right, inner.Right),
                       item.SwatchBounds.Bottom};
    if (!swatch.IsEmpty()) {
      ACanvas.Brush = {item.Color, bsSolid};
      ACanvas.FillRect(swatch);
    }
    const TRect text{item.TextBounds.Left, item.TextBounds.Top, std::min(item.TextBounds.Right, inner.Right),
                     item.TextBounds.Bottom};
    if (!text.IsEmpty()) {
      ACanvas.Brush.Style = bsClear;
      ACanvas.TextRect(text, item.Text, tfLeft | tfVerticalCenter);
    }
  }
}

void TcxGridChartViewInfo::PaintAxes(TCanvas& ACanvas) const {
  const TRect& d = DiagramBounds;
  if (FView.ValueAxis.Gridlines) {
    ACanvas.Brush = {GridlineColor, bsSolid};
    for (const TcxChartTick& tick : Ticks) {
      // The AxisMin tick coincides with the category axis, which PaintSeries draws over the
      // shapes.
      if (tick.Value == AxisMin) continue;  // on the category axis
      if (IsHorizontal())
        ACanvas.FillRect({tick.Position, d.Top, tick.Position + 1, d.Bottom});
      else
        ACanvas.FillRect({d.Left, tick.Position, d.Right, tick.Position + 1});
    }
  }
}

void TcxGridChartViewInfo::PaintSeries(TCanvas& ACanvas) const {
  const TRect& d = DiagramBounds;
  for (const TcxChartBar& bar : Bars) {
    ACanvas.Brush = {FView.Series(bar.SeriesIndex)->Color(), bsSolid};
    ACanvas.FillRect(bar.Bounds);
  }
  // Runs of points with values: an area under each (areas first, so that
  // no area hides the line of another), then a line through each.
  auto runs = [&](size_t ASeries) {
    std::vector<std::vector<TPoint>> result;
    for (const TcxChartPoint& point : Lines[ASeries]) {
      if (!point.HasValue) {
        if (!result.empty() && !result.back().empty()) result.emplace_back();
        continue;
      }
      if (result.empty()) result.emplace_back();
      result.back().push_back(point.Point);
    }
    return result;
  };
  if (FView.DiagramKind == cdkArea)
    for (size_t s = 0; s < Lines.size(); ++s) {
      const TColor color = FView.Series(static_cast<int>(s))->Color();
      for (const std::vector<TPoint>& run : runs(s)) {
        // A single point has no area, but it still gets its marker below.
        if (run.size() < 2) continue;
        std::vector<TPoint> polygon = run;
        // The area is closed down to the zero line: a run from x 10 to x 50 adds (50, zero) and
        // (10, zero).
        const int base = Position(0);
        polygon.push_back({run.back().X, base});
        polygon.push_back({run.front().X, base});
        ACanvas.Brush = {color, bsSolid};
        ACanvas.Pen = {color, 1, psSolid};
        ACanvas.Polygon(polygon);
      }
    }
  for (size_t s = 0; s < Lines.size(); ++s) {
    const TColor color = FView.Series(static_cast<int>(s))->Color();
    for (const std::vector<TPoint>& run : runs(s)) {
      if (run.size() > 1) {
        ACanvas.Pen = {color, 2, psSolid};
        std::vector<TPoint> line = run;
        line.push_back(run.back());  // Polyline leaves the last point out
        ACanvas.Polyline(line);
      }
      // Markers are drawn for every run, so an isolated value between gaps still shows as a
      // square.
      ACanvas.Brush = {color, bsSolid};
      for (const TPoint& p : run)
        ACanvas.FillRect(kv::Bounds(p.X - kMarker / 2, p.Y - kMarker / 2, kMarker, kMarker));
    }
  }
  // The axes over the shapes' edges; a line at 0 when the range goes below it.
  ACanvas.Brush = {AxisColor, bsSolid};
  if (IsHorizontal()) {
    ACanvas.FillRect({d.Left - 1, d.Top, d.Left, d.Bottom + 1});
    ACanvas.FillRect({d.Left - 1, d.Bottom, d.Right, d.Bottom + 1});
    // AxisMin is never above 0, so a negative AxisMin means there are negative values; the extra
    // line marks where zero lies inside the diagram.
    if (AxisMin < 0) ACanvas.FillRect({Position(0), d.Top, Position(0) + 1, d.Bottom});
  } else {
    ACanvas.FillRect({d.Left - 1, d.Top, d.Left, d.Bottom + 1});
    ACanvas.FillRect({d.Left - 1, d.Bottom, d.Right, d.Bottom + 1});
    if (AxisMin < 0) ACanvas.FillRect({d.Left, Position(0), d.Right, Position(0) + 1});
  }
}

void TcxGridChartViewInfo::PaintPies(TCanvas& ACanvas) const {
  for (const TcxChartPie& pie : Pies) {
    for (const TcxChartSlice& slice : pie.Slices) {
      ACanvas.Brush = {slice.Color, bsSolid};
      // The ground-coloured pen outlines each slice, separating neighbouring slices.
      ACanvas.Pen = {GroundColor, 1, psSolid};
      ACanvas.Pie(pie.Bounds, slice.StartAngle, slice.SweepAngle);
    }
    if (!pie.Caption.empty()) {
      ACanvas.Font = FView.Font;
      ACanvas.Brush.Style = bsClear;
      ACanvas.TextRect(pie.CaptionBounds, pie.Caption, tfCenter | tfTop);
    }
  }
}

void TcxGridChartViewInfo::PaintLabels(TCanvas& ACanvas) const {
  ACanvas.Brush.Style = bsClear;
  ACanvas.Font = FView.ValueAxis.Font;
  for (const TcxChartTick& tick : Ticks)
    if (!tick.TextBounds.IsEmpty())
      ACanvas.TextRect(tick.TextBounds, tick.Text, (IsHorizontal() ? tfCenter : tfRight) | tfVerticalCenter);
  ACanvas.Font = FView.Font;
  for (const TcxChartCategoryLabel& label : CategoryLabels)
    if (!label.Bounds.IsEmpty())
      ACanvas.TextRect(label.Bounds, label.Text, (IsHorizontal() ? tfRight : tfCenter) | tfVerticalCenter);
}

}  // namespace kv
