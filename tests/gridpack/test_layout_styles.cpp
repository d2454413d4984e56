// The layout object of a table view, predicted from the documented text
// metrics; style slots with their indexes, style sheets, repositories, the
// chains that give a part's parameters, and copies of views keeping them.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "gridpack/TableViewInfo.h"
#include "platform/graphics/TextMetrics.h"

namespace kv {
namespace {

using testing::TTableForm;

// Returns a font with only the size and style set; the styles below use it so that text heights,
// and the row and header heights derived from them, change in known ways.
TFont FontOf(int ASize, TFontStyles AStyle = 0) {
  TFont font;
  font.Size = ASize;
  font.Style = AStyle;
  return font;
}

// Gives columns A, B and C fixed widths of 100, 50 and 70 so that header rectangles can be
// predicted exactly. The group-by box is turned off, so the headers start at y = 0.
class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    f.Define({{"A", ftString, 10}, {"B", ftInteger}, {"C", ftFloat}});
    f.Column("A")->SetWidth(100);
    f.Column("B")->SetWidth(50);
    f.Column("C")->SetWidth(70);
    f.Column("B")->SetCaption("数量");
    f.Column("B")->HeaderAlignmentHorz = taCenter;
    f.View->OptionsView.GroupByBox = false;
  }
  TTableForm f;
};

// With default fonts the headers lie side by side from x = 0 (A 0–100, B 100–150, C 150–220), so
// DataWidth is the sum of the widths, 220.
TEST_F(Layout, DefaultFontsGiveNineteenPixelRows) {
  TcxGridTableViewInfo* info = f.View->ViewInfo();
  const TcxGridHeaderViewInfo& header = info->HeaderViewInfo();
  ASSERT_EQ(header.Count(), 3);
  EXPECT_TRUE(header.Visible());
  EXPECT_EQ(header.Items(0).Bounds(), (TRect{0, 0, 100, 19}));
  EXPECT_EQ(header.Items(1).Bounds(), (TRect{100, 0, 150, 19}));
  EXPECT_EQ(header.Items(2).Bounds(), (TRect{150, 0, 220, 19}));
  EXPECT_EQ(header.Items(1).Text(), "数量");
  EXPECT_EQ(header.Items(1).AlignmentHorz(), taCenter);
  EXPECT_EQ(header.Items(1).Column(), f.Column("B"));
  EXPECT_EQ(header.Items(0).Params().Color, clBtnFace);
  EXPECT_EQ(info->DataWidth(), 220);
  EXPECT_EQ(info->LevelIndent(), 20);
  EXPECT_EQ(info->DataRowHeight(), 19);
  EXPECT_EQ(info->GroupRowHeight(), 21);
  EXPECT_EQ(info->FooterHeight(), 23);
  EXPECT_EQ(info->Bounds(), (TRect{0, 0, 800, 600}));
  // ViewInfo hands back the same object each time and lays it out again, so a pointer kept from an
  // earlier call stays valid but shows the newest layout.
  EXPECT_EQ(f.View->ViewInfo(), info);  // the same object, laid out again
}

