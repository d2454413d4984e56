// The table view exporter: the view footer with multi-summaries, previews,
// cell merging, the choice of records by selection, native values and the
// grid mode of data-bound views.
#include "ViewExportSupport.h"
#include "gridpack/DBTableView.h"
#include "platform/data/DBFields.h"
#include "platform/data/MemDataSet.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/TextMetrics.h"

namespace kv::testing {
namespace {

using TableViewRows = ViewExportTest;

// Name and Amount (calc editor), three records 1, 2, 3.
class TableViewFooter : public ViewExportTest {
 protected:
  // The summaries are added in the order Sum, Min, Max, Count, so Min is footer summary item 1,
  // and a test below sets a format on it by that index. The three Amount summaries of 1, 2 and 3.5
  // give a sum of 6.5, a min of 1 and a max of 3.5.
  void SetUp() override {
    ViewExportTest::SetUp();
    Name = AddColumn("Name");
    Amount = AddColumn("Amount");
    Amount->SetPropertiesClass<TcxCalcEditProperties>();
    AddRow({Variant("a"), Variant(1.0)});
    AddRow({Variant("b"), Variant(2.0)});
    AddRow({Variant("c"), Variant(3.5)});
    View->OptionsView.Footer = true;
    AddFooterSummary(Amount, skSum);
    AddFooterSummary(Amount, skMin);
    AddFooterSummary(Amount, skMax);
    // The count summary carries a format with a 0 in it. With three records the footer text shows
    // 3 in that place.
    AddFooterSummary(Name, skCount, "共0条");
  }
  TcxGridColumn* Name = nullptr;
  TcxGridColumn* Amount = nullptr;
};

// With multi-summaries, each summary of a column takes its own footer row. Amount's three
// summaries fill rows 4 to 6, while Name's single count fills row 4 and leaves row 5 empty.
TEST_F(TableViewFooter, MultiSummariesStackOnePerBaseRow) {
  View->OptionsView.FooterMultiSummaries = true;
  TRecordingProvider& p = *Export();
  // Header, three records, then the footer of three base rows.
  ASSERT_EQ(p.RowCount, 7);
  // No row is given an explicit height, so the three footer rows keep the default height.
  EXPECT_TRUE(p.RowHeights.empty());
  EXPECT_EQ(p.Text(1, 4), "6.5");
  EXPECT_EQ(p.Text(1, 5), "1");
  EXPECT_EQ(p.Text(1, 6), "3.5");
  EXPECT_EQ(p.Text(0, 4), "共3条");
  EXPECT_EQ(p.Text(0, 5), "");
  // Footer cells: footer colours, all four borders in the look-and-feel
  // footer colour.
  const TcxExportCellStyle& cell = p.StyleOf(1, 5);
  // Cells are addressed as (column, row). Row 5 is the Min cell, and it takes the button-face
  // background.
  EXPECT_EQ(cell.BrushBkColor, GetSysColor(COLOR_BTNFACE));
  for (int side = 0; side < 4; ++side) {
    // An IsDefault of 0 marks each side's border as set explicitly rather than left to the target.
    EXPECT_EQ(cell.CellBorders[side].IsDefault, 0);
    EXPECT_EQ(cell.CellBorders[side].Color, GetSysColor(COLOR_BTNSHADOW));
  }
}

// Without multi-summaries the footer is one row, making 5 rows with the header and three records.
// Only the first summary of each column is written: Name's count and Amount's sum, with Min and
// Max dropped.
TEST_F(TableViewFooter, WithoutMultiSummariesOnlyTheFirstOfAColumnIsWritten) {
  TRecordingProvider& p = *Export();
  ASSERT_EQ(p.RowCount, 5);
  EXPECT_EQ(p.RowTexts(4), (std::vector<std::string>{"共3条", "6.5"}));
}

TEST_F(TableViewFooter, Office11LookDrawsFooterCellsInItsOwnColour) {
  // Under the Office 2003 look the top border of a footer cell takes that look's footer border
  // colour. The colour is compared after ColorToRGB.
  Grid->LookAndFeel.Kind = lfOffice11;
  TRecordingProvider& p = *Export();
  EXPECT_EQ(p.StyleOf(1, 4).CellBorders[cxBorderTop].Color, ColorToRGB(cxOffice11FooterBorderColor));
}

TEST_F(TableViewFooter, NativeValuesPutTheNumberNotTheText) {
  // The arguments are expand, save-all and native. With native on, cells carry typed variants
  // instead of display texts.
  TRecordingProvider& p = *Export(true, true, /*ANative=*/true);
  const Variant& sum = p.Value(1, 4);
  // On failure the message names the variant type that was written.
  EXPECT_TRUE(sum.IsFloatKind()) << VarTypeName(sum.VarType());
  EXPECT_DOUBLE_EQ(sum.AsDouble(), 6.5);
  // A count with a format keeps its value; its text is not written.
  const Variant& count = p.Value(0, 4);
  // The count's formatted text is not written; its value stays the integer 3.
  EXPECT_FALSE(count.IsTextKind());
  EXPECT_EQ(count.AsInteger(), 3);
}

TEST_F(TableViewFooter, DisplayFormatsOfCellsAndSummariesGoToATargetThatTakesThem) {
  auto* calc = dynamic_cast<TcxCalcEditProperties*>(Amount->GetProperties());
  ASSERT_NE(calc, nullptr);
  calc->DisplayFormat = "0.00";
  // The guard resets the static flag on every exit, including an early return from an ASSERT, so
  // later tests see a provider that does not take display formats.
  struct TRestore {
    ~TRestore() { TRecordingProvider::TakesDisplayFormats() = false; }
  } restore;
  TRecordingProvider::TakesDisplayFormats() = true;
  View->OptionsView.FooterMultiSummaries = true;
  // Item 1 is the Min summary, given by the order in SetUp.
  View->DataController()->Summary().FooterSummaryItems().Items(1)->Format = "min 0.0";
  TRecordingProvider& p = *Export(true, true, /*ANative=*/true);
  // Records: the column's format; text cells none.
  for (int r = 1; r <= 3; ++r) {
    // Each expected string carries the "F:" prefix under which the recording provider stores a
    // display format.
    EXPECT_EQ(p.DisplayFormat(1, r), "F:0.00") << "row " << r;
    EXPECT_EQ(p.DisplayFormat(0, r), "") << "row " << r;
  }
  // Footer: the summary's own format where it has one, else the column's.
  EXPECT_EQ(p.DisplayFormat(1, 4), "F:0.00");
  EXPECT_EQ(p.DisplayFormat(1, 5), "F:min 0.0");
  // Name has no display format, so this cell carries only the count summary's own format.
  EXPECT_EQ(p.DisplayFormat(0, 4), "F:\xE5\x85\xB1" "0\xE6\x9D\xA1");

  // Display texts instead of native values: nothing to format.
  TRecordingProvider::Kept().clear();
  TRecordingProvider& texts = *Export();
  EXPECT_EQ(texts.DisplayFormat(1, 1), "");
  EXPECT_EQ(texts.DisplayFormat(1, 4), "");
}

// Notes is hidden as a column but feeds the preview, and each record is followed by a preview row
// spanning the visible data columns. With auto height, the short note gets one text line plus 6
// pixels. The long note wraps past three lines, so MaxLineCount caps it at 3 * 19 = 57.
TEST_F(TableViewRows, PreviewWithAutoHeightIsAtMostMaxLineCountBaseRows) {
  AddColumn("A", 60);
  AddColumn("B", 60);
  TcxGridColumn* notes = AddColumn("Notes");
  notes->SetVisible(false);
  AddRow({Variant("a1"), Variant("b1"), Variant("short")});
  AddRow({Variant("a2"), Variant("b2"), Variant("one two three four five six seven eight nine ten eleven twelve")});
  View->Preview().Visible = true;
  View->Preview().SetColumn(notes);
  View->Preview().AutoHeight = true;
  View->Preview().MaxLineCount = 3;
  TRecordingProvider& p = *Export();
  // Header, record, its preview, record, its preview.
  ASSERT_EQ(p.RowCount, 5);
  const int line = TextHeight(DefaultFont());
  EXPECT_EQ(p.RowHeights, (std::map<int, int>{{2, line + 6}, {4, 3 * 19}}));
  EXPECT_EQ(p.Text(0, 2), "short");
  const TRecordedMerge* preview = p.MergeAt(0, 2);
  ASSERT_NE(preview, nullptr);
  // The span of 2 covers the two visible columns, A and B.
  EXPECT_EQ(preview->ColSpan, 2) << "a preview spans the data width";
  EXPECT_EQ(p.Text(0, 4).substr(0, 7), "one two");
}

// With ppTop the preview row comes before its record. Without auto height, the row is MaxLineCount
// lines high: 2 * 19 = 38.
TEST_F(TableViewRows, PreviewOnTopComesBeforeTheCells) {
  AddColumn("A", 60);
  TcxGridColumn* notes = AddColumn("Notes");
  notes->SetVisible(false);
  AddRow({Variant("a1"), Variant("note")});
  View->Preview().Visible = true;
  View->Preview().SetColumn(notes);
  View->Preview().Place = ppTop;
  View->Preview().AutoHeight = false;
  View->Preview().MaxLineCount = 2;
  TRecordingProvider& p = *Export();
  ASSERT_EQ(p.RowCount, 3);
  EXPECT_EQ(p.Text(0, 1), "note");
  EXPECT_EQ(p.Text(0, 2), "a1");
  EXPECT_EQ(p.RowHeights, (std::map<int, int>{{1, 38}}));
}

// Only adjacent equal values merge. Rows 1 and 2 ("A", "A") join with a row span of 2, and row 2's
// text is left empty. Row 4's "A" stays apart because row 3's "B" sits between them.
TEST_F(TableViewRows, CellMergingJoinsEqualNeighbours) {
  TcxGridColumn* a = AddColumn("A");
  AddColumn("B");
  a->Options.CellMerging = true;
  AddRow({Variant("A"), Variant("1")});
  AddRow({Variant("A"), Variant("2")});
  AddRow({Variant("B"), Variant("3")});
  AddRow({Variant("A"), Variant("4")});
  TRecordingProvider& p = *Export();
  ASSERT_EQ(p.RowCount, 5);
  const TRecordedMerge* merged = p.MergeAt(0, 1);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->RowSpan, 2);
  EXPECT_EQ(merged->ColSpan, 1);
  EXPECT_EQ(p.Text(0, 1), "A");
  EXPECT_EQ(p.Text(0, 2), "");
  EXPECT_EQ(p.Text(0, 3), "B");
  EXPECT_EQ(p.Text(0, 4), "A");
  EXPECT_EQ(p.MergeAt(0, 3), nullptr);
  EXPECT_EQ(p.Merges.size(), 1u) << "column B does not merge";
}

// The event compares only the first character, so "x1" and "x2" count as equal. The merged cell
// shows the first record's text.
TEST_F(TableViewRows, CellMergingAsksTheColumnsEvents) {
  TcxGridColumn* a = AddColumn("A");
  a->Options.CellMerging = true;
  a->OnCompareValuesForCellMerging = [](TcxGridColumn*, TcxCustomEditProperties*, const Variant& A,
                                        TcxCustomEditProperties*, const Variant& B, bool& AAreEqual) {
    AAreEqual = A.AsString().substr(0, 1) == B.AsString().substr(0, 1);
  };
  AddRow({Variant("x1")});
  AddRow({Variant("x2")});
  AddRow({Variant("y1")});
  TRecordingProvider& p = *Export();
  const TRecordedMerge* merged = p.MergeAt(0, 1);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->RowSpan, 2);
  EXPECT_EQ(p.Text(0, 1), "x1");
}

