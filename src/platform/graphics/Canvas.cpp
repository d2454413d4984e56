// Drawing on bitmaps: device contexts, BitBlt, whole-pixel fills and lines,
// anti-aliased shapes with cairo, text with pango, PNG output.
#include "platform/graphics/Canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/TextMetrics.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Streams.h"

namespace kv {

namespace {

// The face texts fall back to when the font's own is not installed: a CJK
// face from Debian (fonts-wqy-zenhei), then whatever sans face there is.
constexpr const char* kFallbackFaces = "WenQuanYi Zen Hei,sans-serif";

// How far a rendered text may be stretched or squeezed to fill the model's box.
constexpr double kMinTextScale = 0.75;
// Bounds on how far RenderText stretches a rendered text horizontally to match the width the model
// measured: a box of 100 pixels for a layout of 60 gives 1.67, which is cut to 1.33.
constexpr double kMaxTextScale = 1.33;

// GDI's cosmetic dash patterns: on, off.
constexpr int kDash[2] = {18, 6};
// Both patterns are multiplied by the pen width, in SetPen for cairo and in PenPixelOn for
// whole-pixel lines; a dash pen of width 2 draws 36 pixels on and 12 off.
constexpr int kDot[2] = {3, 3};

// A function-local static, made on first use and empty until SetBitBltHook fills it; BitBlt
// reports every call to it, including calls it then rejects.
std::function<void(const TBitBltCall&)>& BitBltHook() {
  static std::function<void(const TBitBltCall&)> hook;
  return hook;
}

// When the overlap is empty, the default rectangle is returned rather than one with crossed edges,
// so callers can test IsEmpty and pass the result on.
TRect Intersect(const TRect& A, const TRect& B) {
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  if (r.IsEmpty()) return {};
  return r;
}

// The RGB value a colour draws with; nullopt for clNone (nothing drawn).
std::optional<uint32_t> DrawColor(TColor AColor, uint32_t ADefault) {
  // Callers skip all drawing on nullopt.
  if (AColor == clNone) return std::nullopt;
  // The default depends on the caller: black (0) for pens, fonts and single pixels, white
  // (0xFFFFFF) for brushes.
  if (AColor == clDefault) return ADefault;
  // Only the low 24 bits are kept, so the value fits RGBToDevice and the 0x00RRGGBB pixels.
  return ColorToRGB(AColor) & 0xFFFFFF;
}

// A cairo context on a device context's bitmap, translated to its origin and
// clipped to its clip rectangle (and to AClip, logical, when given).
class TCairoScope {
 public:
  // Returning early leaves FContext null, so Get() gives nullptr and the destructor does nothing.
  TCairoScope(const TDeviceContext& ADC, const std::optional<TRect>& AClip = std::nullopt) {
    TBitmap& bitmap = *ADC.Bitmap;
    TRect clip = ADC.DeviceClip();
    // AClip is in logical coordinates and is moved by the origin into device pixels before it
    // narrows the clip.
    if (AClip) clip = Intersect(clip, AClip->Offset(ADC.Origin.X, ADC.Origin.Y));
    if (clip.IsEmpty()) return;
    // The surface wraps the bitmap's own pixel memory with a stride of Width()*4, so cairo draws
    // straight into the bitmap; RGB24 stores pixels as 0x00RRGGBB, the bitmap's device order.
    FSurface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.DeviceBits()), CAIRO_FORMAT_RGB24,
                                            bitmap.Width(), bitmap.Height(), bitmap.Width() * 4);
    FContext = cairo_create(FSurface);
    // The clip is set before the translation, so it is in device pixels.
    cairo_rectangle(FContext, clip.Left, clip.Top, clip.Width(), clip.Height());
    cairo_clip(FContext);
    // From here on every coordinate given to cairo is logical, shifted by the origin.
    cairo_translate(FContext, ADC.Origin.X, ADC.Origin.Y);
  }
  // The context is destroyed, then the surface flushed so all drawing has reached the bitmap's
  // pixels, then the surface destroyed.
  ~TCairoScope() {
    if (!FContext) return;
    cairo_destroy(FContext);
    cairo_surface_flush(FSurface);
    cairo_surface_destroy(FSurface);
  }
  TCairoScope(const TCairoScope&) = delete;
  TCairoScope& operator=(const TCairoScope&) = delete;

