// The values the engine writes for the cells of a column: an item's cells
// share what its properties mean, except where the view's OnGetProperties
// gives other properties for some records or OnGetDisplayText changes a
// record's text; the values of a data-bound view come from its fields.
#include "ViewExportSupport.h"
#include "gridpack/DBTableView.h"
#include "platform/data/DBFields.h"
#include "platform/data/MemDataSet.h"

namespace kv::testing {
namespace {

using CellValues = ViewExportTest;

TEST_F(CellValues, PropertiesGivenPerRecordDecideEachCellsValue) {
  TcxGridColumn* amount = AddColumn("Amount");
  auto currency = std::make_shared<TcxCurrencyEditProperties>();
  currency->DisplayFormat = "0.00";
  // Every second record shows the amount as money, the others as text.
  amount->OnGetProperties = [currency](TcxCustomGridTableItem*, TcxCustomGridRecord* ARecord,
                                       TcxCustomEditProperties*& AProperties) {
    if (ARecord && ARecord->RecordIndex() % 2 == 1) AProperties = currency.get();
  };
  for (double v : {1.5, 2.5, 3.5, 4.5}) AddRow({Variant(v)});

  TRecordingProvider& native = *Export(true, true, /*ANative=*/true);
  const TVarType kinds[] = {varString, varCurrency, varString, varCurrency};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(native.Value(0, r + 1).VarType(), kinds[r]) << "record " << r;
  EXPECT_EQ(native.Value(0, 2).RawInt(), 25000);
  EXPECT_EQ(native.Text(0, 3), "3.5");

  TRecordingProvider::Kept().clear();
  TRecordingProvider& texts = *Export(true, true, /*ANative=*/false);
  const char* expected[] = {"1.5", "2.50", "3.5", "4.50"};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(texts.Text(0, r + 1), expected[r]) << "record " << r;
}

TEST_F(CellValues, DisplayTextHandlersSeeEveryRecord) {
  TcxGridColumn* name = AddColumn("Name");
  TcxGridColumn* day = AddColumn("Day");
  day->SetPropertiesClass<TcxDateEditProperties>();
  name->OnGetDisplayText = [](TcxCustomGridTableItem*, TcxCustomGridRecord* ARecord, std::string& AText) {
    AText = std::to_string(ARecord->RecordIndex()) + ":" + AText;
  };
  AddRow({Variant("a"), Variant::DateTime(45000.0)});
  AddRow({Variant("b"), Variant::Null()});
  AddRow({Variant::Null(), Variant::DateTime(45001.0)});
  TRecordingProvider& p = *Export();
  EXPECT_EQ(p.Text(0, 1), "0:a");
  EXPECT_EQ(p.Text(0, 2), "1:b");
  EXPECT_EQ(p.Text(0, 3), "2:");
  // The native run of the same grid: dates as dates, the null one empty.
  TRecordingProvider::Kept().clear();
  TRecordingProvider& q = *Export(true, true, /*ANative=*/true);
  EXPECT_EQ(q.Value(1, 1).VarType(), varDate);
  EXPECT_TRUE(q.Value(1, 2).IsEmptyOrNull());
  EXPECT_EQ(q.Value(1, 3).VarType(), varDate);
  EXPECT_EQ(q.Text(0, 2), "1:b");
}

// A data-bound view: texts, field display formats and currency fields reach
// every cell from the record's own field value.
TEST_F(CellValues, DataBoundCellsComeFromTheirFields) {
  auto* data = new TMemDataSet(Form.get());
  data->FieldDefs().Add("NAME", ftString, 20);
  data->FieldDefs().Add("PRICE", ftFloat);
  data->FieldDefs().Add("PAID", ftCurrency);
  data->CreateDataSet();
  const char* names[] = {"pear", "", "plum"};
  const char* prices[] = {"1234.5", "2", ""};
  for (int i = 0; i < 3; ++i) {
    data->Append();
    if (*names[i]) data->FieldByName("NAME")->SetAsString(names[i]);
    if (*prices[i]) data->FieldByName("PRICE")->SetAsString(prices[i]);
    data->FieldByName("PAID")->SetAsString(std::to_string(i) + ".25");
    data->Post();
  }
  static_cast<TNumericField*>(data->FieldByName("PRICE"))->DisplayFormat = "#,##0.00";
  auto* source = new TDataSource(Form.get());
  source->SetDataSet(data);
  auto* view = new TcxGridDBTableView(Form.get());
  Grid->Levels()->Items(0)->SetGridView(view);
  view->DataController()->SetDataSource(source);
  for (const char* field : {"NAME", "PRICE", "PAID"}) view->CreateColumn()->DataBinding()->FieldName = field;

  TRecordingProvider& p = *Export();
  // The currency field's editor shows the currency sign.
  const char* expected[3][3] = {
      {"pear", "1,234.50", "\uFFE50.25"}, {"", "2.00", "\uFFE51.25"}, {"plum", "", "\uFFE52.25"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(p.Text(c, r + 1), expected[r][c]) << "record " << r << " column " << c;

  TRecordingProvider::Kept().clear();
  TRecordingProvider& q = *Export(true, true, /*ANative=*/true);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(q.Value(2, r + 1).VarType(), varCurrency) << r;
    EXPECT_EQ(q.Value(2, r + 1).RawInt(), r * 10000 + 2500) << r;
  }
}

}  // namespace
}  // namespace kv::testing
