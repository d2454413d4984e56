// The .xlsx workbook provider: cell values and styles in, package out.
#include "writers/xlsx/XLSXExportProvider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "export/core/ExportEngine.h"
#include "export/core/ExportHelpers.h"
#include "export/core/ExportRegistry.h"
#include "platform/system/CodePage.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"
#include "platform/graphics/Screen.h"
#include "platform/system/ZipWriter.h"
#include "writers/common/NumberFormatText.h"
#include "writers/common/WorkbookCuts.h"
#include "writers/common/WorkbookValues.h"
#include "writers/xls/XLSExportProvider.h"
#include "writers/xlsx/XLSXParts.h"
#include "writers/xlsx/XLSXStyles.h"

namespace kv::xlsx {

namespace {

// The most distinct display formats a workbook takes (as the .xls writer).
constexpr size_t MaxDisplayFormats = 248;
// Sheet XML is handed to the package in pieces of about this size.
constexpr size_t SheetChunk = 1 << 20;

// A file stream as the package's sink.
class TStreamSink : public TZipSink {
 public:
  explicit TStreamSink(TStream& AStream) : FStream(AStream) {}
  // Each piece the package writer hands over goes to the file stream as it comes; the stream must
  // outlive the sink.
  void Write(const void* AData, size_t ASize) override { FStream.WriteBuffer(AData, ASize); }

 private:
  TStream& FStream;
};

// to_chars with no format writes the shortest text that reads back as the same double, such as
// "0.1" or "1e+21"; 32 bytes hold any such form.
void AppendNumber(std::string& AOut, double AValue) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
  AOut.append(buffer, result.ptr);
}

// 24 bytes hold the 20 digits of the largest uint64_t.
void AppendInt(std::string& AOut, uint64_t AValue) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
  AOut.append(buffer, result.ptr);
}

}  // namespace

int TcxXLSXExportProvider::ExportKind() { return cxExportToXlsx; }

// The sheet title is the target's file name without its extension, passed through SheetName;
// FTargetName comes from the base class, which is built before this member.
TcxXLSXExportProvider::TcxXLSXExportProvider(const std::string& AFileName)
    : TcxCustomExportProvider(AFileName),
      FSheetTitle(SheetName(Utf16ToUtf8(WideChangeFileExt(WideExtractFileName(FTargetName), u"")))) {
  // The stream writes to the path FOutput returns for the target, and Finish calls FOutput.Commit
  // only after closing it.
  FFile = std::make_unique<TFileStream>(FOutput.AddFile(AFileName), fmCreate);
  FStyleSource = TcxExportStyleManager::Acquire(AFileName);
  FStyles = std::make_unique<TcxXLSXStyles>(*FStyleSource);
  // Pixels per inch over 96, never below 1: 144 dpi gives 1.5 and 72 dpi gives 1.0. Widths and
  // heights divide by it to get back to 96-dpi pixels.
  FScreenScale = std::max(1.0, ScreenPixelsPerInch() / 96.0);
}

// The stream is closed first, and the styles object built over *FStyleSource is destroyed before
// that source is released.
TcxXLSXExportProvider::~TcxXLSXExportProvider() {
  FFile.reset();
  FStyles.reset();
  if (FStyleSource) FStyleSource->Release();
}

bool TcxXLSXExportProvider::IsValidCell(int ACol, int ARow) const {
  // FColumnTotal stays -1 until DefineGrid, so any cell call before it raises; after it, a cell
  // outside the grid (negative indices included) just yields false.
  if (FColumnTotal < 0) RaiseExportError(scxInvalidCellDimension);
  return ACol >= 0 && ACol < FColumnTotal && ARow >= 0 && ARow < FRowTotal;
}

const TcxExportCellStyle* TcxXLSXExportProvider::CellStyleAt(int ACol, int ARow) {
  if (!IsValidCell(ACol, ARow)) return nullptr;
  return FStyleSource->StyleAt(static_cast<int>(FRows.StyleAt(ACol, ARow)));
}

