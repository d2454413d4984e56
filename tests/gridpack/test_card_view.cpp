// Card views of the grid pack: the auto-width distribution, the row layout
// (layers, order, hidden rows of collapsed categories), the layout object's
// card metrics, data-bound rows and copies of a card view.
#include <gtest/gtest.h>

#include <numeric>

#include "gridpack/AutoWidthObject.h"
#include "gridpack/CardView.h"
#include "gridpack/CardViewInfo.h"
#include "gridpack/CardViewRowLayout.h"
#include "gridpack/DBCardView.h"
#include "platform/system/Components.h"

namespace kv {
namespace {

std::vector<int> Distribute(int AAvailable, std::vector<int> AWidths) {
  TcxAutoWidthObject widths(AAvailable);
  for (int w : AWidths) widths.AddItem(w);
  widths.Calculate();
  std::vector<int> result;
  for (int i = 0; i < widths.Count(); ++i) result.push_back(widths.Items(i).AutoWidth);
  return result;
}

TEST(AutoWidthObject, FixedWidthsStayWhileAutomaticOnesFillTheRest) {
  struct TCase {
    int Available;
    std::vector<int> Widths, Expected;
  } cases[] = {
      {194, {0, 60}, {134, 60}},          // the automatic row takes the rest
      {100, {0, 0, 30}, {35, 35, 30}},    // automatic rows share it
      {50, {0, 60}, {13, 37}},            // too narrow: 20 : 60 scaled to 50, halves rounded up
      {200, {50, 50}, {100, 100}},        // all fixed: all grow
      {101, {50, 50, 50}, {34, 33, 34}},  // shares rounded, the sum exact
      {0, {0, 10}, {0, 0}},
  };
  for (const TCase& c : cases) {
    const std::vector<int> got = Distribute(c.Available, c.Widths);
    EXPECT_EQ(got, c.Expected) << c.Available;
    EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0), c.Available) << c.Available;
  }
}

class CardViewLayout : public ::testing::Test {
 protected:
  TcxGridCardViewRow* Row(const std::string& ACaption, int ACol, int ALine) {
    TcxGridCardViewRow* row = View.CreateRow();
    row->SetCaption(ACaption);
    row->Position.SetColIndex(ACol);
    row->Position.SetRowIndex(ALine);
    return row;
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> captions;
    for (TcxGridCardViewRow* row : View.RowLayoutController()->VisibleRows()) captions.push_back(row->Caption());
    return captions;
  }
  TcxGridCardView View;
};

TEST_F(CardViewLayout, RowsFormLayersByLineOrByColumn) {
  Row("c", 0, 7);
  Row("b", 3, 2);
  Row("a", 1, 2);
  TcxGridCardViewRowLayoutController& layout = *View.RowLayoutController();
  // rlHorizontal: lines are layers, rows left to right inside.
  EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(layout.LineIndex(View.Rows(1)), 0);
  EXPECT_EQ(layout.ColumnIndex(View.Rows(1)), 1);
  EXPECT_EQ(layout.LayerCount(), 2);
  EXPECT_FALSE(layout.IsOneRowPerLayer());
  // rlVertical: columns are layers, rows top to bottom inside.
  View.RowLayout = rlVertical;
  EXPECT_EQ(Order(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(layout.ColumnIndex(View.Rows(1)), 2);
  EXPECT_EQ(layout.LineIndex(View.Rows(1)), 0);
  EXPECT_TRUE(layout.IsOneRowPerLayer());
}

TEST_F(CardViewLayout, NewRowsTakeALineEachAndCollapsedCategoriesHideTheirRows) {
  TcxGridCardViewRow* name = View.CreateRow();
  TcxGridCardViewRow* category = View.CreateRow();
  TcxGridCardViewRow* price = View.CreateRow();
  category->Kind = rkCategory;
  price->SetCategoryRow(category);
  EXPECT_EQ(price->Position.RowIndex(), 2);
  EXPECT_TRUE(View.RowLayoutController()->IsOneRowPerLayer());
  category->SetExpanded(false);
  EXPECT_FALSE(View.RowLayoutController()->IsRowShown(price));
  EXPECT_EQ(View.RowLayoutController()->LineIndex(price), -1);
  // Without row expanding a category cannot be collapsed.
  View.OptionsCustomize.RowExpanding = false;
  EXPECT_TRUE(View.RowLayoutController()->IsRowShown(price));
  // A category row that stops being one, or is freed, leaves its rows.
  category->Kind = rkData;
  EXPECT_EQ(price->CategoryRow(), nullptr);
  category->Kind = rkCategory;
  View.DeleteRow(category->Index());
  EXPECT_EQ(price->CategoryRow(), nullptr);
  price->SetCategoryRow(price);
  EXPECT_EQ(price->CategoryRow(), nullptr);
  (void)name;
}

TEST_F(CardViewLayout, TheLayoutObjectReportsCardMetrics) {
  Row("a", 0, 0);
  Row("b", 1, 0)->Position.SetLineCount(2);
  Row("c", 0, 1);
  std::unique_ptr<TcxCustomGridTableViewInfo> info = View.CreateViewInfo();
  info->Calculate(0, {0, 0, 650, 300});
  auto& cards = static_cast<TcxGridCardViewViewInfo&>(*info);
  EXPECT_EQ(cards.ExpandButtonWidth(), 11);
  // Line 0 is as high as b's two lines, line 1 one line; the border twice.
  EXPECT_EQ(cards.CardHeight(), 38 + 19 + 6);
  EXPECT_EQ(cards.CardHeightWithSpacing(), 63 + 14);
  View.OptionsView.LayerSeparatorWidth = 4;
  View.LayoutDirection = ldVertical;
  info->Calculate(0, {0, 0, 650, 300});
  EXPECT_EQ(cards.CardHeightWithSpacing(), 67 + 16);
  EXPECT_EQ(cards.CardWidth(), 200);
  View.OptionsView.CardAutoWidth = true;
  info->Calculate(0, {0, 0, 650, 300});
  EXPECT_EQ(cards.CardWidth(), 216);
}

TEST(DBCardView, RowsBindFieldsAndCopiesKeepOptionsAndCategories) {
  TComponent form;
  auto* view = new TcxGridDBCardView(&form);
  TcxGridDBCardViewRow* category = view->CreateRow();
  category->Kind = rkCategory;
  TcxGridDBCardViewRow* price = view->CreateRow();
  price->DataBinding()->FieldName = "unit_price";
  price->SetCategoryRow(category);
  price->Position.SetWidth(80);
  view->OptionsView.CaptionSeparator = "：";
  view->RowLayout = rlVertical;
  EXPECT_EQ(view->GetRowByFieldName("UNIT_PRICE"), price);
  EXPECT_EQ(view->GetRowByFieldName("other"), nullptr);

  std::unique_ptr<TcxCustomGridView> clone = view->CreateClone();
  auto* copy = dynamic_cast<TcxGridDBCardView*>(clone.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->RowCount(), 2);
  EXPECT_EQ(copy->Rows(1)->DataBinding()->FieldName, "unit_price");
  EXPECT_EQ(copy->Rows(1)->CategoryRow(), copy->Rows(0));
  EXPECT_EQ(copy->Rows(1)->Position.Width(), 80);
  EXPECT_EQ(copy->OptionsView.CaptionSeparator, "：");
  EXPECT_EQ(copy->RowLayout, rlVertical);
}

}  // namespace
}  // namespace kv
