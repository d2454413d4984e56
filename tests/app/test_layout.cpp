// Layout files: the errors of reading one (a table of cases), and what
// applying one makes of a view: bands and column places, grouping,
// summaries, styles, editors, options, the preview, the default view, and a
// detail level built by the export form.
#include <gtest/gtest.h>

#include "app/DemoData.h"
#include "library/job/ExportForm.h"
#include "layout/Layout.h"
#include "gridpack/BandedTableView.h"
#include "gridpack/DBBandedTableView.h"
#include "gridpack/DBCardView.h"
#include "gridpack/DBChartView.h"
#include "gridpack/DBTableView.h"
#include "gridpack/EditProperties.h"
#include "gridpack/Grid.h"
#include "gridpack/GridRecords.h"
#include "platform/MemDataSet.h"
#include "platform/TextMetrics.h"
#include "support/TestErrors.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using app::ApplyDefaultLayout;
using app::ApplyLayout;
using app::ParseLayout;
using app::TLayout;
using testing::MessageOf;
using testing::TScratchDir;

// Each case parses one text under the name t.json and expects the message to begin with "layout
// t.json: " followed by the case's text, so a case may give only the start of a message, as the
// detail case naming both "table" and "csv" does.
TEST(LayoutParse, ErrorsNameTheFileAndThePlace) {
  const struct {
    const char* Text;
    const char* Message;  // after "layout t.json: "
  } cases[] = {
      {R"([1])", "the file must hold one JSON object"},
      {R"({"colums": []})", "unknown key \"colums\""},
      {R"({"view": "cards"})", "\"view\" must be one of \"banded\", \"table\", \"card\", \"chart\""},
      {R"({"view": "chart", "columns": []})", "\"columns\" is not for chart views"},
      {R"({"view": "chart", "styles": {}})", "\"styles\" is not for chart views"},
      {R"({"series": []})", "\"series\" is for chart views only"},
      {R"({"view": "card", "title": "x"})", "\"title\" is for chart views only"},
      {R"({"view": "chart", "series": {}})", "\"series\" must be a list"},
      {R"({"view": "chart", "series": [{"caption": "x"}]})", "series 1: \"field\" is missing"},
      {R"({"view": "chart", "series": [{"field": "a"}, {"field": "b", "colour": 1}]})",
       "series 2: unknown key \"colour\""},
      {R"({"view": "chart", "category": ""})", "\"category\" must name a field"},
      {R"({"view": "chart", "diagram": "donut"})",
       "\"diagram\" must be one of \"column\", \"bar\", \"line\", \"area\", \"pie\""},
      {R"({"view": "chart", "legend": true})",
       "\"legend\" must be one of \"none\", \"left\", \"top\", \"right\", \"bottom\""},
      {R"({"view": "chart", "size": {"width": 0}})", "size: \"width\" must be a whole number from 1 to 10000"},
      {R"({"view": "chart", "size": {"depth": 3}})", "size: unknown key \"depth\""},
      {R"({"detail": {"table": "t", "masterKey": "a", "detailKey": "b", "layout": {"view": "chart"}}})",
       "detail: layout: \"view\": a detail level shows a banded, table or card view, not a chart"},
      {R"({"view": "card", "columns": []})", "\"columns\" is not for card views"},
      {R"({"view": "card", "options": {}})", "\"options\" is not for card views"},
      {R"({"view": "card", "viewStyles": {"header": "a"}, "styles": {"a": {}}})",
       "viewStyles: \"header\" is not for card views"},
      {R"({"rows": []})", "\"rows\" is for card views only"},
      {R"({"cardOptions": {}})", "\"cardOptions\" is for card views only"},
      {R"({"view": "table", "viewStyles": {"cardBorder": "a"}, "styles": {"a": {}}})",
       "viewStyles: \"cardBorder\" is for card views only"},
      {R"({"view": "card", "rows": {}})", "\"rows\" must be a list"},
      {R"({"view": "card", "rows": [{"kind": "title"}]})",
       "row 1: \"kind\" must be one of \"data\", \"caption\", \"category\""},
      {R"({"view": "card", "rows": [{"field": "a", "category": "x"}]})",
       "row 1: \"category\": there is no row named \"x\""},
      {R"({"view": "card", "rows": [{"field": "a"}, {"field": "b", "category": "a"}]})",
       "row 2: \"category\": row 1 (\"a\") is no category row"},
      {R"({"view": "card", "rows": [{"name": "c", "kind": "category", "category": "c"}]})",
       "row 1: \"category\": a row cannot be its own category"},
      {R"({"view": "card", "cardOptions": {"rowLayout": "diagonal"}})",
       "cardOptions: \"rowLayout\" must be one of \"horizontal\", \"vertical\""},
      {R"({"view": "card", "cardOptions": {"cardWidth": 0}})",
       "cardOptions: \"cardWidth\" must be a whole number from 1 to 100000"},
      {R"({"columns": {}})", "\"columns\" must be a list"},
      {R"({"columns": [{"field": "a", "widht": 3}]})", "column 1: unknown key \"widht\""},
      {R"({"columns": [{}, {"width": -1}]})", "column 2: \"width\" must be a whole number from 0 to 100000"},
      {R"({"columns": [{"width": 12.5}]})", "column 1: \"width\" must be a whole number from 0 to 100000"},
      {R"({"columns": [{"visible": "yes"}]})", "column 1: \"visible\" must be true or false"},
      {R"({"columns": [{"field": 3}]})", "column 1: \"field\" must be a text"},
      {R"({"columns": [{"name": ""}]})", "column 1: \"name\" must not be empty"},
      {R"({"columns": [{"lineCount": 0}]})", "column 1: \"lineCount\" must be a whole number from 1 to 100"},
      {R"({"columns": [{"headerAlignment": "middle"}]})",
       "column 1: \"headerAlignment\" must be one of \"left\", \"center\", \"right\""},
      {R"({"columns": [{"editor": {"kind": "slider"}}]})",
       "column 1: editor: \"kind\" must be one of \"text\", \"mask\", \"calc\", \"currency\", \"date\", \"spin\", "
       "\"time\", \"image\", \"checkbox\""},
      {R"({"columns": [{"editor": {"kind": "text", "displayFormat": "0.00"}}]})",
       "column 1: editor: \"displayFormat\" needs an editor that has one (calc, currency, date or spin)"},
      {R"({"columns": [{"editor": {"mask": "000"}}]})", "column 1: editor: unknown key \"mask\""},
      {R"({"options": {"gridLines": "dotted"}})",
       "options: \"gridLines\" must be one of \"both\", \"none\", \"vertical\", \"horizontal\""},
      {R"({"options": {"gridLineColor": "red"}})", "options: \"gridLineColor\" must be a colour \"#RRGGBB\""},
      {R"({"options": {"footer": 1}})", "options: \"footer\" must be true or false"},
      {R"({"options": {"headerHight": 1}})", "options: unknown key \"headerHight\""},
      {R"({"styles": {"a": {"font": {"size": 0}}}})",
       "style \"a\": font: \"size\" must be a whole number from 1 to 1000"},
      {R"({"styles": {"a": {"colour": "#000000"}}})", "style \"a\": unknown key \"colour\""},
      {R"({"viewStyles": {"header": "nope"}})", "viewStyles: \"header\": there is no style \"nope\" in \"styles\""},
      {R"({"viewStyles": {"cell": "a"}, "styles": {"a": {}}})", "viewStyles: unknown key \"cell\""},
      {R"({"columns": [{"styles": {"content": "b"}}], "styles": {"a": {}}})",
       "column 1: styles: \"content\": there is no style \"b\" in \"styles\""},
      {R"({"bands": []})", "\"bands\" must be a list of at least one band"},
      {R"({"bands": [{"name": "a"}, {"name": "a"}]})", "band 2: the name \"a\" is used by an earlier band"},
      {R"({"bands": [{"band": "x"}]})", "band 1: \"band\": there is no band named \"x\""},
      {R"({"bands": [{}, {"band": 2}]})", "band 2: \"band\": there is no band 2 (\"bands\" holds 2, counted from 0)"},
      {R"({"bands": [{"name": "a", "band": "b"}, {"name": "b", "band": "a"}]})",
       "band 1: \"band\" puts the band inside itself"},
      {R"({"bands": [{"band": 0}]})", "band 1: \"band\" puts the band inside itself"},
      {R"({"bands": [{}, {"band": 0, "fixed": "left"}]})", "band 2: \"fixed\" is for root bands"},
      {R"({"bands": [{"fixed": "top"}]})", "band 1: \"fixed\" must be one of \"none\", \"left\", \"right\""},
      {R"({"bands": [{}], "columns": [{"band": "x"}]})", "column 1: \"band\": there is no band named \"x\""},
      {R"({"view": "table", "bands": [{}]})", "\"bands\" is for banded views only"},
      {R"({"view": "table", "columns": [{"row": 1}]})", "column 1: \"row\" is for banded views only"},
      {R"({"view": "table", "options": {"bandHeaders": false}})", "options: \"bandHeaders\" is for banded views only"},
      {R"({"view": "table", "viewStyles": {"bandHeader": "a"}, "styles": {"a": {}}})",
       "viewStyles: \"bandHeader\" is for banded views only"},
      {R"({"summaries": {"total": []}})", "summaries: unknown key \"total\""},
      {R"({"summaries": {"footer": [{"kind": "sum"}]}})", "footer summary 1: \"column\" is needed"},
      {R"({"summaries": {"footer": [{"column": "a", "kind": "median"}]}})",
       "footer summary 1: \"kind\" must be one of \"sum\", \"count\", \"average\", \"min\", \"max\""},
      {R"({"summaries": {"footer": [{"column": "a", "kind": "sum", "position": "footer"}]}})",
       "footer summary 1: unknown key \"position\""},
      {R"({"summaries": {"group": [{"column": "a", "kind": "sum", "position": "top"}]}})",
       "group summary 1: \"position\" must be one of \"groupRow\", \"footer\""},
      {R"({"preview": {"visible": true}})", "preview: \"column\" is needed"},
      {R"({"preview": {"column": "a", "place": "left"}})", "preview: \"place\" must be one of \"top\", \"bottom\""},
      {R"({"detail": {"masterKey": "a", "detailKey": "a"}})",
       "detail: give the detail data as one of \"table\", \"query\" or \"csv\""},
      {R"({"detail": {"table": "t", "csv": "c.csv", "masterKey": "a", "detailKey": "a"}})",
       "detail: give the detail data as one of"},
      {R"({"detail": {"table": "t", "masterKey": "a"}})", "detail: \"masterKey\" and \"detailKey\" are needed"},
      {R"({"detail": {"table": "t", "masterKey": "a;b", "detailKey": "a"}})",
       "detail: \"masterKey\" names 2 fields, \"detailKey\" 1"},
      {R"({"detail": {"table": "t", "masterKey": "a;", "detailKey": "a;b"}})", "detail: a key names an empty field"},
      {R"({"detail": {"table": "t", "masterKey": "a", "detailKey": "a", "layout": {"columns": [{"wide": 1}]}}})",
       "detail: layout: column 1: unknown key \"wide\""},
      {R"({"detail": {"table": "t", "masterKey": "a", "detailKey": "a", "layout": {"detail": {}}}})",
       "detail: layout: \"detail\": a detail level has no detail level of its own"},
  };
  for (const auto& c : cases) {
    std::string message = MessageOf<Exception>([&] { ParseLayout(c.Text, "t.json"); });
    // rfind from position 0 can only match at the very start, so this checks a prefix, not the
    // whole message.
    EXPECT_EQ(message.rfind(std::string("layout t.json: ") + c.Message, 0), 0u) << c.Text << "\n" << message;
  }
  // JSON that a reader would take, but that hides a mistake.
  const struct {
    // A repeated key is refused at any depth (inside a column, a style's font, the styles map
    // itself and a detail's bands), and each message gives the path down to it.
    const char* Text;
    // Unlike the table above, these messages are compared whole after the "layout t.json: "
    // prefix.
    const char* Message;
  } hidden[] = {
      {R"({"view": "banded", "view": "table"})", "the key \"view\" is given twice"},
      {R"({"columns": [{}, {"width": 1, "width": 2}]})", "column 2: the key \"width\" is given twice"},
      {R"({"styles": {"a": {"font": {"size": 1, "size": 2}}}})", "style \"a\": font: the key \"size\" is given twice"},
      {R"({"styles": {"a": {}, "a": {}}})", "styles: the key \"a\" is given twice"},
      {R"({"detail": {"layout": {"bands": [{"name": "x", "name": "y"}]}}})",
       "detail: layout: band 1: the key \"name\" is given twice"},
      {"{\n  \"options\": {\"dataRowHeight\": 1e999}}", "line 2, column 32: the number 1e999 is too large"},
  };
  for (const auto& c : hidden)
    EXPECT_EQ(MessageOf<Exception>([&] { ParseLayout(c.Text, "t.json"); }), std::string("layout t.json: ") + c.Message) << c.Text;
  std::string json = MessageOf<Exception>([] { ParseLayout("{\n  \"columns\": [\n  }", "t.json"); });
  EXPECT_EQ(json.rfind("layout t.json: not valid JSON (", 0), 0u) << json;
  EXPECT_NE(json.find("line 3"), std::string::npos) << json;
}

// A form with a dataset of every kind of field the loaders make.
class LayoutApplyTest : public ::testing::Test {
 protected:
  // Thirteen fields, one for each field type the loaders make, so in the default layout column i
  // matches field i.
  LayoutApplyTest() {
    form.Define({{"id", ftInteger},
                 {"big", ftLargeint},
                 {"name", ftString, 10},
                 {"price", ftFloat},
                 {"amount", ftCurrency},
                 {"rate", ftBCD, 4},
                 {"day", ftDate},
                 {"moment", ftDateTime},
                 {"clock", ftTime},
                 {"paid", ftBoolean},
                 {"photo", ftGraphic},
                 {"memo", ftMemo},
                 {"city", ftString, 10}});
    // Every row gives the thirteen values as text in field order.
    form.AddRow({"1", "10", "甲", "1.5", "3", "0.5", "2024-03-05", "2024-03-05 08:09:10", "08:09:10", "True", "", "m1",
                 "北京"});
    form.AddRow({"2", "20", "乙", "2.5", "4", "0.25", "2024-03-06", "2024-03-06 11:00:00", "11:00:00", "False", "",
                 "m2", "上海"});
    // The third row leaves the date-time, time, boolean, photo and memo empty; no row holds a
    // photo.
    form.AddRow({"3", "30", "丙", "3.5", "5", "0.125", "2024-03-07", "", "", "", "", "", "北京"});
  }
  TcxGridDBBandedTableView* Banded() { return form.View; }
  // Parses and applies in one step under the name t.json, which is why every message the tests
  // expect starts "layout t.json: ".
  void Apply(const std::string& AText) {
    ApplyLayout(ParseLayout(AText, "t.json"), "t.json", *form.View, *form.DataSet, form.Form, "orders");
  }
  // Index i follows the order of the layout's "columns", or the field order when the layout gives
  // none.
  TcxGridBandedColumn* Column(int AIndex) { return form.View->Columns(AIndex); }
  testing::TViewForm form;
};

// With no layout file, the view gets one band captioned by the last argument and one visible
// column per field, in field order, all in that band.
TEST_F(LayoutApplyTest, DefaultViewHasOneBandAndEditorsByFieldType) {
  ApplyDefaultLayout(*form.View, *form.DataSet, "orders");
  ASSERT_EQ(form.View->Bands()->Count(), 1);
  EXPECT_EQ(form.View->Bands()->Items(0)->Caption(), "orders");
  ASSERT_EQ(form.View->ColumnCount(), 13);
  // Expected editors in field order: both integer kinds spin, the strings and the memo text, float
  // calc, currency and BCD currency, date and date-time date, time time, boolean check box,
  // graphic image.
  const char* classes[] = {"TcxSpinEditProperties", "TcxSpinEditProperties",     "TcxTextEditProperties",
                           "TcxCalcEditProperties", "TcxCurrencyEditProperties", "TcxCurrencyEditProperties",
                           "TcxDateEditProperties", "TcxDateEditProperties",     "TcxTimeEditProperties",
                           "TcxCheckBoxProperties", "TcxImageProperties",        "TcxTextEditProperties",
                           "TcxTextEditProperties"};
  for (int i = 0; i < 13; ++i) {
    TcxGridBandedColumn* column = Column(i);
    EXPECT_EQ(column->Caption(), form.DataSet->Fields(i)->FieldName);
    EXPECT_TRUE(column->Visible());
    EXPECT_EQ(column->Position().Band(), form.View->Bands()->Items(0));
    ASSERT_NE(column->Properties(), nullptr);
    EXPECT_STREQ(column->Properties()->ClassName(), classes[i]) << i;
  }
  // A date shows the date only; a date-time its time as well.
  auto* day = static_cast<TcxDateEditProperties*>(Column(6)->Properties());
  auto* moment = static_cast<TcxDateEditProperties*>(Column(7)->Properties());
  EXPECT_EQ(day->DisplayFormat, "");
  // The date keeps an empty format, while the date-time gets one that also shows hours, minutes
  // and seconds.
  EXPECT_EQ(moment->DisplayFormat, "yyyy-mm-dd hh:nn:ss");
  TcxCustomGridRecord* first = form.View->ViewData()->Records(0);
  // The first record's date-time comes back through that format exactly as it was stored.
  EXPECT_EQ(moment->GetDisplayText(first->Values(7)), "2024-03-05 08:09:10");
  // The integer field's spin editor holds its value as an integer.
  EXPECT_EQ(static_cast<TcxSpinEditProperties*>(Column(0)->Properties())->ValueType, vtInt);
}

// A chain of bands as deep as the view can lay out is read (each band in the
// one after it); one band deeper is refused with the deepest band named.
TEST(LayoutParse, BandsNestOnlySoDeep) {
  // Builds a list of ACount bands in which each band names its parent by index: with AParentsFirst
  // band i lies in band i-1, otherwise in band i+1, and the one band whose parent index falls
  // outside the list is a root.
  auto chain = [](int ACount, bool AParentsFirst) {
    std::string text = R"({"bands": [)";
    for (int i = 0; i < ACount; ++i) {
      // For ACount 3 with parents last this gives [{"band": 1}, {"band": 2}, {}]; with parents
      // first it gives [{}, {"band": 0}, {"band": 1}].
      const int parent = AParentsFirst ? i - 1 : i + 1;
      text += i ? "," : "";
      text += parent >= 0 && parent < ACount ? "{\"band\": " + std::to_string(parent) + "}" : "{}";
    }
    return text + "]}";
  };
  // (Each reading of so long a list takes a while in a sanitized build: one
  // chain each way.)
  EXPECT_EQ(ParseLayout(chain(app::MaxBandDepth, false), "t.json").Bands.size(),
            static_cast<size_t>(app::MaxBandDepth));
  // With parents first, the band at 1-based position MaxBandDepth+1 is the deepest one, so the
  // message names it and states the depth limit.
  EXPECT_EQ(MessageOf<Exception>([&] { ParseLayout(chain(app::MaxBandDepth + 1, true), "t.json"); }),
            "layout t.json: band " + std::to_string(app::MaxBandDepth + 1) + ": \"band\": bands nest at most " +
                std::to_string(app::MaxBandDepth) + " deep");
}

// Default widths are measured from the caption and the texts of the first FittedColumnRecords
// records, then kept between FittedColumnMinWidth and FittedColumnMaxWidth.
TEST(DefaultColumnWidths, FitCaptionsAndTheFirstRecordsTextsWithinBounds) {
  testing::TViewForm form;
  // Each field tests one rule: a date-time's text, a short number, a long caption over a check
  // box, a text longer than the maximum, and a text that grows only after the measured records.
  form.Define({{"moment", ftDateTime},
               {"n", ftInteger},
               {"a_rather_long_caption_for_a_flag", ftBoolean},
               {"note", ftString, 1000},
               {"late", ftString, 200}});
  // The first record carries the long texts: the full date-time and 300 characters in note.
  form.AddRow({"2024-12-31 23:59:00", "1", "1", std::string(300, 'x'), "a"});
  // Together with the first row this makes exactly FittedColumnRecords records, so the row added
  // next is the first one not measured.
  for (int r = 1; r < app::FittedColumnRecords; ++r) form.AddRow({"", "2", "", "", "b"});
  // Beyond the records measured: does not widen its column.
  form.AddRow({"", "3", "", "", std::string(60, 'w')});
  // The "t" only captions the band; the test looks at widths alone.
  ApplyDefaultLayout(*form.View, *form.DataSet, "t");
  // Widths are compared with texts measured in the same default font the view uses.
  const TFont& font = DefaultFont();
  auto width = [&](int AColumn) { return form.View->Columns(AColumn)->Width(); };
  // A date-time: its whole text fits.
  EXPECT_GT(width(0), TextWidth(font, "2024-12-31 23:59:00"));
  // The date-time column is wider than its text, but by no more than two digit widths.
  EXPECT_LE(width(0), TextWidth(font, "2024-12-31 23:59:00") + 2 * TextWidth(font, "0"));
  // Short texts: the least width.
  EXPECT_EQ(width(1), app::FittedColumnMinWidth);
  // A long caption over a check box: the caption fits.
  EXPECT_GT(width(2), TextWidth(font, "a_rather_long_caption_for_a_flag"));
  // A long text: the most width.
  EXPECT_EQ(width(3), app::FittedColumnMaxWidth);
  // The 60-character text in late sits past the measured records, so its column stays narrower
  // than that text.
  EXPECT_LT(width(4), TextWidth(font, std::string(60, 'w')));
}

// Checks how bands nest and where columns land in them, whether a column names its band by name,
// by index or not at all.
TEST_F(LayoutApplyTest, BandsAndColumnPlaces) {
  // Five bands: order, money, price inside money, a hidden band put into money by index 1, and a
  // last root band.
  Apply(R"({
    "styles": {"hdr": {"color": "#102030"}},
    "bands": [
      {"name": "order", "caption": "订单", "fixed": "left", "width": 150, "alignment": "left",
       "styles": {"header": "hdr"}},
      {"name": "money", "caption": "金额"},
      {"name": "price", "caption": "价格", "band": "money"},
      {"caption": "其他", "band": 1, "visible": false},
      {"caption": "末"}],
    "columns": [
      {"field": "id", "band": "order"},
      {"field": "name", "band": "order", "row": 1, "lineCount": 2},
      {"field": "price", "band": "price"},
      {"field": "amount", "band": 2, "row": 1},
      {"field": "memo", "band": 3},
      {"field": "city"}]})");
  TcxGridBands& bands = *form.View->Bands();
  ASSERT_EQ(bands.Count(), 5);
  TcxGridBand* order = bands.Items(0);
  EXPECT_EQ(order->Caption(), "订单");
  EXPECT_EQ(order->FixedKind(), fkLeft);
  EXPECT_EQ(order->Width(), 150);
  EXPECT_EQ(order->HeaderAlignmentHorz, taLeftJustify);
  // "#102030" is stored with its bytes reversed, 0x302010, because TColor keeps red in the low
  // byte and blue in the high one.
  EXPECT_EQ(order->Styles()->Header()->Color(), static_cast<TColor>(0x302010));
  EXPECT_TRUE(order->IsRoot());
  EXPECT_EQ(bands.Items(2)->ParentBand(), bands.Items(1));
  EXPECT_EQ(bands.Items(3)->ParentBand(), bands.Items(1));
  EXPECT_EQ(bands.Items(1)->ChildBandCount(), 2);
  EXPECT_EQ(bands.Items(1)->ChildBands(0), bands.Items(2));
  EXPECT_FALSE(bands.Items(3)->Visible());
  // The roots are order, money and the last band; price and the hidden band sit inside money.
  EXPECT_EQ(bands.RootBandCount(), 3);

  EXPECT_EQ(Column(0)->Position().Band(), order);
  EXPECT_EQ(Column(0)->Position().RowIndex(), 0);
  EXPECT_EQ(Column(1)->Position().Band(), order);
  EXPECT_EQ(Column(1)->Position().RowIndex(), 1);
  EXPECT_EQ(Column(1)->Position().LineCount(), 2);
  EXPECT_EQ(Column(2)->Position().Band(), bands.Items(2));
  // "band": 2 is an index counted from 0, so amount lands in the same band as the column that
  // names "price".
  EXPECT_EQ(Column(3)->Position().Band(), bands.Items(2));
  EXPECT_EQ(Column(3)->Position().RowIndex(), 1);
  EXPECT_EQ(Column(4)->Position().Band(), bands.Items(3));
  // Without "band": the first band that holds no bands.
  EXPECT_EQ(Column(5)->Position().Band(), order);
  // In order, row 0 takes one line and name in row 1 spans two, so 1 + 2 gives 3 lines.
  EXPECT_EQ(order->LineCount(), 3);

  // A band that holds bands takes no columns.
  std::string message = MessageOf<Exception>([&] {
    // Band a holds the unnamed second band, so a column may not be placed in it.
    Apply(R"({"bands": [{"name": "a"}, {"band": "a"}],
                                                "columns": [{"field": "id", "band": "a"}]})");
  });
  // The message names the column by its 1-based place and the band by its name, and says which
  // bands do take columns.
  EXPECT_EQ(message,
            "layout t.json: column 1: \"band\": band \"a\" holds bands; columns go into bands that hold no bands");
}