  // nullptr when everything is clipped away.
  cairo_t* Get() const { return FContext; }

  void SetColor(uint32_t ARGB) const {
    cairo_set_source_rgb(FContext, GetRValue(ARGB) / 255.0, GetGValue(ARGB) / 255.0, GetBValue(ARGB) / 255.0);
  }
  // Line width, dashes and caps of a pen.
  void SetPen(const TPen& APen) const {
    // A pen width of 0 or less draws one pixel wide.
    const int width = std::max(APen.Width, 1);
    cairo_set_line_width(FContext, width);
    cairo_set_line_join(FContext, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(FContext, CAIRO_LINE_CAP_BUTT);
    // Only dash and dot pens set a dash pattern; every scope makes a fresh context, so no pattern
    // carries over from an earlier call.
    if (APen.Style == psDash || APen.Style == psDot) {
      const int* pattern = APen.Style == psDash ? kDash : kDot;
      // The pattern grows with the width: a dot pen of width 3 gives 9 on and 9 off.
      const double dashes[2] = {static_cast<double>(pattern[0] * width), static_cast<double>(pattern[1] * width)};
      cairo_set_dash(FContext, dashes, 2, 0);
    }
  }

 private:
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
};

// A pango font description of AFont at the model's pixel size.
PangoFontDescription* FontDescription(const TFont& AFont) {
  PangoFontDescription* desc = pango_font_description_new();
  // A comma-separated family list: the font's own name first, then the fallback faces; an empty
  // name gives the fallbacks alone.
  std::string families = AFont.Name.empty() ? std::string(kFallbackFaces) : AFont.Name + "," + kFallbackFaces;
  pango_font_description_set_family(desc, families.c_str());
  // Absolute size is in pango units, hence the multiplication by PANGO_SCALE.
  pango_font_description_set_absolute_size(desc, static_cast<double>(FontPixelSize(AFont)) * PANGO_SCALE);
  pango_font_description_set_weight(desc, (AFont.Style & fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, (AFont.Style & fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // The caller owns the description and must free it.
  return desc;
}

// The pixels of one line of a pen along a row or a column: whether the I-th
// pixel from the start is drawn.
bool PenPixelOn(const TPen& APen, int AIndex) {
  // Example: a dot pen of width 1 has a period of 6, so indexes 0 to 2 are drawn and 3 to 5
  // skipped; a dash pen of width 2 draws the first 36 of every 48.
  const int width = std::max(APen.Width, 1);
  if (APen.Style == psSolid) return true;
  const int* pattern = APen.Style == psDash ? kDash : kDot;
  const int period = (pattern[0] + pattern[1]) * width;
  return AIndex % period < pattern[0] * width;
}

}  // namespace

// With no bitmap the clip is empty; with no Clip it is the whole bitmap; otherwise the logical
// Clip, moved by the origin, cut to the bitmap.
TRect TDeviceContext::DeviceClip() const {
  if (!Bitmap) return {};
  TRect whole{0, 0, Bitmap->Width(), Bitmap->Height()};
  if (!Clip) return Intersect(whole, whole);
  return Intersect(whole, Clip->Offset(Origin.X, Origin.Y));
}

// Swaps in a new hook and hands back the old one, so a caller can restore it afterwards.
std::function<void(const TBitBltCall&)> SetBitBltHook(std::function<void(const TBitBltCall&)> AHook) {
  std::function<void(const TBitBltCall&)> previous = std::move(BitBltHook());
  BitBltHook() = std::move(AHook);
  return previous;
}

bool BitBlt(HDC ADest, int AX, int AY, int AWidth, int AHeight, HDC ASrc, int AXSrc, int AYSrc, uint32_t ARop) {
  if (BitBltHook()) BitBltHook()({ADest, AX, AY, AWidth, AHeight, ASrc, AXSrc, AYSrc, ARop});
  // Only SRCCOPY between two device contexts that have bitmaps copies anything; every other call
  // returns false after the hook has seen it.
  if (!ADest || !ASrc || !ADest->Bitmap || !ASrc->Bitmap || ARop != SRCCOPY) return false;
  TBitmap& dest = *ADest->Bitmap;
  const TBitmap& src = *ASrc->Bitmap;
  // The block in destination pixels, and the shift from there to source pixels.
  const TRect block = Bounds(AX + ADest->Origin.X, AY + ADest->Origin.Y, AWidth, AHeight);
  // The shift from a destination pixel to its source pixel: with AX 10, AXSrc 3 and both origins
  // 0, block.Left is 10 and dx is -7, so destination column 10 reads source column 3.
  const int dx = AXSrc + ASrc->Origin.X - block.Left;
  const int dy = AYSrc + ASrc->Origin.Y - block.Top;
  TRect area = Intersect(block, ADest->DeviceClip());
  // The source bitmap's bounds, moved into destination pixels, so area holds only pixels that
  // exist at both ends.
  area = Intersect(area, TRect{0, 0, src.Width(), src.Height()}.Offset(-dx, -dy));
  // Nothing visible to copy still counts as success.
  if (area.IsEmpty()) return true;
  const int width = area.Width();
  const uint32_t* from = src.DeviceBits();
  std::vector<uint32_t> copy;
  // Copying within one bitmap row by row could read rows already overwritten when the blocks
  // overlap, so the whole source block is buffered first; otherwise copy stays empty and rows are
  // read straight from the source.
  if (&src == &dest) {  // read the whole source block before writing
    copy.resize(static_cast<size_t>(width) * area.Height());
    for (int y = area.Top; y < area.Bottom; ++y)
      std::memcpy(copy.data() + static_cast<size_t>(y - area.Top) * width,
                  from + static_cast<size_t>(y + dy) * src.Width() + area.Left + dx, width * sizeof(uint32_t));
  }
  uint32_t* to = dest.DeviceBits();
  for (int y = area.Top; y < area.Bottom; ++y) {
    const uint32_t* row = copy.empty() ? from + static_cast<size_t>(y + dy) * src.Width() + area.Left + dx
                                       : copy.data() + static_cast<size_t>(y - area.Top) * width;
    std::memcpy(to + static_cast<size_t>(y) * dest.Width() + area.Left, row, width * sizeof(uint32_t));
  }
  return true;
}

// The canvas starts with the origin and clip the device context is given by default, drawing on
// the whole bitmap.
TCanvas::TCanvas(TBitmap& ABitmap) { FDC.Bitmap = &ABitmap; }

// Redirects drawing: AOrigin shifts every logical coordinate, and AClip is logical too.
void TCanvas::SetTarget(TBitmap& ABitmap, TPoint AOrigin, std::optional<TRect> AClip) {
  FDC.Bitmap = &ABitmap;
  FDC.Origin = AOrigin;
  FDC.Clip = AClip;
}

// The device clip turned back into logical coordinates.
TRect TCanvas::ClipRect() const { return FDC.DeviceClip().Offset(-FDC.Origin.X, -FDC.Origin.Y); }

// Reading outside the clip gives 0, as Bitmap::Pixel does outside the bitmap.
uint32_t TCanvas::Pixels(int AX, int AY) const {
  const TRect clip = FDC.DeviceClip();
  const int x = AX + FDC.Origin.X, y = AY + FDC.Origin.Y;
  if (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom) return 0;
  return FDC.Bitmap->Pixel(x, y);
}

void TCanvas::SetPixels(int AX, int AY, TColor AColor) {
  // A one-pixel fill; clDefault draws black and clNone nothing.
  if (auto rgb = DrawColor(AColor, 0)) FillDevice(Bounds(AX, AY, 1, 1), *rgb);
}

// Takes a logical rectangle, moves it into device pixels, cuts it to the clip and converts the
// colour to device order once for all rows.
void TCanvas::FillDevice(const TRect& ARect, uint32_t ARGB) {
  const TRect area = Intersect(ARect.Offset(FDC.Origin.X, FDC.Origin.Y), FDC.DeviceClip());
  if (area.IsEmpty()) return;
  TBitmap& bitmap = *FDC.Bitmap;
  const uint32_t pixel = RGBToDevice(ARGB);
  for (int y = area.Top; y < area.Bottom; ++y) {
    uint32_t* row = bitmap.DeviceBits() + static_cast<size_t>(y) * bitmap.Width();
    std::fill(row + area.Left, row + area.Right, pixel);
  }
}

void TCanvas::FillRect(const TRect& ARect) {
  if (auto rgb = DrawColor(Brush.Color, 0xFFFFFF)) FillDevice(ARect, *rgb);
}

// Four one-pixel strips in the brush colour, not the pen's; the corners are written twice.
void TCanvas::FrameRect(const TRect& ARect) {
  if (ARect.IsEmpty()) return;
  auto rgb = DrawColor(Brush.Color, 0xFFFFFF);
  if (!rgb) return;
  FillDevice({ARect.Left, ARect.Top, ARect.Right, ARect.Top + 1}, *rgb);
  FillDevice({ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom}, *rgb);
  FillDevice({ARect.Left, ARect.Top, ARect.Left + 1, ARect.Bottom}, *rgb);
  FillDevice({ARect.Right - 1, ARect.Top, ARect.Right, ARect.Bottom}, *rgb);
}

void TCanvas::LineTo(int AX, int AY) {
  const TPoint from = FPenPos;
  FPenPos = {AX, AY};
  // The pen position moves even when nothing is drawn: for a clear pen or a line of no length.
  if (Pen.Style == psClear || from == FPenPos) return;
  auto rgb = DrawColor(Pen.Color, 0);
  if (!rgb) return;
  const int width = std::max(Pen.Width, 1);
  // A width of 3 puts one row before the line's own and one after; a width of 4 puts one before
  // and two after.
  const int before = (width - 1) / 2;  // pen rows (columns) before the line's own
  // Lines along a row or column are drawn as exact whole pixels, the end point excluded; only
  // slanted lines go through cairo.
  if (from.Y == AY || from.X == AX) {
    // Along a row or a column: whole pixels, from the start towards the end,
    // the end excluded.
    const bool horizontal = from.Y == AY;
    const int length = horizontal ? std::abs(AX - from.X) : std::abs(AY - from.Y);
    const int step = horizontal ? (AX > from.X ? 1 : -1) : (AY > from.Y ? 1 : -1);
    for (int i = 0; i < length; ++i) {
      // The pixel index counts from the start, so the dash pattern always begins at the line's
      // first pixel.
      if (!PenPixelOn(Pen, i)) continue;
      if (horizontal)
        FillDevice(Bounds(from.X + i * step, AY - before, 1, width), *rgb);
      else
        FillDevice(Bounds(AX - before, from.Y + i * step, width, 1), *rgb);
    }
    return;
  }
  // Slanted lines are stroked anti-aliased through cairo.
  TCairoScope cairo(FDC);
  if (!cairo.Get()) return;
  cairo.SetColor(*rgb);
  cairo.SetPen(Pen);
  // Adding 0.5 puts the line through pixel centres, so a width of 1 covers one pixel rather than
  // two halves.
  cairo_move_to(cairo.Get(), from.X + 0.5, from.Y + 0.5);
  cairo_line_to(cairo.Get(), AX + 0.5, AY + 0.5);
  cairo_stroke(cairo.Get());
}

void TCanvas::Polyline(const std::vector<TPoint>& APoints) {
  if (APoints.empty()) return;
  bool straight = true;
  for (size_t i = 1; i < APoints.size(); ++i)
    if (APoints[i].X != APoints[i - 1].X && APoints[i].Y != APoints[i - 1].Y) straight = false;
  // When no segment is slanted, or the pen is clear, each segment goes through LineTo, which
  // leaves the pen at the last point; each segment starts its dash pattern anew.
  if (straight || Pen.Style == psClear) {
    MoveTo(APoints[0].X, APoints[0].Y);
    for (size_t i = 1; i < APoints.size(); ++i) LineTo(APoints[i].X, APoints[i].Y);
    return;
  }
  // Slanted lines as one path, so that the joins are mitred.
  FPenPos = APoints.back();
  // The pen position has already moved to the last point, even if nothing is drawn.
  auto rgb = DrawColor(Pen.Color, 0);
  if (!rgb) return;
  TCairoScope cairo(FDC);
  if (!cairo.Get()) return;
  cairo.SetColor(*rgb);
  cairo.SetPen(Pen);
  cairo_move_to(cairo.Get(), APoints[0].X + 0.5, APoints[0].Y + 0.5);
  for (size_t i = 1; i < APoints.size(); ++i) cairo_line_to(cairo.Get(), APoints[i].X + 0.5, APoints[i].Y + 0.5);
  cairo_stroke(cairo.Get());
}

void TCanvas::Rectangle(const TRect& ARect) {
  if (ARect.IsEmpty()) return;
  // The brush fills the whole rectangle first; the frames then overwrite its edges.
  if (Brush.Style == bsSolid) FillRect(ARect);
  if (Pen.Style == psClear) return;
  // Nested one-pixel frames, the pen's width of them, inside the rectangle.
  const TPen pen = Pen;
  // Each frame is drawn with a pen of width 1; the caller's pen and pen position are put back
  // afterwards, so Rectangle moves neither.
  Pen.Width = 1;
  const TPoint pos = FPenPos;
  // A pen of width 3 on {0,0,10,10} draws frames on {0,0,10,10}, {1,1,9,9} and {2,2,8,8}.
  for (int i = 0; i < std::max(pen.Width, 1); ++i) {
    const TRect r{ARect.Left + i, ARect.Top + i, ARect.Right - i, ARect.Bottom - i};
    // Stops once the frames have met in the middle.
    if (r.IsEmpty()) break;
    MoveTo(r.Left, r.Top);
    LineTo(r.Right - 1, r.Top);
    LineTo(r.Right - 1, r.Bottom - 1);
    LineTo(r.Left, r.Bottom - 1);
    LineTo(r.Left, r.Top);
    // For a 1x1 frame every LineTo has no length and draws nothing, so the pixel is set directly.
    if (r.Width() == 1 && r.Height() == 1) SetPixels(r.Left, r.Top, pen.Color);  // no line covers it
  }
  Pen = pen;
  FPenPos = pos;
}

namespace {

// Fills the current path with the brush and strokes it with the pen.
void FillAndStroke(const TCairoScope& ACairo, const TBrush& ABrush, const TPen& APen) {
  cairo_t* cr = ACairo.Get();
  // The brush draws only when solid, white for clDefault; the pen draws black for clDefault.
  auto fill = ABrush.Style == bsSolid ? DrawColor(ABrush.Color, 0xFFFFFF) : std::nullopt;
  auto line = APen.Style == psClear ? std::nullopt : DrawColor(APen.Color, 0);
  if (fill) {
    ACairo.SetColor(*fill);
    // fill_preserve keeps the path for the stroke that follows; the final new_path clears it
    // either way.
    if (line)
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
  }
  if (line) {
    ACairo.SetColor(*line);
    ACairo.SetPen(APen);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
}

// The path of the ellipse inside ARect, inset by half the pen, as cairo
// wants it for a stroke that stays inside the rectangle.
void EllipsePath(cairo_t* ACr, const TRect& ARect, double AInset) {
  // A unit circle scaled to the radii: {0,0,10,6} with an inset of 1 gives centre (5,3), rx 4 and
  // ry 2; neither radius falls below 0.5.
  const double cx = (ARect.Left + ARect.Right) / 2.0, cy = (ARect.Top + ARect.Bottom) / 2.0;
  const double rx = std::max(ARect.Width() / 2.0 - AInset, 0.5), ry = std::max(ARect.Height() / 2.0 - AInset, 0.5);
  // Save and restore keep the scaling to the path, so the later stroke width is not scaled with
  // it.
  cairo_save(ACr);
  cairo_translate(ACr, cx, cy);
  cairo_scale(ACr, rx, ry);
  cairo_arc(ACr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(ACr);
}

}  // namespace

void TCanvas::Ellipse(const TRect& ARect) {
  if (ARect.IsEmpty()) return;
  TCairoScope cairo(FDC);
  if (!cairo.Get()) return;
  // Half the pen width is inset so the stroke stays inside ARect; a clear pen needs no inset.
  EllipsePath(cairo.Get(), ARect, Pen.Style == psClear ? 0 : std::max(Pen.Width, 1) / 2.0);
  FillAndStroke(cairo, Brush, Pen);
}

void TCanvas::Polygon(const std::vector<TPoint>& APoints) {
  if (APoints.size() < 2) return;
  TCairoScope cairo(FDC);
  if (!cairo.Get()) return;
  // Even-odd filling leaves areas a self-crossing outline covers twice unfilled.
  cairo_set_fill_rule(cairo.Get(), CAIRO_FILL_RULE_EVEN_ODD);
  cairo_move_to(cairo.Get(), APoints[0].X + 0.5, APoints[0].Y + 0.5);
  for (size_t i = 1; i < APoints.size(); ++i) cairo_line_to(cairo.Get(), APoints[i].X + 0.5, APoints[i].Y + 0.5);
  cairo_close_path(cairo.Get());
  FillAndStroke(cairo, Brush, Pen);
}

void TCanvas::Pie(const TRect& ARect, double AStartAngle, double ASweepAngle) {
  // An empty rectangle or a zero sweep draws nothing.
  if (ARect.IsEmpty() || ASweepAngle == 0) return;
  TCairoScope cairo(FDC);
  cairo_t* cr = cairo.Get();
  if (!cr) return;
  const double inset = Pen.Style == psClear ? 0 : std::max(Pen.Width, 1) / 2.0;
  const double cx = (ARect.Left + ARect.Right) / 2.0, cy = (ARect.Top + ARect.Bottom) / 2.0;
  const double rx = std::max(ARect.Width() / 2.0 - inset, 0.5), ry = std::max(ARect.Height() / 2.0 - inset, 0.5);
  // Screen rows grow downwards, so counter-clockwise angles are negative here.
  const double start = -AStartAngle * M_PI / 180, end = -(AStartAngle + ASweepAngle) * M_PI / 180;
  // Starting at the centre lets close_path draw the wedge's second radius.
  cairo_move_to(cr, cx, cy);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  if (ASweepAngle > 0)
    cairo_arc_negative(cr, 0, 0, 1, start, end);
  else
    cairo_arc(cr, 0, 0, 1, start, end);
  cairo_restore(cr);
  cairo_close_path(cr);
  FillAndStroke(cairo, Brush, Pen);
}

int TCanvas::TextWidth(std::string_view AText) const { return kv::TextWidth(Font, AText); }
// The height depends only on the font, not on the text.
int TCanvas::TextHeight(std::string_view AText) const {
  (void)AText;
  return kv::TextHeight(Font);
}
TSize TCanvas::TextExtent(std::string_view AText) const { return kv::TextExtent(Font, AText); }

void TCanvas::RenderText(int AX, int AY, std::string_view AText, const TRect& AClip) {
  if (AText.empty()) return;
  auto rgb = DrawColor(Font.Color, 0);
  if (!rgb) return;
  // Only the characters the clip shows, and an em on either side for glyphs
  // that reach over their neighbours, are laid out: a text of tens of
  // thousands of characters in a narrow cell costs what the cell shows.
  const TRect visible = Intersect(AClip, ClipRect());
  if (visible.IsEmpty()) return;
  // One em of margin, the font's pixel size.
  const int margin = FontPixelSize(Font);
  // The span limits are relative to AX; span.Left is the offset of the first character shown.
  const TTextSpan span = TextSpanWithin(Font, AText, visible.Left - AX - margin, visible.Right - AX + margin);
  const std::string_view shown = AText.substr(span.Begin, span.End - span.Begin);
  if (shown.empty()) return;
  const bool whole = shown.size() == AText.size();
  // The whole text is measured when all of it is shown, so its box matches what TextOut and
  // TextRect used.
  const TSize box = whole ? kv::TextExtent(Font, AText) : kv::TextExtent(Font, shown);
  const int left = AX + span.Left;
  TCairoScope cairo(FDC, AClip);
  cairo_t* cr = cairo.Get();
  if (!cr) return;

  // Pango wants valid UTF-8; bytes that are not become replacement characters.
  gchar* text = g_utf8_make_valid(shown.data(), static_cast<gssize>(shown.size()));
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  // Tells the layout its context changed so the new font options take effect.
  pango_layout_context_changed(layout);
  PangoFontDescription* desc = FontDescription(Font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  if (Font.Style & (fsUnderline | fsStrikeOut)) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (Font.Style & fsUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (Font.Style & fsStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  // Line breaks in the text do not start new lines.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, text, -1);
  g_free(text);

  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  double scale = 1;
  // Horizontal scale from the pango width to the model's width: a box of 90 for a layout of 100
  // gives 0.9.
  if (logical.width > 0) scale = std::clamp(static_cast<double>(box.cx) / logical.width, kMinTextScale, kMaxTextScale);
  // Centres the layout vertically in the model's box: a box height of 20 and a layout height of 16
  // move it down 2.
  cairo_translate(cr, left, AY + (box.cy - logical.height) / 2.0);
  cairo_scale(cr, scale, 1);
  cairo.SetColor(*rgb);
  pango_cairo_update_layout(cr, layout);
  // Puts the logical rectangle's top-left corner at the translated origin.
  cairo_move_to(cr, -logical.x, -logical.y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

void TCanvas::TextOut(int AX, int AY, std::string_view AText) {
  const TSize box = kv::TextExtent(Font, AText);
  // The background box is filled with the brush before the text; the pen then moves to the end of
  // the text.
  if (Brush.Style == bsSolid) FillRect(Bounds(AX, AY, box.cx, box.cy));
  RenderText(AX, AY, AText, ClipRect());
  FPenPos = {AX + box.cx, AY};
}

void TCanvas::TextRect(const TRect& ARect, int AX, int AY, std::string_view AText) {
  // The whole rectangle is filled, not only the text's box.
  if (Brush.Style == bsSolid) FillRect(ARect);
  if (ARect.IsEmpty()) return;
  RenderText(AX, AY, AText, ARect);
}

void TCanvas::TextRect(const TRect& ARect, std::string_view AText, TTextFormat AFormat) {
  if (ARect.IsEmpty()) return;
  const TSize box = kv::TextExtent(Font, AText);
  int x = ARect.Left, y = ARect.Top;
  // Right alignment wins over centring, and bottom over vertical centring.
  if (AFormat & tfRight)
    x = ARect.Right - box.cx;
  else if (AFormat & tfCenter)
    x = ARect.Left + (ARect.Width() - box.cx) / 2;
  if (AFormat & tfBottom)
    y = ARect.Bottom - box.cy;
  else if (AFormat & tfVerticalCenter)
    y = ARect.Top + (ARect.Height() - box.cy) / 2;
  if (Brush.Style == bsSolid) {
    // Only the text's box, cut to the rectangle, gets the background.
    const TRect filled = Intersect(Bounds(x, y, box.cx, box.cy), ARect);
    if (!filled.IsEmpty()) FillRect(filled);
  }
  RenderText(x, y, AText, ARect);
}

void TCanvas::Draw(int AX, int AY, TBitmap& ASource) {
  // The whole source is copied to (AX, AY) through BitBlt, so the hook sees it; the source's
  // canvas is made if it has none.
  BitBlt(Handle(), AX, AY, ASource.Width(), ASource.Height(), ASource.Canvas().Handle(), 0, 0, SRCCOPY);
}

std::string SaveToPNGBytes(const TBitmap& ABitmap) {
  if (ABitmap.Empty()) throw EInvalidGraphic("Cannot write an empty bitmap as PNG");
  // cairo only reads the pixels here.
  auto* bits = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(ABitmap.DeviceBits()));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_RGB24, ABitmap.Width(),
                                                                 ABitmap.Height(), ABitmap.Width() * 4);
  std::string out;
  cairo_status_t status = cairo_surface_write_to_png_stream(
      surface,
      [](void* AClosure, const unsigned char* AData, unsigned int ALength) {
        static_cast<std::string*>(AClosure)->append(reinterpret_cast<const char*>(AData), ALength);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  // The surface is freed before the status check, so failure does not leak it.
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw EInvalidGraphic(std::string("Cannot write the bitmap as PNG: ") + cairo_status_to_string(status));
  return out;
}

void SaveToPNGFile(const TBitmap& ABitmap, const std::string& AFileName) {
  // The PNG is encoded before the file is created, so an encoding error throws without creating
  // the file.
  const std::string bytes = SaveToPNGBytes(ABitmap);
  TFileStream stream(AFileName, fmCreate);
  stream.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace kv
