// The canvas on bitmap pixels: BitBlt with clipping, fills and pen lines to
// the pixel, text drawn by pango where the metrics model puts it, PNG output
// read back by cairo, and the panel's own look.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Controls.h"

namespace kv {
namespace {

// A bitmap whose every pixel is different: the value tells where it came from.
TBitmap Numbered(int AWidth, int AHeight) {
  TBitmap b(AWidth, AHeight);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x) b.SetPixel(x, y, RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7));
  return b;
}

// How many pixels of ARect (clipped to the bitmap) have the colour ARGB.
int Count(const TBitmap& ABitmap, const TRect& ARect, uint32_t ARGB) {
  int n = 0;
  for (int y = std::max(ARect.Top, 0); y < std::min(ARect.Bottom, ABitmap.Height()); ++y)
    for (int x = std::max(ARect.Left, 0); x < std::min(ARect.Right, ABitmap.Width()); ++x)
      n += ABitmap.Pixel(x, y) == ARGB;
  return n;
}

// The pixels of ARect that differ from ABackground.
int Ink(const TBitmap& ABitmap, const TRect& ARect, uint32_t ABackground) {
  return ARect.Width() * ARect.Height() - Count(ABitmap, ARect, ABackground);
}

TEST(BitmapPixels, RGBInAndOutAndSurvivesBmp) {
  TBitmap b(3, 2);
  b.SetPixel(0, 0, RGB(1, 2, 3));
  b.SetPixel(2, 1, 0xFF123456);  // the top byte is dropped
  EXPECT_EQ(b.Pixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(b.Pixel(2, 1), 0x123456u);
  EXPECT_EQ(b.DeviceBits()[0], 0x010203u);  // device order: red in the third byte
  TBitmap c;
  c.LoadFromBytes(b.SaveToBytes());
  EXPECT_EQ(c.Pixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(c.Pixel(2, 1), 0x123456u);
  TBitmap copy(b);
  EXPECT_EQ(copy.Pixel(0, 0), RGB(1, 2, 3));
  EXPECT_NE(&copy.Canvas(), &b.Canvas());
}

struct TBltCase {
  const char* Name;
  int X, Y, W, H, XSrc, YSrc;
  TRect Written;  // destination pixels that change
};

TEST(BitBlt, CopiesTheBlockAndClipsAtBothBitmaps) {
  const TBltCase cases[] = {
      {"inside", 2, 3, 4, 2, 1, 1, {2, 3, 6, 5}},
      {"past the right and bottom edge", 8, 7, 5, 5, 0, 0, {8, 7, 10, 8}},
      {"left of and above the target", -2, -1, 4, 3, 0, 0, {0, 0, 2, 2}},
      {"source runs out", 0, 0, 6, 6, 3, 3, {0, 0, 3, 3}},
      {"nothing of the source", 0, 0, 3, 3, 10, 0, {}},
      {"negative size", 0, 0, -3, 3, 0, 0, {}},
  };
  for (const TBltCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap src = Numbered(6, 6);
    TBitmap dest(10, 8);
    dest.Fill(RGB(9, 9, 9));
    EXPECT_TRUE(BitBlt(dest.Canvas().Handle(), c.X, c.Y, c.W, c.H, src.Canvas().Handle(), c.XSrc, c.YSrc, SRCCOPY));
    for (int y = 0; y < dest.Height(); ++y)
      for (int x = 0; x < dest.Width(); ++x) {
        const bool written = x >= c.Written.Left && x < c.Written.Right && y >= c.Written.Top && y < c.Written.Bottom;
        const uint32_t expected = written ? src.Pixel(x - c.X + c.XSrc, y - c.Y + c.YSrc) : RGB(9, 9, 9);
        ASSERT_EQ(dest.Pixel(x, y), expected) << x << "," << y;
      }
  }
}

TEST(BitBlt, OtherOperationsAndMissingContextsDrawNothing) {
  TBitmap src = Numbered(4, 4), dest(4, 4);
  EXPECT_FALSE(BitBlt(dest.Canvas().Handle(), 0, 0, 4, 4, src.Canvas().Handle(), 0, 0, 0x00EE0086));
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 4, 4, src.Canvas().Handle(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(dest.Canvas().Handle(), 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
  EXPECT_EQ(Count(dest, {0, 0, 4, 4}, 0), 16);
}

TEST(BitBlt, OverlappingCopyInOneBitmapReadsBeforeWriting) {
  TBitmap b = Numbered(8, 1);
  const TBitmap before = b;
  BitBlt(b.Canvas().Handle(), 2, 0, 6, 1, b.Canvas().Handle(), 0, 0, SRCCOPY);
  for (int x = 2; x < 8; ++x) EXPECT_EQ(b.Pixel(x, 0), before.Pixel(x - 2, 0));
}

TEST(BitBlt, HookSeesEveryCallAndTargetOriginAndClipApply) {
  std::vector<TBitBltCall> calls;
  auto previous = SetBitBltHook([&](const TBitBltCall& ACall) { calls.push_back(ACall); });
  TBitmap src = Numbered(4, 4), dest(12, 12);
  TCanvas view(dest);
  view.SetTarget(dest, {5, 5}, TRect{0, 0, 3, 3});  // logical (0,0) at pixel (5,5), 3 x 3 visible
  BitBlt(view.Handle(), -1, 0, 4, 4, src.Canvas().Handle(), 0, 0, SRCCOPY);
  SetBitBltHook(std::move(previous));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].X, -1);
  EXPECT_EQ(calls[0].Width, 4);
  // Logical columns 0..2 (pixels 5..7) take source columns 1..3.
  EXPECT_EQ(Ink(dest, {0, 0, 12, 12}, 0), 9);
  EXPECT_EQ(dest.Pixel(5, 5), src.Pixel(1, 0));
  EXPECT_EQ(dest.Pixel(7, 7), src.Pixel(3, 2));
  EXPECT_EQ(view.ClipRect(), (TRect{0, 0, 3, 3}));
  EXPECT_EQ(view.Pixels(0, 0), src.Pixel(1, 0));
  EXPECT_EQ(view.Pixels(3, 0), 0u);  // outside the clip
}

TEST(Canvas, FillRectIsHalfOpenAndClipped) {
  TBitmap b(10, 10);
  TCanvas& c = b.Canvas();
  c.Brush.Color = clRed;
  c.FillRect({2, 3, 5, 4});
  EXPECT_EQ(Count(b, {0, 0, 10, 10}, 0x0000FF), 3);
  EXPECT_EQ(Count(b, {2, 3, 5, 4}, 0x0000FF), 3);
  c.Brush.Color = clBtnFace;  // a system colour resolves
  c.FillRect({8, 8, 20, 20});
  EXPECT_EQ(Count(b, {0, 0, 10, 10}, 0xF0F0F0), 4);
  c.Brush.Color = clNone;
  c.FillRect({0, 0, 10, 10});
  EXPECT_EQ(Count(b, {0, 0, 10, 10}, 0), 100 - 7);
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
  struct TLine {
    TPoint From, To;
    TRect Covered;
  } lines[] = {
      {{1, 1}, {5, 1}, {1, 1, 5, 2}},  // rightwards: 1..4
      {{5, 3}, {1, 3}, {2, 3, 6, 4}},  // leftwards: 5..2
      {{2, 2}, {2, 6}, {2, 2, 3, 6}},  // downwards
      {{3, 6}, {3, 2}, {3, 3, 4, 7}},  // upwards: 6..3
  };
  for (const TLine& l : lines) {
    TBitmap b(8, 8);
    TCanvas& c = b.Canvas();
    c.Pen.Color = clWhite;
    c.MoveTo(l.From.X, l.From.Y);
    c.LineTo(l.To.X, l.To.Y);
    EXPECT_EQ(c.PenPos(), l.To);
    const int n = l.Covered.Width() * l.Covered.Height();
    EXPECT_EQ(Count(b, l.Covered, 0xFFFFFF), n);
    EXPECT_EQ(Count(b, {0, 0, 8, 8}, 0xFFFFFF), n);
  }
}

TEST(Canvas, DottedPenAndRectangleOutline) {
  TBitmap b(20, 10);
  TCanvas& c = b.Canvas();
  c.Pen.Color = clWhite;
  c.Pen.Style = psDot;  // three on, three off
  c.MoveTo(0, 0);
  c.LineTo(12, 0);
  EXPECT_EQ(Count(b, {0, 0, 12, 1}, 0xFFFFFF), 6);
  EXPECT_EQ(b.Pixel(3, 0), 0u);
  EXPECT_EQ(b.Pixel(6, 0), 0xFFFFFFu);

  c.Pen.Style = psSolid;
  c.Pen.Color = clBlue;
  c.Brush.Color = clYellow;
  c.Rectangle({2, 2, 8, 6});  // 6 x 4: 16 frame pixels, 8 inside
  EXPECT_EQ(Count(b, {0, 0, 20, 10}, 0xFF0000), 16);
  EXPECT_EQ(Count(b, {3, 3, 7, 5}, 0x00FFFF), 8);
  c.Rectangle({10, 2, 11, 3});  // a single pixel
  EXPECT_EQ(b.Pixel(10, 2), 0xFF0000u);
}

TEST(Canvas, ShapesAreFilledInsideTheirBounds) {
  TBitmap b(40, 40);
  TCanvas& c = b.Canvas();
  c.Pen.Style = psClear;
  c.Brush.Color = clLime;
  c.Ellipse({10, 10, 30, 30});
  EXPECT_EQ(b.Pixel(20, 20), 0x00FF00u);
  EXPECT_EQ(b.Pixel(10, 10), 0u);  // the corner is outside the ellipse
  EXPECT_EQ(Ink(b, {0, 0, 40, 10}, 0) + Ink(b, {0, 30, 40, 40}, 0), 0);
  c.Brush.Color = clRed;
  c.Pie({0, 0, 40, 40}, 0, 90);  // the upper right quarter
  EXPECT_EQ(b.Pixel(30, 10), 0x0000FFu);
  EXPECT_EQ(b.Pixel(10, 30), 0u);
  EXPECT_EQ(b.Pixel(15, 15), 0x00FF00u);  // upper left: still the ellipse
  c.Polygon({{0, 39}, {39, 39}, {0, 20}});
  EXPECT_EQ(b.Pixel(5, 36), 0x0000FFu);
}

TEST(Canvas, TextLandsInItsModelBoxInTheFontColour) {
  for (const char* text : {"Total 123", "合计金额"}) {
    SCOPED_TRACE(text);
    TBitmap b(200, 40);
    b.Fill(0xFFFFFF);
    TCanvas& c = b.Canvas();
    c.Font.Color = clRed;
    c.Brush.Style = bsClear;
    c.TextOut(20, 10, text);
    const TSize box = TextExtent(c.Font, text);
    EXPECT_EQ(c.PenPos(), (TPoint{20 + box.cx, 10}));
    const TRect inside = Bounds(20, 10, box.cx, box.cy);
    // Strokes in the font colour: red over white, mostly covered.
    int strong = 0;
    for (int y = inside.Top; y < inside.Bottom; ++y)
      for (int x = inside.Left; x < inside.Right; ++x) {
        const uint32_t p = b.Pixel(x, y);
        strong += GetRValue(p) >= 250 && GetGValue(p) < 128;
      }
    EXPECT_GT(strong, 5) << "no stroke in the font colour";
    EXPECT_GT(Ink(b, inside, 0xFFFFFF), box.cx);  // glyphs all along the box
    // The outside stays white, but for a pixel of anti-aliasing at the edges.
    const TRect grown{inside.Left - 1, inside.Top - 1, inside.Right + 1, inside.Bottom + 1};
    EXPECT_EQ(Ink(b, {0, 0, 200, 40}, 0xFFFFFF), Ink(b, grown, 0xFFFFFF));
    // Nothing but red and its blends with white: green equals blue.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) ASSERT_EQ(GetGValue(b.Pixel(x, y)), GetBValue(b.Pixel(x, y)));
  }
}

TEST(Canvas, TextRectAlignsByTheModelAndClips) {
  TBitmap b(120, 30);
  b.Fill(0xFFFFFF);
  TCanvas& c = b.Canvas();
  c.Font.Color = clBlack;
  c.Brush.Style = bsClear;
  const TRect cell{10, 5, 110, 25};
  c.TextRect(cell, "12.50", tfRight | tfVerticalCenter);
  const int w = c.TextWidth("12.50");
  EXPECT_EQ(Ink(b, {10, 0, 110 - w - 1, 30}, 0xFFFFFF), 0);  // nothing left of the text's box
  EXPECT_GT(Ink(b, {110 - w, 5, 110, 25}, 0xFFFFFF), 0);
  // A long text stays inside the cell; a solid brush fills its box there.
  c.Brush.Style = bsSolid;
  c.Brush.Color = clYellow;
  c.TextRect({0, 0, 30, 10}, "a text far wider than the cell", tfLeft);
  EXPECT_EQ(Ink(b, {30, 0, 120, 5}, 0xFFFFFF), 0);
  EXPECT_GT(Count(b, {0, 0, 30, 10}, 0x00FFFF), 0);
  EXPECT_EQ(Count(b, {0, 10, 120, 30}, 0x00FFFF), 0);
}

TEST(Canvas, PngReadBackByCairoHasTheSamePixels) {
  TBitmap b = Numbered(17, 9);
  const std::string bytes = SaveToPNGBytes(b);
  ASSERT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  const std::string file = (std::filesystem::temp_directory_path() / "kv_canvas_test.png").string();
  SaveToPNGFile(b, file);
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(s), 17);
  ASSERT_EQ(cairo_image_surface_get_height(s), 9);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) {
      uint32_t px;
      std::memcpy(&px, data + y * stride + x * 4, 4);
      ASSERT_EQ(DeviceToRGB(px), b.Pixel(x, y));
    }
  cairo_surface_destroy(s);
  std::filesystem::remove(file);
  EXPECT_THROW(SaveToPNGBytes(TBitmap()), EInvalidGraphic);
  EXPECT_THROW(SaveToPNGFile(b, "/nonexistent-dir/x.png"), EFCreateError);
}

