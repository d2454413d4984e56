// The canvas of the class library stand-in: drawing on a bitmap's pixels.
//
// A `TCanvas` draws on the pixels of one `TBitmap` (Bitmap.h) through a
// device context (`HDC`): the bitmap, an origin and a clip rectangle.  All
// coordinates a caller gives are logical: logical (0, 0) lies at bitmap pixel
// (origin.X, origin.Y), and nothing is drawn outside the clip rectangle or
// the bitmap, whatever the coordinates.  A bitmap's own canvas
// (`TBitmap::Canvas()`) has origin (0, 0) and clips at the bitmap's edges; a
// control's canvas (Controls.h) is pointed at a region of a bigger bitmap
// while the control paints.
//
// What is drawn how:
//   - FillRect, pen lines that are horizontal or vertical, and BitBlt write
//     whole pixels: no anti-aliasing, exact to the pixel, so a test can read
//     them back.  Rectangles are half-open: (L, T, R, B) covers columns L to
//     R - 1 and rows T to B - 1.  LineTo draws from the pen position up to,
//     not including, the end point, as GDI does.
//   - Slanted lines, ellipses, polygons and pies are anti-aliased (cairo).
//   - Text is rendered with pango in the font's face, falling back to a CJK
//     face from the system (WenQuanYi Zen Hei), at the font's pixel size from
//     the text-metrics model (TextMetrics.h).  Where a text goes is decided
//     by the model, not by the rendered glyphs: TextWidth/TextHeight answer
//     the model's values, a text is drawn into the box of that size (its
//     rendering stretched a little horizontally to fill the box, centred
//     vertically in it), and alignment inside a rectangle uses the model's
//     width.  So layouts are the same on every machine; only the glyph
//     shapes depend on the installed fonts.  Only the characters a text's
//     clip shows are rendered (with an em to spare on either side), so a
//     very long text costs what its cell shows of it.
//
// Colours are TColor values (system colours resolve through ColorToRGB;
// clDefault counts as black for pens and text, as white for brushes; clNone
// draws nothing).  The canvas is for one thread at a time, like the bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Fonts.h"
#include "platform/system/Types.h"

namespace kv {

// A device context: where drawing lands.  Not made by callers; a canvas owns
// one and hands it out as its Handle.
struct TDeviceContext {
  TBitmap* Bitmap = nullptr;
  // Bitmap pixel of logical (0, 0).
  TPoint Origin;
  // Clip rectangle in logical coordinates; none: the whole bitmap.
  std::optional<TRect> Clip;

  // The clip rectangle in bitmap pixels, cut to the bitmap (may be empty).
  TRect DeviceClip() const;
};
using HDC = TDeviceContext*;

// Raster operations of BitBlt.
constexpr uint32_t SRCCOPY = 0x00CC0020;

// Copies the AWidth x AHeight block at (AXSrc, AYSrc) of ASrc to (AX, AY) of
// ADest, replacing the pixels there (SRCCOPY is the only operation done; any
// other makes the call return false without drawing).  Coordinates are
// logical in each context.  Only destination pixels inside the destination's
// clip whose source pixel lies inside the source bitmap are written; the
// rest of the block is left alone (clipped).  A copy within one bitmap
// behaves as if the source were read before anything is written.  Returns
// false for a missing context or operation; true otherwise, clipped or not.
bool BitBlt(HDC ADest, int AX, int AY, int AWidth, int AHeight, HDC ASrc, int AXSrc, int AYSrc, uint32_t ARop);

// One call of BitBlt as the hook sees it.
struct TBitBltCall {
  HDC Dest = nullptr;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HDC Src = nullptr;
  int XSrc = 0, YSrc = 0;
  uint32_t Rop = 0;
};
// Installs a function that sees every BitBlt call before it copies (tests
// count transfers with it); an empty function removes it.  Returns the hook
// installed before.
std::function<void(const TBitBltCall&)> SetBitBltHook(std::function<void(const TBitBltCall&)> AHook);

enum TBrushStyle : uint8_t { bsSolid, bsClear };
// The fill of FillRect, of shapes and of the background of texts.
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;  // bsClear: shapes and texts are not filled
};

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psClear };
// The outline of lines and shapes.
struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels; below 1 counts as 1
  TPenStyle Style = psSolid;
};

