// Editor properties: display texts made from values, alignments, value
// sources, picture kinds; the properties and texts columns give for records
// (own, default by field type, from OnGetProperties); cell-merging comparisons.
#include <gtest/gtest.h>

#include <functional>

#include "TableFixture.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/SysUtils.h"

namespace kv {
namespace {

using testing::TTableForm;

// Each case pairs an editor's properties with a value and the exact text GetDisplayText must give.
// Separate instances of one class compare the defaults with a DisplayFormat, Kind, ValueType or
// TimeFormat set, so a default and its override are checked side by side.
TEST(EditProperties, DisplayTextsFromValues) {
  TcxTextEditProperties text;
  TcxMaskEditProperties mask;
  TcxCalcEditProperties calc;
  TcxCalcEditProperties calcFormat;
  calcFormat.DisplayFormat = "0.00";
  TcxCurrencyEditProperties currency;
  TcxCurrencyEditProperties currencyFormat;
  currencyFormat.DisplayFormat = "#,##0.0 元";
  TcxDateEditProperties date;
  TcxDateEditProperties dateTime;
  // With Kind ckDateTime the editor keeps the time part, so day shows as "2024-05-06 07:08:09"
  // rather than the date alone.
  dateTime.Kind = ckDateTime;
  TcxDateEditProperties dateFormat;
  dateFormat.DisplayFormat = "yyyy年m月d日";
  TcxSpinEditProperties spin;
  TcxSpinEditProperties spinFloat;
  // With vtFloat the spin editor keeps 2.5 as it is. The default rounds, and the cases show halves
  // going away from zero: 2.5 gives 3 and -2.5 gives -3.
  spinFloat.ValueType = vtFloat;
  TcxTimeEditProperties time;
  TcxTimeEditProperties hourMin;
  hourMin.TimeFormat = tfHourMin;
  TcxCheckBoxProperties check;
  TcxImageProperties image;
  // One value with both a date and a time part, so each date or time editor shows which part it
  // keeps.
  TDateTime day = EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 0);

  // Cases point at the editors above rather than holding them, so one editor serves several rows.
  // Variant::Currency takes ten-thousandths of a unit: 12345600 / 10000 = 1234.56, shown as
  // "￥1,234.56".
  struct Case {
    const TcxCustomEditProperties* Properties;
    Variant Value;
    const char* Text;
  } cases[] = {
      {&text, Variant("abc"), "abc"},
      {&text, Variant(1.5), "1.5"},
      {&text, Variant::Null(), ""},
      {&mask, Variant(42), "42"},
      {&calc, Variant(1.0 / 3), "0.333333333333333"},
      {&calcFormat, Variant(2.5), "2.50"},
      {&calc, Variant("x"), "x"},  // not a number: its text
      {&currency, Variant::Currency(12345600), "￥1,234.56"},
      {&currency, Variant(-3.0), "￥-3.00"},
      {&currency, Variant(-0.001), "￥0.00"},  // rounds to zero: no sign
      {&currencyFormat, Variant(1234.56), "1,234.6 元"},
      {&date, Variant::DateTime(day), "2024-05-06"},
      {&dateTime, Variant::DateTime(day), "2024-05-06 07:08:09"},
      {&dateFormat, Variant::DateTime(day), "2024年5月6日"},
      {&spin, Variant(2.5), "3"},
      {&spin, Variant(-2.5), "-3"},
      {&spinFloat, Variant(2.5), "2.5"},
      {&time, Variant::DateTime(day), "07:08:09"},
      {&hourMin, Variant::DateTime(day), "07:08"},
      {&check, Variant(true), "True"},
      {&check, Variant(false), "False"},
      {&check, Variant::Null(), ""},
      {&check, Variant(5), ""},
      {&image, Variant("BM..."), ""},
  };
  // The trace names the class and the expected text, so a failing row can be told apart from other
  // rows that share its editor.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Properties->ClassName()) + " " + c.Text);
    EXPECT_EQ(c.Properties->GetDisplayText(c.Value), c.Text);
  }
}

