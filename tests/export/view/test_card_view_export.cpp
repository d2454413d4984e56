// The card view exporter: cards in columns (or rows) of cards with separator
// strips after every full column, automatic card widths, caption widths per
// layer, category rows with their separators and indents, rows without
// captions, layer separators in both row layouts, and parts that have no
// room.  Pixel positions are read back from the recorded column widths and
// row heights.  Figures with the default font: a one-line row is 19 pixels
// high, so a card of one row is 19 + 2 * 3 = 25 high.
#include "ViewExportSupport.h"
#include "export/CardViewExport.h"
#include "gridpack/CardView.h"
#include "gridpack/DBCardView.h"
#include "platform/graphics/TextMetrics.h"

namespace kv::testing {
namespace {

class CardViewExport : public ViewExportTest {
 protected:
  void SetUp() override {
    ViewExportTest::SetUp();
    Cards = new TcxGridCardView(Form.get());
    Grid->Levels()->Items(0)->SetGridView(Cards);
  }

  TcxGridCardViewRow* AddCardRow(const std::string& ACaption, TcxGridCardViewRowKind AKind = rkData) {
    TcxGridCardViewRow* row = Cards->CreateRow();
    row->SetCaption(ACaption);
    row->Kind = AKind;
    return row;
  }
  // Appends a record with one value per row, in row order.
  TcxGridDataController* CardData() const { return static_cast<TcxGridDataController*>(Cards->DataController()); }
  void AddCard(const std::vector<Variant>& AValues) {
    int record = CardData()->AppendRecord();
    for (size_t i = 0; i < AValues.size(); ++i)
      CardData()->SetValue(record, Cards->Rows(static_cast<int>(i)), AValues[i]);
  }
  TcxStyle* ColorStyle(TColor AColor) {
    auto* style = new TcxStyle(Form.get());
    style->SetColor(AColor);
    return style;
  }

  // Where things lie on the sheet, in pixels.
  struct TCellAt {
    int Col = -1, Row = -1;
  };
  static TCellAt Find(TRecordingProvider& AProvider, const std::string& AText) {
    for (int c = 0; c < AProvider.ColCount; ++c)
      for (int r = 0; r < AProvider.RowCount; ++r)
        if (AProvider.Text(c, r) == AText) return {c, r};
    ADD_FAILURE() << "no cell holds \"" << AText << "\"";
    return {};
  }
  static int X(TRecordingProvider& AProvider, int ACol) {
    int x = 0;
    for (int c = 0; c < ACol; ++c) x += AProvider.ColumnWidths.at(c);
    return x;
  }
  static int Y(TRecordingProvider& AProvider, int ARow) {
    int y = 0;
    for (int r = 0; r < ARow; ++r) y += AProvider.RowHeights.count(r) ? AProvider.RowHeights.at(r) : 19;
    return y;
  }
  // The column that starts at pixel AX; -1 when none does.
  static int ColumnAt(TRecordingProvider& AProvider, int AX) {
    for (int c = 0; c < AProvider.ColCount; ++c)
      if (X(AProvider, c) == AX) return c;
    return -1;
  }
  static int RowAt(TRecordingProvider& AProvider, int AY) {
    for (int r = 0; r < AProvider.RowCount; ++r)
      if (Y(AProvider, r) == AY) return r;
    return -1;
  }
  // The pixel rectangle of the merged area (or single cell) at a cell.
  static TRect AreaAt(TRecordingProvider& AProvider, TCellAt ACell) {
    const TRecordedMerge* merge = AProvider.MergeAt(ACell.Col, ACell.Row);
    int colSpan = merge ? merge->ColSpan : 1, rowSpan = merge ? merge->RowSpan : 1;
    return {X(AProvider, ACell.Col), Y(AProvider, ACell.Row), X(AProvider, ACell.Col + colSpan),
            Y(AProvider, ACell.Row + rowSpan)};
  }
  static uint32_t Fill(TRecordingProvider& AProvider, int ACol, int ARow) {
    return AProvider.StyleOf(ACol, ARow).BrushBkColor;
  }