// A is hidden, so B is the first visible column and takes the one group level of indent; C keeps
// its header even though it is grouped, which leaves two headers.
TEST_F(Layout, GroupingIndicatorScrollingFontsAndHiddenParts) {
  f.View->OptionsView.GroupByBox = true;
  f.View->OptionsView.Indicator = true;
  f.View->OptionsView.IndicatorWidth = 15;
  f.View->Controller()->SetLeftPos(30);
  f.Column("C")->SetGroupIndex(0);
  f.Column("A")->SetVisible(false);
  TcxStyle header(&f.Form);
  header.SetFont(FontOf(12, fsBold));  // text height 20
  f.View->Styles()->SetValues(TcxGridTableViewStyles::vsHeader, &header);
  TcxStyle content(&f.Form);
  content.SetFont(FontOf(10));  // text height 16
  f.Column("B")->Styles()->SetContent(&content);

  TcxGridTableViewInfo* info = f.View->ViewInfo();
  // 15 + 4 + 12 = 31 pixels, which is also the top of every header below the box.
  const int box = 15 + 4 + 12;  // group-by box in the default font
  // The indicator moves the headers right by 15 and scrolling to 30 moves them left, so the first
  // header starts at x = -15, outside the client area.
  const int left = 15 - 30;     // indicator, minus the scroll position
  const int first = 50 + 20;    // B with one group level of indent
  EXPECT_EQ(info->GroupByBoxHeight(), box);
  EXPECT_EQ(info->FirstItemAdditionalWidth(), 20);
  const TcxGridHeaderViewInfo& headers = info->HeaderViewInfo();
  ASSERT_EQ(headers.Count(), 2);
  // A header height of 24 is the bold 12-point text height of 20 plus 4; B spans -15 to 55 and C
  // spans 55 to 125.
  EXPECT_EQ(headers.Items(0).Bounds(), (TRect{left, box, left + first, box + 24}));
  EXPECT_EQ(headers.Items(1).Bounds(), (TRect{left + first, box, left + first + 70, box + 24}));
  EXPECT_EQ(info->DataWidth(), first + 70);
  // B's content font has a text height of 16, and 16 + 4 gives the row height of 20.
  EXPECT_EQ(info->DataRowHeight(), 20);  // B's content font
  // Fixed heights win; hidden headers keep their rectangles.
  f.View->OptionsView.HeaderHeight = 30;
  f.View->OptionsView.DataRowHeight = 25;
  f.View->OptionsView.Header = false;
  // The changed options only take effect in a fresh ViewInfo call, which is why the result is read
  // again here.
  info = f.View->ViewInfo();
  EXPECT_FALSE(info->HeaderViewInfo().Visible());
  // Hiding the header row leaves the rectangles computed with the fixed height of 30 in place, so
  // code that reads header bounds still gets them.
  EXPECT_EQ(info->HeaderViewInfo().Items(0).Bounds().Height(), 30);
  EXPECT_EQ(info->DataRowHeight(), 25);
  // A layout object laid out elsewhere (as for a detail view).
  std::unique_ptr<TcxCustomGridTableViewInfo> other = f.View->CreateViewInfo();
  other->Calculate(5, TRect{10, 20, 300, 400});
  EXPECT_EQ(other->FirstRecordIndex(), 5);
  auto* table = static_cast<TcxGridTableViewInfo*>(other.get());
  EXPECT_EQ(table->HeaderViewInfo().Items(0).Bounds().Left, 10 + 15 - 30);
  EXPECT_EQ(table->HeaderViewInfo().Items(0).Bounds().Top, 20 + box);
}

// Three summaries sit on C and one on B. By default the footer stays one line high (23) however
// many items a column has.
TEST_F(Layout, FooterLinesWithMultiSummaries) {
  TcxDataSummaryItems& footer = f.View->DataController()->Summary().FooterSummaryItems();
  footer.Add(f.Column("C"), spFooter, skSum);
  footer.Add(f.Column("C"), spFooter, skMin);
  footer.Add(f.Column("C"), spFooter, skMax);
  footer.Add(f.Column("B"), spFooter, skCount);
  EXPECT_EQ(f.View->ViewInfo()->FooterHeight(), 23);
  f.View->OptionsView.FooterMultiSummaries = true;
  EXPECT_TRUE(f.View->IsFooterMultiSummaries());
  // With multi summaries, the line count follows the column with the most items, C with 3: 3 × 19
  // + 4 = 61.
  EXPECT_EQ(f.View->ViewInfo()->FooterHeight(), 3 * 19 + 4);
}

