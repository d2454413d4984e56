// The deterministic text-metrics model: how many pixels a text takes in a
// font.  Every layout of the grid stand-in and every measurement of the
// export engine comes from here, so that a layout can be predicted in a test
// and is the same on every machine.  The formulas are documented in
// docs/text-metrics.md:
//
//   em      = (Size * 96 + 36) / 72            (integer division; 9 pt -> 12)
//   height  = em + em / 4                      (one line; 9 pt -> 15)
//   width   = sum of the character widths, plus 1 per character when bold
//     a wide character (two terminal columns by CodePointWidth, Utf8.h:
//       East Asian wide and full-width)        em
//     a combining mark or format character (no column by CodePointWidth)
//                                              0, also when bold
//     a narrow ASCII character  i j l . , : ; ' ! | and the space
//                                              em / 4 + 1
//     a capital letter, "m", "w", "@", "%"     em * 3 / 4
//     any other character                      em / 2 + 1
//   italic texts are 1 pixel wider as a whole (the slant of the last character).
//
// Texts are UTF-8; a byte sequence that is not valid UTF-8 counts one narrow
// "other" character per byte.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/graphics/Fonts.h"
#include "platform/system/Types.h"

namespace kv {

// Pixel size of the font's em square.
int FontPixelSize(const TFont& AFont);
// Height of one line of text in the font (the same for every text).
int TextHeight(const TFont& AFont);
// Width of AText on one line (line breaks count as ordinary characters).
int TextWidth(const TFont& AFont, std::string_view AText);
// Width and height of AText on one line.
TSize TextExtent(const TFont& AFont, std::string_view AText);

// The characters of AText (one line, drawn from pixel 0) that reach into
// the pixels [AFrom, ATo): their bytes [Begin, End) and the pixel where the
// first of them starts.  Drawing only these is what a clip rectangle shows
// of a text far longer than its cell; the walk stops at ATo, so the cost
// grows with the part shown, not with the whole text.
struct TTextSpan {
  size_t Begin = 0, End = 0;
  int Left = 0;
};
TTextSpan TextSpanWithin(const TFont& AFont, std::string_view AText, int AFrom, int ATo);

// The lines AText takes when word-wrapped into AWidth pixels, as a text
// drawing routine with word breaks lays it out: "\r\n", "\n" and "\r" end a
// line; a line breaks after the last blank that lets it fit; a word wider
// than the whole width is broken between characters; a wide character may
// start a new line anywhere.  An empty text takes one line; a width of 0 or
// less puts every character on a line of its own.
int WrappedLineCount(const TFont& AFont, std::string_view AText, int AWidth);
// WrappedLineCount times TextHeight, at most kMaxWrappedTextHeight (a text
// of millions of lines in a large font is higher than positions reach; the
// cap keeps sums of such heights in range for the callers to check).
inline constexpr int64_t kMaxWrappedTextHeight = int64_t{1} << 30;
int WrappedTextHeight(const TFont& AFont, std::string_view AText, int AWidth);

}  // namespace kv
