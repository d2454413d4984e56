// The tiled-bitmap panel: its ordinary look without a bitmap, one transfer
// per tile at the documented positions (inclusive ranges), and the tiles'
// pixels on the painted canvas, clipped at the panel's edges.
#include <gtest/gtest.h>

#include "library/KvPanel.h"
#include "platform/graphics/Canvas.h"

namespace kv {
namespace {

// A tile whose every pixel tells where in the tile it is.
void NumberTile(TBitmap& ABitmap, int AWidth, int AHeight) {
  ABitmap.SetSize(AWidth, AHeight);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x) ABitmap.SetPixel(x, y, RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200));
}

// Paints APanel on a fresh canvas of its size and records the transfers.
TBitmap PaintRecorded(TCustomControl& APanel, std::vector<TBitBltCall>* ACalls = nullptr) {
  TBitmap target(APanel.Width, APanel.Height);
  auto previous = SetBitBltHook([&](const TBitBltCall& ACall) {
    if (ACalls) ACalls->push_back(ACall);
  });
  APanel.PaintTo(target.Canvas(), 0, 0);
  SetBitBltHook(std::move(previous));
  return target;
}

bool SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x)
      if (A.Pixel(x, y) != B.Pixel(x, y)) return false;
  return true;
}

TEST(KvPanel, WithoutABitmapPaintsExactlyLikeAPanel) {
  TPanel plain;
  TKvPanel tiled;
  for (TPanel* p : {&plain, static_cast<TPanel*>(&tiled)}) {
    p->SetBounds(0, 0, 120, 40);
    p->Caption = "产品 Products";
    p->BevelInner = bvLowered;
  }
  std::vector<TBitBltCall> calls;
  const TBitmap expected = PaintRecorded(plain);
  EXPECT_TRUE(SamePixels(PaintRecorded(tiled, &calls), expected));
  EXPECT_TRUE(calls.empty());
  tiled.Bitmap->SetSize(10, 0);  // no height: still nothing
  EXPECT_TRUE(SamePixels(PaintRecorded(tiled, &calls), expected));
  tiled.Bitmap.reset();  // no bitmap at all
  EXPECT_TRUE(SamePixels(PaintRecorded(tiled, &calls), expected));
  EXPECT_TRUE(calls.empty());
}

TEST(KvPanel, OneTransferPerTileAtTheDocumentedPlaces) {
  struct TCase {
    int Tile, Width, Height;
    std::vector<int> Xs, Ys;
  } cases[] = {
      {32, 100, 50, {0, 32, 64, 96}, {0, 32}},     // eight transfers
      {50, 100, 100, {0, 50, 100}, {0, 50, 100}},  // nine, five of them outside
  };
  for (const TCase& c : cases) {
    TKvPanel panel;
    panel.SetBounds(0, 0, c.Width, c.Height);
    NumberTile(*panel.Bitmap, c.Tile, c.Tile);
    std::vector<TBitBltCall> calls;
    PaintRecorded(panel, &calls);
    ASSERT_EQ(calls.size(), c.Xs.size() * c.Ys.size());
    size_t k = 0;
    for (int y : c.Ys)  // row by row, left to right
      for (int x : c.Xs) {
        const TBitBltCall& call = calls[k++];
        EXPECT_EQ(call.X, x);
        EXPECT_EQ(call.Y, y);
        EXPECT_EQ(call.Width, c.Tile);
        EXPECT_EQ(call.Height, c.Tile);
        EXPECT_EQ(call.XSrc, 0);
        EXPECT_EQ(call.YSrc, 0);
        EXPECT_EQ(call.Rop, SRCCOPY);
        EXPECT_EQ(call.Src, panel.Bitmap->Canvas().Handle());  // straight from the bitmap
      }
  }
}

TEST(KvPanel, TilesCoverTheWholePanelAndHideBevelsAndCaption) {
  TKvPanel panel;
  panel.SetBounds(0, 0, 100, 50);
  panel.Caption = "标题";
  NumberTile(*panel.Bitmap, 32, 32);
  TBitmap painted(120, 70);
  painted.Fill(RGB(1, 2, 3));
  panel.PaintTo(painted.Canvas(), 10, 10);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool inside = x >= 10 && x < 110 && y >= 10 && y < 60;
      const uint32_t expected = inside ? panel.Bitmap->Pixel((x - 10) % 32, (y - 10) % 32) : RGB(1, 2, 3);
      ASSERT_EQ(painted.Pixel(x, y), expected) << x << "," << y;
    }
}

TEST(KvPanel, ANewBitmapShowsAtTheNextPaint) {
  TKvPanel panel;
  panel.SetBounds(0, 0, 40, 20);
  TBitmap target(40, 20);
  panel.PaintTo(target.Canvas(), 0, 0);
  const TBitmap before = target;
  NumberTile(*panel.Bitmap, 8, 8);
  EXPECT_TRUE(SamePixels(target, before));  // nothing repainted on its own
  panel.PaintTo(target.Canvas(), 0, 0);
  EXPECT_EQ(target.Pixel(9, 3), panel.Bitmap->Pixel(1, 3));
}

}  // namespace
}  // namespace kv
