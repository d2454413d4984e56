// Applying a chart layout to a data-bound chart view: the category field,
// the series (given, or every numeric field but the category), the diagram
// kind, title, legend position and size.
#include "layout/Layout.h"
#include "gridpack/DBChartView.h"
#include "platform/DB.h"

namespace kv::app {

namespace {

// Fields whose values a series can draw.
bool IsNumericField(const TField& AField) {
  // Whole-number and decimal types count; date, text and boolean fields get no series.
  switch (AField.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ApplyChartLayout(const TLayout& ALayout, const std::string& AName, TcxGridDBChartView& AView,
                      const TDataSet& ADataSet) {
  const TLayoutChart& chart = ALayout.Chart;
  // Looks a field up and throws a layout error naming the key, in the same "layout <name>: " form
  // as TLayoutContext::Fail.
  auto field = [&](const std::string& AFieldName, const std::string& APlace) {
    TField* found = ADataSet.FindField(AFieldName);
    if (!found) throw Exception("layout " + AName + ": " + APlace + "the data has no field \"" + AFieldName + "\"");
    return found;
  };

  const TField* category = nullptr;
  // The category is the given field, else the first field; a dataset with no fields leaves it
  // unset.
  if (!chart.Category.empty())
    category = field(chart.Category, "\"category\": ");
  else if (ADataSet.FieldCount() > 0)
    category = ADataSet.Fields(0);
  if (category) AView.Categories()->DataBinding()->FieldName = category->FieldName;

  // A "series" key sets HasSeries even with an empty list, which gives the chart no series.
  if (chart.HasSeries) {
    for (size_t i = 0; i < chart.Series.size(); ++i) {
      const TLayoutChartSeries& s = chart.Series[i];
      TcxGridDBChartSeries* series = AView.CreateSeries();
      series->DataBinding()->FieldName =
          field(s.Field, "series " + std::to_string(i + 1) + ": \"field\": ")->FieldName;
      if (s.Caption) series->DisplayText = *s.Caption;
    }
  } else {
    // Fields Year (integer), Region (text) and Sales (float), with no category given, make Year
    // the category and give one series, Sales.
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
      const TField* f = ADataSet.Fields(i);
      if (f != category && IsNumericField(*f)) AView.CreateSeries()->DataBinding()->FieldName = f->FieldName;
    }
  }

  if (chart.Diagram) AView.DiagramKind = *chart.Diagram;
  if (chart.Title) AView.Title.Text = *chart.Title;
  if (chart.Legend) AView.Legend.Position = *chart.Legend;
  // A missing width or height keeps the view's current value.
  AView.SetSize(chart.Width.value_or(AView.Width()), chart.Height.value_or(AView.Height()));
}

}  // namespace kv::app