// One layout sets captions, editors, grouping, summaries, styles and view options; the checks
// below go through each in turn.
TEST_F(LayoutApplyTest, ColumnsEditorsGroupingSummariesAndOptions) {
  // The field "ID" and the summary columns "KEY" and "key" differ from the real names in case
  // only, yet all resolve, so field and column names are matched without regard to case.
  Apply(R"({
    "options": {"header": false, "groupByBox": false, "gridLines": "horizontal", "gridLineColor": "#FF0000",
                "indicator": true, "dataRowHeight": 30, "headerHeight": 25, "groupRowHeight": 22, "leftPos": 40,
                "bandHeaders": false, "groupSummaryLayout": "alignWithColumns", "footerMultiSummaries": true},
    "styles": {"title": {"color": "#1F4E79", "textColor": "#FFFFFF",
                         "font": {"name": "黑体", "size": 12, "bold": true, "underline": true}},
               "odd": {"color": "#EEEEEE"}},
    "viewStyles": {"header": "title", "contentOdd": "odd", "bandHeader": "title"},
    "columns": [
      {"field": "ID", "name": "key", "caption": "编号", "width": 40, "headerAlignment": "center",
       "footerAlignment": "right", "styles": {"header": "title", "footer": "odd"}},
      {"field": "city", "groupIndex": 1, "cellMerging": true, "groupFooters": false},
      {"field": "name", "groupIndex": 0, "visible": false},
      {"field": "price", "editor": {"kind": "currency", "displayFormat": "¥0.00", "alignment": "center"}},
      {"field": "moment", "editor": {"displayFormat": "yyyy/mm/dd"}},
      {"field": "big", "editor": {"kind": "text"}},
      {"caption": "签收人"}],
    "summaries": {
      "footer": [{"column": "price", "kind": "sum", "format": "合计 0.00"}, {"column": "KEY", "kind": "count"}],
      "group": [{"column": "price", "kind": "max"}, {"column": "key", "kind": "average", "position": "footer"}]}})");
  TcxGridDBBandedTableView& view = *form.View;
  ASSERT_EQ(view.ColumnCount(), 7);
  EXPECT_EQ(Column(0)->Caption(), "编号");
  EXPECT_EQ(Column(0)->Width(), 40);
  EXPECT_EQ(Column(0)->HeaderAlignmentHorz, taCenter);
  EXPECT_EQ(Column(0)->FooterAlignmentHorz, taRightJustify);
  // The binding keeps the data set's spelling, "id", not the layout's "ID".
  EXPECT_EQ(form.View->Columns(0)->DataBinding()->FieldName, "id");  // the field's own name
  // Without "caption", a column is captioned with its field name.
  EXPECT_EQ(Column(1)->Caption(), "city");
  EXPECT_TRUE(Column(1)->Options.CellMerging);
  EXPECT_FALSE(Column(1)->Options.GroupFooters);
  EXPECT_FALSE(Column(2)->Visible());
  EXPECT_EQ(Column(6)->Caption(), "签收人");
  // A column with no "field" is bound to nothing and shows only its caption.
  EXPECT_EQ(form.View->Columns(6)->DataBinding()->FieldName, "");

  // Grouping in the order of the group indexes.
  EXPECT_EQ(Column(2)->GroupIndex(), 0);
  // name has groupIndex 0 and city has 1, so name groups first, although city comes before it in
  // "columns".
  EXPECT_EQ(Column(1)->GroupIndex(), 1);
  EXPECT_EQ(view.GroupedColumnCount(), 2);

  // Editors.
  auto* price = dynamic_cast<TcxCurrencyEditProperties*>(Column(3)->Properties());
  ASSERT_NE(price, nullptr);
  // The currency editor keeps the layout's format and alignment.
  EXPECT_EQ(price->DisplayFormat, "¥0.00");
  EXPECT_EQ(price->Alignment.Horz, taCenter);
  auto* moment = dynamic_cast<TcxDateEditProperties*>(Column(4)->Properties());
  ASSERT_NE(moment, nullptr);
  // moment, a date-time, keeps its date editor and only swaps the display format.
  EXPECT_EQ(moment->DisplayFormat, "yyyy/mm/dd");
  // "kind": "text" replaces the spin editor a large integer gets by default.
  EXPECT_STREQ(Column(5)->Properties()->ClassName(), "TcxTextEditProperties");

  // Styles.
  TcxStyle* title = view.Styles()->Header();
  ASSERT_NE(title, nullptr);
  // "#1F4E79" becomes 0x794E1F with its bytes reversed; "#FFFFFF" reads the same either way.
  EXPECT_EQ(title->Color(), static_cast<TColor>(0x794E1F));
  EXPECT_EQ(title->TextColor(), static_cast<TColor>(0xFFFFFF));
  EXPECT_EQ(title->Font().Name, "黑体");
  EXPECT_EQ(title->Font().Size, 12);
  EXPECT_EQ(title->Font().Style, fsBold | fsUnderline);
  // One named style becomes one TcxStyle object, so the band header and column 0's header are the
  // very pointer the view's header holds.
  EXPECT_EQ(view.Styles()->BandHeader(), title);
  EXPECT_EQ(Column(0)->Styles()->Header(), title);
  EXPECT_EQ(Column(0)->Styles()->Footer(), view.Styles()->ContentOdd());
  // Style odd gives only a colour, so colour is the only value it marks as assigned.
  EXPECT_EQ(view.Styles()->ContentOdd()->AssignedValues(), svColor);

  // Options; footer summaries turn the footer on, footer-placed group
  // summaries the group footers.
  EXPECT_FALSE(view.OptionsView.Header);
  EXPECT_FALSE(view.OptionsView.GroupByBox);
  EXPECT_FALSE(view.OptionsView.BandHeaders);
  EXPECT_EQ(view.OptionsView.GridLines, glHorizontal);
  // "#FF0000" becomes 0x0000FF in TColor's byte order.
  EXPECT_EQ(view.OptionsView.GridLineColor, static_cast<TColor>(0x0000FF));
  EXPECT_TRUE(view.OptionsView.Indicator);
  EXPECT_EQ(view.OptionsView.DataRowHeight, 30);
  EXPECT_EQ(view.OptionsView.HeaderHeight, 25);
  EXPECT_EQ(view.OptionsView.GroupRowHeight, 22);
  EXPECT_EQ(view.OptionsView.GroupSummaryLayout, gslAlignWithColumns);
  EXPECT_TRUE(view.OptionsView.FooterMultiSummaries);
  // leftPos ends up on the controller, not in OptionsView.
  EXPECT_EQ(view.Controller()->LeftPos(), 40);
  // The layout never sets "footer", yet the footer is on because of the footer summaries; the
  // average on key placed at the footer turns on the group footers.
  EXPECT_TRUE(view.OptionsView.Footer);
  EXPECT_EQ(view.OptionsView.GroupFooters, gfVisibleWhenExpanded);

  // Summaries, computed over the data.
  TcxDataSummary& summary = view.DataController()->Summary();
  ASSERT_EQ(summary.FooterSummaryItems().Count(), 2);
  EXPECT_EQ(summary.FooterSummaryItems().Items(0)->ItemLink(), Column(3));
  // price over the three rows sums to 1.5 + 2.5 + 3.5 = 7.5, which the format "合计 0.00" prints as
  // "合计 7.50".
  EXPECT_EQ(summary.FooterSummaryTexts(0), "合计 7.50");
  EXPECT_EQ(summary.FooterSummaryItems().Items(1)->Kind, skCount);
  // "KEY" reaches column 0 through that column's name "key", not through its field.
  EXPECT_EQ(summary.FooterSummaryItems().Items(1)->ItemLink(), Column(0));
  const TcxDataSummaryItems& group = summary.DefaultGroupSummaryItems();
  ASSERT_EQ(group.Count(), 2);
  EXPECT_EQ(group.Items(0)->Kind, skMax);
  // A group summary without "position" stays in the group row.
  EXPECT_EQ(group.Items(0)->Position(), spGroup);
  EXPECT_EQ(group.Items(1)->Kind, skAverage);
  EXPECT_EQ(group.Items(1)->Position(), spFooter);
}