const TcxExportCellStyle* TcxXLSXExportProvider::StyleAt(int AStyleIndex) { return FStyleSource->StyleAt(AStyleIndex); }

int TcxXLSXExportProvider::AddStyle(const TcxExportCellStyle& AStyle) { return FStyleSource->AddStyle(AStyle); }

void TcxXLSXExportProvider::DefineDefaultStyle(const TcxExportCellStyle& AStyle) { AddStyle(AStyle); }

// Callers check the cell first; no bounds check is made here. The format goes back to General on
// every write, so a format from an earlier value does not stick. Style and Merged are left as they
// were. The row is handed back so text can be appended to its buffer.
TcxXLSXCell& TcxXLSXExportProvider::SetCell(int ACol, int ARow, TcxXLSXCellType AType, TcxXLSXRowData*& ARowData) {
  ARowData = &FRows.Row(ARow);
  TcxXLSXCell& cell = ARowData->Cells[size_t(ACol)];
  cell.Type = AType;
  cell.Format = cxXLSXShowGeneral;
  return cell;
}

void TcxXLSXExportProvider::PutNumber(int ACol, int ARow, double AValue, uint16_t AFormat) {
  if (!IsValidCell(ACol, ARow)) return;
  // NaN and infinities are stored as the texts NAN, INF and -INF.
  if (!std::isfinite(AValue)) {
    PutUtf8(ACol, ARow, std::isnan(AValue) ? "NAN" : AValue > 0 ? "INF" : "-INF");
    return;
  }
  TcxXLSXRowData* row;
  TcxXLSXCell& cell = SetCell(ACol, ARow, TcxXLSXCellType::Number, row);
  cell.Number = AValue;
  cell.Format = AFormat;
}

void TcxXLSXExportProvider::PutDouble(int ACol, int ARow, double AValue) {
  PutNumber(ACol, ARow, AValue, cxXLSXShowGeneral);
}

void TcxXLSXExportProvider::PutInteger(int ACol, int ARow, int32_t AValue) {
  PutNumber(ACol, ARow, static_cast<double>(AValue), cxXLSXShowGeneral);
}

void TcxXLSXExportProvider::PutCurrency(int ACol, int ARow, int64_t ATenThousandths) {
  // The value arrives in ten-thousandths: 123450000 becomes 12345.0.
  PutNumber(ACol, ARow, static_cast<double>(ATenThousandths) / 10000.0, cxXLSXShowCurrency);
}

void TcxXLSXExportProvider::PutDateTime(int ACol, int ARow, double AValue) {
  // The workbook counts 1900-02-29 as a day: dates up to 1900-02-28 (day 60
  // here) are one lower there.
  double x = AValue;
  // Any value with a nonzero whole part and a floor of at most 60, negative ones included, drops
  // by one: 45.5 becomes 44.5, 60 becomes 59 and -3 becomes -4. 0.25 and 61 stay as they are.
  if (std::trunc(x) != 0 && std::floor(x) <= 60) x -= 1;
  const double whole = std::trunc(x);
  // A zero whole part shows as time only (0.25), no fraction as date only (61), anything else as
  // date and time (44.5).
  const uint16_t show = whole == 0 ? cxXLSXShowTimeOnly : x - whole == 0 ? cxXLSXShowDateOnly : cxXLSXShowDateTime;
  PutNumber(ACol, ARow, x, show);
}

void TcxXLSXExportProvider::PutBoolean(int ACol, int ARow, bool AValue) {
  if (!IsValidCell(ACol, ARow)) return;
  TcxXLSXRowData* row;
  // The flag is kept in the Number field as 1 or 0. The format stays General from SetCell.
  SetCell(ACol, ARow, TcxXLSXCellType::Boolean, row).Number = AValue ? 1 : 0;
}

