// The chart view exporter: the table of categories and series values for
// providers without pictures (header row, captions, values as they are,
// the two styles), the edge cases of no series and no records, and the one
// picture cell for providers that take pictures; the entry point choosing
// it for chart views (data-bound ones included) and leaving grid mode alone.
#include "ViewExportSupport.h"
#include "export/ChartViewExport.h"
#include "export/core/ExportEngine.h"
#include "gridpack/ChartView.h"
#include "gridpack/DBChartView.h"
#include "support/ViewFixture.h"

namespace kv::testing {
namespace {

class ChartViewExport : public ViewExportTest {
 protected:
  void SetUp() override {
    ViewExportTest::SetUp();
    Chart = new TcxGridChartView(Form.get());
    Grid->Levels()->Items(0)->SetGridView(Chart);
  }
  TcxGridChartDataController* ChartData() const {
    return static_cast<TcxGridChartDataController*>(Chart->DataController());
  }
  // A record: its category, then one value per series.
  void AddRecord(const Variant& ACategory, const std::vector<Variant>& AValues) {
    const int r = ChartData()->AppendRecord();
    ChartData()->SetChartValue(r, Chart->Categories(), ACategory);
    for (size_t s = 0; s < AValues.size(); ++s)
      ChartData()->SetChartValue(r, Chart->Series(static_cast<int>(s)), AValues[s]);
  }

