// Draws a chart of sales by city in every diagram kind and writes each as a
// PNG file, for the reader test of chart pictures.
//
//   gen_chart_pictures FOLDER
//
// Writes FOLDER/chart-column.png, -bar, -line, -area and -pie: two series
// ("2024年", "2025年") over five cities, a title, the legend on the right
// (at the bottom for bars), 480 x 320 pixels.
#include <cstdio>
#include <exception>
#include <string>

#include "gridpack/ChartView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

int main(int argc, char** argv) {
  using namespace kv;
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_chart_pictures FOLDER\n");
    return 2;
  }
  try {
    const struct {
      const char* Name;
      TcxGridChartDiagramKind Kind;
    } kinds[] = {{"column", cdkColumn}, {"bar", cdkBar}, {"line", cdkLine}, {"area", cdkArea}, {"pie", cdkPie}};
    const struct {
      const char* City;
      double Sales2024, Sales2025;
    } rows[] = {{"北京", 1520, 1830.5}, {"上海", 2210, 2050}, {"广州", 980, 1240},
                {"深圳", 1730, 2320}, {"乌鲁木齐", 410, 560}};
    for (const auto& kind : kinds) {
      TcxGridChartView view;
      view.DiagramKind = kind.Kind;
      view.Title.Text = "各城市销售额（万元）";
      if (kind.Kind == cdkBar) view.Legend.Position = clpBottom;
      TcxGridChartSeries* a = view.CreateSeries();
      a->DisplayText = "2024年";
      TcxGridChartSeries* b = view.CreateSeries();
      b->DisplayText = "2025年";
      auto* data = static_cast<TcxGridChartDataController*>(view.DataController());
      for (const auto& row : rows) {
        const int r = data->AppendRecord();
        data->SetChartValue(r, view.Categories(), Variant(row.City));
        data->SetChartValue(r, a, Variant(row.Sales2024));
        data->SetChartValue(r, b, Variant(row.Sales2025));
      }
      SaveToPNGFile(*view.CreatePicture(), std::string(argv[1]) + "/chart-" + kind.Name + ".png");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_chart_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