void TcxXLSXExportProvider::PutUtf8(int ACol, int ARow, std::string_view AText) {
  if (!IsValidCell(ACol, ARow)) return;
  TcxXLSXRowData* row;
  TcxXLSXCell& cell = SetCell(ACol, ARow, TcxXLSXCellType::Text, row);
  // The text goes in escaped, carriage returns left out (as the .xls
  // writer does), cut at what a cell holds.
  const size_t start = row->Texts.size();
  // The buffer's capacity before and after the append goes to NoteGrowth, so the store sees what
  // the row grew by.
  const size_t capacity = row->Texts.capacity();
  bool cut = false;
  // A copy is made only when a carriage return is present: "a\r\nb" is stored as "a\nb".
  if (AText.find('\r') == std::string_view::npos) {
    AppendXmlText(row->Texts, AText, size_t(cxWorkbookMaxTextLength), cut);
  } else {
    std::string plain(AText);
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    AppendXmlText(row->Texts, plain, size_t(cxWorkbookMaxTextLength), cut);
  }
  // Counts cut cells, not characters; Finish reports the total.
  if (cut) ++FTextsCut;
  FRows.NoteGrowth(capacity, row->Texts.capacity());
  cell.Text.Offset = static_cast<uint32_t>(start);
  cell.Text.Length = static_cast<uint32_t>(row->Texts.size() - start);
}

void TcxXLSXExportProvider::PutText(int ACol, int ARow, const std::string& AText) {
  // An empty text writes nothing, so the cell keeps any value it already held.
  if (AText.empty()) return;
  PutUtf8(ACol, ARow, AText);
}

void TcxXLSXExportProvider::PutWideText(int ACol, int ARow, const std::u16string& AText) {
  if (AText.empty()) return;
  PutUtf8(ACol, ARow, Utf16ToUtf8(AText));
}

void TcxXLSXExportProvider::PutValue(int ACol, int ARow, const Variant& AValue) {
  PutWorkbookValue(*this, ACol, ARow, AValue);
}

uint16_t TcxXLSXExportProvider::DisplayFormatId(TcxDisplayFormatKind AKind, const std::string& AFormat) {
  // Cells come row by row and column by column: often the format of the cell before.
  const char kind = AKind == TcxDisplayFormatKind::DateTime ? 'D' : 'F';
  // A one-entry cache is checked before the map.
  if (!FLastFormat.empty() && FLastFormat[0] == kind && std::string_view(FLastFormat).substr(1) == AFormat)
    return FLastFormatId;
  FLastFormat.assign(1, kind).append(AFormat);
  auto found = FFormatIds.find(FLastFormat);
  if (found == FFormatIds.end()) {
    const std::optional<std::string> text = AKind == TcxDisplayFormatKind::DateTime
                                                ? DateTimeFormatToNumberFormat(AFormat)
                                                : FloatFormatToNumberFormat(AFormat);
    uint16_t id = 0;
    // Id 0 is stored both for a format that does not translate and for any new format once 248
    // keys exist. Both are cached, so neither is tried again.
    if (text && FFormatIds.size() < MaxDisplayFormats) id = FStyles->NumberFormatId(*text);
    found = FFormatIds.emplace(FLastFormat, id).first;
  }
  FLastFormatId = found->second;
  return FLastFormatId;
}

void TcxXLSXExportProvider::PutDisplayFormat(int ACol, int ARow, TcxDisplayFormatKind AKind,
                                             const std::string& AFormat) {
  // This must come after the value is put, since SetCell resets the format to General.
  if (!FUsesDisplayFormats || !IsValidCell(ACol, ARow)) return;
  TcxXLSXRowData& row = FRows.Row(ARow);
  TcxXLSXCell& cell = row.Cells[size_t(ACol)];
  // Only number cells outside merged areas take a display format; an unwritten cell is left alone.
  if (cell.Type != TcxXLSXCellType::Number || cell.Merged) return;
  const uint16_t id = DisplayFormatId(AKind, AFormat);
  // Id 0 keeps the format chosen by the Put method.
  if (id != 0) cell.Format = id;
}

void TcxXLSXExportProvider::ApplyStyleIndex(int ACol, int ARow, int AStyleIndex) {
  if (!IsValidCell(ACol, ARow)) return;
  // A negative index raises before the store is touched.
  if (AStyleIndex < 0) RaiseListIndexError(AStyleIndex);
  FRows.ApplyStyle(ACol, ARow, static_cast<uint32_t>(AStyleIndex));
}