TEST_F(LayoutApplyTest, PreviewAndReferenceErrors) {
  // The preview names the hidden memo column by its column name, note, not by its field.
  Apply(R"({"columns": [{"field": "id"}, {"field": "memo", "name": "note", "visible": false}],
            "preview": {"column": "note", "place": "top", "maxLineCount": 2, "autoHeight": false,
                        "leftIndent": 8}})");
  const TcxGridPreview& preview = form.View->Preview();
  EXPECT_TRUE(preview.Visible);
  // Column 1 is that hidden note column.
  EXPECT_EQ(preview.Column(), Column(1));
  EXPECT_EQ(preview.Place, ppTop);
  EXPECT_EQ(preview.MaxLineCount, 2);
  EXPECT_FALSE(preview.AutoHeight);
  EXPECT_EQ(preview.LeftIndent, 8);

  // These errors appear only once the layout meets the data: an unknown field or column, a column
  // name used twice, a group index given twice, and a display format on an editor chosen by the
  // field type.
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {R"({"columns": [{"field": "nope"}]})", "column 1: the data has no field \"nope\""},
      {R"({"columns": [{"field": "id"}], "summaries": {"footer": [{"column": "idd", "kind": "sum"}]}})",
       "footer summary 1: \"column\": there is no column named \"idd\""},
      {R"({"columns": [{"field": "id"}, {"field": "id"}], "summaries": {"group": [{"column": "id", "kind": "sum"}]}})",
       "group summary 1: \"column\": 2 columns are named \"id\"; give them distinct \"name\"s"},
      {R"({"columns": [{"field": "id"}], "preview": {"column": "memo"}})",
       "preview: \"column\": there is no column named \"memo\""},
      // Without "columns" every field is a column named after it.
      {R"({"preview": {"column": "nothing"}})", "preview: \"column\": there is no column named \"nothing\""},
      {R"({"columns": [{"field": "id", "groupIndex": 0}, {"field": "name", "groupIndex": 0}]})",
       "column 2: \"groupIndex\" 0 is given to column 1 too"},
      {R"({"columns": [{"field": "name", "editor": {"displayFormat": "0.0"}}]})",
       "column 1: editor: \"displayFormat\": the column's editor (text, by its field's type) has no display format; "
       "give a \"kind\" that has one"},
  };
  for (const auto& c : cases) {
    std::string message = MessageOf<Exception>([&] { Apply(c.Text); });
    // Each message is compared whole after the file prefix.
    EXPECT_EQ(message, std::string("layout t.json: ") + c.Message) << c.Text;
  }
  // Without "columns" the preview can name any field.
  Apply(R"({"preview": {"column": "memo"}})");
  // Without "columns" every field gets a column in field order, so memo, field 11 counted from 0,
  // is Column(11), on the same view the failed layouts above were applied to.
  EXPECT_EQ(form.View->Preview().Column(), Column(11));
}

