// The styles part of the .xlsx workbook (xl/styles.xml).
//
// `TcxXLSXStyles` turns the engine's cell styles into the workbook's
// de-duplicated fonts, fills, borders, number formats and cell formats (xf).
// A cell's format is the pair (engine style index, number format id); the
// sheet writer asks `XFOf` for it while it writes the rows, and `Write` then
// writes the part with every format handed out.  Style index 0 (the first
// registered style, the engine's base style) gives the workbook's default
// font.
//
// Styles map as the .xls writer maps them: font name, size in points,
// colour, bold, italic, underline, strike-out and character set; a solid fill
// in the fill colour; each side's border (1 pixel thin, 2 medium, wider
// thick) in its colour; horizontal alignment, text at the top, wrapped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/core/ExportStyleManager.h"

namespace kv::xlsx {

// Built-in number formats of the format.
enum : uint16_t {
  cxXLSXGeneral = 0,
  cxXLSXDate = 14,
  cxXLSXTime = 21,
  cxXLSXDateTime = 22,
  cxXLSXFirstCustomFormat = 164,
};

class TcxXLSXStyles {
 public:
  explicit TcxXLSXStyles(TcxExportStyleManager& AStyles) : FStyles(AStyles) {}

  // The id of a number format text of the workbook's own (from 164 on; the
  // same text, the same id).
  uint16_t NumberFormatId(std::string_view AText);
  // The cell format index for a style index and a number format id.
  uint32_t XFOf(int AStyleIndex, uint16_t ANumberFormat);
  // The styles part.
  std::string Part();

 private:
  uint32_t AddXF(int AStyleIndex, uint16_t ANumberFormat);
  static uint32_t FindOrAdd(std::map<std::string, uint32_t>& AIndex, std::vector<const std::string*>& AOrder,
                            std::string AXml);

  TcxExportStyleManager& FStyles;
  std::map<std::string, uint16_t> FNumberFormats;
  std::vector<std::pair<uint16_t, std::string>> FNumberFormatList;
  std::map<std::string, uint32_t> FFonts, FFills, FBorders, FXFs;
  std::vector<const std::string*> FFontList, FFillList, FBorderList, FXFList;
  // Per style index: number format id -> xf + 1.
  std::vector<std::unordered_map<uint16_t, uint32_t>> FCache;
  int FLastStyle = -1;
  uint16_t FLastFormat = 0;
  uint32_t FLastXF = 0;
};

// Appends AText as XML character data: markup escaped (quotes too, so that
// it serves attributes), characters XML cannot carry as _xHHHH_, a literal
// "_x" escaped, bytes that are not UTF-8 as U+FFFD.  Returns the text's
// length in UTF-16 units; stops after AMaxUnits units (ACut set).
size_t AppendXmlText(std::string& AOut, std::string_view AText, size_t AMaxUnits, bool& ACut);
inline void AppendXmlText(std::string& AOut, std::string_view AText) {
  bool cut = false;
  AppendXmlText(AOut, AText, SIZE_MAX, cut);
}

}  // namespace kv::xlsx
