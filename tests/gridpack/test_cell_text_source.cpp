// The cell text source of an item: for every record it gives what the
// record and the item give one cell at a time (the value, the properties,
// the cell's display text), for data-bound and unbound views, group rows,
// per-record properties and display-text handlers.
#include <gtest/gtest.h>

#include <memory>

#include "TableFixture.h"
#include "gridpack/EditProperties.h"
#include "gridpack/TableView.h"
#include "gridpack/ValueTypes.h"

namespace kv::testing {
namespace {

// Every row of the view: the source's value, properties and text are those
// the record and the item give for the same cell.
void ExpectSameAsRecords(TcxCustomGridTableView* AView) {
  for (int c = 0; c < AView->ItemCount(); ++c) {
    TcxCustomGridTableItem* item = AView->Items(c);
    TcxCellTextSource source(item);
    TcxGridViewData* data = AView->ViewData();
    for (int r = 0; r < data->RecordCount(); ++r) {
      TcxCustomGridRecord* record = data->Records(r);
      TcxCustomEditProperties* properties = item->GetProperties(record);
      EXPECT_EQ(source.Properties(record), properties) << "item " << c << " row " << r;
      EXPECT_TRUE(VarEquals(source.Value(record), record->Values(c)) &&
                  source.Value(record).VarType() == record->Values(c).VarType())
          << "item " << c << " row " << r;
      EXPECT_EQ(source.DisplayText(record, properties), record->CellDisplayText(item, properties))
          << "item " << c << " row " << r;
    }
  }
}

class CellTextSourceDB : public ::testing::Test {
 protected:
  void SetUp() override {
    F.Define({{"NAME", ftString, 20}, {"PRICE", ftFloat}, {"PAID", ftCurrency}, {"DAY", ftDate}, {"N", ftInteger}});
    F.AddRow({"pear", "1.5", "2.25", "2024-03-01", "7"});
    F.AddRow({"apple", "", "", "", ""});
    F.AddRow({"pear", "1234.5678", "-3", "1999-12-31", "-2"});
  }
  TTableForm F;
};

TEST_F(CellTextSourceDB, DefaultEditorsGiveTheRecordsValuesAndTexts) {
  ExpectSameAsRecords(F.View);
  // Not vacuous: the texts differ from record to record.
  TcxCellTextSource name(F.Column("NAME"));
  TcxGridViewData* data = F.View->ViewData();
  EXPECT_EQ(name.DisplayText(data->Records(0), name.Properties(data->Records(0))), "pear");
  EXPECT_EQ(name.DisplayText(data->Records(1), name.Properties(data->Records(1))), "apple");
}

TEST_F(CellTextSourceDB, FieldDisplayFormatsReachTheCells) {
  // The totals command's way: a display format on the numeric fields, none
  // on the editors.
  static_cast<TNumericField*>(F.DataSet->FieldByName("PRICE"))->DisplayFormat = "#,##0.00";
  static_cast<TNumericField*>(F.DataSet->FieldByName("N"))->DisplayFormat = "0.0";
  static_cast<TDateTimeField*>(F.DataSet->FieldByName("DAY"))->DisplayFormat = "yyyy/mm/dd";
  auto calc = std::make_unique<TcxCalcEditProperties>();
  F.Column("N")->SetProperties(std::move(calc));
  ExpectSameAsRecords(F.View);
  TcxCellTextSource price(F.Column("PRICE"));
  TcxCustomGridRecord* last = F.View->ViewData()->Records(2);
  EXPECT_EQ(price.DisplayText(last, price.Properties(last)), "1,234.57");
}

TEST_F(CellTextSourceDB, PerRecordPropertiesAndDisplayTextHandlersAreAskedForEveryCell) {
  TcxGridDBColumn* price = F.Column("PRICE");
  auto currency = std::make_shared<TcxCurrencyEditProperties>();
  currency->DisplayFormat = "0.000";
  price->OnGetProperties = [currency](TcxCustomGridTableItem*, TcxCustomGridRecord* ARecord,
                                      TcxCustomEditProperties*& AProperties) {
    if (ARecord && ARecord->Index() % 2 == 0) AProperties = currency.get();
  };
  int calls = 0;
  F.Column("NAME")->OnGetDisplayText = [&calls](TcxCustomGridTableItem*, TcxCustomGridRecord* ARecord,
                                                std::string& AText) {
    ++calls;
    AText += "#" + std::to_string(ARecord->Index());
  };
  ExpectSameAsRecords(F.View);
  EXPECT_GT(calls, 0);
  TcxCellTextSource source(price);
  TcxCustomGridRecord* first = F.View->ViewData()->Records(0);
  TcxCustomGridRecord* second = F.View->ViewData()->Records(1);
  EXPECT_EQ(source.Properties(first), currency.get());
  EXPECT_NE(source.Properties(second), currency.get());
  EXPECT_EQ(source.DisplayText(first, source.Properties(first)), "1.500");
}

TEST_F(CellTextSourceDB, GroupRowsAndPropertiesOfAnotherItemTakeTheRecordsWay) {
  F.Column("NAME")->SetGroupIndex(0);
  F.View->DataController()->FullExpand();
  ExpectSameAsRecords(F.View);
  // Properties other than the item's own for this record: the record's way.
  TcxCellTextSource source(F.Column("PRICE"));
  TcxCustomGridRecord* row = nullptr;
  for (int r = 0; r < F.View->ViewData()->RecordCount() && !row; ++r)
    if (F.View->ViewData()->Records(r)->IsData()) row = F.View->ViewData()->Records(r);
  ASSERT_NE(row, nullptr);
  TcxDateEditProperties other;
  EXPECT_EQ(source.DisplayText(row, &other), row->CellDisplayText(F.Column("PRICE"), &other));
}

TEST(CellTextSourceUnbound, ValuesOfAnUnboundViewComeFromItsDataController) {
  TComponent form;
  TcxGrid* grid = new TcxGrid(&form);
  auto* view = new TcxGridTableView(&form);
  grid->Levels()->Add()->SetGridView(view);
  TcxGridColumn* text = view->CreateColumn();
  TcxGridColumn* day = view->CreateColumn();
  day->SetProperties(std::make_unique<TcxDateEditProperties>());
  auto* data = static_cast<TcxGridDataController*>(view->DataController());
  for (int r = 0; r < 3; ++r) {
    int record = data->AppendRecord();
    data->SetValue(record, text, Variant("t" + std::to_string(r)));
    if (r != 1) data->SetValue(record, day, Variant::DateTime(45000.0 + r));
  }
  ExpectSameAsRecords(view);
  TcxCellTextSource source(text);
  TcxCustomGridRecord* last = view->ViewData()->Records(2);
  EXPECT_EQ(source.DisplayText(last, source.Properties(last)), "t2");
}

}  // namespace
}  // namespace kv::testing