void TcxXLSXExportProvider::ApplyStyle(int ACol, int ARow, const TcxExportCellStyle& AStyle) {
  if (!IsValidCell(ACol, ARow)) return;
  ApplyStyleIndex(ACol, ARow, AddStyle(AStyle));
}

void TcxXLSXExportProvider::CopyCellStyle(int ACol, int ARow, int ASourceCol, int ASourceRow) {
  // Only the source is checked here; ApplyStyle checks the target.
  if (!IsValidCell(ASourceCol, ASourceRow)) return;
  TcxExportCellStyle style = *CellStyleAt(ASourceCol, ASourceRow);  // a copy: the list may grow
  ApplyStyle(ACol, ARow, style);
}

bool TcxXLSXExportProvider::CutArea(int ACol, int ARow, int ARowSpan, int AColSpan, TcxXLSXRange& ARange) const {
  if (!IsValidCell(ACol, ARow)) return false;
  // The spans are cut to the grid in 64-bit arithmetic, so ACol plus a large span cannot overflow.
  // With 10 columns, ACol 8 and AColSpan 5 give columns 8 to 9; a span of 0 or less yields false.
  const int64_t cols = std::min<int64_t>(AColSpan, int64_t(FColumnTotal) - ACol);
  const int64_t rows = std::min<int64_t>(ARowSpan, int64_t(FRowTotal) - ARow);
  if (cols < 1 || rows < 1) return false;
  ARange = {ARow, static_cast<int>(ARow + rows - 1), ACol, static_cast<int>(ACol + cols - 1)};
  return true;
}

void TcxXLSXExportProvider::MergeCells(int ACol, int ARow, int ARowSpan, int AColSpan) {
  TcxXLSXRange range;
  // An area that is a single cell after cutting is not recorded. Styles and Merged flags are not
  // touched, so display formats still reach these cells.
  if (CutArea(ACol, ARow, ARowSpan, AColSpan, range) && (range.LastRow > range.FirstRow || range.LastCol > range.FirstCol))
    FMerged.push_back(range);
}

void TcxXLSXExportProvider::ApplyMergedStyle(int ACol, int ARow, int ARowSpan, int AColSpan, int AStyleIndex) {
  // A 1x1 area is a plain style application with no merge entry.
  if (ARowSpan == 1 && AColSpan == 1) {
    ApplyStyleIndex(ACol, ARow, AStyleIndex);
    return;
  }
  TcxXLSXRange range;
  if (!CutArea(ACol, ARow, ARowSpan, AColSpan, range)) return;
  if (AStyleIndex < 0) RaiseListIndexError(AStyleIndex);
  StyleAt(AStyleIndex);  // raises for an unregistered index
  FMerged.push_back(range);
  // Every cell of the cut area takes the style and the Merged flag, which later keeps
  // PutDisplayFormat away from it.
  for (int r = range.FirstRow; r <= range.LastRow; ++r) {
    TcxXLSXRowData& row = FRows.Row(r);
    for (int c = range.FirstCol; c <= range.LastCol; ++c) {
      TcxXLSXCell& cell = row.Cells[size_t(c)];
      cell.Style = static_cast<uint32_t>(AStyleIndex);
      cell.Merged = 1;
    }
  }
}

void TcxXLSXExportProvider::DefineColumnWidth(int ACol, int AWidth) {
  // Before DefineGrid the limit is the worksheet's column count; after it, the grid's width.
  if (ACol < 0 || ACol >= std::min(FColumnTotal < 0 ? cxXLSXMaxColumns : FColumnTotal, cxXLSXMaxColumns)) return;
  // The .xls writer's 1/256 characters (36.6 per pixel), in characters.
  const double width = std::nearbyint(std::max(AWidth, 0) * 36.6 / FScreenScale) / 256.0;
  // Every call is kept; WriteSheet writes the last width given for each column.
  FColumnWidths.emplace_back(ACol, std::min(width, 255.0));
}