// A plain table view takes the same kind of layout; its columns follow the layout's order, not the
// field order.
TEST(LayoutApply, TableViewGetsColumnsWithoutBands) {
  TComponent owner;
  TMemDataSet data(&owner);
  data.FieldDefs().Add("a", ftInteger);
  data.FieldDefs().Add("b", ftString, 5);
  data.CreateDataSet();
  auto* view = new TcxGridDBTableView(&owner);
  TLayout layout = ParseLayout(R"({"view": "table", "columns": [{"field": "b", "width": 80}, {"field": "a"}]})", "t");
  ApplyLayout(layout, "t", *view, data, owner, "data");
  ASSERT_EQ(view->ColumnCount(), 2);
  EXPECT_EQ(view->Columns(0)->DataBinding()->FieldName, "b");
  EXPECT_EQ(view->Columns(0)->Width(), 80);
  // Column 1 is field a, an integer, so its type gives it the spin editor.
  EXPECT_STREQ(view->Columns(1)->Properties()->ClassName(), "TcxSpinEditProperties");
}

// Card layouts set the card options, rows of the data, caption and category kinds, row places and
// styles, all through ApplyCardLayout.
TEST(LayoutApply, CardViewGetsRowsOptionsAndStyles) {
  TComponent owner;
  TMemDataSet data(&owner);
  data.FieldDefs().Add("id", ftInteger);
  data.FieldDefs().Add("name", ftString, 10);
  data.FieldDefs().Add("price", ftCurrency);
  data.CreateDataSet();
  auto* view = new TcxGridDBCardView(&owner);
  // Row "more" is a category row named so that others can refer to it; price names it as its
  // category and sets its own column, line, width and line count.
  TLayout layout = ParseLayout(R"({"view": "card",
      "cardOptions": {"layoutDirection": "vertical", "rowLayout": "vertical", "cardWidth": 150,
                      "captionSeparator": "：", "layerSeparatorWidth": 2, "separatorColor": "#102030",
                      "rowExpanding": false},
      "styles": {"title": {"color": "#FF0000"}},
      "viewStyles": {"captionRow": "title"},
      "rows": [{"field": "id", "kind": "caption"},
               {"name": "more", "caption": "More", "kind": "category", "showData": false, "column": 1},
               {"field": "price", "category": "more", "column": 1, "line": 1, "width": 60, "lineCount": 2,
                "captionAlignment": "right", "styles": {"caption": "title"}},
               {"field": "name", "visible": false}]})",
                               "t");
  app::ApplyCardLayout(layout, "t", *view, data, owner);
  EXPECT_EQ(view->LayoutDirection, ldVertical);
  EXPECT_EQ(view->RowLayout, rlVertical);
  EXPECT_EQ(view->OptionsView.CardWidth, 150);
  EXPECT_EQ(view->OptionsView.CaptionSeparator, "：");
  EXPECT_EQ(view->OptionsView.LayerSeparatorWidth, 2);
  // "#102030" again becomes 0x302010.
  EXPECT_EQ(view->OptionsView.SeparatorColor, static_cast<TColor>(0x302010));
  EXPECT_FALSE(view->OptionsCustomize.RowExpanding);
  EXPECT_NE(view->Styles()->CaptionRow(), nullptr);
  ASSERT_EQ(view->RowCount(), 4);
  TcxGridDBCardViewRow* price = view->Rows(2);
  // Row 0 is the caption row, captioned after its field id.
  EXPECT_EQ(view->Rows(0)->Kind, rkCaption);
  EXPECT_EQ(view->Rows(0)->Caption(), "id");
  EXPECT_FALSE(view->Rows(1)->Options.ShowData);
  EXPECT_EQ(price->DataBinding()->FieldName, "price");
  // "category": "more" finds row 1 by its name.
  EXPECT_EQ(price->CategoryRow(), view->Rows(1));
  EXPECT_EQ(price->Position.ColIndex(), 1);
  EXPECT_EQ(price->Position.RowIndex(), 1);
  EXPECT_EQ(price->Position.Width(), 60);
  EXPECT_EQ(price->Position.LineCount(), 2);
  EXPECT_EQ(price->CaptionAlignmentHorz, taRightJustify);
  // price gets the currency editor from its field type.
  EXPECT_STREQ(price->Properties()->ClassName(), "TcxCurrencyEditProperties");
  // The row's caption style and the view's captionRow both name title, so they share one style
  // object.
  EXPECT_EQ(price->Styles()->Caption(), view->Styles()->CaptionRow());
  EXPECT_FALSE(view->Rows(3)->Visible());

  // Without "rows": one row per field; a field the data lacks is an error.
  app::ApplyCardLayout(ParseLayout(R"({"view": "card"})", "t"), "t", *view, data, owner);
  // Applying again to the same view leaves three rows, not 4 + 3, so a new layout replaces the
  // rows of the old one.
  EXPECT_EQ(view->RowCount(), 3);
  // The row is counted from 1, and the layout name t follows "layout ".
  EXPECT_EQ(MessageOf<Exception>([&] {
              app::ApplyCardLayout(ParseLayout(R"({"view": "card", "rows": [{"field": "nope"}]})", "t"), "t",
                                   *view, data, owner);
            }),
            "layout t: row 1: the data has no field \"nope\"");
}