// With save-all off and rows 1 and 3 selected, the header and those two records are written.
TEST_F(TableViewRows, SaveAllFalseExportsOnlyTheSelectedRecords) {
  AddColumn("A");
  for (const char* v : {"r0", "r1", "r2", "r3"}) AddRow({Variant(v)});
  Data()->MultiSelect = true;
  Data()->ChangeRowSelection(1, true);
  Data()->ChangeRowSelection(3, true);
  TRecordingProvider& p = *Export(true, /*ASaveAll=*/false);
  ASSERT_EQ(p.RowCount, 3);
  EXPECT_EQ(p.Text(0, 1), "r1");
  EXPECT_EQ(p.Text(0, 2), "r3");
}

// With no selection, save-all off still writes all three records plus the header.
TEST_F(TableViewRows, SaveAllFalseWithoutSelectionExportsEverything) {
  AddColumn("A");
  for (const char* v : {"r0", "r1", "r2"}) AddRow({Variant(v)});
  TRecordingProvider& p = *Export(true, /*ASaveAll=*/false);
  EXPECT_EQ(p.RowCount, 4);
}

// Column G is hidden and used for grouping, so the data is grouped by its values x and y. After
// FullCollapse, row 0 is the collapsed group row for x.
TEST_F(TableViewRows, SelectedGroupRowIsExpandedAndItsSelectedChildrenFollow) {
  TcxGridColumn* g = AddColumn("G");
  AddColumn("A");
  AddRow({Variant("x"), Variant("a0")});
  AddRow({Variant("x"), Variant("a1")});
  AddRow({Variant("y"), Variant("a2")});
  g->SetVisible(false);
  g->SetGroupIndex(0);
  Data()->MultiSelect = true;
  Data()->FullCollapse();
  Data()->ChangeRowSelection(0, true);  // group x, collapsed
  TRecordingProvider& p = *Export(/*AExpand=*/true, /*ASaveAll=*/false);
  // Only the group row is selected: it is exported and expanded, its
  // unselected children are not exported.
  ASSERT_EQ(p.RowCount, 2);
  EXPECT_EQ(p.Text(1, 1), "G : x");
  EXPECT_EQ(p.Text(0, 1), "-");
  // The expansion done for the export stays on the view afterwards.
  EXPECT_TRUE(View->ViewData()->Records(0)->Expanded());
}

