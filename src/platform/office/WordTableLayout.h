// How a Word table is laid out on its pages: the orientation of the page,
// the font size of its cells and the widths of its columns.
//
// Each column asks for the width of its longest text (an ASCII character
// one unit, a wider character two, within bounds so that short columns stay
// readable and long texts wrap) or of its widest picture.  A table whose
// columns fit a portrait page between its margins stays portrait; a wider
// one turns the page to landscape; one too wide even for that gets a
// smaller font (down to a floor, below which its texts wrap).  The table
// then spans the width between the margins, each column in proportion to
// what it asked for.
#pragma once

#include <vector>

#include "platform/office/WordDocument.h"

namespace kv {

// The page (A4) and its margins, in centimetres.
inline constexpr double WordPageShortCm = 21.0;
inline constexpr double WordPageLongCm = 29.7;
inline constexpr double WordPageMarginCm = 2.0;
// The cells' font size, and the smallest one a wide table gets.
inline constexpr double WordCellFontPt = 10.5;
inline constexpr double WordSmallestFontPt = 6.0;

struct TWordTableLayout {
  bool Landscape = false;
  double FontPt = WordCellFontPt;
  double WidthCm = 0;                // between the margins
  std::vector<double> ColumnsCm;     // adding up to WidthCm
  std::vector<double> PictureScale;  // per picture of APictures: 1, or less to fit its column
};

// The layout of ATable (whose cells may hold marks of APictures).
TWordTableLayout LayoutWordTable(const TWordTable& ATable, const std::vector<TWordPicture>& APictures);

// A picture's natural size in centimetres (96 pixels an inch).
double PictureCm(int APixels);

}  // namespace kv