// The export form loads a detail level's data and links it to the master.
TEST(LayoutApply, ChartViewGetsCategorySeriesAndLooks) {
  testing::TViewForm form;
  // Two text fields and two numeric ones, so the default series can be told apart from the default
  // category.
  form.Define({{"city", ftString, 10}, {"note", ftString, 10}, {"sales", ftFloat}, {"orders", ftInteger}});
  // The chart is bound to the form's data source before its layout is applied.
  auto* chart = new TcxGridDBChartView(&form.Form);
  chart->DataController()->SetDataSource(form.Source);
  // "CITY" reaches the field city despite the case; only the width is given in "size".
  app::ApplyChartLayout(ParseLayout(R"({"view": "chart", "category": "CITY", "diagram": "bar", "title": "销售",
      "legend": "none", "size": {"width": 300}, "series": [{"field": "orders", "caption": "订单"}, {"field": "sales"}]})",
                                    "c.json"),
                        "c.json", *chart, *form.DataSet);
  EXPECT_EQ(chart->Categories()->DataBinding()->FieldName, "city");
  ASSERT_EQ(chart->SeriesCount(), 2);
  // A series shows its "caption", or its field name when none is given.
  EXPECT_EQ(chart->Series(0)->GetDisplayText(), "订单");
  EXPECT_EQ(chart->Series(1)->GetDisplayText(), "sales");
  EXPECT_EQ(chart->DiagramKind, cdkBar);
  EXPECT_EQ(chart->Title.Text, "销售");
  EXPECT_EQ(chart->Legend.Position, clpNone);
  EXPECT_EQ(chart->Width(), 300);
  // With only "width" given, the height stays at 320.
  EXPECT_EQ(chart->Height(), 320);

  // Without "category" and "series": the first field, and every numeric field but it.
  auto* plain = new TcxGridDBChartView(&form.Form);
  plain->DataController()->SetDataSource(form.Source);
  // With no category and no series, the category is the first field, city, and the series are the
  // other numeric fields in field order, sales then orders; note, a text field, is left out.
  app::ApplyChartLayout(ParseLayout(R"({"view": "chart"})", "p.json"), "p.json", *plain, *form.DataSet);
  EXPECT_EQ(plain->Categories()->DataBinding()->FieldName, "city");
  ASSERT_EQ(plain->SeriesCount(), 2);
  EXPECT_EQ(plain->Series(0)->DataBinding()->FieldName, "sales");
  EXPECT_EQ(plain->Series(1)->DataBinding()->FieldName, "orders");
  // The default diagram is columns.
  EXPECT_EQ(plain->DiagramKind, cdkColumn);

  // A field the data lacks is reported for a series and for the category, each message naming the
  // layout b.json.
  auto* bad = new TcxGridDBChartView(&form.Form);
  EXPECT_EQ(MessageOf<Exception>([&] {
              app::ApplyChartLayout(ParseLayout(R"({"view": "chart", "series": [{"field": "profit"}]})", "b.json"),
                                    "b.json", *bad, *form.DataSet);
            }),
            "layout b.json: series 1: \"field\": the data has no field \"profit\"");
  EXPECT_EQ(MessageOf<Exception>([&] {
              app::ApplyChartLayout(ParseLayout(R"({"view": "chart", "category": "town"})", "b.json"), "b.json",
                                    *bad, *form.DataSet);
            }),
            "layout b.json: \"category\": the data has no field \"town\"");
}

