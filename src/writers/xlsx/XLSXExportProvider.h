// The Office Open XML workbook provider (.xlsx, export kind 6).
//
// `TcxXLSXExportProvider` receives a rectangle of styled cells through
// `IcxExportProvider`, like the .xls provider, and writes it as a ZIP package
// (platform/system/ZipWriter.h) of XML parts: [Content_Types].xml,
// _rels/.rels, docProps/core.xml and app.xml, xl/workbook.xml and its
// relationships, xl/styles.xml (XLSXStyles.h) and one worksheet,
// xl/worksheets/sheet1.xml.
//
// While the export runs the rows live in a row store (XLSXRowStore.h) that
// holds a window of rows in memory and spools the rows the engine has moved
// past to a temporary file; `Finish` writes the worksheet row after row
// straight into the deflated package.  Texts are written inline in their
// cells (no shared-string table): nothing about them has to be kept until
// the end, so memory does not grow with the number of distinct texts.
//
// Values keep their kinds: numbers, dates (serial days, with the grid's date
// formats or the built-in ones), currency (the engine's currency format),
// Booleans, texts.  Display formats (IcxDisplayFormatTarget) become number
// formats through the translation shared with the .xls writer
// (writers/common/NumberFormatText.h).  Widths and heights convert from
// pixels as the .xls writer converts them.  A grouped view's rows carry
// their outline levels (IcxRowOutlineTarget), so a spreadsheet folds them.
//
// The package is written under a temporary name beside the target, which
// stays locked and untouched until `Finish` has written the whole file
// (ReplacingFiles.h).
//
// A worksheet holds 1,048,576 rows and 16,384 columns and 32,767 characters
// per text.  A larger grid is cut there, a longer text is cut to its first
// 32,767 characters; `Finish` writes what fits and then raises EcxExportData
// saying how many rows and columns, and how many texts, were cut, in the
// words of the .xls writer (writers/common/WorkbookCuts.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <deque>
#include <unordered_map>
#include <vector>

#include "export/core/ExportProvider.h"
#include "export/core/ExportStyleManager.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/system/Streams.h"
#include "platform/system/Variant.h"
#include "writers/xlsx/XLSXRowStore.h"

namespace kv {
class TZipWriter;
}