// Each column's editor decides the native type. Currency gives varCurrency, date gives varDate,
// and spin gives varInteger. The mask column gives a float, and the column without an editor class
// keeps its display text.
TEST_F(TableViewRows, NativeValuesFollowTheEditors) {
  TcxGridColumn* money = AddColumn("Money");
  money->SetPropertiesClass<TcxCurrencyEditProperties>();
  TcxGridColumn* date = AddColumn("Date");
  date->SetPropertiesClass<TcxDateEditProperties>();
  TcxGridColumn* mask = AddColumn("Mask");
  mask->SetPropertiesClass<TcxMaskEditProperties>();
  AddColumn("Text");
  TcxGridColumn* spin = AddColumn("Spin");
  spin->SetPropertiesClass<TcxSpinEditProperties>();
  AddRow({Variant(12.5), Variant::DateTime(45000.0), Variant::Currency(25000), Variant(7.25), Variant(3)});
  TRecordingProvider& p = *Export(true, true, /*ANative=*/true);
  EXPECT_EQ(p.Value(0, 1).VarType(), varCurrency);
  // A currency value is held scaled by 10,000: 12.5 becomes 125000, and the raw 25000 below reads
  // back as 2.5.
  EXPECT_EQ(p.Value(0, 1).RawInt(), 125000);
  EXPECT_EQ(p.Value(1, 1).VarType(), varDate);
  // A currency value in a column that is no currency item becomes a float.
  EXPECT_EQ(p.Value(2, 1).VarType(), varDouble);
  EXPECT_DOUBLE_EQ(p.Value(2, 1).AsDouble(), 2.5);
  EXPECT_EQ(p.Value(3, 1).VarType(), varString) << "text editors keep their text";
  EXPECT_EQ(p.Value(4, 1).VarType(), varInteger);

  TRecordingProvider::Kept().clear();
  // With native off, every cell is written as its text.
  TRecordingProvider& q = *Export(true, true, /*ANative=*/false);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(q.Value(c, 1).VarType(), varString) << c;
}