  TcxGridCardView* Cards = nullptr;
};

TEST_F(CardViewExport, IsChosenForCardViewsAndTheirDataBoundKind) {
  EXPECT_STREQ(ExporterClassFor(Cards)->ClassName, "TcxGridCardViewExport");
  TcxGridDBCardView dbCards;
  EXPECT_STREQ(ExporterClassFor(&dbCards)->ClassName, "TcxGridCardViewExport");
}

TEST_F(CardViewExport, CardsRunDownInColumnsWithAStripAfterEveryFullColumn) {
  AddCardRow("Name")->Options.ShowCaption = false;
  Cards->OptionsView.SeparatorColor = clRed;
  // A card is 25 pixels high, 39 with its spacing: two fit in 80 pixels.
  Grid->Height = 80;
  struct TCase {
    int Cards, Strips;
  } cases[] = {{10, 5}, {9, 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cards);
    CardData()->SetRecordCount(0);
    for (int i = 0; i < c.Cards; ++i) AddCard({Variant("card " + std::to_string(i))});
    TRecordingProvider::Kept().clear();
    TRecordingProvider& p = *Export();
    for (int i = 0; i < c.Cards; ++i) {
      // Column i / 2 of cards, 216 pixels apart; inside the 3-pixel border.
      TRect area = AreaAt(p, Find(p, "card " + std::to_string(i)));
      EXPECT_EQ(area,
                (TRect{7 + (i / 2) * 216 + 3, 7 + (i % 2) * 39 + 3, 7 + (i / 2) * 216 + 197, 7 + (i % 2) * 39 + 22}))
          << "card " << i;
    }
    int strips = 0;
    for (int k = 0; k < 6; ++k) {
      const int col = ColumnAt(p, 7 + k * 216 + 207);
      if (col < 0 || p.ColumnWidths.at(col) != 2) continue;
      ++strips;
      // The strip runs from the second row of the sheet to the last.
      EXPECT_NE(Fill(p, col, 0), ResolveExportColor(clRed));
      for (int r = 1; r < p.RowCount; ++r) EXPECT_EQ(Fill(p, col, r), ResolveExportColor(clRed)) << k << "," << r;
    }
    EXPECT_EQ(strips, c.Strips);
    // A 7-pixel margin after the last card (or strip).
    EXPECT_EQ(p.ColumnWidths.at(p.ColCount - 1), 7);
    EXPECT_EQ(X(p, p.ColCount), c.Cards == 10 ? 7 + 4 * 216 + 209 + 7 : 7 + 4 * 216 + 200 + 7);
  }
}

TEST_F(CardViewExport, AutoWidthCardsShareTheClientWidth) {
  AddCardRow("Name")->Options.ShowCaption = false;
  for (int i = 0; i < 4; ++i) AddCard({Variant("c" + std::to_string(i))});
  Cards->OptionsView.CardAutoWidth = true;
  Grid->Width = 650;
  // ldHorizontal: 216 + 16 per card, three fit; 650 / 3 = 216 wide.
  TRecordingProvider& p = *Export();
  EXPECT_EQ(AreaAt(p, Find(p, "c0")).Width(), 216 - 6);

  // ldVertical cards run across: three in a row of cards, the fourth below.
  TRecordingProvider::Kept().clear();
  Cards->LayoutDirection = ldVertical;
  TRecordingProvider& q = *Export();
  const TRect c0 = AreaAt(q, Find(q, "c0")), c2 = AreaAt(q, Find(q, "c2")), c3 = AreaAt(q, Find(q, "c3"));
  EXPECT_EQ(c0.Width(), 216 - 6);  // ColumnSpacing 14 without the strip: 650 div 214 = 3
  EXPECT_EQ(c2.Top, c0.Top);
  EXPECT_EQ(c3.Left, c0.Left);
  EXPECT_EQ(c3.Top, c0.Bottom + 3 + 7 + 2 + 7 + 3);  // border, indent, strip, indent, border
}

TEST_F(CardViewExport, AutomaticCaptionWidthsFollowTheWidestCaptionOfALayer) {
  Cards->RowLayout = rlVertical;
  AddCardRow("Name");
  AddCardRow("Address");
  AddCard({Variant("Ann"), Variant("1 Road")});
  AddCard({Variant("Bob"), Variant("2 Lane")});
  TRecordingProvider& p = *Export();
  const int caption = TextWidth(DefaultFont(), "Address:") + 8;
  for (const char* text : {"Name:", "Address:"}) {
    const TRect area = AreaAt(p, Find(p, text));
    EXPECT_EQ(area.Left, 7 + 3) << text;
    EXPECT_EQ(area.Width(), caption) << text;
  }
  // The values start after the caption and reach the card's border.
  for (const char* text : {"Ann", "1 Road", "Bob", "2 Lane"}) {
    const TRect area = AreaAt(p, Find(p, text));
    EXPECT_EQ(area.Left, 7 + 3 + caption) << text;
    EXPECT_EQ(area.Right, 7 + 197) << text;
  }
  EXPECT_EQ(AreaAt(p, Find(p, "1 Road")).Top, AreaAt(p, Find(p, "Ann")).Bottom);

  // A fixed caption width is used as it is; a caption as wide as its row
  // leaves the value out rather than writing a broken area.
  TRecordingProvider::Kept().clear();
  Cards->OptionsView.CaptionWidth = 60;
  TRecordingProvider& q = *Export();
  EXPECT_EQ(AreaAt(q, Find(q, "Address:")).Width(), 60);
  TRecordingProvider::Kept().clear();
  Cards->OptionsView.CaptionWidth = 500;
  TRecordingProvider& r = *Export();
  EXPECT_EQ(AreaAt(r, Find(r, "Address:")).Width(), 194);
  for (int c = 0; c < r.ColCount; ++c)
    for (int row = 0; row < r.RowCount; ++row) EXPECT_NE(r.Text(c, row), "Ann");
}

TEST_F(CardViewExport, CategoryRowsGetTheirSeparatorAndIndentTheirRows) {
  TcxGridCardViewRow* name = AddCardRow("Name");
  TcxGridCardViewRow* details = AddCardRow("Details", rkCategory);
  details->Options.ShowData = false;
  TcxGridCardViewRow* price = AddCardRow("Price");
  price->SetCategoryRow(details);
  TcxGridCardViewRow* note = AddCardRow("Note");
  note->SetCategoryRow(details);
  note->Options.ShowCaption = false;
  (void)name;
  AddCard({Variant("Tea"), Variant(), Variant("12"), Variant("green")});
  Cards->Styles()->SetValues(TcxGridCardViewStyles::vsCategorySeparator, ColorStyle(clRed));
  Cards->Styles()->SetValues(TcxGridCardViewStyles::vsCategoryRow, ColorStyle(clGreen));
  Cards->OptionsCustomize.RowExpanding = false;  // no expand button: the rows are indented by CategoryIndent

  TRecordingProvider& p = *Export();
  // The category row begins the second layer: a 2-pixel strip in the
  // category separator colour across the card over the top of its 19
  // pixels, then its caption in the other 17 (the row grows by the layer
  // separator width, 0 here).
  const TRect caption = AreaAt(p, Find(p, "Details"));
  EXPECT_EQ(caption.Top, 7 + 3 + 19 + 2);
  EXPECT_EQ(caption.Height(), 17);
  EXPECT_EQ(caption.Left, 7 + 3);
  EXPECT_EQ(caption.Right, 7 + 197) << "a category row without data: its caption spans the row";
  const int strip = RowAt(p, 7 + 3 + 19);
  ASSERT_GE(strip, 0);
  EXPECT_EQ(p.RowHeights.at(strip), 2);
  for (int x : {7 + 3, 100, 7 + 196}) {
    int col = 0;
    while (X(p, col + 1) <= x) ++col;
    EXPECT_EQ(Fill(p, col, strip), ResolveExportColor(clRed)) << x;
  }
  // Its rows are indented by 17 pixels in the category row's colour; the
  // caption widths of the first rows of all layers include the indent.
  const TRect priceCaption = AreaAt(p, Find(p, "Price:"));
  EXPECT_EQ(priceCaption.Left, 7 + 3 + 17);
  const int indentCol = ColumnAt(p, 7 + 3);
  EXPECT_EQ(Fill(p, indentCol, RowAt(p, priceCaption.Top)), ResolveExportColor(clGreen));
  const int captionWidth = std::max(TextWidth(DefaultFont(), "Name:") + 8, 17 + TextWidth(DefaultFont(), "Price:") + 8);
  EXPECT_EQ(AreaAt(p, Find(p, "Tea")).Left, 7 + 3 + captionWidth);
  EXPECT_EQ(AreaAt(p, Find(p, "12")).Left, 7 + 3 + captionWidth);
  // A row without its caption takes its data from after the indent.
  EXPECT_EQ(AreaAt(p, Find(p, "green")).Left, 7 + 3 + 17);
  // Nothing of a row without a caption shows its caption.
  for (int c = 0; c < p.ColCount; ++c)
    for (int r = 0; r < p.RowCount; ++r) EXPECT_NE(p.Text(c, r), "Note:");

  // With the expand button the indent is the button's 11 pixels + 4; a
  // collapsed category hides its rows.
  TRecordingProvider::Kept().clear();
  Cards->OptionsCustomize.RowExpanding = true;
  details->SetExpanded(false);
  TRecordingProvider& q = *Export();
  EXPECT_EQ(AreaAt(q, Find(q, "Details")).Left, 7 + 3 + 15);
  for (int c = 0; c < q.ColCount; ++c)
    for (int r = 0; r < q.RowCount; ++r) EXPECT_TRUE(q.Text(c, r) != "12" && q.Text(c, r) != "green");
}

TEST_F(CardViewExport, ACategoryRowWithASeparatorGrowsByTheLayerSeparatorWidth) {
  // Name, then the category row Details, then Price in it: one row per
  // layer, so no layer separators are drawn whatever their width; the
  // category row still grows by that width, and its strip covers its top.
  AddCardRow("Name");
  TcxGridCardViewRow* details = AddCardRow("Details", rkCategory);
  details->Options.ShowData = false;
  TcxGridCardViewRow* price = AddCardRow("Price");
  price->SetCategoryRow(details);
  AddCard({Variant("Tea"), Variant(), Variant("12")});
  Cards->OptionsCustomize.RowExpanding = false;
  struct TCase {
    int Category, Layer;
    int RowHeight;  // of the category row: 19 + Layer
    int Strip;      // the strip's height: Category, at most the row
  } cases[] = {{2, 0, 19, 2}, {2, 5, 24, 2}, {6, 3, 22, 6}, {0, 4, 19, 0}, {40, 0, 19, 19}, {30, 12, 31, 30}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Category) + "/" + std::to_string(c.Layer));
    TRecordingProvider::Kept().clear();
    Cards->OptionsView.CategorySeparatorWidth = c.Category;
    Cards->OptionsView.LayerSeparatorWidth = c.Layer;
    TRecordingProvider& p = *Export();
    const int rowTop = 7 + 3 + 19;
    // Price follows the category row at once; the card ends 3 pixels below it.
    const TRect priceData = AreaAt(p, Find(p, "12"));
    EXPECT_EQ(priceData.Top, rowTop + c.RowHeight);
    EXPECT_EQ(priceData.Height(), 19);
    if (c.Strip < c.RowHeight) {
      const TRect caption = AreaAt(p, Find(p, "Details"));
      EXPECT_EQ(caption.Top, rowTop + c.Strip);
      EXPECT_EQ(caption.Bottom, rowTop + c.RowHeight);
    } else {
      // A strip as high as the row leaves no room for the caption: it is
      // not written, and nothing is upside down.
      for (int col = 0; col < p.ColCount; ++col)
        for (int r = 0; r < p.RowCount; ++r) EXPECT_NE(p.Text(col, r), "Details");
    }
    if (c.Strip > 0) {
      const int strip = RowAt(p, rowTop);
      ASSERT_GE(strip, 0);
      EXPECT_EQ(Y(p, strip + 1), rowTop + c.Strip);
    }
  }
}