// The slot numbers are fixed, so code may pass a raw index such as 15 instead of vsHeader.
TEST(Styles, SlotIndexesSheetsAndRepositories) {
  EXPECT_EQ(TcxGridTableViewStyles::vsBackground, 0);
  EXPECT_EQ(TcxGridTableViewStyles::vsContent, 1);
  EXPECT_EQ(TcxGridTableViewStyles::vsFooter, 9);
  EXPECT_EQ(TcxGridTableViewStyles::vsHeader, 15);
  EXPECT_EQ(TcxGridTableViewStyles::vsPreview, 18);

  TComponent form;
  auto* repository = new TcxStyleRepository(&form);
  TcxStyle* header = repository->CreateItem();
  TcxStyle* sheetContent = repository->CreateItem();
  // Styles made by the repository are owned by the repository's owner, the form, not by the
  // repository.
  EXPECT_EQ(header->Owner(), &form);
  EXPECT_EQ(repository->Count(), 2);
  auto* sheet = new TcxGridTableViewStyleSheet(&form);
  sheet->Styles()->SetValues(TcxGridTableViewStyles::vsContent, sheetContent);
  auto* view = new TcxGridTableView(&form);
  TcxGridTableViewStyles* styles = view->Styles();
  styles->SetValues(15, header);
  EXPECT_EQ(styles->Header(), header);
  EXPECT_EQ(styles->GetStyle(1), nullptr);
  styles->SetStyleSheet(sheet);
  // GetStyle falls back to the style sheet when a slot is empty, while Values reports only what
  // was set directly on the view.
  EXPECT_EQ(styles->GetStyle(1), sheetContent);  // from the sheet
  EXPECT_EQ(styles->Values(1), nullptr);         // not assigned
  // A second view sharing the header style sees a change of its bitmap.
  auto* second = new TcxGridTableView(&form);
  second->Styles()->SetValues(15, header);
  // Both views point at one style object, so a change made through either is seen by the other;
  // resizing the bitmap marks svBitmap as assigned.
  header->Bitmap()->SetSize(2, 2);
  EXPECT_TRUE(second->Styles()->Header()->AssignedValues() & svBitmap);
  // Freeing styles and sheets clears what refers to them.
  delete header;
  EXPECT_EQ(styles->Header(), nullptr);
  EXPECT_EQ(second->Styles()->Header(), nullptr);
  EXPECT_EQ(repository->Count(), 1);
  delete sheet;
  EXPECT_EQ(styles->StyleSheet(), nullptr);
  EXPECT_EQ(styles->GetStyle(1), nullptr);
  delete repository;  // frees the styles it made
  // The deleted header and sheet are gone, and the repository took its remaining style with it,
  // which leaves the two views.
  EXPECT_EQ(form.ComponentCount(), 2);
}

TEST(Styles, ChainsGiveEachValueFromTheFirstStyleThatHasIt) {
  TTableForm f;
  f.Define({{"A", ftString, 10}, {"B", ftInteger}});
  f.AddRow({"x", "1"});
  f.AddRow({"y", "2"});
  TcxGridTableViewStyles* styles = f.View->Styles();
  // With no styles set, content falls back to the window colours and the grid's own font object
  // (the same pointer, not a copy).
  TcxViewParams p;
  styles->GetContentParams(nullptr, nullptr, p);
  EXPECT_EQ(p.Color, clWindow);
  EXPECT_EQ(p.TextColor, clWindowText);
  EXPECT_EQ(p.Font, &f.Grid->Font);
  EXPECT_EQ(p.Bitmap, nullptr);
  styles->GetViewParams(TcxGridTableViewStyles::vsFooter, nullptr, nullptr, p);
  EXPECT_EQ(p.Color, clBtnFace);
  styles->GetPreviewParams(nullptr, nullptr, p);
  EXPECT_EQ(p.TextColor, clBlue);

  // Each style sets different values, so each expectation shows which source supplied each value.
  TcxStyle content(&f.Form), odd(&f.Form), column(&f.Form), event(&f.Form);
  content.SetColor(clYellow);
  content.SetTextColor(clRed);
  odd.SetColor(clSilver);
  column.SetFont(FontOf(14));
  event.SetTextColor(clGreen);
  styles->SetValues(TcxGridTableViewStyles::vsContent, &content);
  styles->SetValues(TcxGridTableViewStyles::vsContentOdd, &odd);
  f.Column("B")->Styles()->SetContent(&column);
  styles->OnGetContentStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord* ARecord, TcxCustomGridTableItem*,
                                  TcxStyle*& AStyle) {
    if (ARecord && ARecord->Index() == 0) AStyle = &event;
  };
  TcxGridViewData* data = f.View->ViewData();
  // For record 0 the event's style wins the text colour, the column's style supplies only the
  // font, and the colour falls through to the view's content slot.
  styles->GetContentParams(data->Records(0), f.Column("B"), p);
  EXPECT_EQ(p.Color, clYellow);     // record 0 is even: no odd colour
  EXPECT_EQ(p.TextColor, clGreen);  // the event's
  EXPECT_EQ(p.Font->Size, 14);      // the column's
  // Record 1 is odd, so the odd style's silver colour applies. Column A has no style of its own
  // and record 1 gets no event style, so the red text comes from the content slot and the font
  // from the grid.
  styles->GetContentParams(data->Records(1), f.Column("A"), p);
  EXPECT_EQ(p.Color, clSilver);
  EXPECT_EQ(p.TextColor, clRed);
  EXPECT_EQ(p.Font, &f.Grid->Font);

  // Header: the column's event before the column's slot before the view's.
  TcxStyle viewHeader(&f.Form), columnHeader(&f.Form);
  viewHeader.SetColor(clNavy);
  viewHeader.SetTextColor(clWhite);
  columnHeader.SetColor(clMaroon);
  styles->SetValues(TcxGridTableViewStyles::vsHeader, &viewHeader);
  f.Column("A")->Styles()->SetHeader(&columnHeader);
  styles->GetHeaderParams(f.Column("A"), p);
  // The column's header style gives the colour; it sets no text colour, so white comes from the
  // view's header slot.
  EXPECT_EQ(p.Color, clMaroon);
  EXPECT_EQ(p.TextColor, clWhite);
  styles->GetHeaderParams(f.Column("B"), p);
  EXPECT_EQ(p.Color, clNavy);
  // Group footers: a sorted summary takes the sorted-summary style first.
  TcxStyle sorted(&f.Form);
  sorted.SetColor(clAqua);
  styles->SetValues(TcxGridTableViewStyles::vsGroupFooterSortedSummary, &sorted);
  TcxDataSummaryItem* item = f.View->DataController()->Summary().DefaultGroupSummaryItems().Add();
  item->Sorted = true;
  auto* row = dynamic_cast<TcxCustomGridRow*>(data->Records(0));
  // A real row at footer level 0 with a Sorted item takes the sorted-summary slot.
  styles->GetFooterCellParams(row, f.Column("A"), 0, item, p);
  EXPECT_EQ(p.Color, clAqua);
  // A null row and level -1 mean the view's own footer, which ignores that slot and keeps the
  // default button face.
  styles->GetFooterCellParams(nullptr, f.Column("A"), -1, item, p);  // the view footer
  EXPECT_EQ(p.Color, clBtnFace);
}