void TcxXLSXExportProvider::DefineRowHeight(int ARow, int AHeight) {
  // FRowHeights is empty until DefineGrid, so heights given earlier are ignored.
  if (ARow < 0 || size_t(ARow) >= FRowHeights.size()) return;
  // The .xls writer's twips (1/20 point).
  const double twips = std::nearbyint(std::max(AHeight, 0) * 20 / (1.325 * FScreenScale));
  // The lower bound of 1 keeps a given height, even 0 px, from becoming 0, which means the
  // default.
  FRowHeights[size_t(ARow)] = static_cast<uint16_t>(std::clamp(twips, 1.0, 8180.0));
}

void TcxXLSXExportProvider::DefineGrid(int AColCount, int ARowCount, bool AShowGridLines) {
  AColCount = std::max(AColCount, 0);
  ARowCount = std::max(ARowCount, 0);
  // What lies beyond the limits is remembered for Finish: 20,000 columns keep 16,384 and cut
  // 3,616.
  FColumnsCut = std::max(0, AColCount - cxXLSXMaxColumns);
  FRowsCut = std::max(0, ARowCount - cxXLSXMaxRows);
  FColumnTotal = std::min(AColCount, cxXLSXMaxColumns);
  FRowTotal = std::min(ARowCount, cxXLSXMaxRows);
  FShowGrid = AShowGridLines;
  // The budget in force now is used, so SetRowBudget must come before this.
  FRows.Resize(FColumnTotal, FRowTotal, FRowBudget);
  // A second call discards earlier heights and outline levels; merged areas and column widths
  // remain.
  FRowHeights.assign(size_t(FRowTotal), 0);
  FRowLevels.clear();
  FMaxRowLevel = 0;
}

void TcxXLSXExportProvider::DefineRowOutlineLevel(int ARow, int ACount, int ALevel) {
  if (ALevel <= 0 || FRowTotal <= 0) return;
  const int first = std::max(ARow, 0);
  // A span that starts before the grid is cut: ARow -2 with ACount 5 covers rows 0 to 2.
  const int last = static_cast<int>(std::min<int64_t>(int64_t{ARow} + std::max(ACount, 0), FRowTotal));
  if (first >= last) return;
  // The level array is created on first use, so a sheet with no groups keeps it empty and writes
  // no levels.
  if (FRowLevels.empty()) FRowLevels.assign(size_t(FRowTotal), 0);
  const auto level = static_cast<uint8_t>(std::min(ALevel, 7));
  // A later call overwrites the levels of the rows it overlaps.
  std::fill(FRowLevels.begin() + first, FRowLevels.begin() + last, level);
  FMaxRowLevel = std::max(FMaxRowLevel, level);
}

// Graphics are dropped; AcceptsGraphics reports false.
void TcxXLSXExportProvider::PutGraphic(int, int, TGraphic&) {}

uint16_t TcxXLSXExportProvider::NumberFormatOf(uint16_t AShow) {
  // Codes at or above the first custom id are already number format ids from DisplayFormatId.
  if (AShow >= cxXLSXFirstCustomFormat) return AShow;
  if (AShow == cxXLSXShowCurrency) {
    const std::string text = BuiltInCurrencyFormat(7);
    // The built-in currency text is registered as a format when there is one; otherwise built-in
    // id 7 is used.
    return text.empty() ? uint16_t(7) : FStyles->NumberFormatId(text);
  }
  if (AShow == cxXLSXShowGeneral) return cxXLSXGeneral;
  const TcxWorkbookDateKind kind = AShow == cxXLSXShowDateOnly   ? TcxWorkbookDateKind::DateOnly
                                   : AShow == cxXLSXShowTimeOnly ? TcxWorkbookDateKind::TimeOnly
                                                                 : TcxWorkbookDateKind::DateTime;
  // With the grid's formats on, a date shows as the grid shows it.
  if (FUsesDisplayFormats) {
    const std::string text = GridDateNumberFormat(kind);
    if (!text.empty()) return FStyles->NumberFormatId(text);
  }
  return kind == TcxWorkbookDateKind::DateOnly   ? cxXLSXDate
         : kind == TcxWorkbookDateKind::TimeOnly ? cxXLSXTime
                                                 : cxXLSXDateTime;
}