TEST_F(CardViewExport, LayerSeparatorsRunBetweenLayersInBothRowLayouts) {
  TcxGridCardViewRow* a = AddCardRow("A");
  TcxGridCardViewRow* b = AddCardRow("B");
  TcxGridCardViewRow* c = AddCardRow("C");
  for (TcxGridCardViewRow* row : {a, b, c}) row->Options.ShowCaption = false;
  AddCard({Variant("a"), Variant("b"), Variant("c")});
  Cards->OptionsView.LayerSeparatorWidth = 3;
  Cards->Styles()->SetValues(TcxGridCardViewStyles::vsLayerSeparator, ColorStyle(clRed));

  // rlHorizontal: A and B side by side on line 0 (B asks for 60 pixels, A
  // takes the rest), C on line 1 below a 3-pixel strip.
  b->Position.SetRowIndex(0);
  b->Position.SetColIndex(1);
  b->Position.SetWidth(60);
  c->Position.SetRowIndex(1);
  TRecordingProvider& p = *Export();
  EXPECT_EQ(AreaAt(p, Find(p, "a")), (TRect{10, 10, 10 + 134, 29}));
  EXPECT_EQ(AreaAt(p, Find(p, "b")), (TRect{10 + 134, 10, 7 + 197, 29}));
  EXPECT_EQ(AreaAt(p, Find(p, "c")), (TRect{10, 32, 7 + 197, 51}));
  const int strip = RowAt(p, 29);
  ASSERT_GE(strip, 0);
  EXPECT_EQ(p.RowHeights.at(strip), 3);
  EXPECT_EQ(Fill(p, ColumnAt(p, 10), strip), ResolveExportColor(clRed));
  EXPECT_EQ(Fill(p, ColumnAt(p, 10 + 134), strip), ResolveExportColor(clRed));
  EXPECT_EQ(Y(p, RowAt(p, 51 + 3)), 54) << "the card's bottom border follows C";

  // rlVertical: A and B one above the other in column 0, C in column 1
  // right of a 3-pixel strip; the two columns share the inner width.
  TRecordingProvider::Kept().clear();
  Cards->RowLayout = rlVertical;
  for (TcxGridCardViewRow* row : {a, b, c}) row->Position.SetWidth(0);
  b->Position.SetColIndex(0);
  b->Position.SetRowIndex(1);
  c->Position.SetColIndex(1);
  c->Position.SetRowIndex(0);
  TRecordingProvider& q = *Export();
  EXPECT_EQ(AreaAt(q, Find(q, "a")), (TRect{10, 10, 107, 29}));
  EXPECT_EQ(AreaAt(q, Find(q, "b")), (TRect{10, 29, 107, 48}));
  EXPECT_EQ(AreaAt(q, Find(q, "c")), (TRect{110, 10, 7 + 197, 29}));
  const int column = ColumnAt(q, 107);
  ASSERT_GE(column, 0);
  EXPECT_EQ(q.ColumnWidths.at(column), 3);
  for (int y : {10, 29, 47}) {
    int row = 0;
    while (Y(q, row + 1) <= y) ++row;
    EXPECT_EQ(Fill(q, column, row), ResolveExportColor(clRed)) << y;
  }

  // One row per layer: no layer separators.
  TRecordingProvider::Kept().clear();
  b->Position.SetColIndex(2);
  TRecordingProvider& r = *Export();
  EXPECT_EQ(AreaAt(r, Find(r, "b")).Top, 10);
  EXPECT_EQ(AreaAt(r, Find(r, "c")).Left, AreaAt(r, Find(r, "a")).Right);
}

TEST_F(CardViewExport, AViewWithoutCardsIsAnEmptyMargin) {
  AddCardRow("Name");
  TRecordingProvider& p = *Export();
  ASSERT_TRUE(p.GridDefined);
  EXPECT_EQ(p.ColumnWidths, (std::map<int, int>{{0, 7}}));
  EXPECT_EQ(p.FinishCount, 1);
}

}  // namespace
}  // namespace kv::testing