// Builds two export forms, one from the demo database with a query as its detail and one from CSV
// files with a CSV detail, and checks the detail level, its view, the key link and the messages of
// bad detail parts.
TEST(ExportForm, DetailLevelFromTheSameDatabaseOrACsvBesideTheLayout) {
  TScratchDir dir;
  // Order 1 has two lines, order 2 has one and order 3 has none; the CSV master's detail counts
  // below follow from this.
  dir.Write("lines.csv", "order_id,line,qty\n1,1,5\n1,2,7\n2,1,3\n");
  dir.Write("db.json", R"({"columns": [{"field": "id"}, {"field": "customer"}],
      "detail": {"query": "select id as line_order, qty from orders where id <= 3", "masterKey": "id",
                 "detailKey": "line_order", "layout": {"view": "table"}}})");
  // The keys carry stray spaces, yet the CSV form still links its levels, so these spaces do not
  // stop the key lookup.
  dir.Write("csv.json", R"({"detail": {"csv": "lines.csv", "masterKey": " id ", "detailKey": "order_id ",
      "caption": "明细"}})");
  // Five orders; the detail query keeps only those whose id is at most 3, hence three detail
  // records.
  app::CreateDemoDatabase(dir.File("shop.db"), 5);

  TExportOptions fromDb;
  fromDb.Database = dir.File("shop.db");
  fromDb.Table = "orders";
  fromDb.Layout = dir.File("db.json");
  TLayout dbLayout = app::ReadLayoutFile(fromDb.Layout);
  app::TExportForm dbForm(fromDb, &dbLayout, {});
  ASSERT_NE(dbForm.DetailView(), nullptr);
  EXPECT_NE(dynamic_cast<TcxGridDBTableView*>(dbForm.DetailView()), nullptr);
  // The detail level is the first child of the grid's first level and shows the form's DetailView.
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
  // One detail level gives each master record one detail view; index 1 is the second record.
  ASSERT_EQ(master->DetailGridViewCount(1), 1);
  EXPECT_EQ(master->DetailGridViews(1, 0)->DataController()->RecordCount(), 1);
  EXPECT_EQ(master->DetailGridViews(4, 0)->DataController()->RecordCount(), 0);

  TExportOptions fromCsv;
  dir.Write("orders.csv", "id,customer\n1,甲\n2,乙\n3,丙\n");
  fromCsv.Csv = dir.File("orders.csv");
  fromCsv.Layout = dir.File("csv.json");
  TLayout csvLayout = app::ReadLayoutFile(fromCsv.Layout);
  app::TExportForm csvForm(fromCsv, &csvLayout, {});
  // Without a detail "layout" the default banded view is used, its band taking the CSV file name
  // without ".csv", as the master's band takes "orders".
  auto* banded = dynamic_cast<TcxGridBandedTableView*>(csvForm.DetailView());
  ASSERT_NE(banded, nullptr);  // the default view of the detail data
  EXPECT_EQ(banded->Bands()->Items(0)->Caption(), "lines");
  EXPECT_EQ(csvForm.Grid()->Levels()->Items(0)->Items(0)->Caption, "明细");
  EXPECT_EQ(dynamic_cast<TcxGridBandedTableView*>(csvForm.View())->Bands()->Items(0)->Caption(), "orders");
  TcxCustomDataController* csvMaster = csvForm.View()->DataController();
  // Record 0 matches the two lines of order 1; record 2 matches none, since lines.csv has no line
  // for order 3.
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