TEST(Styles, CopiesOfAViewKeepItsSettings) {
  TTableForm f;
  f.Define({{"A", ftString, 10}, {"B", ftInteger}});
  TcxStyle style(&f.Form);
  style.SetColor(clLime);
  f.View->Styles()->SetValues(TcxGridTableViewStyles::vsFooter, &style);
  f.View->OptionsView.Footer = true;
  f.View->OptionsView.GridLines = glHorizontal;
  f.View->Preview().Visible = true;
  f.View->Preview().SetColumn(f.Column("A"));
  f.Column("B")->Options.CellMerging = true;
  f.Column("B")->FooterAlignmentHorz = taRightJustify;
  f.Column("A")->SetWidth(123);
  // CreateClone returns the base view type, so it is cast back to the DB table view to reach its
  // options and columns.
  std::unique_ptr<TcxCustomGridView> clone = f.View->CreateClone();
  auto* copy = dynamic_cast<TcxGridDBTableView*>(clone.get());
  ASSERT_NE(copy, nullptr);
  // The copy points at the same style object rather than holding a duplicate.
  EXPECT_EQ(copy->Styles()->Footer(), &style);
  EXPECT_TRUE(copy->OptionsView.Footer);
  EXPECT_EQ(copy->OptionsView.GridLines, glHorizontal);
  // The preview column is mapped to the copy's own first column, not left pointing at the
  // original's.
  EXPECT_EQ(copy->Preview().Column(), copy->Columns(0));
  EXPECT_TRUE(copy->Columns(1)->Options.CellMerging);
  EXPECT_EQ(copy->Columns(1)->FooterAlignmentHorz, taRightJustify);
  EXPECT_EQ(copy->Columns(0)->Width(), 123);
  EXPECT_EQ(copy->Columns(0)->DataBinding()->FieldName, "A");
  // The copy stays bound to the same data source as the original.
  EXPECT_EQ(copy->DataController()->DataSource(), f.Source);
}

}  // namespace
}  // namespace kv