// Placement of a text inside a rectangle (TextRect with a format); one
// horizontal and one vertical flag may be combined.  Texts are one line.
enum TTextFormatFlag : uint32_t {
  tfLeft = 0x0,
  tfCenter = 0x1,
  tfRight = 0x2,
  tfTop = 0x0,
  tfVerticalCenter = 0x4,
  tfBottom = 0x8,
};
using TTextFormat = uint32_t;

class TCanvas {
 public:
  // A canvas on ABitmap's pixels (origin (0, 0), clipped at its edges).  The
  // bitmap must outlive the canvas; TBitmap::Canvas() is the usual way in.
  explicit TCanvas(TBitmap& ABitmap);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont Font;    // texts: face, size, style, Font.Color the text colour
  TBrush Brush;  // fills
  TPen Pen;      // lines and outlines

  // The device context (for BitBlt).
  HDC Handle() { return &FDC; }
  TBitmap& Bitmap() const { return *FDC.Bitmap; }

  // Points the canvas at a region of ABitmap: logical (0, 0) at pixel
  // AOrigin, nothing drawn outside AClip (logical; none: the bitmap).
  void SetTarget(TBitmap& ABitmap, TPoint AOrigin, std::optional<TRect> AClip);
  // The clip rectangle in logical coordinates (the bitmap's extent when no
  // clip was set).
  TRect ClipRect() const;

  // Reads or writes one pixel (logical coordinates), as RGB (red low).
  // Outside the clip reading gives 0 and writing does nothing.
  uint32_t Pixels(int AX, int AY) const;
  void SetPixels(int AX, int AY, TColor AColor);

  // Fills ARect with the brush colour (also when the brush is bsClear, as
  // GDI's FillRect does with the brush it is given).
  void FillRect(const TRect& ARect);
  // Draws a one-pixel frame just inside ARect in the brush colour.
  void FrameRect(const TRect& ARect);

  // The pen position, and lines from it.
  TPoint PenPos() const { return FPenPos; }
  void MoveTo(int AX, int AY) { FPenPos = {AX, AY}; }
  // A line in the pen from the pen position to (AX, AY), the end point
  // excluded; the pen position moves there.
  void LineTo(int AX, int AY);
  // Lines through the points in order (each end point included except the
  // last's, as with LineTo).
  void Polyline(const std::vector<TPoint>& APoints);

  // Shapes inside the bounding rectangle: filled with the brush (unless
  // bsClear), outlined with the pen (unless psClear) within the rectangle.
  void Rectangle(const TRect& ARect);
  void Ellipse(const TRect& ARect);
  // A closed polygon through the points, filled and outlined.
  void Polygon(const std::vector<TPoint>& APoints);
  // A wedge of the ellipse inside ARect, from AStartAngle sweeping
  // ASweepAngle degrees (0 = three o'clock, positive = counter-clockwise).
  void Pie(const TRect& ARect, double AStartAngle, double ASweepAngle);

  // Text metrics of the canvas's font (the text-metrics model's values).
  int TextWidth(std::string_view AText) const;
  int TextHeight(std::string_view AText) const;
  TSize TextExtent(std::string_view AText) const;

  // Draws AText with its box's top-left corner at (AX, AY); with a solid
  // brush the box is filled first.  The pen position moves to the box's
  // top-right corner.
  void TextOut(int AX, int AY, std::string_view AText);
  // As TextOut, but clipped to ARect; with a solid brush the whole of ARect
  // is filled first.
  void TextRect(const TRect& ARect, int AX, int AY, std::string_view AText);
  // AText placed in ARect as AFormat says (left, centred or right; top,
  // centred or bottom, by the model's width and height), clipped to ARect;
  // with a solid brush the text's box is filled first.
  void TextRect(const TRect& ARect, std::string_view AText, TTextFormat AFormat);

  // Copies the whole of ASource to (AX, AY) (BitBlt with SRCCOPY).
  void Draw(int AX, int AY, TBitmap& ASource);

 private:
  // Draws AText's glyphs into the box at (AX, AY), clipped to AClip (logical).
  void RenderText(int AX, int AY, std::string_view AText, const TRect& AClip);
  // Fills a logical rectangle with an RGB value, clipped.
  void FillDevice(const TRect& ARect, uint32_t ARGB);

  TDeviceContext FDC;
  TPoint FPenPos;
};

// Writes ABitmap as a PNG file (RGB, 8 bits per channel) through cairo;
// raises EFCreateError when the file cannot be written.
void SaveToPNGFile(const TBitmap& ABitmap, const std::string& AFileName);
// The bytes of that PNG file.
std::string SaveToPNGBytes(const TBitmap& ABitmap);

}  // namespace kv