TEST(Panel, RaisedBevelFillAndCentredCaption) {
  TPanel panel;
  panel.SetBounds(0, 0, 100, 40);
  TBitmap b(120, 60);
  b.Fill(RGB(1, 1, 1));
  panel.PaintTo(b.Canvas(), 10, 10);
  const uint32_t light = 0xFFFFFF, shadow = 0xA0A0A0, face = 0xF0F0F0;
  // Outside the panel nothing changed.
  EXPECT_EQ(Count(b, {0, 0, 120, 10}, RGB(1, 1, 1)), 1200);
  EXPECT_EQ(Count(b, {110, 0, 120, 60}, RGB(1, 1, 1)), 600);
  // Light left and top edges, shadow right and bottom edges (with the
  // top-right and bottom-left corners).
  EXPECT_EQ(Count(b, {10, 10, 109, 11}, light), 99);
  EXPECT_EQ(Count(b, {10, 10, 11, 49}, light), 39);
  EXPECT_EQ(b.Pixel(109, 10), shadow);
  EXPECT_EQ(Count(b, {109, 10, 110, 50}, shadow), 40);
  EXPECT_EQ(Count(b, {10, 49, 110, 50}, shadow), 100);
  EXPECT_EQ(Count(b, {11, 11, 109, 49}, face), 98 * 38);
  // A caption is drawn in the middle.
  panel.Caption = "订单";
  panel.PaintTo(b.Canvas(), 10, 10);
  const int w = TextWidth(panel.Font, "订单"), h = TextHeight(panel.Font);
  const TRect box = Bounds(10 + (98 - w) / 2 + 1, 10 + (38 - h) / 2 + 1, w, h);
  EXPECT_GT(Ink(b, box, face), 10);
  EXPECT_EQ(Ink(b, {11, 11, box.Left - 1, 49}, face), 0);
  EXPECT_EQ(Ink(b, {box.Right + 1, 11, 109, 49}, face), 0);
  // The control's canvas no longer points at the target.
  EXPECT_NE(&panel.Canvas().Bitmap(), &b);
}

