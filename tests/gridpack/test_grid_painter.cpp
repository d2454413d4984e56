// The grid painter: areas where the layout object puts them, in their
// styles' colours, style bitmaps tiled from each area's own corner, texts
// in the style's colour, group rows and the footer, and nothing drawn
// outside the grid's client area.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "gridpack/DataSummary.h"
#include "gridpack/GridPainter.h"
#include "gridpack/TableViewInfo.h"
#include "platform/graphics/Canvas.h"

namespace kv {
namespace {

using testing::TTableForm;

constexpr uint32_t Outside = 0x010203;
constexpr int GridLeft = 10, GridTop = 20;

class GridPainterTest : public ::testing::Test {
 protected:
  GridPainterTest() {
    form.Define({{"NAME", ftString, 10}, {"QTY", ftInteger}});
    form.AddRow({"张三", "3"});
    form.AddRow({"", ""});  // a row of empty cells
    form.AddRow({"李四", "12"});
    form.Grid->Width = 300;
    form.Grid->Height = 200;
    form.View->OptionsView.GroupByBox = false;
    auto* repository = new TcxStyleRepository(&form.Form);
    header = repository->CreateItem();
    header->SetColor(RGB(200, 220, 240));
    content = repository->CreateItem();
    content->SetColor(RGB(250, 250, 210));
    content->SetTextColor(clRed);
    form.View->Styles()->SetValues(TcxGridTableViewStyles::vsHeader, header);
    form.View->Styles()->SetValues(TcxGridTableViewStyles::vsContent, content);
  }

  // Paints the grid at (GridLeft, GridTop) of a canvas filled with Outside.
  TBitmap Paint() {
    TBitmap b(GridLeft + 320, GridTop + 220);
    b.Fill(Outside);
    PaintGrid(b.Canvas(), GridLeft, GridTop, *form.Grid);
    return b;
  }
  const TcxGridTableViewInfo& Info() { return *form.View->ViewInfo(); }
  // The cell of column AColumn in data row ARow, in canvas pixels.
  TRect Cell(int ARow, int AColumn) {
    const TRect header = Info().HeaderViewInfo().Items(AColumn).Bounds();
    const int top = Info().HeaderViewInfo().Bounds().Bottom + ARow * Info().DataRowHeight();
    return TRect{header.Left, top, header.Right, top + Info().DataRowHeight()}.Offset(GridLeft, GridTop);
  }

  TTableForm form;
  TcxStyle* header = nullptr;
  TcxStyle* content = nullptr;
};

TEST_F(GridPainterTest, AreasLieWhereTheLayoutPutsThemInTheirColours) {
  const TBitmap b = Paint();
  const TRect h = Info().HeaderViewInfo().Items(1).Bounds().Offset(GridLeft, GridTop);
  EXPECT_EQ(b.Pixel(h.Right - 4, h.Top + 3), RGB(200, 220, 240));
  EXPECT_EQ(b.Pixel(h.Left, h.Top), 0xFFFFFFu);              // the raised frame's light edge
  EXPECT_EQ(b.Pixel(h.Right - 1, h.Bottom - 1), 0xA0A0A0u);  // and its shadow
  const TRect c = Cell(1, 0);                                // an empty cell
  EXPECT_EQ(b.Pixel(c.Left + 3, c.Top + 3), RGB(250, 250, 210));
  EXPECT_EQ(b.Pixel(c.Right - 1, c.Top + 3), 0xA0A0A0u);    // the vertical grid line
  EXPECT_EQ(b.Pixel(c.Left + 3, c.Bottom - 1), 0xA0A0A0u);  // the horizontal one
  // Below the last row: the view's background (the window colour).
  EXPECT_EQ(b.Pixel(c.Left + 3, Cell(3, 0).Top + 5), 0xFFFFFFu);
  // Nothing outside the client area.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const bool inside = x >= GridLeft && x < GridLeft + 300 && y >= GridTop && y < GridTop + 200;
      if (!inside) {
        ASSERT_EQ(b.Pixel(x, y), Outside) << x << "," << y;
      }
    }
}

TEST_F(GridPainterTest, TextsInTheirStylesColourAndAlignment) {
  const TBitmap b = Paint();
  // "12" is right-aligned (spin editor of an integer field): its ink lies at
  // the cell's right end, red over the content colour.
  const TRect c = Cell(2, 1);
  int strong = 0, left = 0;
  for (int y = c.Top; y < c.Bottom - 1; ++y)
    for (int x = c.Left; x < c.Right - 1; ++x) {
      const uint32_t p = b.Pixel(x, y);
      if (p == RGB(250, 250, 210)) continue;
      EXPECT_GE(GetRValue(p), 240u);  // blends of red into the content colour only
      strong += GetGValue(p) < 128;
      left += x < c.Left + c.Width() / 2;
    }
  EXPECT_GT(strong, 3);
  EXPECT_EQ(left, 0);
}

TEST_F(GridPainterTest, StyleBitmapsAreTiledFromEachAreasCorner) {
  content->Bitmap()->SetSize(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      content->Bitmap()->SetPixel(x, y, RGB(static_cast<uint8_t>(40 * x), 7, static_cast<uint8_t>(50 * y)));
  const TBitmap b = Paint();
  for (int column = 0; column < 2; ++column) {
    const TRect c = Cell(1, column);  // empty cells: bitmap and grid lines only
    for (int y = c.Top; y < c.Bottom - 1; ++y)
      for (int x = c.Left; x < c.Right - 1; ++x)
        ASSERT_EQ(b.Pixel(x, y), content->Bitmap()->Pixel((x - c.Left) % 4, (y - c.Top) % 3)) << x << "," << y;
  }
}

TEST_F(GridPainterTest, GroupRowsAndFooter) {
  form.Column("QTY")->SetGroupIndex(0);
  form.View->OptionsView.Footer = true;
  form.View->DataController()->Summary().FooterSummaryItems().Add(form.Column("NAME"), spFooter, skCount, "共 0 人");
  auto* group = new TcxStyle(&form.Form);
  group->SetColor(RGB(255, 240, 200));
  form.View->Styles()->SetValues(TcxGridTableViewStyles::vsGroup, group);
  const TBitmap b = Paint();
  // The first row is a group row across the data width, in the group colour.
  const int top = Info().HeaderViewInfo().Bounds().Bottom + GridTop;
  EXPECT_EQ(b.Pixel(GridLeft + Info().DataWidth() - 3, top + 3), RGB(255, 240, 200));
  // Its expand button sits in the level indent.
  EXPECT_EQ(b.Pixel(GridLeft + (cxGridLevelIndent - 9) / 2, top + (Info().GroupRowHeight() - 9) / 2), 0xA0A0A0u);
  // The footer lies at the bottom; the name column's summary cell is framed
  // in the look's footer colour and holds text.
  const int footerTop = GridTop + 200 - Info().FooterHeight();
  EXPECT_EQ(b.Pixel(GridLeft + 299, footerTop + 1), 0xF0F0F0u);  // footer in the button face
  const TRect h = Info().HeaderViewInfo().Items(0).Bounds().Offset(GridLeft, GridTop);
  const int cellLeft = h.Left + Info().FirstItemAdditionalWidth() + 1;
  EXPECT_EQ(b.Pixel(cellLeft, footerTop + 5), 0xA0A0A0u);
  int ink = 0;
  for (int x = cellLeft + 1; x < h.Right - 2; ++x)
    for (int y = footerTop + 4; y < GridTop + 196; ++y) ink += b.Pixel(x, y) != 0xF0F0F0u;
  EXPECT_GT(ink, 10);
}

}  // namespace
}  // namespace kv