TEST_F(TableViewRows, CurrencyItemWithMaskEditorCarriesCurrency) {
  TcxGridColumn* money = AddColumn("Money");
  money->SetPropertiesClass<TcxMaskEditProperties>();
  // Setting a currency value type makes the item a currency item, so the mask editor's value is
  // written as varCurrency. The plain mask column keeps its float.
  money->DataBinding()->SetValueTypeClass(TcxCurrencyValueType::Instance());
  TcxGridColumn* plain = AddColumn("Plain");
  plain->SetPropertiesClass<TcxMaskEditProperties>();
  AddRow({Variant(3.25), Variant(3.25)});
  TRecordingProvider& p = *Export(true, true, true);
  EXPECT_EQ(p.Value(0, 1).VarType(), varCurrency);
  EXPECT_EQ(p.Value(1, 1).VarType(), varDouble) << "unchanged";
}

TEST_F(TableViewRows, PicturesGoToProvidersThatTakeThem) {
  TcxGridColumn* image = AddColumn("Image");
  image->SetPropertiesClass<TcxImageProperties>();
  TBitmap bitmap(3, 2);
  bitmap.Fill(RGB(10, 20, 30));
  AddRow({Variant(bitmap.SaveToBytes())});
  AddRow({Variant::Null()});
  AddRow({Variant("not a picture")});
  // The cache-kind provider accepts pictures and records each as its size and format. A null value
  // and a non-picture value leave their cells empty.
  TRecordingProvider& pages = *Export(true, true, false, kRecordingCacheKind);
  EXPECT_EQ(pages.Text(0, 1), "<picture 3 x 2 .bmp>");
  EXPECT_EQ(pages.Value(0, 2).VarType(), varEmpty) << "an image item without a picture leaves its cell empty";
  EXPECT_EQ(pages.Value(0, 3).VarType(), varEmpty);
  // A provider without pictures gets the editor's text, which is empty.
  TRecordingProvider::Kept().clear();
  // The plain recording kind takes no pictures, so it gets the image editor's text, which is an
  // empty string.
  TRecordingProvider& book = *Export(true, true, false, kRecordingKind);
  EXPECT_EQ(book.Value(0, 1).VarType(), varString);
  EXPECT_EQ(book.Text(0, 1), "");
}

