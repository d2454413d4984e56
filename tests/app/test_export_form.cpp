// The export form: the grid a request and its layout build, with a detail
// level read from the same database or from a CSV file beside the layout.
#include <gtest/gtest.h>

#include "library/job/ExportForm.h"
#include "app/demo/DemoData.h"
#include "gridpack/BandedTableView.h"
#include "gridpack/DBTableView.h"
#include "gridpack/Grid.h"
#include "layout/Layout.h"
#include "support/TestErrors.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using app::TLayout;
using testing::MessageOf;
using testing::TScratchDir;

// Builds two export forms, one from the demo database with a query as its detail and one from CSV
// files with a CSV detail, then checks the detail level, its view, the key link between the levels
// and the messages of bad detail parts.
TEST(ExportForm, DetailLevelFromTheSameDatabaseOrACsvBesideTheLayout) {
  TScratchDir dir;
  // Order 1 has two lines, order 2 has one and order 3 has none; the detail counts checked on the
  // CSV master below follow from these rows.
  dir.Write("lines.csv", "order_id,line,qty\n1,1,5\n1,2,7\n2,1,3\n");
  dir.Write("db.json", R"({"columns": [{"field": "id"}, {"field": "customer"}],
      "detail": {"query": "select id as line_order, qty from orders where id <= 3", "masterKey": "id",
                 "detailKey": "line_order", "layout": {"view": "table"}}})");
  // The keys carry stray spaces around the field names, yet the CSV form below still links master
  // and detail, so these spaces do not stop the key lookup.
  dir.Write("csv.json", R"({"detail": {"csv": "lines.csv", "masterKey": " id ", "detailKey": "order_id ",
      "caption": "明细"}})");
  // Five orders; the detail query above keeps only those whose id is at most 3.
  app::CreateDemoDatabase(dir.File("shop.db"), 5);

  TExportOptions fromDb;
  fromDb.Database = dir.File("shop.db");
  fromDb.Table = "orders";
  fromDb.Layout = dir.File("db.json");
  TLayout dbLayout = app::ReadLayoutFile(fromDb.Layout);
  app::TExportForm dbForm(fromDb, &dbLayout, {});
  ASSERT_NE(dbForm.DetailView(), nullptr);
  EXPECT_NE(dynamic_cast<TcxGridDBTableView*>(dbForm.DetailView()), nullptr);
  // The detail level is the first child of the grid's first level, and it must show the form's
  // DetailView.
  TcxGridLevel* level = dbForm.Grid()->Levels()->Items(0)->Items(0);
  EXPECT_EQ(level->GridView(), dbForm.DetailView());
  // The layout gives no "caption", so the level shows the caption the form gives a query detail.
  EXPECT_EQ(level->Caption, "查询");
  EXPECT_EQ(dbForm.DetailDataSet()->RecordCount(), 3);
  auto* controller = dynamic_cast<TcxDBDataController*>(dbForm.DetailView()->DataController());
  EXPECT_EQ(controller->MasterKeyFieldNames, "id");
  EXPECT_EQ(controller->DetailKeyFieldNames, "line_order");
  // Master record 2 shows the one detail record whose key is 2.
  TcxCustomDataController* master = dbForm.View()->DataController();
  // Index 1 is the second master record; one detail level gives each master record one detail
  // view.
  ASSERT_EQ(master->DetailGridViewCount(1), 1);
  EXPECT_EQ(master->DetailGridViews(1, 0)->DataController()->RecordCount(), 1);
  EXPECT_EQ(master->DetailGridViews(4, 0)->DataController()->RecordCount(), 0);

  TExportOptions fromCsv;
  dir.Write("orders.csv", "id,customer\n1,甲\n2,乙\n3,丙\n");
  fromCsv.Csv = dir.File("orders.csv");
  fromCsv.Layout = dir.File("csv.json");
  TLayout csvLayout = app::ReadLayoutFile(fromCsv.Layout);
  app::TExportForm csvForm(fromCsv, &csvLayout, {});
  // Without a "layout" of its own, the detail gets the default banded view, whose band takes the
  // CSV file name without ".csv", as the master's band takes "orders".
  auto* banded = dynamic_cast<TcxGridBandedTableView*>(csvForm.DetailView());
  ASSERT_NE(banded, nullptr);  // the default view of the detail data
  EXPECT_EQ(banded->Bands()->Items(0)->Caption(), "lines");
  EXPECT_EQ(csvForm.Grid()->Levels()->Items(0)->Items(0)->Caption, "明细");
  EXPECT_EQ(dynamic_cast<TcxGridBandedTableView*>(csvForm.View())->Bands()->Items(0)->Caption(), "orders");
  TcxCustomDataController* csvMaster = csvForm.View()->DataController();
  // Record 0 matches the two lines with order_id 1; record 2 matches none, since lines.csv has no
  // line for order 3.
  EXPECT_EQ(csvMaster->DetailGridViews(0, 0)->DataController()->RecordCount(), 2);
  EXPECT_EQ(csvMaster->DetailGridViews(2, 0)->DataController()->RecordCount(), 0);

  // Errors name the layout and the detail part.
  const struct {
    const char* Layout;
    std::string Message;
  } cases[] = {
      {R"({"detail": {"table": "orders", "masterKey": "id", "detailKey": "id"}})",
       "layout " + dir.File("e.json") +
           ": detail: \"table\" reads the --db database; with --csv give the detail "
           "data as \"csv\""},
      {R"({"detail": {"csv": "lines.csv", "masterKey": "idx", "detailKey": "order_id"}})",
       "layout " + dir.File("e.json") + ": detail: \"masterKey\": the data has no field \"idx\""},
      {R"({"detail": {"csv": "lines.csv", "masterKey": "id", "detailKey": "order"}})",
       "layout " + dir.File("e.json") + ": detail: \"detailKey\": the data has no field \"order\""},
      {R"({"detail": {"csv": "lines.csv", "masterKey": "id", "detailKey": "order_id",
                      "layout": {"columns": [{"field": "nope"}]}}})",
       "layout " + dir.File("e.json") + ": detail: layout: column 1: the data has no field \"nope\""},
      {R"({"detail": {"csv": "none.csv", "masterKey": "id", "detailKey": "order_id"}})",
       "cannot read \"" + dir.File("none.csv") + "\": the file does not exist"},
  };
  // Every case rewrites the same e.json, so each expected message holds its full path; only the
  // missing-CSV case lacks the layout prefix.
  fromCsv.Layout = dir.File("e.json");
  for (const auto& c : cases) {
    dir.Write("e.json", c.Layout);
    TLayout layout = app::ReadLayoutFile(fromCsv.Layout);
    EXPECT_EQ(MessageOf<Exception>([&] { app::TExportForm f(fromCsv, &layout, {}); }), c.Message) << c.Layout;
  }
}

}  // namespace
}  // namespace kv