TEST(EditProperties, CurrencyFormatsFollowTheSettings) {
  TFormatSettingsScope settings;
  FormatSettings().CurrencyString = "$";
  // Each case sets both CurrencyFormat and NegCurrFormat, and the sign of Value picks which one is
  // used. For example, {1, 1, 1234.5} is positive, so format 1 puts the symbol after the number:
  // "1,234.50$".
  struct Case {
    int Positive, Negative;
    double Value;
    const char* Text;
  } cases[] = {{0, 0, -1, "($1.00)"},  {1, 1, 1234.5, "1,234.50$"}, {2, 5, -1, "-1.00$"}, {3, 8, -1, "-1.00 $"},
               {0, 12, -1, "$ -1.00"}, {0, 15, -1, "(1.00 $)"},     {2, 2, 2, "$ 2.00"}};
  for (const Case& c : cases) {
    FormatSettings().CurrencyFormat = c.Positive;
    FormatSettings().NegCurrFormat = c.Negative;
    EXPECT_EQ(CurrencyFormatText(c.Value), c.Text);
  }
  // With zero decimals, 2.6 rounds to 3. Positive format 2, left by the last case, puts "$ "
  // before the number.
  FormatSettings().CurrencyDecimals = 0;
  EXPECT_EQ(CurrencyFormatText(2.6), "$ 3");
}