  TcxGridChartView* Chart = nullptr;
};

// Two series and two records give three columns (category, then one per series) and three rows
// (the header, then one per record).
TEST_F(ChartViewExport, TableHasACategoryColumnAndOneColumnPerSeries) {
  Chart->CreateSeries()->DisplayText = "销售额";
  // This series has no DisplayText, so its header is the default caption built from its position,
  // which is "Series 2" here.
  Chart->CreateSeries();  // captioned by default
  AddRecord(Variant("北京"), {Variant(1520.5), Variant(3)});
  AddRecord(Variant("上海"), {Variant::Null(), Variant(int64_t{7})});
  EXPECT_EQ(ExporterClassFor(Chart), TcxGridChartViewExport::Class());
  TRecordingProvider& p = *Export();
  ASSERT_EQ(p.ColCount, 3);
  ASSERT_EQ(p.RowCount, 3);
  EXPECT_FALSE(p.ShowGridLines);
  EXPECT_EQ(p.RowTexts(0), (std::vector<std::string>{"Category", "销售额", "Series 2"}));
  // The header texts go in as UTF-16, the values as they are.
  EXPECT_EQ(p.Value(1, 0).VarType(), varOleStr);
  EXPECT_EQ(p.Text(0, 1), "北京");
  EXPECT_EQ(p.Value(1, 1).VarType(), varDouble);
  EXPECT_EQ(p.Value(1, 1).AsDouble(), 1520.5);
  EXPECT_TRUE(p.Value(1, 2).IsNull());
  EXPECT_EQ(p.Value(2, 2).VarType(), varInt64);
  // No widths, heights or merges: the provider's defaults.
  EXPECT_TRUE(p.ColumnWidths.empty());
  EXPECT_TRUE(p.RowHeights.empty());
  EXPECT_TRUE(p.Merges.empty());
  // The exporter finishes the provider exactly once per export.
  EXPECT_EQ(p.FinishCount, 1);
}

// The checks cover every cell, header and data alike, so a regression in either row kind shows up
// with its column and row in the trace.
TEST_F(ChartViewExport, HeaderCellsAreFilledWithButtonFaceAndEveryCellHasThinBlackBorders) {
  Chart->CreateSeries();
  AddRecord(Variant("a"), {Variant(1)});
  AddRecord(Variant("b"), {Variant(2)});
  // The fill is read from the system colour when the export runs, so it must be set before Export.
  // It is reset right after so later tests see the default colours.
  SetSysColor(COLOR_BTNFACE, RGB(0xE0, 0xD0, 0xC0));  // the fill follows the system colour
  TRecordingProvider& p = *Export();
  ResetSysColors();
  for (int c = 0; c < p.ColCount; ++c)
    for (int r = 0; r < p.RowCount; ++r) {
      const TcxExportCellStyle& style = p.StyleOf(c, r);
      SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
      for (const TcxExportCellBorder& border : style.CellBorders) {
        // IsDefault 0 means the border is set explicitly rather than left to the provider. Colour
        // 0 is black.
        EXPECT_EQ(border.IsDefault, 0);
        EXPECT_EQ(border.Width, 1);
        EXPECT_EQ(border.Color, 0u);
      }
      if (r == 0) {
        EXPECT_EQ(style.BrushStyle, cbsSolid);
        EXPECT_EQ(style.BrushBkColor, RGB(0xE0, 0xD0, 0xC0));
      } else {
        // Data cells keep the default export style's background and font; only the header row gets
        // the solid fill.
        EXPECT_EQ(style.BrushBkColor, DefaultExportStyle().BrushBkColor);
        EXPECT_EQ(style.FontName, std::string(DefaultExportStyle().FontName));
      }
    }
}

// With no series the sheet is one column wide but still has a header row plus one row per record,
// so 1 x 3. The header keeps its solid fill.
TEST_F(ChartViewExport, WithoutSeriesOnlyTheCategoryColumn) {
  AddRecord(Variant("甲"), {});
  AddRecord(Variant("乙"), {});
  TRecordingProvider& p = *Export();
  ASSERT_EQ(p.ColCount, 1);
  ASSERT_EQ(p.RowCount, 3);
  EXPECT_EQ(p.Text(0, 0), "Category");
  EXPECT_EQ(p.Text(0, 2), "乙");
  EXPECT_EQ(p.StyleOf(0, 0).BrushStyle, cbsSolid);
}

// With no records the table is just the header row, one column for the category and one for the
// series.
TEST_F(ChartViewExport, WithoutRecordsOnlyTheHeaderRow) {
  Chart->CreateSeries()->DisplayText = "数量";
  TRecordingProvider& p = *Export();
  ASSERT_EQ(p.ColCount, 2);
  ASSERT_EQ(p.RowCount, 1);
  EXPECT_EQ(p.RowTexts(0), (std::vector<std::string>{"Category", "数量"}));
}

// A kRecordingCacheKind provider takes pictures. The whole chart becomes a single cell, and its
// recorded text gives the size set by SetSize (300 x 200) and the picture format.
TEST_F(ChartViewExport, ProviderThatTakesPicturesGetsTheChartInOneCell) {
  Chart->SetSize(300, 200);
  Chart->CreateSeries();
  AddRecord(Variant("a"), {Variant(1)});
  TRecordingProvider& p = *Export(true, true, false, kRecordingCacheKind);
  ASSERT_EQ(p.ColCount, 1);
  ASSERT_EQ(p.RowCount, 1);
  EXPECT_EQ(p.Text(0, 0), "<picture 300 x 200 .bmp>");
  EXPECT_EQ(p.FinishCount, 1);
}

// The rows follow the dataset's stored order (the first appended city first), not a sorted one.
// The series header is the bound field's name, "total". Grid mode is still on after the export.
TEST_F(ChartViewExport, DataBoundChartExportsItsDatasetInOrderAndKeepsGridMode) {
  auto* dataSet = new TMemDataSet(Form.get());
  dataSet->FieldDefs().Add("city", ftString, 20);
  dataSet->FieldDefs().Add("total", ftFloat, 0);
  dataSet->CreateDataSet();
  for (const auto& [city, total] : {std::pair{"上海", 12.5}, std::pair{"北京", 40.0}}) {
    dataSet->Append();
    dataSet->FieldByName("city")->SetAsString(city);
    dataSet->FieldByName("total")->SetAsFloat(total);
    dataSet->Post();
  }
  auto* source = new TDataSource(Form.get());
  source->SetDataSet(dataSet);
  auto* chart = new TcxGridDBChartView(Form.get());
  chart->DataController()->SetDataSource(source);
  chart->DataController()->DataModeController()->SetGridMode(true);
  chart->Categories()->DataBinding()->FieldName = "city";
  chart->CreateSeries()->DataBinding()->FieldName = "total";
  Grid->Levels()->Items(0)->SetGridView(chart);
  TRecordingProvider& p = *Export();
  EXPECT_EQ(p.RowTexts(0), (std::vector<std::string>{"Category", "total"}));
  EXPECT_EQ(p.Text(0, 1), "上海");
  // Column 1, row 2 is the second appended record's total.
  EXPECT_EQ(p.Value(1, 2).AsDouble(), 40);
  EXPECT_TRUE(chart->DataController()->DataModeController()->GridMode());
}

}  // namespace
}  // namespace kv::testing