// The XML is built in one string and handed to the package whenever it reaches SheetChunk after a
// row, so memory holds about one chunk. The elements follow the order the worksheet schema
// requires.
void TcxXLSXExportProvider::WriteSheet(TZipWriter& AZip) {
  TcxXLSXStyles& styles = *FStyles;
  std::string x;
  x.reserve(SheetChunk + 64 * 1024);
  x += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  // Group rows stand above the rows they fold, as in the grid.
  if (FMaxRowLevel > 0) x += "<sheetPr><outlinePr summaryBelow=\"0\"/></sheetPr>";
  // The range runs from A1 to the last column's name and the row count; an empty grid gives just
  // A1.
  x += "<dimension ref=\"A1";
  if (FColumnTotal > 0 && FRowTotal > 0) {
    x += ':';
    x += ColumnName(FColumnTotal - 1);
    AppendInt(x, uint64_t(FRowTotal));
  }
  x += "\"/><sheetViews><sheetView workbookViewId=\"0\"";
  if (!FShowGrid) x += " showGridLines=\"0\"";
  x += "/></sheetViews><sheetFormatPr defaultRowHeight=\"";
  // The default is 19 px in DefineRowHeight's conversion: 14.35 pt at scale 1.
  AppendNumber(x, std::nearbyint(19 * 20 / (1.325 * FScreenScale)) / 20.0);
  if (FMaxRowLevel > 0) {
    x += "\" outlineLevelRow=\"";
    AppendInt(x, FMaxRowLevel);
  }
  x += "\"/>";
  if (!FColumnWidths.empty()) {
    // One entry per column, the last width given for it.
    std::vector<std::pair<int, double>> widths = FColumnWidths;
    // The stable sort keeps the call order within a column, so skipping all but the last of each
    // run keeps the last width given.
    std::stable_sort(widths.begin(), widths.end(), [](auto& a, auto& b) { return a.first < b.first; });
    x += "<cols>";
    for (size_t i = 0; i < widths.size(); ++i) {
      if (i + 1 < widths.size() && widths[i + 1].first == widths[i].first) continue;
      x += "<col min=\"";
      // Columns are stored from 0; the sheet counts from 1.
      AppendInt(x, uint64_t(widths[i].first) + 1);
      x += "\" max=\"";
      AppendInt(x, uint64_t(widths[i].first) + 1);
      x += "\" width=\"";
      AppendNumber(x, widths[i].second);
      x += "\" customWidth=\"1\"/>";
    }
    x += "</cols>";
  }
  x += "<sheetData>";
  std::vector<std::string> columnNames(size_t(std::max(FColumnTotal, 0)));
  // Names are computed once rather than for every cell.
  for (int c = 0; c < FColumnTotal; ++c) columnNames[size_t(c)] = ColumnName(c);
  // The xf of a style index for the cells that show General.
  std::vector<uint32_t> plainXF;
  // UINT32_MAX marks a style whose General xf has not yet been asked for; the cache grows to the
  // highest style index seen.
  auto plain = [&](uint32_t AStyle) {
    if (AStyle >= plainXF.size()) plainXF.resize(AStyle + 1, UINT32_MAX);
    uint32_t& xf = plainXF[AStyle];
    if (xf == UINT32_MAX) xf = styles.XFOf(static_cast<int>(AStyle), cxXLSXGeneral);
    return xf;
  };
  char rowText[16];
  // Shared strings: the index of each distinct text, keyed by the stored copy.
  std::unordered_map<std::string_view, uint32_t> sharedIndex;
  // The shared table is rebuilt on each write.
  FSharedTexts.clear();
  FSharedTextCells = 0;
  FRows.ForEachRow([&](int ARow, const TcxXLSXRowData* AData) {
    // The row's number text is made once and reused in every cell reference.
    const char* rowEnd = std::to_chars(rowText, rowText + sizeof rowText, uint64_t(ARow) + 1).ptr;
    const std::string_view rowNumber(rowText, size_t(rowEnd - rowText));
    x += "<row r=\"";
    x += rowNumber;
    // Height 0 means the default, so no ht attribute is written.
    if (FRowHeights[size_t(ARow)] != 0) {
      x += "\" ht=\"";
      AppendNumber(x, FRowHeights[size_t(ARow)] / 20.0);
      x += "\" customHeight=\"1";
    }
    if (!FRowLevels.empty() && FRowLevels[size_t(ARow)] != 0) {
      x += "\" outlineLevel=\"";
      AppendInt(x, FRowLevels[size_t(ARow)]);
    }
    x += "\">";
    // A row without cell data has only a style sequence. Its cells are written empty with those
    // styles, and columns past the sequence keep a default-constructed cell.
    const std::vector<uint32_t>* sequence = AData ? nullptr : &FRows.StyleSequence(ARow);
    for (int c = 0; c < FColumnTotal; ++c) {
      TcxXLSXCell styled;
      const TcxXLSXCell* cell = &styled;
      if (AData)
        cell = &AData->Cells[size_t(c)];
      else if (size_t(c) < sequence->size())
        styled.Style = (*sequence)[size_t(c)];
      // Every column gets a <c> element, even an empty one, so it carries its style.
      x += "<c r=\"";
      x += columnNames[size_t(c)];
      x += rowNumber;
      x += "\" s=\"";
      // Only a number with a non-General format needs an xf combining style and number format;
      // everything else uses the cached General xf.
      const uint32_t xf = cell->Type == TcxXLSXCellType::Number && cell->Format != cxXLSXShowGeneral
                              ? styles.XFOf(static_cast<int>(cell->Style), NumberFormatOf(cell->Format))
                              : plain(cell->Style);
      AppendInt(x, xf);
      switch (cell->Type) {
        case TcxXLSXCellType::Empty:
          x += "\"/>";
          break;
        case TcxXLSXCellType::Number:
          x += "\"><v>";
          AppendNumber(x, cell->Number);
          x += "</v></c>";
          break;
        case TcxXLSXCellType::Boolean:
          x += cell->Number != 0 ? "\" t=\"b\"><v>1</v></c>" : "\" t=\"b\"><v>0</v></c>";
          break;
        case TcxXLSXCellType::Text: {
          // Text cells only come from row data, since the style-only path builds empty cells.
          const std::string_view text(AData->Texts.data() + cell->Text.Offset, cell->Text.Length);
          if (FSharedStrings) {
            auto found = sharedIndex.find(text);
            if (found == sharedIndex.end()) {
              // A text's first appearance is appended, and its index is its position in the deque;
              // every text cell counts toward the table's count.
              FSharedTexts.emplace_back(text);
              found = sharedIndex.emplace(FSharedTexts.back(), uint32_t(FSharedTexts.size() - 1)).first;
            }
            ++FSharedTextCells;
            x += "\" t=\"s\"><v>";
            AppendInt(x, found->second);
            x += "</v></c>";
            break;
          }
          // Leading or trailing spaces or tabs, line breaks or double spaces need
          // xml:space="preserve". The text is copied as already escaped by PutUtf8.
          const bool keepSpaces = !text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                                                    text.front() == '\t' || text.back() == '\t' ||
                                                    text.find('\n') != std::string_view::npos ||
                                                    text.find("  ") != std::string_view::npos);
          x += keepSpaces ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" : "\" t=\"inlineStr\"><is><t>";
          x += text;
          x += "</t></is></c>";
          break;
        }
      }
    }
    x += "</row>";
    // The string is handed over only after whole rows, so a chunk can exceed SheetChunk by one
    // row.
    if (x.size() >= SheetChunk) {
      AZip.Write(x);
      x.clear();
    }
  });
  x += "</sheetData>";
  if (!FMerged.empty()) {
    x += "<mergeCells count=\"";
    AppendInt(x, FMerged.size());
    x += "\">";
    for (const TcxXLSXRange& m : FMerged) {
      x += "<mergeCell ref=\"";
      x += ColumnName(m.FirstCol);
      // Merged ranges are stored from 0 and written from 1.
      AppendInt(x, uint64_t(m.FirstRow) + 1);
      x += ':';
      x += ColumnName(m.LastCol);
      AppendInt(x, uint64_t(m.LastRow) + 1);
      x += "\"/>";
      if (x.size() >= SheetChunk) {
        AZip.Write(x);
        x.clear();
      }
    }
    x += "</mergeCells>";
  }
  // SpreadsheetML gives margins in inches.
  x += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";
  x += "</worksheet>\n";
  AZip.Write(x);
}

