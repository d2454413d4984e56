// Chart views drawing themselves: column and bar lengths read back from the
// pixels against the gridlines of the value axis, legend swatches in the
// colours the series are drawn in, negative values below the zero line,
// pie slices where their share puts them, line points and gaps, CJK labels
// inked, the value axis' steps, and the data-bound view reading its dataset.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "gridpack/ChartViewInfo.h"
#include "gridpack/DBChartView.h"
#include "platform/graphics/Bitmap.h"
#include "support/ViewFixture.h"

namespace kv::testing {
namespace {

class ChartViewDrawing : public ::testing::Test {
 protected:
  TComponent Form;
  TcxGridChartView* View = new TcxGridChartView(&Form);

  TcxGridChartDataController* Data() const { return static_cast<TcxGridChartDataController*>(View->DataController()); }
  // Series named by their captions; a record per category with one value
  // per series (a null Variant leaves no value).
  void Fill(const std::vector<std::string>& ASeries,
            const std::vector<std::pair<std::string, std::vector<Variant>>>& ARecords) {
    for (const std::string& caption : ASeries) View->CreateSeries()->DisplayText = caption;
    for (const auto& [category, values] : ARecords) {
      const int r = Data()->AppendRecord();
      Data()->SetChartValue(r, View->Categories(), Variant(category));
      for (size_t s = 0; s < values.size(); ++s) Data()->SetChartValue(r, View->Series(static_cast<int>(s)), values[s]);
    }
  }
  TcxGridChartViewInfo Info() const {
    TcxGridChartViewInfo info(*View);
    info.Calculate(Bounds(0, 0, View->Width(), View->Height()));
    return info;
  }
};

uint32_t Rgb(TColor AColor) { return static_cast<uint32_t>(AColor); }

// Runs of one colour along a pixel row: (first column, length) per run of a
// colour other than AIgnore... keyed by colour, in order of appearance.
struct TRun {
  uint32_t Color;
  int Start, Length;
};
std::vector<TRun> RowRuns(const TBitmap& ABitmap, int AY, int AFrom, int ATo, const std::vector<uint32_t>& AColors) {
  std::vector<TRun> runs;
  for (int x = AFrom; x < ATo; ++x) {
    const uint32_t c = ABitmap.Pixel(x, AY);
    if (std::find(AColors.begin(), AColors.end(), c) == AColors.end()) continue;
    if (!runs.empty() && runs.back().Color == c && runs.back().Start + runs.back().Length == x)
      ++runs.back().Length;
    else
      runs.push_back({c, x, 1});
  }
  return runs;
}

// The topmost row from AFromY upwards that still has AColor at column AX.
int TopOf(const TBitmap& ABitmap, int AX, int AFromY, uint32_t AColor) {
  int y = AFromY;
  while (y > 0 && ABitmap.Pixel(AX, y - 1) == AColor) --y;
  return y;
}

// Pixels of ARect that are not white.
int Ink(const TBitmap& ABitmap, const TRect& ARect) {
  int n = 0;
  for (int y = ARect.Top; y < ARect.Bottom; ++y)
    for (int x = ARect.Left; x < ARect.Right; ++x) n += ABitmap.Pixel(x, y) != 0xFFFFFFu;
  return n;
}

TEST_F(ChartViewDrawing, ColumnHeightsFollowTheValueAxisGridlines) {
  Fill({"销售额"}, {{"北京", {Variant(100)}}, {"上海", {Variant(250)}}, {"广州", {Variant(400)}}});
  const TcxGridChartViewInfo info = Info();
  ASSERT_EQ(info.AxisMin, 0);
  ASSERT_EQ(info.AxisMax, 400);
  const std::unique_ptr<TBitmap> picture = View->CreatePicture();
  ASSERT_EQ(picture->Width(), 480);
  ASSERT_EQ(picture->Height(), 320);
  const uint32_t blue = Rgb(ChartPaletteColor(0));

  // The category axis: the row of axis colour under the diagram.
  const TRect& d = info.DiagramBounds;
  const int axisRow = d.Bottom;
  ASSERT_EQ(picture->Pixel(d.Left + 1, axisRow), Rgb(TcxGridChartViewInfo::AxisColor));
  // The gridlines, read down the diagram's first column (no column there):
  // the rows of values 100, 200, 300 and 400, evenly spaced.
  std::vector<int> gridRows;
  for (int y = d.Top; y < axisRow; ++y)
    if (picture->Pixel(d.Left, y) == Rgb(TcxGridChartViewInfo::GridlineColor)) gridRows.insert(gridRows.begin(), y);
  ASSERT_EQ(gridRows.size(), 4u);
  const double pitch = (axisRow - gridRows[3]) / 4.0;
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(axisRow - gridRows[static_cast<size_t>(k)], pitch * (k + 1), 1.0);

  // The columns, found in the row just above the axis, left to right.
  const std::vector<TRun> runs = RowRuns(*picture, axisRow - 1, d.Left, d.Right, {blue});
  ASSERT_EQ(runs.size(), 3u);
  const double values[] = {100, 250, 400};
  for (int i = 0; i < 3; ++i) {
    const TRun& run = runs[static_cast<size_t>(i)];
    const int top = TopOf(*picture, run.Start + run.Length / 2, axisRow - 1, blue);
    // Height in axis steps equals the value in steps of 100.
    EXPECT_NEAR((axisRow - top) / pitch, values[i] / 100, 0.02) << "column " << i;
    // Every column is as wide as the others and stands within its category.
    EXPECT_EQ(run.Length, runs[0].Length);
  }
  // The column of 400 reaches the top gridline, that of 100 the first.
  EXPECT_EQ(TopOf(*picture, runs[2].Start, axisRow - 1, blue), gridRows[3]);
  EXPECT_EQ(TopOf(*picture, runs[0].Start, axisRow - 1, blue), gridRows[0]);
}

TEST_F(ChartViewDrawing, LegendSwatchesHaveTheColoursTheSeriesAreDrawnIn) {
  Fill({"2023", "2024", "2025"}, {{"北京", {Variant(10), Variant(20), Variant(30)}},
                                  {"上海", {Variant(15), Variant(25), Variant(35)}}});
  const TcxGridChartViewInfo info = Info();
  const std::unique_ptr<TBitmap> picture = View->CreatePicture();
  ASSERT_EQ(info.LegendItems.size(), 3u);
  // The legend lies right of the diagram.
  EXPECT_GT(info.LegendBounds.Left, info.DiagramBounds.Right);

  // The colours of the columns of the first category, left to right.
  std::vector<uint32_t> palette;
  for (int i = 0; i < cxChartPaletteCount; ++i) palette.push_back(Rgb(ChartPaletteColor(i)));
  const std::vector<TRun> runs =
      RowRuns(*picture, info.DiagramBounds.Bottom - 1, info.DiagramBounds.Left, info.DiagramBounds.Right, palette);
  ASSERT_EQ(runs.size(), 6u);
  for (int s = 0; s < 3; ++s) {
    const TcxChartLegendItem& item = info.LegendItems[static_cast<size_t>(s)];
    EXPECT_EQ(item.Text, View->Series(s)->DisplayText);
    const TRect& sw = item.SwatchBounds;
    EXPECT_EQ(sw.Width(), 10);
    // Every pixel of the swatch has the colour of the series' columns.
    for (int y = sw.Top; y < sw.Bottom; ++y)
      for (int x = sw.Left; x < sw.Right; ++x) ASSERT_EQ(picture->Pixel(x, y), runs[static_cast<size_t>(s)].Color);
    EXPECT_EQ(runs[static_cast<size_t>(s + 3)].Color, runs[static_cast<size_t>(s)].Color);
    EXPECT_GT(Ink(*picture, item.TextBounds), 0) << "caption of series " << s;
  }
  EXPECT_NE(runs[0].Color, runs[1].Color);
  EXPECT_NE(runs[1].Color, runs[2].Color);
}

TEST_F(ChartViewDrawing, BarLengthsAreProportionalAlongTheBottomAxis) {
  View->DiagramKind = cdkBar;
  View->Legend.Position = clpBottom;
  Fill({"数量"}, {{"甲", {Variant(30)}}, {"乙", {Variant(60)}}, {"丙", {Variant(15)}}});
  const TcxGridChartViewInfo info = Info();
  const std::unique_ptr<TBitmap> picture = View->CreatePicture();
  const TRect& d = info.DiagramBounds;
  EXPECT_GT(info.LegendBounds.Top, d.Bottom);
  ASSERT_EQ(info.Bars.size(), 3u);
  const uint32_t blue = Rgb(ChartPaletteColor(0));
  const double full = d.Width();  // the axis' whole length is AxisMax
  for (const TcxChartBar& bar : info.Bars) {
    const int y = (bar.Bounds.Top + bar.Bounds.Bottom) / 2;
    // The bar starts right after the category axis and runs to its value.
    const std::vector<TRun> runs = RowRuns(*picture, y, d.Left - 1, d.Right, {blue});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Start, d.Left);
    EXPECT_NEAR(runs[0].Length, bar.Value / info.AxisMax * full, 0.5 + 1e-9);
  }
  // The first category at the top.
  EXPECT_LT(info.Bars[0].Bounds.Top, info.Bars[1].Bounds.Top);
}

TEST_F(ChartViewDrawing, NegativeValuesHangBelowTheZeroLine) {
  Fill({"利润"}, {{"一月", {Variant(-30)}}, {"二月", {Variant(70)}}});
  const TcxGridChartViewInfo info = Info();
  const std::unique_ptr<TBitmap> picture = View->CreatePicture();
  ASSERT_LT(info.AxisMin, -29.9);
  const int zero = info.Position(0);
  const uint32_t blue = Rgb(ChartPaletteColor(0));
  // The zero line is drawn across the diagram.
  EXPECT_EQ(picture->Pixel(info.DiagramBounds.Left + 1, zero), Rgb(TcxGridChartViewInfo::AxisColor));
  ASSERT_EQ(info.Bars.size(), 2u);
  const TRect& down = info.Bars[0].Bounds;
  const TRect& up = info.Bars[1].Bounds;
  const int x0 = (down.Left + down.Right) / 2, x1 = (up.Left + up.Right) / 2;
  EXPECT_EQ(picture->Pixel(x0, zero + 1), blue);
  EXPECT_NE(picture->Pixel(x0, zero - 1), blue);
  EXPECT_EQ(picture->Pixel(x1, zero - 1), blue);
  EXPECT_NE(picture->Pixel(x1, zero + 1), blue);
  // Lengths in proportion 30 : 70.
  EXPECT_NEAR(static_cast<double>(down.Height()) / up.Height(), 30.0 / 70.0, 0.03);
}

TEST_F(ChartViewDrawing, PieSlicesRunClockwiseFromTwelveInCategoryColours) {
  View->DiagramKind = cdkPie;
  Fill({"份额"}, {{"甲", {Variant(3)}}, {"乙", {Variant(1)}}, {"丙", {Variant::Null()}}, {"丁", {Variant(-2)}}});
  const TcxGridChartViewInfo info = Info();
  const std::unique_ptr<TBitmap> picture = View->CreatePicture();
  ASSERT_EQ(info.Pies.size(), 1u);
  const TcxChartPie& pie = info.Pies[0];
  // Only positive values get a slice; the legend names every category.
  ASSERT_EQ(pie.Slices.size(), 2u);
  EXPECT_EQ(info.LegendItems.size(), 4u);
  const double cx = (pie.Bounds.Left + pie.Bounds.Right) / 2.0, cy = (pie.Bounds.Top + pie.Bounds.Bottom) / 2.0;
  const double r = pie.Bounds.Width() / 4.0;
  // Clockwise angle from twelve o'clock -> pixel.
  auto at = [&](double ADegrees) {
    const double a = ADegrees * M_PI / 180;
    return picture->Pixel(static_cast<int>(cx + r * std::sin(a)), static_cast<int>(cy - r * std::cos(a)));
  };
  // "甲" takes three quarters from 12 to 9 o'clock, "乙" the last quarter.
  EXPECT_EQ(at(45), Rgb(ChartPaletteColor(0)));
  EXPECT_EQ(at(180), Rgb(ChartPaletteColor(0)));
  EXPECT_EQ(at(315), Rgb(ChartPaletteColor(1)));
  EXPECT_EQ(info.LegendItems[1].Color, ChartPaletteColor(1));
}

TEST_F(ChartViewDrawing, LinePointsSitOnTheirValuesAndNullsLeaveGaps) {
  View->DiagramKind = cdkLine;
  Fill({"温度"}, {{"一", {Variant(10)}}, {"二", {Variant(20)}}, {"三", {Variant::Null()}}, {"四", {Variant(5)}}});
  const TcxGridChartViewInfo info = Info();
  const std::unique_ptr<TBitmap> picture = View->CreatePicture();
  ASSERT_EQ(info.Lines.size(), 1u);
  const std::vector<TcxChartPoint>& points = info.Lines[0];
  ASSERT_EQ(points.size(), 4u);
  EXPECT_FALSE(points[2].HasValue);
  const uint32_t blue = Rgb(ChartPaletteColor(0));
  for (int i : {0, 1, 3}) {
    const TPoint p = points[static_cast<size_t>(i)].Point;
    EXPECT_EQ(p.Y, info.Position(i == 0 ? 10 : i == 1 ? 20 : 5));
    EXPECT_EQ(picture->Pixel(p.X, p.Y), blue) << "point " << i;
  }
  // Nothing is drawn between the second and the fourth point (the gap),
  // while the first two are joined.
  auto inkAcross = [&](int AX) {
    int n = 0;
    for (int y = info.DiagramBounds.Top; y < info.DiagramBounds.Bottom; ++y) {
      const uint32_t c = picture->Pixel(AX, y);
      n += c != 0xFFFFFFu && c != Rgb(TcxGridChartViewInfo::GridlineColor);
    }
    return n;
  };
  EXPECT_GT(inkAcross((points[0].Point.X + points[1].Point.X) / 2), 0);
  EXPECT_EQ(inkAcross((points[1].Point.X + points[3].Point.X) / 2 + 8), 0);
}

TEST_F(ChartViewDrawing, TitleAndChineseLabelsAreInked) {
  View->Title.Text = "各城市销售额";
  View->SetSize(400, 260);
  Fill({"销售额"}, {{"北京", {Variant(1)}}, {"乌鲁木齐", {Variant(2)}}});
  const TcxGridChartViewInfo info = Info();
  const std::unique_ptr<TBitmap> picture = View->CreatePicture();
  EXPECT_EQ(picture->Width(), 400);
  ASSERT_FALSE(info.TitleBounds.IsEmpty());
  EXPECT_GT(Ink(*picture, info.TitleBounds), 50);
  ASSERT_EQ(info.CategoryLabels.size(), 2u);
  EXPECT_EQ(info.CategoryLabels[1].Text, "乌鲁木齐");
  for (const TcxChartCategoryLabel& label : info.CategoryLabels) EXPECT_GT(Ink(*picture, label.Bounds), 20);
  for (const TcxChartTick& tick : info.Ticks) EXPECT_GT(Ink(*picture, tick.TextBounds), 0) << tick.Text;
}

struct TAxisCase {
  std::vector<double> Values;
  double Min, Max, Step;
};

TEST_F(ChartViewDrawing, ValueAxisStepsAreRoundAndCoverEveryValue) {
  const TAxisCase cases[] = {
      {{100, 250, 400}, 0, 400, 100},
      {{-30, 70}, -40, 80, 20},
      {{0.3, 0.72}, 0, 0.8, 0.2},
      {{3, 7}, 0, 8, 2},          // whole values keep whole steps
      {{}, 0, 1, 1},              // no values: one step up from 0
      {{1234567}, 0, 1250000, 250000},
  };
  View->CreateSeries();
  for (const TAxisCase& c : cases) {
    Data()->SetRecordCount(0);
    for (double v : c.Values) Data()->SetChartValue(Data()->AppendRecord(), View->Series(0), Variant(v));
    const TcxGridChartViewInfo info = Info();
    SCOPED_TRACE(::testing::PrintToString(c.Values));
    EXPECT_NEAR(info.AxisMin, c.Min, 1e-9);
    EXPECT_NEAR(info.AxisMax, c.Max, 1e-9);
    EXPECT_NEAR(info.AxisStep, c.Step, 1e-9);
    EXPECT_EQ(info.Ticks.front().Position, info.DiagramBounds.Bottom);
    EXPECT_EQ(info.Ticks.back().Position, info.DiagramBounds.Top);
  }
}

TEST_F(ChartViewDrawing, TextValuesThatAreNoNumbersAreNotDrawn) {
  Fill({"数"}, {{"a", {Variant("12.5")}}, {"b", {Variant("abc")}}, {"c", {Variant(true)}}});
  const TcxGridChartViewInfo info = Info();
  ASSERT_EQ(info.Bars.size(), 2u);
  EXPECT_EQ(info.Bars[0].Value, 12.5);
  EXPECT_EQ(info.Bars[1].RecordIndex, 2);
}

TEST(ChartViewData, SeriesCaptionsIndexesAndRecordChecks) {
  TcxGridChartView view;
  TcxGridChartSeries* a = view.CreateSeries();
  TcxGridChartSeries* b = view.CreateSeries();
  EXPECT_EQ(b->GetDisplayText(), "Series 2");
  b->DisplayText = "收入";
  EXPECT_EQ(b->GetDisplayText(), "收入");
  EXPECT_EQ(b->Color(), ChartPaletteColor(1));
  view.DeleteSeries(0);
  (void)a;
  EXPECT_EQ(view.Series(0), b);
  EXPECT_EQ(b->Index(), 0);
  EXPECT_THROW(view.Series(1), EListError);
  auto* data = static_cast<TcxGridChartDataController*>(view.DataController());
  data->SetRecordCount(1);
  EXPECT_TRUE(view.GetSeriesValue(0, b).IsNull());
  EXPECT_THROW(view.GetSeriesValue(1, b), EListError);
  EXPECT_THROW(data->SetChartValue(-1, b, Variant(1)), EListError);
  EXPECT_EQ(view.Categories()->GetDisplayText(), "Category");
}

TEST(DBChartView, ReadsFieldsInDatasetOrder) {
  TViewForm form;
  form.Define({{"city", ftString, 20}, {"amount", ftFloat}, {"orders", ftInteger}});
  form.AddRow({"上海", "12.5", "3"});
  form.AddRow({"北京", "40", ""});
  form.AddRow({"广州", "7.25", "1"});
  form.DataSet->FieldByName("orders")->DisplayLabel = "订单数";
  auto* view = new TcxGridDBChartView(&form.Form);
  view->DataController()->SetDataSource(form.Source);
  view->Categories()->DataBinding()->FieldName = "CITY";
  TcxGridDBChartSeries* amount = view->CreateSeries();
  amount->DataBinding()->FieldName = "amount";
  TcxGridDBChartSeries* orders = view->CreateSeries();
  orders->DataBinding()->FieldName = "orders";
  TcxGridDBChartSeries* missing = view->CreateSeries();
  missing->DataBinding()->FieldName = "nothing";

  ASSERT_EQ(view->RecordCount(), 3);
  EXPECT_EQ(view->GetCategoryDisplayText(0), "上海");
  EXPECT_EQ(view->GetCategoryValue(1).AsString(), "北京");
  EXPECT_EQ(view->GetSeriesValue(2, amount).AsDouble(), 7.25);
  EXPECT_TRUE(view->GetSeriesValue(1, orders).IsNull());
  EXPECT_TRUE(view->GetSeriesValue(0, missing).IsNull());
  EXPECT_EQ(amount->GetDisplayText(), "amount");
  EXPECT_EQ(orders->GetDisplayText(), "订单数");
  EXPECT_EQ(missing->GetDisplayText(), "nothing");
  EXPECT_THROW(view->GetCategoryDisplayText(3), EListError);
  // The dataset's cursor does not move while the chart reads it.
  form.DataSet->First();
  view->CreatePicture();
  EXPECT_EQ(form.DataSet->RecNo(), 1);
}

}  // namespace
}  // namespace kv::testing
