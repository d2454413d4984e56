// Excel workbook provider: cell values and styles in, workbook file out.
#include "writers/xls/XLSExportProvider.h"

#include <algorithm>
#include <cmath>

#include "export/core/ExportEngine.h"
#include "export/core/ExportHelpers.h"
#include "export/core/ExportRegistry.h"
#include "platform/graphics/Screen.h"
#include "platform/system/CodePage.h"
#include "platform/system/Files.h"
#include "platform/system/Utf8.h"
#include "writers/common/WorkbookValues.h"
#include "writers/xls/XLSErrors.h"

namespace kv::xls {

namespace {

// Substream types handed to WriteBOF for the globals and for the worksheet.
constexpr uint16_t StreamGlobals = 0x0005;
constexpr uint16_t StreamWorksheet = 0x0010;
// Longest text kept in a LABEL record; longer texts go to the shared strings.
constexpr size_t MaxLabelWide = 127;
// Limit in bytes for 7-bit texts kept as 8-bit LABEL records by PutText8; longer ones go to the
// shared strings.
constexpr size_t MaxLabel8 = 255;

// Drops each code unit 13 and keeps line feeds, so a CR LF pair becomes one line break.
template <typename C>
std::basic_string<C> WithoutCarriageReturns(std::basic_string_view<C> AText) {
  std::basic_string<C> out;
  out.reserve(AText.size());
  for (C ch : AText)
    if (ch != 13) out.push_back(ch);
  return out;
}
// Template deduction does not see through the conversion from std::string to a view, so these
// plain overloads let string arguments convert.
std::string WithoutCarriageReturns(std::string_view AText) { return WithoutCarriageReturns<char>(AText); }
std::u16string WithoutCarriageReturns(std::u16string_view AText) { return WithoutCarriageReturns<char16_t>(AText); }

// The characters of UTF-8 text that decodes without replacements.
size_t CharacterCount(std::string_view AText) { return Utf8Length(AText); }

// Code pages in which every character of decodable UTF-8 takes one or two
// bytes (the double-byte Asian code pages and the single-byte ones).
bool AtMostTwoBytesPerCharacter(int ACodePage) {
  // Lets PutText8 bound the encoded length from the character count without encoding the text.
  return ACodePage == 932 || ACodePage == 936 || ACodePage == 949 || ACodePage == 950 || ACodePage == 874 ||
         (ACodePage >= 1250 && ACodePage <= 1258);
}

// Clamping before the cast keeps an oversized or negative size from wrapping: 70000.0 becomes
// 65535.
uint16_t ClampU16(double AValue) { return static_cast<uint16_t>(std::clamp(AValue, 0.0, 65535.0)); }

// Two cache slots per number kind, plain then merged: kind 2 in a merged area uses slot 5.
size_t NumberKindSlot(const TcxXLSCell& ACell, bool AMerged) {
  return static_cast<size_t>(ACell.NumberKind) * 2 + (AMerged ? 1 : 0);
}

}  // namespace

// The sheet title is the target's file name without directory and extension; the palette treats
// the default style's background colour as the automatic fill.
TcxXLSExportProvider::TcxXLSExportProvider(const std::string& AFileName)
    : TcxCustomExportProvider(AFileName),
      FSheetTitle(WideChangeFileExt(WideExtractFileName(FTargetName), u"")),
      FPalette(DefaultExportStyle().BrushBkColor) {
  // The target is locked now and replaced only by a complete workbook.
  FFile = std::make_unique<TFileStream>(FOutput.AddFile(AFileName), fmCreate);
  FStyleSource = TcxExportStyleManager::Acquire(AFileName);
  // At 144 pixels per inch the scale is 1.5; at 96 or fewer it is 1.
  FScreenScale = std::max(1.0, ScreenPixelsPerInch() / 96.0);
}

TcxXLSExportProvider::~TcxXLSExportProvider() {
  // The file is closed first; FOutput.Commit is called only in Finish, so a provider destroyed
  // without it does not replace the target.
  FFile.reset();
  if (FStyleSource) FStyleSource->Release();
}

bool TcxXLSExportProvider::IsValidCell(int ACol, int ARow) const {
  // FColumnTotal stays -1 until DefineGrid, which is how an early call is detected; a grid of 0
  // columns makes every cell invalid without raising.
  if (FColumnTotal < 0) RaiseInvalidCellDimension();
  return ACol >= 0 && ACol < FColumnTotal && ARow >= 0 && ARow < FRowTotal;
}

int TcxXLSExportProvider::StyleIndexOfCell(int ACol, int ARow) {
  TcxXLSCell& cell = Cell(ACol, ARow);
  // Before Finish an unlocked cell's XF field holds its style index, not an XF index.
  if (!cell.IsInMergedArea()) return cell.XF();
  // Areas are searched newest first, so where ApplyMergedStyle areas overlap, the last one given
  // wins, as it does for the XF the cells carry.
  for (auto it = FAreaStyles.rbegin(); it != FAreaStyles.rend(); ++it) {
    const TcxXLSMergedRange& r = it->Range;
    if (ACol >= r.FirstCol && ACol <= r.LastCol && ARow >= r.FirstRow && ARow <= r.LastRow) return it->StyleIndex;
  }
  return 0;  // not reached: a locked cell lies in an area
}

const TcxExportCellStyle* TcxXLSExportProvider::CellStyleAt(int ACol, int ARow) {
  // Meaningful before Finish only: Finish replaces the style indexes of unlocked cells with XF
  // indexes.
  if (!IsValidCell(ACol, ARow)) return nullptr;
  return FStyleSource->StyleAt(StyleIndexOfCell(ACol, ARow));
}

const TcxExportCellStyle* TcxXLSExportProvider::StyleAt(int AStyleIndex) { return FStyleSource->StyleAt(AStyleIndex); }

int TcxXLSExportProvider::AddStyle(const TcxExportCellStyle& AStyle) { return FStyleSource->AddStyle(AStyle); }

// The default style is only registered; no cell is given it here.
void TcxXLSExportProvider::DefineDefaultStyle(const TcxExportCellStyle& AStyle) { AddStyle(AStyle); }

void TcxXLSExportProvider::PutDouble(int ACol, int ARow, double AValue) {
  // A cell outside the grid is dropped silently, as in each Put method.
  if (IsValidCell(ACol, ARow)) FCellTable.SetNumber(Cell(ACol, ARow), AValue);
}

void TcxXLSExportProvider::PutInteger(int ACol, int ARow, int32_t AValue) {
  if (IsValidCell(ACol, ARow)) FCellTable.SetNumber(Cell(ACol, ARow), static_cast<double>(AValue));
}

void TcxXLSExportProvider::PutBoolean(int ACol, int ARow, bool AValue) {
  if (IsValidCell(ACol, ARow)) FCellTable.SetBoolean(Cell(ACol, ARow), AValue);
}

void TcxXLSExportProvider::PutCurrency(int ACol, int ARow, int64_t ATenThousandths) {
  // E.g. 12345 becomes 1.2345, kept with the Currency number kind so its XF gets a currency
  // format.
  if (IsValidCell(ACol, ARow))
    FCellTable.SetNumber(Cell(ACol, ARow), static_cast<double>(ATenThousandths) / 10000.0, TcxXLSNumberKind::Currency);
}

void TcxXLSExportProvider::PutDateTime(int ACol, int ARow, double AValue) {
  if (!IsValidCell(ACol, ARow)) return;
  // The workbook counts 1900-02-29 as a day: dates up to 1900-02-28 (day 60
  // here) are one lower there.
  double x = AValue;
  // E.g. 60.5 becomes 59.5 (DateTime), 61 stays 61 (DateOnly) and 0.25 stays 0.25 (TimeOnly); a
  // whole part of 0 is not shifted.
  if (std::trunc(x) != 0 && std::floor(x) <= 60) x -= 1;
  double whole = std::trunc(x);
  // A zero whole part marks a time, no fraction a date, and anything else a date and time.
  TcxXLSNumberKind kind = whole == 0       ? TcxXLSNumberKind::TimeOnly
                          : x - whole == 0 ? TcxXLSNumberKind::DateOnly
                                           : TcxXLSNumberKind::DateTime;
  FCellTable.SetNumber(Cell(ACol, ARow), x, kind);
}

void TcxXLSExportProvider::PutDisplayFormat(int ACol, int ARow, TcxDisplayFormatKind AKind,
                                            const std::string& AFormat) {
  if (!FUsesDisplayFormats || !IsValidCell(ACol, ARow)) return;
  // A cell that holds no number yet is skipped, so the value must be put before its display
  // format.
  TcxXLSCell& cell = Cell(ACol, ARow);
  // A cell already styled as part of a merged area has its XF final.
  if (cell.RecordId() != cxBiffNUMBER || cell.IsInMergedArea()) return;
  const int slot = DisplayFormatSlot(AKind, AFormat);
  // A slot of -1 leaves the kind the value's Put set, so the cell keeps its built-in format.
  if (slot >= 0) cell.NumberKind = static_cast<TcxXLSNumberKind>(cxFirstDisplayFormatKind + slot);
}

int TcxXLSExportProvider::DisplayFormatSlot(TcxDisplayFormatKind AKind, const std::string& AFormat) {
  // Cells come column by column: mostly the format of the cell before.
  const char kind = AKind == TcxDisplayFormatKind::DateTime ? 'D' : 'F';
  // The key is the kind's letter followed by the format, so the same text used as a date format
  // and as a number format gets separate slots.
  if (!FLastDisplayFormat.empty() && FLastDisplayFormat[0] == kind &&
      std::string_view(FLastDisplayFormat).substr(1) == AFormat)
    return FLastDisplayFormatSlot;
  FLastDisplayFormat.assign(1, kind).append(AFormat);
  auto found = FDisplayFormatSlots.find(FLastDisplayFormat);
  // A format that does not translate, or arrives after all cxDisplayFormatSlots slots are taken,
  // is stored with slot -1, so it is not translated again.
  if (found == FDisplayFormatSlots.end()) {
    const std::optional<std::string> text = AKind == TcxDisplayFormatKind::DateTime
                                                ? DateTimeFormatToNumberFormat(AFormat)
                                                : FloatFormatToNumberFormat(AFormat);
    int slot = -1;
    if (text && FDisplayFormatTexts.size() < size_t(cxDisplayFormatSlots)) {
      slot = static_cast<int>(FDisplayFormatTexts.size());
      FDisplayFormatTexts.push_back(*text);
    }
    found = FDisplayFormatSlots.emplace(FLastDisplayFormat, slot).first;
  }
  FLastDisplayFormatSlot = found->second;
  return FLastDisplayFormatSlot;
}

uint16_t TcxXLSExportProvider::NumberFormatIndexOf(const TcxXLSCell& ACell) {
  const uint8_t kind = static_cast<uint8_t>(ACell.NumberKind);
  if (kind < cxFirstDisplayFormatKind) {
    // With the grid's formats on, a date or time without a display format
    // shows as the grid shows it, not in the reader's own locale.
    if (FUsesDisplayFormats) {
      std::string text;
      if (ACell.NumberKind == TcxXLSNumberKind::DateOnly)
        text = GridDateNumberFormat(TcxWorkbookDateKind::DateOnly);
      else if (ACell.NumberKind == TcxXLSNumberKind::TimeOnly)
        text = GridDateNumberFormat(TcxWorkbookDateKind::TimeOnly);
      else if (ACell.NumberKind == TcxXLSNumberKind::DateTime)
        text = GridDateNumberFormat(TcxWorkbookDateKind::DateTime);
      // An empty grid format falls back to the kind's built-in format.
      if (!text.empty()) return FNumberFormats.IndexOf(text);
    }
    return TcxXLSCellsData::NumberFormatOf(ACell);
  }
  // Display kinds map to their slot's translated text: kind cxFirstDisplayFormatKind + 2 uses
  // FDisplayFormatTexts[2].
  return FNumberFormats.IndexOf(FDisplayFormatTexts[kind - cxFirstDisplayFormatKind]);
}

void TcxXLSExportProvider::PutWideCell(TcxXLSCell& ACell, std::u16string_view AText, size_t AUnits) {
  // AUnits, not AText's length, decides the record (for 8-bit input it counts bytes in the system
  // code page): up to 127 goes in a LABEL, more to the shared strings, which cut at 32,767 units.
  if (AUnits <= MaxLabelWide)
    FCellTable.SetLabel16(ACell, AText);
  else
    FCellTable.SetLabelSST(ACell, FSharedStrings.AddString(AText));
}

void TcxXLSExportProvider::PutText(int ACol, int ARow, const std::string& AText) { PutText8(ACol, ARow, AText); }

void TcxXLSExportProvider::PutText8(int ACol, int ARow, std::string_view AText) {
  // An empty text leaves the cell as it was.
  if (!IsValidCell(ACol, ARow) || AText.empty()) return;
  TcxXLSCell& cell = Cell(ACol, ARow);
  const bool hasReturns = AText.find('\r') != std::string_view::npos;
  // 7-bit text takes one byte per character in each code page, so its size is its byte count.
  if (IsSevenBit(AText)) {
    // 7-bit text is the same in every code page.
    if (AText.size() > MaxLabel8) {
      FCellTable.SetLabelSST(cell, FSharedStrings.AddString(Utf8ToUtf16(WithoutCarriageReturns(AText))));
    } else if (!hasReturns) {
      FCellTable.SetLabel8(cell, AText);
    } else {
      FCellTable.SetLabel8(cell, WithoutCarriageReturns(AText));
    }
    return;
  }
  // Lengths count the bytes of the text in the system code page.  The text
  // is Unicode already, so the cell font's character set does not change
  // its UTF-16 form.  Where the code page takes one or two bytes per
  // character the count of characters mostly decides without encoding.
  const int codePage = SystemCodePage();
  // Valid UTF-8 without carriage returns is converted once into FWideText, a buffer reused between
  // calls.
  if (!hasReturns && TryUtf8ToUtf16(AText, FWideText)) {
    // With a two-byte code page, 50 characters count as 100 bytes and go to a LABEL, 200 count as
    // at least 200 and go to the shared strings, and 100 fall between and are encoded to measure
    // them exactly.
    const size_t characters = CharacterCount(AText);
    size_t bytes;
    if (codePage == CP_UTF8)
      bytes = AText.size();
    else if (AtMostTwoBytesPerCharacter(codePage) && 2 * characters <= MaxLabelWide)
      bytes = 2 * characters;  // at most
    else if (AtMostTwoBytesPerCharacter(codePage) && characters > MaxLabelWide)
      bytes = characters;  // at least
    else
      bytes = EncodedLength(AText, codePage);
    PutWideCell(cell, FWideText, bytes);
    return;
  }
  // Text with carriage returns or undecodable UTF-8 is measured encoded, returns included, then
  // converted by AnsiToWideText after they are removed.
  size_t n = EncodedLength(AText, codePage);
  PutWideCell(cell, AnsiToWideText(WithoutCarriageReturns(AText), 0), n);
}

void TcxXLSExportProvider::PutWideText(int ACol, int ARow, const std::u16string& AText) {
  if (!IsValidCell(ACol, ARow) || AText.empty()) return;
  TcxXLSCell& cell = Cell(ACol, ARow);
  // The length passed on counts the carriage returns too.
  if (AText.find(u'\r') == std::u16string::npos)
    PutWideCell(cell, AText, AText.size());
  else
    PutWideCell(cell, WithoutCarriageReturns(AText), AText.size());
}

void TcxXLSExportProvider::PutValue(int ACol, int ARow, const Variant& AValue) {
  PutWorkbookValue(*this, ACol, ARow, AValue);
}

void TcxXLSExportProvider::PutValueText(int ACol, int ARow, const std::string& AText) {
  if (AText.find('\r') == std::string::npos)
    PutText8(ACol, ARow, AText);
  else
    PutText8(ACol, ARow, WithoutCarriageReturns(AText));
}

void TcxXLSExportProvider::ApplyStyleIndex(int ACol, int ARow, int AStyleIndex) {
  if (!IsValidCell(ACol, ARow)) return;
  TcxXLSCell& cell = Cell(ACol, ARow);
  // A cell locked by ApplyMergedStyle already holds its final XF index and keeps it.
  if (cell.IsInMergedArea()) return;
  // The cell keeps the index in its 16-bit XF field until Finish.
  if (AStyleIndex < 0 || AStyleIndex > 0xFFFF) RaiseListIndexError(AStyleIndex);
  cell.SetXF(static_cast<uint16_t>(AStyleIndex));
}

void TcxXLSExportProvider::ApplyStyle(int ACol, int ARow, const TcxExportCellStyle& AStyle) {
  // Checked first, so a style for a cell outside the grid is not added to the shared list.
  if (!IsValidCell(ACol, ARow)) return;
  ApplyStyleIndex(ACol, ARow, AddStyle(AStyle));
}

void TcxXLSExportProvider::CopyCellStyle(int ACol, int ARow, int ASourceCol, int ASourceRow) {
  if (!IsValidCell(ASourceCol, ASourceRow)) return;
  // For a source inside a merged area this is the area's style.
  TcxExportCellStyle style = *CellStyleAt(ASourceCol, ASourceRow);  // a copy: the list may grow
  ApplyStyle(ACol, ARow, style);
}

bool TcxXLSExportProvider::CutArea(int ACol, int ARow, int ARowSpan, int AColSpan, TcxXLSMergedRange& ARange) const {
  if (!IsValidCell(ACol, ARow)) return false;
  // E.g. ACol 250 and AColSpan 10 in a 256-column grid give min(10, 6, 6) = 6 columns, 250 to 255;
  // a span of 0 or less returns false.
  int64_t cols = std::min<int64_t>({AColSpan, int64_t(cxXLSMaxColumns) - ACol, int64_t(FColumnTotal) - ACol});
  int64_t rows = std::min<int64_t>({ARowSpan, int64_t(cxXLSMaxRows) - ARow, int64_t(FRowTotal) - ARow});
  if (cols < 1 || rows < 1) return false;
  ARange = {static_cast<uint16_t>(ARow), static_cast<uint16_t>(ARow + rows - 1), static_cast<uint16_t>(ACol),
            static_cast<uint16_t>(ACol + cols - 1)};
  return true;
}

void TcxXLSExportProvider::MergeCells(int ACol, int ARow, int ARowSpan, int AColSpan) {
  TcxXLSMergedRange range;
  // Only the range is recorded: the cells are not locked and keep their own styles.
  if (CutArea(ACol, ARow, ARowSpan, AColSpan, range)) FMergedAreas.push_back(range);
}

void TcxXLSExportProvider::ApplyMergedStyle(int ACol, int ARow, int ARowSpan, int AColSpan, int AStyleIndex) {
  // A 1 by 1 area is a plain style, with no merged range recorded.
  if (ARowSpan == 1 && AColSpan == 1) {
    ApplyStyleIndex(ACol, ARow, AStyleIndex);
    return;
  }
  TcxXLSMergedRange range;
  if (!CutArea(ACol, ARow, ARowSpan, AColSpan, range)) return;
  FMergedAreas.push_back(range);
  // The number format comes from the value the top-left cell holds now.
  uint16_t xf = CachedXFIndexOf(AStyleIndex, Cell(ACol, ARow), true);
  // Kept for StyleIndexOfCell, which answers CellStyleAt for the locked cells.
  FAreaStyles.push_back({range, AStyleIndex});
  for (int c = range.FirstCol; c <= range.LastCol; ++c) {
    for (int r = range.FirstRow; r <= range.LastRow; ++r) {
      TcxXLSCell& cell = Cell(c, r);
      // Finish's XF pass, ApplyStyleIndex and PutDisplayFormat skip locked cells; a cell of an
      // earlier area is taken over by this one.
      cell.InMergedArea = 1;
      cell.SetXF(xf);
    }
  }
}

void TcxXLSExportProvider::DefineColumnWidth(int ACol, int AWidth) {
  // Checked against the format's limit, not the grid, so widths can be set before DefineGrid.
  if (ACol < 0 || ACol >= cxXLSMaxColumns) return;
  // E.g. 100 gives 3660 at scale 1 and 2440 at scale 1.5.
  double width = std::nearbyint(AWidth * 36.6 / FScreenScale);
  FColumnInfos.Add(BuildColInfoRecord(static_cast<uint16_t>(ACol), ClampU16(width)));
}

void TcxXLSExportProvider::DefineRowHeight(int ARow, int AHeight) {
  if (ARow < 0 || ARow >= cxXLSMaxRows) return;
  // E.g. 20 at scale 1 gives 400 / 1.325 = 301.9, written as 302.
  double height = std::nearbyint(AHeight * 20 / (1.325 * FScreenScale));
  FRowInfos.Add(BuildRowRecord(static_cast<uint16_t>(ARow), ClampU16(height)));
}

void TcxXLSExportProvider::DefineGrid(int AColCount, int ARowCount, bool AShowGridLines) {
  // Negative counts become 0; 300 columns give FColumnTotal 256 and FColumnsCut 44, which Finish
  // reports.
  AColCount = std::max(AColCount, 0);
  ARowCount = std::max(ARowCount, 0);
  FColumnsCut = std::max(0, AColCount - cxXLSMaxColumns);
  FRowsCut = std::max(0, ARowCount - cxXLSMaxRows);
  FColumnTotal = std::min(AColCount, cxXLSMaxColumns);
  FRowTotal = std::min(ARowCount, cxXLSMaxRows);
  FShowGrid = AShowGridLines;
  FCellTable.Resize(FColumnTotal, FRowTotal);
}

// Graphics are dropped; AcceptsGraphics returns false to tell the caller.
void TcxXLSExportProvider::PutGraphic(int, int, TGraphic&) {}

uint16_t TcxXLSExportProvider::FontIndexOf(const TcxExportCellStyle& AStyle) {
  TcxXLSFontFields font;
  std::u16string wideName = Utf8ToUtf16(AStyle.FontNameText());
  font.Name = wideName;
  // Sizes go in twentieths: size 10 gives 200.
  font.Height = static_cast<uint16_t>(AStyle.FontSize * 20);
  font.Bold = AStyle.FontStyle & cfsBold;
  font.Italic = AStyle.FontStyle & cfsItalic;
  font.Underline = AStyle.FontStyle & cfsUnderline;
  font.StrikeOut = AStyle.FontStyle & cfsStrikeOut;
  // May claim a palette slot for a colour not seen before.
  font.ColorIndex = FPalette.PaletteIndexOf(AStyle.FontColor, TcxXLSColorUse::Font);
  font.Charset = static_cast<uint8_t>(AStyle.FontCharset);
  // AddOrFind returns the existing position for an identical record, so equal fonts share one FONT
  // record.
  return static_cast<uint16_t>(FFontList.AddOrFind(BuildFontRecord(font)) + cxFirstUserFont);
}

uint16_t TcxXLSExportProvider::XFIndexOf(const TcxExportCellStyle& AStyle, const TcxXLSCell& ACell, bool AMerged) {
  TcxXLSXFFields xf;
  xf.Font = FontIndexOf(AStyle);
  xf.Format = NumberFormatIndexOf(ACell);
  // Only the low two bits of AlignText are kept.
  xf.AlignText = static_cast<uint8_t>(AStyle.AlignText & 0x03);
  xf.Merged = AMerged;
  // Sides in the style's order: left, top, right, bottom.
  TcxXLSBorderSide* sides[4] = {&xf.Left, &xf.Top, &xf.Right, &xf.Bottom};
  for (int i = 0; i < 4; ++i) {
    const TcxExportCellBorder& border = AStyle.CellBorders[i];
    // A default border or one of width 0 keeps the XF's default side.
    if (border.IsDefault == 0 && border.Width > 0) {
      sides[i]->Style = BorderLineStyle(border.Width);
      sides[i]->Color = static_cast<uint8_t>(FPalette.PaletteIndexOf(border.Color, TcxXLSColorUse::Border));
    }
  }
  if (AStyle.BrushStyle != 0) {
    uint16_t c = FPalette.PaletteIndexOf(AStyle.BrushBkColor, TcxXLSColorUse::Fill);
    // A fill in the window colour, or one that found no free palette slot, leaves the XF without a
    // fill.
    if (c != TcxXLSPalette::AutoColor) {
      xf.FillPattern = AStyle.BrushStyle;
      xf.FillForeground = static_cast<uint8_t>(c);
    }
  }
  // Identical XF records are shared; indexes start at cxFirstUserXF.
  return static_cast<uint16_t>(FXFList.AddOrFind(BuildXFRecord(xf)) + cxFirstUserXF);
}

uint16_t TcxXLSExportProvider::CachedXFIndexOf(int AStyleIndex, const TcxXLSCell& ACell, bool AMerged) {
  const uint8_t kind = static_cast<uint8_t>(ACell.NumberKind);
  if (kind >= cxFirstDisplayFormatKind) {
    // E.g. style 3, a kind of 12 and the merge flag give 3 << 9 | 12 << 1 | 1 = 1561: the flag
    // takes bit 0, the kind 8 bits and the style index the bits above.
    const uint64_t key = uint64_t(uint32_t(AStyleIndex)) << 9 | uint64_t(kind) << 1 | (AMerged ? 1 : 0);
    if (auto found = FDisplayFormatXFs.find(key); found != FDisplayFormatXFs.end()) return found->second;
    const uint16_t xf = XFIndexOf(*StyleAt(AStyleIndex), ACell, AMerged);
    FDisplayFormatXFs.emplace(key, xf);
    return xf;
  }
  if (size_t(AStyleIndex) < FXFCache.size()) {
    uint32_t slot = FXFCache[size_t(AStyleIndex)][NumberKindSlot(ACell, AMerged)];
    // Entries hold the XF index plus 1, so 0 means not computed yet.
    if (slot != 0) return static_cast<uint16_t>(slot - 1);
  }
  const TcxExportCellStyle& style = *StyleAt(AStyleIndex);  // raises for an unregistered index
  // Grows the cache to cover this style index, new entries all zero.
  if (FXFCache.size() <= size_t(AStyleIndex)) FXFCache.resize(size_t(AStyleIndex) + 1, {});
  uint32_t xf = XFIndexOf(style, ACell, AMerged);
  FXFCache[size_t(AStyleIndex)][NumberKindSlot(ACell, AMerged)] = xf + 1;
  return static_cast<uint16_t>(xf);
}

int64_t TcxXLSExportProvider::WorkbookStreamSize() const {
  // Must match, term by term, what WriteGlobals and WriteWorksheet write; the sheet name counts 2
  // bytes per UTF-16 unit, at most 255 units.
  return cxFixedRecordsSize + FXFList.TotalSize() + FFontList.TotalSize() + FNumberFormats.TotalSize() +
         2 * int64_t(std::min<size_t>(FSheetTitle.size(), 255)) + FSharedStrings.TotalSize() +
         FColumnInfos.TotalSize() + FRowInfos.TotalSize() + FCellTable.TotalSize() +
         MergedCellsSize(FMergedAreas.size());
}

void TcxXLSExportProvider::WriteGlobals(TcxXLSByteSink& ASink, int64_t AStreamStart) {
  // The records go out in this order, and WorkbookStreamSize counts the same records.
  WriteBOF(ASink, StreamGlobals);
  WriteGlobalsHead(ASink);
  FFontList.WriteTo(ASink);
  FNumberFormats.WriteTo(ASink);
  WriteDefaultXFs(ASink);
  FXFList.WriteTo(ASink);
  FPalette.WriteTo(ASink);
  WriteBuiltInStyles(ASink);
  // Returns the position of the sheet's offset field, patched below once the worksheet's start is
  // known.
  int64_t sheetPositionField = WriteBoundSheet(ASink, FSheetTitle);
  // Given AStreamStart so the EXTSST positions count from the start of the stream.
  FSharedStrings.WriteTo(ASink, AStreamStart);
  WriteExternals(ASink);
  WriteEOF(ASink);
  // The worksheet's BOF follows: its position within the stream.
  ASink.PatchU32(sheetPositionField, static_cast<uint32_t>(ASink.Position() - AStreamStart));
}

void TcxXLSExportProvider::WriteWorksheet(TcxXLSByteSink& ASink) {
  WriteBOF(ASink, StreamWorksheet);
  // Before DefineGrid the totals are -1 and are written as 0.
  WriteDimensions(ASink, static_cast<uint32_t>(std::max(FRowTotal, 0)),
                  static_cast<uint16_t>(std::max(FColumnTotal, 0)));
  WriteWindow2(ASink, FShowGrid);
  FColumnInfos.WriteTo(ASink);
  FRowInfos.WriteTo(ASink);
  FCellTable.WriteTo(ASink);
  WriteMergedCells(ASink, FMergedAreas);
  WriteEOF(ASink);
}

void TcxXLSExportProvider::Finish() {
  // Finish resets FFile at its end, so a second call raises here.
  if (!FFile) RaiseWorkbookWrite();  // finished already
  // 1. The XF of every unlocked cell, column by column.
  for (int c = 0; c < FColumnTotal; ++c) {
    for (int r = 0; r < FRowTotal; ++r) {
      TcxXLSCell& cell = Cell(c, r);
      // Merged flag false: locked cells already hold their merged XF.
      if (!cell.IsInMergedArea()) cell.SetXF(CachedXFIndexOf(cell.XF(), cell, false));
    }
  }
  // The built-in currency formats the cells use are spelled out: a reader
  // would otherwise show them in its own locale's currency, or as bare numbers.
  for (int i = 0; i < FXFList.Count(); ++i) {
    const std::basic_string_view<uint8_t> xf = FXFList.At(i);
    // Bytes 2 and 3 of an XF record hold its number format index, little-endian; this runs before
    // WorkbookStreamSize because the formats used change FNumberFormats' size.
    FNumberFormats.UseBuiltIn(static_cast<uint16_t>(xf[2] | xf[3] << 8));
  }
  // 2. to 6. The size first, so that the container header is written once.
  const int64_t size = WorkbookStreamSize();
  {
    // Writes go through a 256 KiB buffer.
    TcxXLSByteSink sink(*FFile, 1 << 18);
    FBookWriter.WriteContainerHeader(size, &sink);
    const int64_t start = sink.Position();
    WriteGlobals(sink, start);
    WriteWorksheet(sink);
    sink.Flush();
    // A stream of any other size raises before the trailer and before Commit, so the target is not
    // replaced.
    if (sink.Position() - start != size) RaiseWorkbookWrite();
    FBookWriter.WriteContainerTrailer(size, &sink);
    sink.Flush();
  }
  // 7. Close the file and put it in the target's place.
  FFile.reset();
  // The target is replaced first; cuts are reported afterwards, so their EcxExportData comes with
  // a complete file in place.
  FOutput.Commit();
  const int64_t textsCut = FSharedStrings.CutCount();
  if (FRowsCut > 0 || FColumnsCut > 0 || textsCut > 0) RaiseCutReport(FRowsCut, FColumnsCut, textsCut);
}

}  // namespace kv::xls

namespace kv {

// Registered under the class name, as the provider class for TcxExport.
void RegisterXLSExportProvider() {
  TcxExport::RegisterProvider(TcxExportProviderClass::Of<xls::TcxXLSExportProvider>("TcxXLSExportProvider"));
}

}  // namespace kv