// Must run after WriteSheet, which fills FSharedTexts and FSharedTextCells. Texts "a", "b", "a"
// give count 3 and uniqueCount 2.
void TcxXLSXExportProvider::WriteSharedStrings(TZipWriter& AZip) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
  AppendInt(x, FSharedTextCells);
  x += "\" uniqueCount=\"";
  AppendInt(x, FSharedTexts.size());
  x += "\">";
  for (const std::string& text : FSharedTexts) {
    const bool keepSpaces = !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                                              text.back() == '\t' || text.find('\n') != std::string::npos ||
                                              text.find("  ") != std::string::npos);
    x += keepSpaces ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    x += text;
    x += "</t></si>";
    if (x.size() >= SheetChunk) {
      AZip.Write(x);
      x.clear();
    }
  }
  x += "</sst>\n";
  AZip.Write(x);
  // Assigning an empty deque releases the texts.
  FSharedTexts = {};
}

void TcxXLSXExportProvider::WritePackage() {
  TStreamSink sink(*FFile);
  TZipWriter zip(sink, 1);
  // The content types and workbook relationships take FSharedStrings, so they match whether
  // sharedStrings.xml is written.
  zip.AddEntry("[Content_Types].xml", ContentTypesPart(FSharedStrings), TZipMethod::Deflated);
  zip.AddEntry("_rels/.rels", PackageRelationshipsPart(), TZipMethod::Deflated);
  zip.AddEntry("docProps/app.xml", AppPropertiesPart(FSheetTitle), TZipMethod::Deflated);
  // The core properties take the current time.
  zip.AddEntry("docProps/core.xml", CorePropertiesPart(std::time(nullptr)), TZipMethod::Deflated);
  zip.AddEntry("xl/workbook.xml", WorkbookPart(FSheetTitle), TZipMethod::Deflated);
  zip.AddEntry("xl/_rels/workbook.xml.rels", WorkbookRelationshipsPart(FSharedStrings), TZipMethod::Deflated);
  // The sheet and shared strings are streamed between BeginEntry and EndEntry; the other parts go
  // in whole.
  zip.BeginEntry("xl/worksheets/sheet1.xml");
  WriteSheet(zip);
  zip.EndEntry();
  if (FSharedStrings) {
    zip.BeginEntry("xl/sharedStrings.xml");
    WriteSharedStrings(zip);
    zip.EndEntry();
  }
  // The styles last: the sheet's cells handed out their formats.
  zip.AddEntry("xl/styles.xml", FStyles->Part(), TZipMethod::Deflated);
  zip.Finish();
}

void TcxXLSXExportProvider::Finish() {
  // FFile is reset below, so a second Finish raises.
  if (!FFile) RaiseExportError(scxWorkbookWrite);  // finished already
  // Without DefineGrid the sheet is written as an empty 0 x 0 grid.
  if (FColumnTotal < 0) DefineGrid(0, 0, true);
  WritePackage();
  FFile.reset();
  FOutput.Commit();
  // The report is raised only after the file is committed, so the cut workbook exists even though
  // the call throws.
  if (FRowsCut > 0 || FColumnsCut > 0 || FTextsCut > 0) RaiseWorkbookCutReport(FRowsCut, FColumnsCut, FTextsCut);
}

}  // namespace kv::xlsx

namespace kv {

void RegisterXLSXExportProvider() {
  // The class is registered under its name as a string.
  TcxExport::RegisterProvider(TcxExportProviderClass::Of<xlsx::TcxXLSXExportProvider>("TcxXLSXExportProvider"));
}

}  // namespace kv
