// The demo command: the sample database, the layout files and the exports.
#include "app/demo/DemoData.h"

#include <filesystem>
#include <iostream>
#include <set>

#include "app/ExportRun.h"
#include "app/PaintRun.h"
#include "app/Request.h"
#include "app/demo/DemoFormBitmaps.h"
#include "app/demo/DemoLayouts.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"

namespace kv::app {

namespace {

// The number of files directly in a folder (0 when it does not exist).
int FilesIn(const std::string& AFolder) {
  std::error_code ec;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder, ec))
    if (entry.is_regular_file()) ++count;
  return count;
}

// One export of the demo, as `kvpublic export` runs it, with a line for each
// file the format writes besides its target.
class TDemoExports {
 public:
  TDemoExports(const std::string& ADir, const std::string& ADatabase) : FDir(ADir), FDatabase(ADatabase) {}

  int Code() const { return FCode; }

  void Run(const std::string& ATable, const std::string& ALayout, const std::string& AFormat,
           const std::string& AName) {
    RunOn(ATable, "", ALayout, AFormat, AName);
  }
  // The same with the data of a query.
  void RunQuery(const std::string& AQuery, const std::string& ALayout, const std::string& AFormat,
                const std::string& AName) {
    RunOn("", AQuery, ALayout, AFormat, AName);
  }

 private:
  void RunOn(const std::string& ATable, const std::string& AQuery, const std::string& ALayout,
             const std::string& AFormat, const std::string& AName) {
    if (FCode != ExitWritten) return;
    TExportRequest request;
    request.Database = FDatabase;
    request.Table = ATable;
    request.Query = AQuery;
    request.Layout = ALayout.empty() ? "" : FDir + ALayout;
    request.Format = AFormat;
    request.Output = FDir + AName;
    request.Overwrite = TOverwrite::Yes;  // the demo's own files of an earlier run
    FCode = RunExport(request);
    if (FCode != ExitWritten) return;
    std::string base = ChangeFileExt(request.Output, "");
    if (AFormat == "dbf" && FileExists(base + ".dbt")) std::cout << "kvpublic: memo texts in " << base << ".dbt\n";
    if (AFormat == "xml" && FileExists(base + ".xsl")) std::cout << "kvpublic: stylesheet " << base << ".xsl\n";
    // The page and the document of one name share their pictures' folder.
    if ((AFormat == "html" || AFormat == "xml") && DirectoryExists(base + ".images") &&
        FPictureFolders.insert(base).second) {
      const auto count = FilesIn(base + ".images");
      std::cout << "kvpublic: pictures in " << base << ".images (" << count << (count == 1 ? " file)\n" : " files)\n");
    }
  }

  std::string FDir, FDatabase;
  std::set<std::string> FPictureFolders;  // named on stdout already
  int FCode = ExitWritten;
};

}  // namespace

int RunDemo(const std::string& ADir) {
  std::error_code ec;
  std::filesystem::create_directories(ADir, ec);
  if (ec || !DirectoryExists(ADir)) throw Exception("cannot create the folder \"" + ADir + "\"");
  std::string dir = ExpandFileName(ADir);
  if (dir.back() != PathDelim) dir.push_back(PathDelim);
  std::string database = dir + "shop.db";
  CreateDemoDatabase(database);
  std::cout << "kvpublic: sample database " << database << " (orders " << DemoOrderCount << " rows, order_lines "
            << DemoTableRows(database, "order_lines") << " rows, products " << DemoProductCount
            << " rows with pictures, view recent_orders " << DemoRecentOrderCount << " rows)\n";
  const char* const ordersLayout = "orders.layout.json";
  const char* const linesLayout = "order-lines.layout.json";
  const char* const cardsLayout = "products-cards.layout.json";
  WriteDemoLayout(dir + ordersLayout, DemoOrdersLayout);
  std::cout << "kvpublic: layout " << dir << ordersLayout << "\n";
  WriteDemoLayout(dir + linesLayout, DemoOrderLinesLayout);
  std::cout << "kvpublic: layout " << dir << linesLayout << "\n";
  WriteDemoLayout(dir + cardsLayout, DemoProductCardsLayout);
  std::cout << "kvpublic: layout " << dir << cardsLayout << "\n";
  const char* const chartLayout = "sales-chart.layout.json";
  WriteDemoLayout(dir + chartLayout, DemoSalesChartLayout);
  std::cout << "kvpublic: layout " << dir << chartLayout << "\n";

  TDemoExports exports(dir, database);
  exports.Run("orders", "", "dbf", "orders.dbf");
  for (const char* format : {"xls", "txt", "html", "xml"})
    exports.Run("orders", ordersLayout, format, std::string("orders.") + format);
  for (const char* format : {"html", "xml"})
    exports.Run("recent_orders", linesLayout, format, std::string("order-lines.") + format);
  for (const char* format : {"html", "xls"})
    exports.Run("products", cardsLayout, format, std::string("products-cards.") + format);
  // Sales by city: the page shows the chart's picture, the workbook its table.
  for (const char* format : {"html", "xls"})
    exports.RunQuery(DemoSalesByCityQuery, chartLayout, format, std::string("sales-chart.") + format);
  if (exports.Code() != ExitWritten) return exports.Code();

  // The host form of the orders, styled from the demo folder as a desktop
  // host styles its forms from its current directory.
  WriteDemoFormBitmaps(dir);
  for (const char* picture : {"panel.bmp", "header.bmp", "content.bmp"})
    std::cout << "kvpublic: style picture " << dir << picture << "\n";
  TExportRequest paint;
  paint.Database = database;
  paint.Table = "orders";
  paint.Layout = dir + ordersLayout;
  paint.Output = dir + "orders.png";
  paint.Expand = true;  // the first city's orders under its group row
  const std::string cwd = GetCurrentDir();
  SetCurrentDir(dir);
  int code;
  try {
    code = RunPaint(paint, DefaultPaintWidth, DefaultPaintHeight);
  } catch (...) {
    SetCurrentDir(cwd);
    throw;
  }
  SetCurrentDir(cwd);
  return code;
}

}  // namespace kv::app