// A data-bound view in grid mode: only a window of the dataset is loaded.
TEST_F(TableViewRows, GridModeIsSwitchedOffForTheExportAndRestoredAfter) {
  // The view is bound to seven records with a grid-mode buffer of 2, positioned at record 5.
  // Before the export, only 2 records are loaded.
  auto* data = new TMemDataSet(Form.get());
  data->FieldDefs().Add("ID", ftInteger);
  data->FieldDefs().Add("NAME", ftString, 20);
  data->CreateDataSet();
  for (int i = 1; i <= 7; ++i) {
    data->Append();
    data->FieldByName("ID")->SetAsInteger(i);
    data->FieldByName("NAME")->SetAsString("n" + std::to_string(i));
    data->Post();
  }
  auto* source = new TDataSource(Form.get());
  source->SetDataSet(data);
  auto* view = new TcxGridDBTableView(Form.get());
  Grid->Levels()->Items(0)->SetGridView(view);
  view->DataController()->SetDataSource(source);
  view->CreateColumn()->DataBinding()->FieldName = "ID";
  view->CreateColumn()->DataBinding()->FieldName = "NAME";
  view->DataController()->DataModeController()->SetGridModeBufferCount(2);
  data->SetRecNo(5);
  view->DataController()->DataModeController()->SetGridMode(true);
  ASSERT_EQ(view->DataController()->RecordCount(), 2);

  TRecordingProvider& p = *Export();
  // The export turns grid mode off so that all seven records plus the header are written.
  ASSERT_EQ(p.RowCount, 8) << "header and all seven records";
  EXPECT_EQ(p.Text(1, 1), "n1");
  EXPECT_EQ(p.Text(1, 7), "n7");
  // Afterwards grid mode, the 2-record window and the current record 5 are all restored.
  EXPECT_TRUE(view->DataController()->DataModeController()->GridMode());
  EXPECT_EQ(view->DataController()->RecordCount(), 2);
  EXPECT_EQ(data->RecNo(), 5);
  // The update lock count returns to 0, so every update lock taken during the export was released.
  EXPECT_EQ(Grid->UpdateLockCount(), 0);
}

}  // namespace
}  // namespace kv::testing
