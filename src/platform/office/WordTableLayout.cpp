// The page orientation, font size and column widths of a Word table.
#include "platform/office/WordTableLayout.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Bounds of a column's share, in text widths.
constexpr int MinColumnShare = 3;
constexpr int MaxColumnShare = 20;
// What a cell takes besides its text: padding on both sides and a border.
constexpr double CellExtraCm = 0.25;
// A picture is at most this wide in its cell.
constexpr double MaxPictureCm = 4.0;

// The width of one text unit (about an ASCII character) at AFontPt.
double UnitCm(double AFontPt) { return AFontPt * 0.55 * 2.54 / 72.0; }

// The width of a text's longest line in units (ASCII 1, others 2); a
// picture counts with its width at the cells' normal font.
int TextWidth(const std::string& AText, const std::vector<TWordPicture>& APictures) {
  int longest = 0, line = 0;
  ForEachWordPiece(
      AText,
      [&](const std::string& APiece) {
        for (size_t i = 0; i < APiece.size(); ++i) {
          const unsigned char c = static_cast<unsigned char>(APiece[i]);
          if (c == '\v') {
            line = 0;
            continue;
          }
          if ((c & 0xC0) == 0x80) continue;  // a continuation byte
          line += c < 0x80 ? 1 : 2;
          longest = std::max(longest, line);
        }
      },
      [&](size_t AIndex) {
        if (AIndex >= APictures.size()) return;
        const double cm = std::min(PictureCm(APictures[AIndex].Width), MaxPictureCm);
        line += static_cast<int>(std::ceil(cm / UnitCm(WordCellFontPt)));
        longest = std::max(longest, line);
      });
  return longest;
}

}  // namespace

double PictureCm(int APixels) { return APixels * 2.54 / 96.0; }

TWordTableLayout LayoutWordTable(const TWordTable& ATable, const std::vector<TWordPicture>& APictures) {
  const size_t columns = static_cast<size_t>(std::max(ATable.Columns, 1));
  std::vector<int> shares(columns, MinColumnShare);
  for (const auto& row : ATable.Rows)
    for (size_t c = 0; c < row.size() && c < columns; ++c)
      shares[c] = std::max(shares[c], std::min(TextWidth(row[c], APictures), MaxColumnShare));
  double units = 0;
  for (int s : shares) units += s;
  const double extra = CellExtraCm * static_cast<double>(columns);
  auto natural = [&](double AFontPt) { return units * UnitCm(AFontPt) + extra; };

  TWordTableLayout layout;
  const double portrait = WordPageShortCm - 2 * WordPageMarginCm;
  const double landscape = WordPageLongCm - 2 * WordPageMarginCm;
  if (natural(WordCellFontPt) <= portrait) {
    layout.WidthCm = portrait;
  } else {
    layout.Landscape = true;
    layout.WidthCm = landscape;
    if (natural(WordCellFontPt) > landscape) {
      // The font that makes the texts fit, in half points, not below the floor.
      const double fit = WordCellFontPt * std::max(0.0, landscape - extra) / (natural(WordCellFontPt) - extra);
      layout.FontPt = std::max(WordSmallestFontPt, std::floor(fit * 2) / 2);
    }
  }
  for (int s : shares) layout.ColumnsCm.push_back(layout.WidthCm * s / units);

  // Pictures keep their size unless their column is narrower.
  layout.PictureScale.assign(APictures.size(), 1.0);
  for (const auto& row : ATable.Rows)
    for (size_t c = 0; c < row.size() && c < columns; ++c)
      ForEachWordPiece(
          row[c], [](const std::string&) {},
          [&](size_t AIndex) {
            if (AIndex >= APictures.size()) return;
            const double room = std::min(layout.ColumnsCm[c] - CellExtraCm, MaxPictureCm);
            const double cm = PictureCm(APictures[AIndex].Width);
            if (cm > room && cm > 0) layout.PictureScale[AIndex] = std::max(room, 0.1) / cm;
          });
  return layout;
}

}  // namespace kv
