// The totals command: guards, the two count items, the numeric columns'
// formats and summaries chosen by caption, alignments, and the footer texts
// the view then shows.
#include <gtest/gtest.h>

#include <functional>

#include "commands/GridTotals.h"
#include "gridpack/DBTableView.h"
#include "gridpack/DataSummary.h"
#include "platform/data/DBFields.h"
#include "support/ViewFixture.h"

namespace kv {
namespace {

using testing::TViewForm;

// A descendant of the banded view: not exactly the class the command wants.
class TDerivedBandedView : public TcxGridDBBandedTableView {
 public:
  using TcxGridDBBandedTableView::TcxGridDBBandedTableView;
};

// A new view of class T on AForm's data with AForm's columns (bound to the
// same fields) and one host footer summary, as a host would have built it.
template <class T>
T* MoveInto(TViewForm& AForm) {
  auto* view = new T(&AForm.Form);
  view->DataController()->SetDataSource(AForm.Source);
  for (int i = 0; i < AForm.View->ColumnCount(); ++i) {
    auto* column = view->CreateColumn();
    DBDataBindingOf(column)->FieldName = DBDataBindingOf(AForm.View->Columns(i))->FieldName;
  }
  view->DataController()->Summary().FooterSummaryItems().Add(view->Columns(0), spFooter, skMax);
  return view;
}

// A column from index 2 on: its field type and caption, and what the command
// makes of it.
struct TTotalsCase {
  TFieldType Type;
  const char* Caption;
  const char* DisplayFormat;  // nullptr: the field is not numeric-formatted
  int Kind;                   // -1: no summary item
};

const TTotalsCase kCases[] = {
    {ftInteger, "数量", "#,##0", skSum},
    {ftLargeint, "总数", "#,##0", skSum},
    {ftFloat, "金额", "#,##0.00", skSum},
    {ftCurrency, "金额折扣", "#,##0.00", -1},
    {ftBCD, "价格", "#,##0.00", skSum},     // the keyword at the very start
    {ftFloat, "单价", "#,##0.00", -1},      // formatted, no summary
    {ftFloat, "价格单价", "#,##0.00", skSum},  // only the first occurrence counts
    {ftFloat, "毛利率", "#,##0.00", skAverage},
    {ftInteger, "率", "#,##0", skSum},
    {ftFloat, "率价", "#,##0.00", -1},      // excluded before the rate test
    {ftInteger, "行序号", "#,##0", -1},
    {ftInteger, "序号", "#,##0", skSum},
    {ftInteger, "总记录", "#,##0", -1},
    {ftSmallint, "数量二", nullptr, -1},
    {ftWord, "数量三", nullptr, -1},
    {ftAutoInc, "数量四", nullptr, -1},
    {ftFMTBcd, "数量五", nullptr, -1},
    {ftString, "备注", nullptr, -1},
};

class GridTotalsTest : public ::testing::Test {
 protected:
  // Columns 0 and 1 are a text and a date; then one column per case.
  void Build() {
    form.DataSet->FieldDefs().Add("NAME", ftString, 10);
    form.DataSet->FieldDefs().Add("DAY", ftDate);
    for (size_t i = 0; i < std::size(kCases); ++i) {
      int size = kCases[i].Type == ftString ? 10 : kCases[i].Type == ftBCD || kCases[i].Type == ftFMTBcd ? 2 : 0;
      form.DataSet->FieldDefs().Add("F" + std::to_string(i), kCases[i].Type, size);
    }
    form.DataSet->CreateDataSet();
    for (int r = 1; r <= 3; ++r) {
      form.DataSet->Append();
      form.DataSet->Fields(0)->SetAsString("row" + std::to_string(r));
      for (size_t i = 0; i < std::size(kCases); ++i) {
        TField* f = form.DataSet->Fields(static_cast<int>(i) + 2);
        if (kCases[i].Type != ftAutoInc) f->SetAsString(std::to_string(r * 1000 + static_cast<int>(i)));
      }
      form.DataSet->Post();
    }
    form.BindAllFields();
    form.View->Columns(0)->SetCaption("名称");
    form.View->Columns(1)->SetCaption("日期");
    for (size_t i = 0; i < std::size(kCases); ++i) form.View->Columns(static_cast<int>(i) + 2)->SetCaption(kCases[i].Caption);
  }
  TcxDataSummaryItems& Footer() { return form.View->DataController()->Summary().FooterSummaryItems(); }
  TcxGridDBTableSummaryItem* FooterItem(int AIndex) {
    return static_cast<TcxGridDBTableSummaryItem*>(Footer().Items(AIndex));
  }
  TViewForm form;
};

TEST_F(GridTotalsTest, SummariesFormatsAndAlignmentsByTypeAndCaption) {
  Build();
  // The host's own summaries go; hidden first columns still get their counts.
  Footer().Add(form.View->Columns(3), spFooter, skMax);
  form.View->Columns(0)->SetVisible(false);
  form.View->Columns(1)->SetVisible(false);
  for (int run = 0; run < 2; ++run) {
    GridSetTotals(form.Grid);
    EXPECT_TRUE(form.View->OptionsView.Footer);
    ASSERT_GE(Footer().Count(), 2);
    EXPECT_EQ(FooterItem(0)->Column(), form.View->Columns(0));
    EXPECT_EQ(FooterItem(0)->Kind, skCount);
    EXPECT_EQ(FooterItem(0)->DisplayText, "合计");
    EXPECT_EQ(FooterItem(0)->Format, "合计");
    EXPECT_EQ(FooterItem(1)->Column(), form.View->Columns(1));
    EXPECT_EQ(FooterItem(1)->Kind, skCount);
    EXPECT_EQ(FooterItem(1)->Format, "");
    EXPECT_EQ(FooterItem(1)->FieldName, "");

    int next = 2;
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const TTotalsCase& c = kCases[i];
      TcxGridDBBandedColumn* column = form.View->Columns(static_cast<int>(i) + 2);
      auto* numeric = dynamic_cast<TNumericField*>(column->DataBinding()->Field());
      EXPECT_EQ(numeric ? numeric->DisplayFormat : std::string(), c.DisplayFormat ? c.DisplayFormat : "") << c.Caption;
      if (c.Kind < 0) continue;
      ASSERT_LT(next, Footer().Count()) << c.Caption;
      TcxGridDBTableSummaryItem* item = FooterItem(next++);
      EXPECT_EQ(item->Column(), column) << c.Caption;
      EXPECT_EQ(item->Kind, c.Kind) << c.Caption;
      EXPECT_EQ(item->FieldName, column->DataBinding()->FieldName);
    }
    EXPECT_EQ(next, Footer().Count());
    for (int i = 0; i < form.View->ColumnCount(); ++i) {
      EXPECT_EQ(form.View->Columns(i)->HeaderAlignmentHorz, taCenter);
      EXPECT_EQ(form.View->Columns(i)->FooterAlignmentHorz, taCenter);
    }
  }
  // What the footer shows: the label, the count, sums in the field's format.
  const TcxDataSummary& summary = form.View->DataController()->Summary();
  EXPECT_EQ(summary.FooterSummaryTexts(0), "合计");
  EXPECT_EQ(summary.FooterSummaryTexts(1), "0");  // the date column holds no values
  EXPECT_EQ(summary.FooterSummaryTexts(2), "6,000");   // 数量: 1000+2000+3000
  EXPECT_EQ(summary.FooterSummaryTexts(4), "6,006.00");  // 金额: 1002+2002+3002
}

TEST_F(GridTotalsTest, UnboundColumnsAreSkipped) {
  Build();
  form.AddColumn("")->SetCaption("数量");
  form.AddColumn("NOSUCH")->SetCaption("数量");
  EXPECT_NO_THROW(GridSetTotals(form.Grid));
  int items = Footer().Count();
  for (int i = 0; i < items; ++i) EXPECT_LT(FooterItem(i)->Column()->Index(), form.View->ColumnCount() - 2);
  EXPECT_EQ(form.View->Columns(form.View->ColumnCount() - 1)->HeaderAlignmentHorz, taCenter);
}

TEST(GridTotals, GuardsAndColumnCounts) {
  // Two columns: the two counts and nothing else.
  {
    TViewForm form;
    form.Define({{"QTY", ftInteger}, {"AMOUNT", ftFloat}});
    form.BindAllFields();
    GridSetTotals(form.Grid);
    EXPECT_EQ(form.View->DataController()->Summary().FooterSummaryItems().Count(), 2);
  }
  // One column, a closed dataset, no data source, a data source without a
  // dataset, and the banded view of the level replaced by a view of another
  // class (a descendant of the banded view, or a table view) holding the
  // same columns and summary: untouched, the host's summary kept, no footer.
  struct TGuardCase {
    const char* Name;
    std::function<void(TViewForm&)> Apply;
  };
  const TGuardCase states[] = {
      {"one column", [](TViewForm& f) { f.View->DeleteColumn(1); }},
      {"closed dataset", [](TViewForm& f) { f.DataSet->Close(); }},
      {"no data source", [](TViewForm& f) { f.View->DataController()->SetDataSource(nullptr); }},
      {"data source without dataset", [](TViewForm& f) { f.Source->SetDataSet(nullptr); }},
      {"descendant of the banded view",
       [](TViewForm& f) { f.Grid->Levels()->Items(0)->SetGridView(MoveInto<TDerivedBandedView>(f)); }},
      {"table view", [](TViewForm& f) { f.Grid->Levels()->Items(0)->SetGridView(MoveInto<TcxGridDBTableView>(f)); }},
  };
  for (const TGuardCase& state : states) {
    SCOPED_TRACE(state.Name);
    TViewForm form;
    form.Define({{"QTY", ftInteger}, {"AMOUNT", ftFloat}});
    form.BindAllFields();
    auto& footer = form.View->DataController()->Summary().FooterSummaryItems();
    footer.Add(form.View->Columns(0), spFooter, skMax);
    state.Apply(form);
    GridSetTotals(form.Grid);
    auto* active = dynamic_cast<TcxGridTableView*>(form.Grid->Levels()->Items(0)->GridView());
    ASSERT_NE(active, nullptr);
    EXPECT_FALSE(active->OptionsView.Footer);
    EXPECT_EQ(active->DataController()->Summary().FooterSummaryItems().Count(), 1);
    EXPECT_EQ(active->Columns(0)->HeaderAlignmentHorz, taLeftJustify);
  }
  GridSetTotals(nullptr);
}

TEST(GridTotals, CaptionKeywordCountsOnlyAfterTheFirstCharacter) {
  EXPECT_FALSE(CaptionHasKeyword("价格", "价"));
  EXPECT_TRUE(CaptionHasKeyword("单价", "价"));
  EXPECT_FALSE(CaptionHasKeyword("价格单价", "价"));
  EXPECT_FALSE(CaptionHasKeyword("数量", "价"));
  EXPECT_TRUE(CaptionHasKeyword(" 折扣", "折扣"));  // no trimming
  EXPECT_FALSE(CaptionHasKeyword("", "率"));
}

}  // namespace
}  // namespace kv
