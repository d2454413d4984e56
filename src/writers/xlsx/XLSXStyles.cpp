// The styles part of the .xlsx workbook and the XML text escaping.
#include "writers/xlsx/XLSXStyles.h"

#include <cstdio>

namespace kv::xlsx {

namespace {

// Takes red from the low byte and blue from the third, with an opaque "FF" alpha first. For
// example, 0x0000FF gives "FFFF0000".
std::string Rgb(uint32_t AColor) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "FF%02X%02X%02X", AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
  return buffer;
}

// Widths of 1 or less map to thin, 2 to medium, and anything wider to thick.
const char* BorderStyle(int32_t AWidth) {
  if (AWidth <= 1) return "thin";
  if (AWidth == 2) return "medium";
  return "thick";
}

// The whole element string is the key FindOrAdd deduplicates on, so styles with identical fonts
// share one font entry.
std::string FontXml(const TcxExportCellStyle& AStyle) {
  std::string x = "<font>";
  if (AStyle.FontStyle & cfsBold) x += "<b/>";
  if (AStyle.FontStyle & cfsItalic) x += "<i/>";
  if (AStyle.FontStyle & cfsStrikeOut) x += "<strike/>";
  if (AStyle.FontStyle & cfsUnderline) x += "<u/>";
  // A size of zero or less falls back to 10.
  x += "<sz val=\"" + std::to_string(AStyle.FontSize > 0 ? AStyle.FontSize : 10) + "\"/>";
  x += "<color rgb=\"" + Rgb(AStyle.FontColor) + "\"/>";
  x += "<name val=\"";
  AppendXmlText(x, AStyle.FontNameText());
  x += "\"/>";
  // A charset is written only when it lies between 1 and 255.
  if (AStyle.FontCharset > 0 && AStyle.FontCharset < 256) x += "<charset val=\"" + std::to_string(AStyle.FontCharset) + "\"/>";
  return x + "</font>";
}

// Only cbsClear yields no fill. Any other brush style is written as a solid fill of the background
// colour.
std::string FillXml(const TcxExportCellStyle& AStyle) {
  if (AStyle.BrushStyle == cbsClear) return "<fill><patternFill patternType=\"none\"/></fill>";
  return "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + Rgb(AStyle.BrushBkColor) +
         "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
}

// CellBorders is indexed left, top, right, bottom. A side flagged default or with width 0 becomes
// an empty element.
std::string BorderXml(const TcxExportCellStyle& AStyle) {
  static const char* const names[4] = {"left", "top", "right", "bottom"};
  std::string sides[4];
  for (int i = 0; i < 4; ++i) {
    const TcxExportCellBorder& b = AStyle.CellBorders[size_t(i)];
    if (b.IsDefault == 0 && b.Width > 0)
      sides[i] = std::string("<") + names[i] + " style=\"" + BorderStyle(b.Width) + "\"><color rgb=\"" + Rgb(b.Color) +
                 "\"/></" + names[i] + ">";
    else
      sides[i] = std::string("<") + names[i] + "/>";
  }
  // The order the format asks: left, right, top, bottom, diagonal.
  return "<border>" + sides[0] + sides[2] + sides[1] + sides[3] + "<diagonal/></border>";
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only the low two bits of the alignment are used. Anything other than catCenter or catRight is
// written as left.
const char* Horizontal(uint8_t AAlign) {
  switch (AAlign & 3) {
    case catCenter:
      return "center";
    case catRight:
      return "right";
    default:
      return "left";
  }
}

}  // namespace

// Each list's index is its insertion order, and a duplicate XML string returns the existing index.
// AOrder points at the map's keys, which stay valid because std::map nodes do not move when others
// are inserted.
uint32_t TcxXLSXStyles::FindOrAdd(std::map<std::string, uint32_t>& AIndex, std::vector<const std::string*>& AOrder,
                                  std::string AXml) {
  auto [it, added] = AIndex.emplace(std::move(AXml), static_cast<uint32_t>(AOrder.size()));
  if (added) AOrder.push_back(&it->first);
  return it->second;
}

// New format texts get consecutive ids from cxXLSXFirstCustomFormat on, so the second distinct
// text gets cxXLSXFirstCustomFormat + 1. Once ids would leave the uint16_t range, cxXLSXGeneral is
// returned instead.
uint16_t TcxXLSXStyles::NumberFormatId(std::string_view AText) {
  auto found = FNumberFormats.find(std::string(AText));
  if (found != FNumberFormats.end()) return found->second;
  const size_t count = FNumberFormatList.size();
  if (count >= 0xFFFF - cxXLSXFirstCustomFormat) return cxXLSXGeneral;
  const uint16_t id = static_cast<uint16_t>(cxXLSXFirstCustomFormat + count);
  FNumberFormats.emplace(std::string(AText), id);
  FNumberFormatList.emplace_back(id, std::string(AText));
  return id;
}

// A one-entry memo of the last lookup comes first, then a per-style cache keyed by number format.
uint32_t TcxXLSXStyles::XFOf(int AStyleIndex, uint16_t ANumberFormat) {
  if (AStyleIndex == FLastStyle && ANumberFormat == FLastFormat) return FLastXF;
  if (size_t(AStyleIndex) >= FCache.size()) FCache.resize(size_t(AStyleIndex) + 1);
  uint32_t& slot = FCache[size_t(AStyleIndex)][ANumberFormat];
  // The cache stores the xf index plus 1, so 0 means not built yet. An AddXF result of 0 is stored
  // as 1 and returned as 0.
  if (slot == 0) slot = AddXF(AStyleIndex, ANumberFormat) + 1;
  FLastStyle = AStyleIndex;
  FLastFormat = ANumberFormat;
  FLastXF = slot - 1;
  return FLastXF;
}

uint32_t TcxXLSXStyles::AddXF(int AStyleIndex, uint16_t ANumberFormat) {
  // The default entries are added before anything else so they take index 0. The gray125 fill has
  // to sit at index 1, after the "none" fill.
  if (FXFList.empty()) {
    // Entry 0: the default format (font 0, no fill, no border).
    FindOrAdd(FFonts, FFontList, FontXml(*FStyles.StyleAt(0)));
    FindOrAdd(FFills, FFillList, "<fill><patternFill patternType=\"none\"/></fill>");
    FindOrAdd(FFills, FFillList, "<fill><patternFill patternType=\"gray125\"/></fill>");
    FindOrAdd(FBorders, FBorderList, "<border><left/><right/><top/><bottom/><diagonal/></border>");
    FindOrAdd(FXFs, FXFList, "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
  }
  const TcxExportCellStyle& style = *FStyles.StyleAt(AStyleIndex);  // raises for an unregistered index
  const uint32_t font = FindOrAdd(FFonts, FFontList, FontXml(style));
  const uint32_t fill = FindOrAdd(FFills, FFillList, FillXml(style));
  const uint32_t border = FindOrAdd(FBorders, FBorderList, BorderXml(style));
  // Every xf applies all of its parts, with top vertical alignment and wrapped text.
  std::string xf = "<xf numFmtId=\"" + std::to_string(ANumberFormat) + "\" fontId=\"" + std::to_string(font) +
                   "\" fillId=\"" + std::to_string(fill) + "\" borderId=\"" + std::to_string(border) +
                   "\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" "
                   "applyAlignment=\"1\"><alignment horizontal=\"" +
                   Horizontal(style.AlignText) + "\" vertical=\"top\" wrapText=\"1\"/></xf>";
  // Styles whose XML comes out equal share one xf index.
  return FindOrAdd(FXFs, FXFList, std::move(xf));
}

std::string TcxXLSXStyles::Part() {
  // Makes sure the default entries exist, even when no cell asked for a style.
  if (FXFList.empty()) XFOf(0, cxXLSXGeneral);
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  // The number formats are emitted in id order because they were appended as their ids were
  // assigned.
  if (!FNumberFormatList.empty()) {
    x += "<numFmts count=\"" + std::to_string(FNumberFormatList.size()) + "\">";
    for (const auto& [id, text] : FNumberFormatList) {
      x += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"";
      AppendXmlText(x, text);
      x += "\"/>";
    }
    x += "</numFmts>";
  }
  // Writes the items in insertion order, so each position matches the index FindOrAdd handed out.
  auto list = [&x](const char* AName, const std::vector<const std::string*>& AItems) {
    x += std::string("<") + AName + " count=\"" + std::to_string(AItems.size()) + "\">";
    for (const std::string* item : AItems) x += *item;
    x += std::string("</") + AName + ">";
  };
  list("fonts", FFontList);
  list("fills", FFillList);
  list("borders", FBorderList);
  // This is the single cell style format that every xf refers to through xfId 0.
  x += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
  list("cellXfs", FXFList);
  x += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
  x += "</styleSheet>\n";
  return x;
}

// Appends escaped text while counting UTF-16 units. It stops before the first character that would
// pass AMaxUnits, sets ACut and returns the units written so far. ACut is never cleared here.
size_t AppendXmlText(std::string& AOut, std::string_view AText, size_t AMaxUnits, bool& ACut) {
  size_t units = 0;
  const size_t n = AText.size();
  size_t i = 0;
  // Writes a code point in the "_xHHHH_" form. For example, 0x01 becomes "_x0001_".
  auto escapeCode = [&AOut](uint32_t ACode) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "_x%04X_", ACode);
    AOut += buffer;
  };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(AText[i]);
    if (c < 0x80) {
      // The limit is checked before anything is appended, so a cut never leaves half an escape.
      if (units + 1 > AMaxUnits) {
        ACut = true;
        return units;
      }
      ++units;
      ++i;
      switch (c) {
        case '&': AOut += "&amp;"; break;
        case '<': AOut += "&lt;"; break;
        case '>': AOut += "&gt;"; break;
        case '"': AOut += "&quot;"; break;
        // Here i already points past the "_". For example, "_x0041_" is written as
        // "_x005F_x0041_", so the rest is read literally.
        case '_':
          // "_x" followed by four hex digits and "_" would read as an escape.
          if (i + 5 < n && AText[i] == 'x' && AText[i + 5] == '_' && IsHex(AText[i + 1]) && IsHex(AText[i + 2]) &&
              IsHex(AText[i + 3]) && IsHex(AText[i + 4]))
            AOut += "_x005F_";
          else
            AOut += '_';
          break;
        default:
          // Tab and newline pass through. Every other control character, carriage return included,
          // is escaped.
          if (c < 0x20 && c != '\t' && c != '\n')
            escapeCode(c);
          else
            AOut += static_cast<char>(c);
      }
      continue;
    }
    // A UTF-8 sequence: its length, validity and UTF-16 units.
    size_t len = 0;
    uint32_t code = 0;
    // A continuation byte or a byte of 0xF8 or more as lead leaves len at 0, which makes the
    // sequence invalid.
    if ((c & 0xE0) == 0xC0) len = 2, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, code = c & 0x07;
    // A sequence must lie whole within the text and continue only with 10xxxxxx bytes.
    bool valid = len > 0 && i + len <= n;
    for (size_t k = 1; valid && k < len; ++k) {
      const unsigned char b = static_cast<unsigned char>(AText[i + k]);
      valid = (b & 0xC0) == 0x80;
      code = code << 6 | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0), surrogates and code points past 0x10FFFF.
    if (valid)
      valid = (len == 2 && code >= 0x80) || (len == 3 && code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) ||
              (len == 4 && code >= 0x10000 && code <= 0x10FFFF);
    const size_t u = valid && len == 4 ? 2 : 1;
    if (units + u > AMaxUnits) {
      ACut = true;
      return units;
    }
    units += u;
    // Each bad byte costs one unit and becomes U+FFFD. The scan moves on by one byte, so the
    // following bytes of a broken sequence are each replaced in turn.
    if (!valid) {
      AOut += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // The noncharacters U+FFFE and U+FFFF are escaped instead of copied.
    if (code == 0xFFFE || code == 0xFFFF)
      escapeCode(code);
    else
      AOut.append(AText.substr(i, len));
    i += len;
  }
  return units;
}

}  // namespace kv::xlsx
