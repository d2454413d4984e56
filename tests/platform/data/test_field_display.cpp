// The field display formats and the reading of other records that the grid
// uses.
#include <gtest/gtest.h>

#include "platform/data/DBFields.h"
#include "platform/data/MemDataSet.h"

namespace kv {
namespace {

TEST(FieldDisplay, FormatsAlignmentsAndReadingOtherRecords) {
  TMemDataSet ds;
  ds.FieldDefs().Add("N", ftFloat);
  ds.FieldDefs().Add("D", ftDate);
  ds.FieldDefs().Add("S", ftString, 10);
  ds.CreateDataSet();
  // Each pass appends record i with the number 1234.5 × (i + 1), so the three records hold 1234.5,
  // 2469 and 3703.5.
  for (int i = 0; i < 3; ++i) {
    ds.Append();
    ds.Fields(0)->SetAsFloat(1234.5 * (i + 1));
    ds.Fields(1)->SetAsDateTime(EncodeDate(2024, 1, i + 1));
    ds.Fields(2)->SetAsString("r" + std::to_string(i));
    ds.Post();
  }
  auto* number = static_cast<TNumericField*>(ds.Fields(0));
  auto* date = static_cast<TDateTimeField*>(ds.Fields(1));
  EXPECT_EQ(number->Alignment, taRightJustify);
  EXPECT_EQ(ds.Fields(2)->Alignment, taLeftJustify);
  ds.First();
  // With no DisplayFormat the float appears as it is, with no grouping and no trailing zeros.
  EXPECT_EQ(number->DisplayText(), "1234.5");
  number->DisplayFormat = "#,##0.00";
  date->DisplayFormat = "yyyy/mm/dd";
  EXPECT_EQ(number->DisplayText(), "1,234.50");
  EXPECT_EQ(date->DisplayText(), "2024/01/01");
  EXPECT_EQ(ds.Fields(2)->DisplayText(), "r0");
  {
    // The reader shows record index 2 through the same field objects while it lives, so the
    // display below is 1234.5 × 3 = 3703.5 formatted as "3,703.50".
    TDataSet::TRecordReader reader(ds, 2);
    EXPECT_EQ(number->DisplayText(), "3,703.50");
    EXPECT_EQ(ds.Fields(2)->AsString(), "r2");
    EXPECT_THROW(TDataSet::TRecordReader(ds, 0), EDatabaseError);  // readers do not nest
    // Three records take indexes 0 to 2, so 3 is out of range.
    EXPECT_THROW(reader.SetRecord(3), EListError);
  }
  // RecNo counts from one, and once the reader is gone the fields show the first record again.
  EXPECT_EQ(ds.RecNo(), 1);  // the cursor never moved
  EXPECT_EQ(ds.Fields(2)->AsString(), "r0");
}

}  // namespace
}  // namespace kv