// Checks the defaults each class has (horizontal alignment and edit value source), that Clone
// keeps class and settings, and that the image editor reads picture bytes.
TEST(EditProperties, AlignmentsSourcesAndPictures) {
  EXPECT_EQ(TcxTextEditProperties().Alignment.Horz, taLeftJustify);
  EXPECT_EQ(TcxCalcEditProperties().Alignment.Horz, taRightJustify);
  EXPECT_EQ(TcxCurrencyEditProperties().Alignment.Horz, taRightJustify);
  EXPECT_EQ(TcxSpinEditProperties().Alignment.Horz, taRightJustify);
  EXPECT_EQ(TcxCheckBoxProperties().Alignment.Horz, taCenter);
  EXPECT_EQ(TcxImageProperties().Alignment.Horz, taCenter);
  // With false, text and mask editors take the edited text, while date and currency editors take
  // the value itself.
  EXPECT_EQ(TcxTextEditProperties().GetEditValueSource(false), evsText);
  EXPECT_EQ(TcxMaskEditProperties().GetEditValueSource(false), evsText);
  EXPECT_EQ(TcxDateEditProperties().GetEditValueSource(false), evsValue);
  EXPECT_EQ(TcxCurrencyEditProperties().GetEditValueSource(false), evsValue);
  // Clones keep their class and settings.
  TcxDateEditProperties date;
  date.DisplayFormat = "yy";
  date.Alignment.Horz = taCenter;
  // Clone returns the base type. The dynamic_cast shows the copy is still a TcxDateEditProperties
  // before the static_cast reads its DisplayFormat.
  std::unique_ptr<TcxCustomEditProperties> copy = date.Clone();
  ASSERT_NE(dynamic_cast<TcxDateEditProperties*>(copy.get()), nullptr);
  EXPECT_EQ(static_cast<TcxDateEditProperties*>(copy.get())->DisplayFormat, "yy");
  EXPECT_EQ(copy->Alignment.Horz, taCenter);

  TcxImageProperties image;
  // A 2x1 bitmap with one red pixel, so the loaded width and that pixel show that the bytes load
  // back to the same picture.
  TBitmap bitmap(2, 1);
  bitmap.SetPixel(1, 0, RGB(255, 0, 0));
  Variant picture(bitmap.SaveToBytes());
  // GetGraphicClass gives the NewBitmapGraphic factory for bitmap bytes. It gives nullptr for a
  // null value and for bytes of another format.
  EXPECT_EQ(image.GetGraphicClass(picture), &NewBitmapGraphic);
  std::unique_ptr<TGraphic> loaded = image.LoadPicture(picture);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 2);
  EXPECT_EQ(static_cast<TBitmap*>(loaded.get())->Pixel(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(image.GetGraphicClass(Variant::Null()), nullptr);
  EXPECT_EQ(image.GetGraphicClass(Variant("GIF89a")), nullptr);
  // LoadPicture reports bytes it cannot read by returning nullptr, not by throwing.
  EXPECT_EQ(image.LoadPicture(Variant("BM broken")), nullptr);  // not a picture after all
  // Two separate saves of the same bitmap count as equal, while a null does not.
  EXPECT_TRUE(image.IsValueEqual(picture, Variant(bitmap.SaveToBytes())));
  EXPECT_FALSE(image.IsValueEqual(picture, Variant::Null()));
}

// Columns without their own properties get a default editor from the field type. Integer and float
// fields still get the text editor, only right-aligned, and date fields stay left-aligned.
TEST(ColumnProperties, DefaultsByFieldOwnAndPerRecord) {
  TTableForm f;
  f.Define({{"S", ftString, 10},
            {"I", ftInteger},
            {"F", ftFloat},
            {"C", ftCurrency},
            {"B", ftBoolean},
            {"D", ftDate},
            {"DT", ftDateTime},
            {"T", ftTime},
            {"G", ftGraphic},
            {"M", ftMemo}});
  struct Case {
    const char* Field;
    const char* ClassName;
    TAlignment Horz;
  } cases[] = {{"S", "TcxTextEditProperties", taLeftJustify},  {"I", "TcxTextEditProperties", taRightJustify},
               {"F", "TcxTextEditProperties", taRightJustify}, {"C", "TcxCurrencyEditProperties", taRightJustify},
               {"B", "TcxCheckBoxProperties", taCenter},       {"D", "TcxDateEditProperties", taLeftJustify},
               {"DT", "TcxDateEditProperties", taLeftJustify}, {"T", "TcxTimeEditProperties", taLeftJustify},
               {"G", "TcxImageProperties", taCenter},          {"M", "TcxTextEditProperties", taLeftJustify}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    TcxCustomEditProperties* p = f.Column(c.Field)->GetProperties();
    EXPECT_STREQ(p->ClassName(), c.ClassName);
    EXPECT_EQ(p->Alignment.Horz, c.Horz);
  }
  // The datetime field's default editor has Kind ckDateTime, and the currency field's binding uses
  // the currency value type.
  EXPECT_EQ(static_cast<TcxDateEditProperties*>(f.Column("DT")->GetProperties())->Kind, ckDateTime);
  EXPECT_NE(dynamic_cast<const TcxCurrencyValueType*>(f.Column("C")->DataBinding()->ValueTypeClass()), nullptr);
  // A float field marked as money gets the currency editor.
  static_cast<TFloatField*>(f.DataSet->FieldByName("F"))->Currency = true;
  f.View->DeleteColumn(f.Column("F")->Index());
  TcxGridDBColumn* money = f.View->CreateColumn();
  money->DataBinding()->FieldName = "F";
  EXPECT_STREQ(money->GetProperties()->ClassName(), "TcxCurrencyEditProperties");

  // Own properties win; OnGetProperties may give others per record.
  f.AddRow({"x", "1", "2.5"});
  f.AddRow({"y", "2", "3.5"});
  // SetPropertiesClass gives the column its own properties. From then on, GetProperties() without
  // a record returns that object instead of a default.
  auto* calc = f.Column("I")->SetPropertiesClass<TcxCalcEditProperties>();
  calc->DisplayFormat = "0.0";
  EXPECT_EQ(f.Column("I")->GetProperties(), calc);
  TcxSpinEditProperties spin;
  // The handler gets the properties chosen so far by reference and may replace them. Only record 1
  // gets spin; record 0 keeps calc.
  f.Column("I")->OnGetProperties = [&](TcxCustomGridTableItem*, TcxCustomGridRecord* ARecord,
                                       TcxCustomEditProperties*& AProperties) {
    if (ARecord && ARecord->Index() == 1) AProperties = &spin;
  };
  TcxGridViewData* data = f.View->ViewData();
  EXPECT_EQ(f.Column("I")->GetProperties(data->Records(0)), calc);
  EXPECT_EQ(f.Column("I")->GetProperties(data->Records(1)), &spin);
  // Display texts of data-bound records are the fields' (with their formats).
  EXPECT_EQ(data->Records(0)->DisplayTexts(f.Column("I")->Index()), "1");
  // The field's DisplayFormat applies at once to the record's display text, so 1 becomes "001".
  // The stored value stays an integer.
  static_cast<TNumericField*>(f.DataSet->FieldByName("I"))->DisplayFormat = "000";
  EXPECT_EQ(data->Records(0)->DisplayTexts(f.Column("I")->Index()), "001");
  EXPECT_EQ(data->Records(1)->Values(f.Column("I")->Index()).VarType(), varInteger);
  // Views without a dataset show the editor's text of the value.
  TcxGridTableView plain;
  TcxGridColumn* c = plain.CreateColumn();
  c->DataBinding()->SetValueTypeClass(TcxCurrencyValueType::Instance());
  auto* dc = static_cast<TcxGridDataController*>(plain.DataController());
  dc->SetRecordCount(1);
  dc->SetValue(0, c, Variant::Currency(15000));
  EXPECT_EQ(plain.ViewData()->Records(0)->DisplayTexts(0), "￥1.50");
}

// A cell shows its value through its editor; an editor that formats values
// (calc, currency, date, spin) but has no display format of its own shows
// the bound field's display format when the field has one (what the totals
// command sets), so the painted cell, the exports and the record's display
// text agree.  Other editors, and editors with a format, are not affected.
TEST(ColumnProperties, CellTextsTakeTheFieldsDisplayFormat) {
  // One row whose values show each format. Under "#,##0.00", 0.125 becomes 0.13, and the large
  // integer gains thousands separators under "#,##0".
  TTableForm f;
  f.Define({{"F", ftFloat}, {"I", ftLargeint}, {"M", ftCurrency}, {"T", ftString, 10}, {"D", ftDate}});
  f.AddRow({"0.125", "7300000009521", "1580", "0.125", "2024-03-05"});
  struct Case {
    const char* Field;
    // Editor installs the case's own properties on the column and returns them. Field F is used by
    // three cases, and each one replaces the editor the previous case left.
    std::function<TcxCustomEditProperties*(TcxGridDBColumn*)> Editor;
    const char* FieldFormat;
    const char* Before;  // without a field format
    const char* After;   // with it
  };
  const Case cases[] = {
      {"F", [](TcxGridDBColumn* c) { return c->SetPropertiesClass<TcxCalcEditProperties>(); }, "#,##0.00", "0.125",
       "0.13"},
      {"I", [](TcxGridDBColumn* c) { return c->SetPropertiesClass<TcxSpinEditProperties>(); }, "#,##0",
       "7300000009521", "7,300,000,009,521"},
      {"M", [](TcxGridDBColumn* c) { return c->SetPropertiesClass<TcxCurrencyEditProperties>(); }, "#,##0.00",
       "￥1,580.00", "1,580.00"},
      {"D", [](TcxGridDBColumn* c) { return c->SetPropertiesClass<TcxDateEditProperties>(); }, "yyyy/mm/dd",
       "2024-03-05", "2024/03/05"},
      // An editor's own format wins over the field's.
      {"F",
       [](TcxGridDBColumn* c) {
         auto* calc = c->SetPropertiesClass<TcxCalcEditProperties>();
         calc->DisplayFormat = "0.0000";
         return calc;
       },
       "#,##0.00", "0.1250", "0.1250"},
      // A text editor shows the record's display text anyway.
      {"F", [](TcxGridDBColumn* c) { return c->SetPropertiesClass<TcxTextEditProperties>(); }, "#,##0.00", "0.125",
       "0.13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " " + c.FieldFormat);
    TcxGridDBColumn* column = f.Column(c.Field);
    TcxCustomEditProperties* editor = c.Editor(column);
    TField* field = f.DataSet->FieldByName(c.Field);
    // Only numeric and date-time fields carry a DisplayFormat, so the cast picks the field's kind.
    // Any other field is left unchanged.
    auto setFormat = [&](const std::string& AFormat) {
      if (auto* number = dynamic_cast<TNumericField*>(field)) number->DisplayFormat = AFormat;
      if (auto* date = dynamic_cast<TDateTimeField*>(field)) date->DisplayFormat = AFormat;
    };
    // Each case starts with no field format, because an earlier case may have left one on the same
    // field.
    setFormat("");
    TcxCustomGridRecord* record = f.View->ViewData()->Records(0);
    EXPECT_EQ(record->CellDisplayText(column, editor), c.Before);
    // With no field format set, none of these editors shows one.
    EXPECT_FALSE(ShowsDataDisplayFormat(*column, editor));
    setFormat(c.FieldFormat);
    EXPECT_EQ(record->CellDisplayText(column, editor), c.After);
    // The binding reports the field's format even when the editor's own format wins, as in the
    // "0.0000" case.
    EXPECT_EQ(column->DataBinding()->DisplayFormat(), c.FieldFormat);
  }
  // A text field has no display format to give.
  EXPECT_EQ(f.Column("T")->DataBinding()->DisplayFormat(), "");
}

// Records 0 and 1 hold "A" and record 2 holds "B". By default, equal values shown by the same
// properties merge, and the two events can change that result.
TEST(ColumnProperties, CellMergingComparison) {
  TcxGridTableView view;
  TcxGridColumn* c = view.CreateColumn();
  auto* dc = static_cast<TcxGridDataController*>(view.DataController());
  dc->SetRecordCount(3);
  for (int i = 0; i < 3; ++i) dc->SetValue(i, c, Variant(i < 2 ? "A" : "B"));
  TcxGridViewData* data = view.ViewData();
  TcxCustomEditProperties* p = c->GetProperties();
  // Compares records A and B through the column's own properties and the values stored in column
  // 0.
  auto same = [&](int A, int B) {
    return c->CompareValuesForCellMerging(data->Records(A), p, data->Records(A)->Values(0), data->Records(B), p,
                                          data->Records(B)->Values(0));
  };
  EXPECT_TRUE(same(0, 1));
  EXPECT_FALSE(same(1, 2));
  TcxTextEditProperties other;
  EXPECT_FALSE(c->CompareValuesForCellMerging(data->Records(0), p, Variant("A"), data->Records(1), &other,
                                              Variant("A")));  // other editors never merge
  std::vector<std::string> calls;
  // Runs first and reports equal, even for "A" and "B". The row handler then gets that result and
  // may clear it, here only for records 0 and 2.
  c->OnCompareValuesForCellMerging = [&](TcxGridColumn*, TcxCustomEditProperties*, const Variant&,
                                         TcxCustomEditProperties*, const Variant&, bool& AEqual) {
    calls.push_back("values");
    AEqual = true;
  };
  c->OnCompareRowValuesForCellMerging = [&](TcxGridColumn*, TcxCustomGridRecord* A, TcxCustomEditProperties*,
                                            const Variant&, TcxCustomGridRecord* B, TcxCustomEditProperties*,
                                            const Variant&, bool& AEqual) {
    calls.push_back("rows");
    if (A->Index() == 0 && B->Index() == 2) AEqual = false;
  };
  EXPECT_TRUE(same(1, 2));
  EXPECT_FALSE(same(0, 2));
  // Each comparison calls the value handler and then the row handler, once each, so two
  // comparisons give four calls in that order.
  EXPECT_EQ(calls, (std::vector<std::string>{"values", "rows", "values", "rows"}));
}

}  // namespace
}  // namespace kv