TEST(Panel, PaintingIsClippedToTheClientAreaAndTheTarget) {
  TPanel panel;
  panel.SetBounds(0, 0, 50, 20);
  panel.BevelOuter = bvNone;
  panel.Color = clRed;
  TBitmap b(30, 30);
  panel.PaintTo(b.Canvas(), 10, 15);  // runs past the right and bottom edge
  EXPECT_EQ(Count(b, {0, 0, 30, 30}, 0x0000FF), 20 * 15);
  EXPECT_EQ(Count(b, {10, 15, 30, 30}, 0x0000FF), 20 * 15);
}

TEST(Panel, LoweredBevelsAndBorder) {
  TPanel panel;
  panel.SetBounds(0, 0, 20, 20);
  panel.BevelOuter = bvLowered;
  panel.BevelInner = bvRaised;
  panel.BorderWidth = 2;
  panel.Color = clYellow;
  TBitmap b(20, 20);
  panel.PaintTo(b.Canvas(), 0, 0);
  EXPECT_EQ(b.Pixel(0, 5), 0xA0A0A0u);   // outer lowered: shadow on the left
  EXPECT_EQ(b.Pixel(19, 5), 0xFFFFFFu);  // and light on the right
  EXPECT_EQ(b.Pixel(1, 5), 0x00FFFFu);   // the border in the panel's colour
  EXPECT_EQ(b.Pixel(2, 5), 0x00FFFFu);
  EXPECT_EQ(b.Pixel(10, 10), 0x00FFFFu);
  EXPECT_EQ(b.Pixel(3, 5), 0xFFFFFFu);   // inner raised: light on the left
  EXPECT_EQ(b.Pixel(16, 5), 0xA0A0A0u);  // and shadow on the right
}

}  // namespace
}  // namespace kv