namespace kv::xlsx {

class TcxXLSXStyles;

// Limits of a worksheet.
constexpr int cxXLSXMaxColumns = 16384;
constexpr int cxXLSXMaxRows = 1048576;

// Merged areas (inclusive bounds).
struct TcxXLSXRange {
  int FirstRow, LastRow, FirstCol, LastCol;
};

class TcxXLSXExportProvider : public TcxCustomExportProvider,
                              public IcxExportProvider,
                              public IcxDisplayFormatTarget,
                              public IcxRowOutlineTarget {
 public:
  static int ExportKind();

  // Locks the target and opens its temporary file; acquires the style list
  // shared under AFileName.  Numbers take the grid's display formats when the run asks for them (ApplyOptions).
  explicit TcxXLSXExportProvider(const std::string& AFileName);
  ~TcxXLSXExportProvider() override;

  // IcxExportProvider.  Cell operations before DefineGrid raise EcxExportData
  // (scxInvalidCellDimension); on cells outside the grid they do nothing.
  void Finish() override;
  const TcxExportCellStyle* CellStyleAt(int ACol, int ARow) override;
  const TcxExportCellStyle* StyleAt(int AStyleIndex) override;
  int AddStyle(const TcxExportCellStyle& AStyle) override;
  void PutDouble(int ACol, int ARow, double AValue) override;
  void PutInteger(int ACol, int ARow, int32_t AValue) override;
  void PutText(int ACol, int ARow, const std::string& AText) override;
  void PutWideText(int ACol, int ARow, const std::u16string& AText) override;
  void ApplyStyleIndex(int ACol, int ARow, int AStyleIndex) override;
  void CopyCellStyle(int ACol, int ARow, int ASourceCol, int ASourceRow) override;
  void ApplyStyle(int ACol, int ARow, const TcxExportCellStyle& AStyle) override;
  void ApplyMergedStyle(int ACol, int ARow, int ARowSpan, int AColSpan, int AStyleIndex) override;
  void MergeCells(int ACol, int ARow, int ARowSpan, int AColSpan) override;
  void PutValue(int ACol, int ARow, const Variant& AValue) override;
  void DefineColumnWidth(int ACol, int AWidth) override;
  void DefineDefaultStyle(const TcxExportCellStyle& AStyle) override;
  void DefineGrid(int AColCount, int ARowCount, bool AShowGridLines) override;
  void DefineRowHeight(int ARow, int AHeight) override;
  void PutGraphic(int ACol, int ARow, TGraphic& AGraphic) override;
  bool AcceptsGraphics() override { return false; }

  // IcxRowOutlineTarget: the rows' outline levels (cut at 7, the deepest a
  // worksheet folds); the sheet then shows group rows above their rows.
  void DefineRowOutlineLevel(int ARow, int ACount, int ALevel) override;

  // IcxDisplayFormatTarget: a number cell takes the format translated to
  // the workbook's syntax; a format that does not translate keeps the
  // built-in one.
  bool UsesDisplayFormats() const override { return FUsesDisplayFormats; }
  // The run's settings: whether numbers take the grid's display formats.
  void ApplyOptions(const TcxProviderOptions& AOptions) override { FUsesDisplayFormats = AOptions.DisplayFormats; }
  void PutDisplayFormat(int ACol, int ARow, TcxDisplayFormatKind AKind, const std::string& AFormat) override;

  void PutBoolean(int ACol, int ARow, bool AValue);
  void PutCurrency(int ACol, int ARow, int64_t ATenThousandths);
  void PutDateTime(int ACol, int ARow, double AValue);
  void PutValueText(int ACol, int ARow, const std::string& AText) { PutText(ACol, ARow, AText); }

  // The row store (tests look at its window).
  const TcxXLSXRowStore& Rows() const { return FRows; }
  // Sets the bytes of rows held in memory before they are spooled (tests).
  void SetRowBudget(size_t ABytes) { FRowBudget = ABytes; }
  // Writes texts to a shared-string table (xl/sharedStrings.xml) instead of
  // inline.  Not the writer's choice: the table holds every distinct text in
  // memory until the end; benchmarks compare the two.
  void SetSharedStrings(bool AValue) { FSharedStrings = AValue; }

 private:
  bool IsValidCell(int ACol, int ARow) const;
  TcxXLSXCell& SetCell(int ACol, int ARow, TcxXLSXCellType AType, TcxXLSXRowData*& ARowData);
  void PutNumber(int ACol, int ARow, double AValue, uint16_t AFormat);
  void PutUtf8(int ACol, int ARow, std::string_view AText);
  bool CutArea(int ACol, int ARow, int ARowSpan, int AColSpan, TcxXLSXRange& ARange) const;
  uint16_t DisplayFormatId(TcxDisplayFormatKind AKind, const std::string& AFormat);
  uint16_t NumberFormatOf(uint16_t AShow);
  void WritePackage();
  void WriteSheet(TZipWriter& AZip);

  std::string FSheetTitle;
  TReplacingFiles FOutput;
  std::unique_ptr<TFileStream> FFile;
  TcxExportStyleManager* FStyleSource = nullptr;
  int FColumnTotal = -1;
  int FRowTotal = -1;
  bool FShowGrid = true;
  int64_t FColumnsCut = 0;
  int64_t FRowsCut = 0;
  int64_t FTextsCut = 0;
  double FScreenScale = 1.0;
  size_t FRowBudget = size_t(64) << 20;
  bool FSharedStrings = false;
  // Shared strings: each distinct (escaped) text once, in order of first use.
  std::deque<std::string> FSharedTexts;  // a deque: the index keys view these texts, which never move
  uint64_t FSharedTextCells = 0;
  void WriteSharedStrings(TZipWriter& AZip);
  TcxXLSXRowStore FRows;
  std::vector<TcxXLSXRange> FMerged;
  std::vector<std::pair<int, double>> FColumnWidths;  // column, width in characters
  std::vector<uint16_t> FRowHeights;                  // per row: height in 1/20 points, 0 the default
  std::vector<uint8_t> FRowLevels;                    // per row: outline level (empty: none given)
  uint8_t FMaxRowLevel = 0;
  bool FUsesDisplayFormats = false;
  std::unique_ptr<TcxXLSXStyles> FStyles;
  // Display formats: the number format id of each source format (kind
  // letter, then text; 0 when it does not translate).
  std::unordered_map<std::string, uint16_t> FFormatIds;
  std::string FLastFormat;
  uint16_t FLastFormatId = 0;
};

}  // namespace kv::xlsx

namespace kv {
// Registers TcxXLSXExportProvider with TcxExport (export kind 6); run once by
// the engine's start-up.
void RegisterXLSXExportProvider();
}  // namespace kv
