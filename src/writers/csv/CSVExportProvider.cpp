// The CSV writer: quoting, code page, raw values and the records, written
// row by row into a file that replaces its target when complete.
#include "writers/csv/CSVExportProvider.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "export/core/ExportEngine.h"
#include "export/core/ExportHelpers.h"
#include "export/core/ExportMessages.h"
#include "export/core/ExportRegistry.h"
#include "export/core/ExportStyleManager.h"
#include "platform/system/ByteSet.h"
#include "platform/system/CodePage.h"
#include "platform/system/Exceptions.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/system/Streams.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Variant.h"
#include "writers/textfamily/HtmlXmlTxtProvider.h"

namespace kv {

namespace {


// Output is handed to the file in pieces of about this size.
constexpr size_t kFlushSize = 64 * 1024;

// The 24-byte buffer holds any int64 in decimal, since the longest one is 20 characters with its
// sign. The text is appended from the buffer's start up to the end that to_chars reports.
void AppendDecimal(std::string& AOut, int64_t AValue) {
  char digits[24];
  AOut.append(digits, std::to_chars(digits, digits + sizeof digits, AValue).ptr);
}

// Ten-thousandths as a plain decimal without trailing zeros ("-12.5").
std::string TenThousandthsText(int64_t AValue) {
  const bool negative = AValue < 0;
  // The magnitude as unsigned: the most negative value has no positive twin.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(AValue) : static_cast<uint64_t>(AValue);
  // The sign is written apart from the digits, so a value between -1 and 0 keeps it. For example,
  // -5000 gives magnitude 5000, whole part 0 and the text "-0.5".
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    char digits[5];
    // The fraction is padded to four digits before the trailing zeros are trimmed. For example,
    // 125050 gives whole part 12 and fraction 50; "%04u" makes "0050", trimming makes "005", and
    // the result is "12.005". Because the fraction is nonzero, find_last_not_of always finds a
    // digit.
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
    std::string part(digits);
    part.erase(part.find_last_not_of('0') + 1);
    text += '.' + part;
  }
  return text;
}

std::string IsoDateTimeText(TDateTime AValue) {
  // Infinite and NaN values cannot be decoded into a date, so they fall back to FloatToStr's text.
  if (!std::isfinite(AValue)) return FloatToStr(AValue);
  int year, month, day, hour, minute, second, msec;
  DecodeDate(AValue, year, month, day);
  DecodeTime(AValue, hour, minute, second, msec);
  char text[40];
  // A value at exactly midnight is written as a date alone. Time is added only when some part of
  // it is nonzero, and milliseconds only when they are nonzero.
  if (hour == 0 && minute == 0 && second == 0 && msec == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  else if (msec == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                  msec);
  return text;
}

}  // namespace

void TcxCSVExportProvider::ApplyOptions(const TcxProviderOptions& AOptions) {
  // Only UTF-8 and the code pages 936 and 54936 pass. Any other code page raises before FCodePage
  // or FRawValues change, so an earlier valid setting stays.
  if (AOptions.CodePage != CP_UTF8 && AOptions.CodePage != 936 && AOptions.CodePage != 54936)
    throw Exception("CSV files are written in UTF-8, GBK or GB18030, not in code page " +
                    std::to_string(AOptions.CodePage));
  FCodePage = AOptions.CodePage;
  FRawValues = AOptions.RawValues;
}

TcxCSVExportProvider::TcxCSVExportProvider(const std::string& AFileName)
    : TcxCustomExportProvider(AFileName), FProviderStyle(DefaultExportStyle()) {
  // The style manager acquired here under the file name is released in the destructor.
  FStyles = TcxExportStyleManager::Acquire(AFileName);
}

TcxCSVExportProvider::~TcxCSVExportProvider() {
  // The stream is closed before the replacement is dropped, the same order as in DoBeforeDestroy
  // and DefineGrid.
  FFile.reset();
  FReplacement.reset();
  if (FStyles) FStyles->Release();
}

void TcxCSVExportProvider::DoBeforeDestroy() {
  FHeldRows.clear();
  FFile.reset();
  FReplacement.reset();  // removes an unfinished file
}

// --- values as text ---

void TcxCSVExportProvider::AppendValue(std::string& AOut, std::string_view AText) {
  static constexpr TByteSet kQuoted(",\"\r\n");
  // A value without a comma, a double quote, a CR or an LF goes out unquoted.
  if (!kQuoted.AnyIn(AText)) {
    AOut.append(AText);
    return;
  }
  AOut += '"';
  for (char c : AText) {
    // Each double quote inside a quoted value is doubled, so a"b is written as "a""b".
    if (c == '"') AOut += '"';
    AOut += c;
  }
  AOut += '"';
}

std::string TcxCSVExportProvider::RawValueText(const Variant& AValue) {
  std::string text;
  switch (AValue.VarType()) {
    case varEmpty:
    case varNull:
      break;
    case varBoolean:
      // Any nonzero raw value counts as true.
      text = AValue.RawInt() ? "true" : "false";
      break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      // All integer kinds, including varLongWord and varInt64, go through RawInt as int64, so none
      // is rounded through a double.
      AppendDecimal(text, AValue.RawInt());
      break;
    case varSingle:
    case varDouble: {
      const double value = AValue.RawDouble();
      if (AValue.VarType() == varSingle) {
        char digits[48];
        // A single is formatted as a float, so its shortest form is that of the float: 0.1f gives
        // "0.1" rather than the double's long expansion.
        text.assign(digits, std::to_chars(digits, digits + sizeof digits, static_cast<float>(value)).ptr);
      } else {
        char digits[48];
        text.assign(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
      }
      break;
    }
    case varCurrency:
      text = TenThousandthsText(AValue.RawInt());
      break;
    case varDate:
    case varSQLTimeStamp:
      text = IsoDateTimeText(AValue.RawDouble());
      break;
    // Every kind not listed above, such as texts and packed decimals, takes AsString's text.
    default:  // texts, packed decimals (their decimal text)
      text = AValue.AsString();
      break;
  }
  return text;
}

// --- checks and the held rows ---

void TcxCSVExportProvider::CheckColumn(int ACol) const {
  if (ACol < 0 || ACol >= FColumnCount) RaiseExportError(scxInvalidColumnIndex, ACol);
}

void TcxCSVExportProvider::CheckRow(int ARow) const {
  if (ARow < 0 || ARow >= FRowCount) RaiseExportError(scxInvalidRowIndex, ARow);
}

std::string& TcxCSVExportProvider::CellText(int ACol, int ARow) {
  CheckCell(ACol, ARow);
  // Rows below FFirstHeldRow have already gone to the output and cannot change, so a value put
  // into one of them raises.
  if (ARow < FFirstHeldRow)
    throw EcxExportData("CSV row " + std::to_string(ARow) + " is already written: rows must come in order");
  // With the order promised, putting a value into a later row writes every row above it first.
  // Afterwards FFirstHeldRow equals ARow and the index below is 0.
  if (FRowsInOrder && ARow > FFirstHeldRow) WriteRowsBefore(ARow);
  const size_t index = static_cast<size_t>(ARow - FFirstHeldRow);
  // Held rows are appended until the index exists. Each new row takes the spare row's storage when
  // there is one and is cleared and sized to the column count. For example, with FFirstHeldRow 3,
  // ARow 5 and no held rows, three rows are added and the cell is in the third.
  while (FHeldRows.size() <= index) {
    FHeldRows.emplace_back(std::move(FSpareRow));
    FSpareRow.clear();
    std::vector<std::string>& row = FHeldRows.back();
    for (std::string& text : row) text.clear();
    row.resize(static_cast<size_t>(FColumnCount));
  }
  return FHeldRows[index][static_cast<size_t>(ACol)];
}

void TcxCSVExportProvider::WriteRowsBefore(int ABeforeRow) {
  while (FFirstHeldRow < ABeforeRow) {
    if (FHeldRows.empty()) {
      // A row nobody put a value into: an empty record.
      FOut.append(static_cast<size_t>(FColumnCount - 1), ',');
    } else {
      std::vector<std::string>& row = FHeldRows.front();
      for (size_t col = 0; col < row.size(); ++col) {
        if (col > 0) FOut += ',';
        AppendValue(FOut, row[col]);
      }
      // The written row's vector and its strings' buffers are kept in FSpareRow for the next new
      // row.
      FSpareRow = std::move(row);
      FHeldRows.pop_front();
    }
    FOut += "\r\n";
    ++FFirstHeldRow;
    if (FOut.size() >= kFlushSize) FlushOutput();  // whole records: never inside a character
  }
}

void TcxCSVExportProvider::FlushOutput() {
  if (FOut.empty()) return;
  // Seven-bit text has the same bytes in all three accepted code pages, so only other text needs
  // EncodeText.
  if (FCodePage == CP_UTF8 || IsSevenBit(FOut)) {
    FFile->WriteBuffer(FOut.data(), FOut.size());
  } else {
    const std::string bytes = EncodeText(FOut, FCodePage);
    FFile->WriteBuffer(bytes.data(), bytes.size());
  }
  FOut.clear();
}

// --- the grid and the file ---

void TcxCSVExportProvider::DefineGrid(int AColCount, int ARowCount, bool) {
  // The counts are checked before any state changes, so a refused call leaves the current file and
  // rows as they were.
  if (AColCount < 1 || ARowCount < 1) RaiseExportError(scxInvalidColumnRowCount);
  FFile.reset();
  // Dropping the previous replacement discards the unfinished file of an earlier grid.
  FReplacement.reset();
  FHeldRows.clear();
  FOut.clear();
  FColumnCount = AColCount;
  FRowCount = ARowCount;
  FFirstHeldRow = 0;
  // The promise is cleared for every grid, so PromiseRowOrder must come after DefineGrid to take
  // effect.
  FRowsInOrder = false;
  // The old file is replaced only by a complete one.
  FReplacement = std::make_unique<TReplacingFiles>();
  // The stream writes to the temporary name that AddFile returns. The target itself changes only
  // at Commit.
  FFile = std::make_unique<TFileStream>(FReplacement->AddFile(WideToAnsiText(FTargetName, 0)), fmCreate);
  // The byte-order mark is put at the start of the output and reaches the file with the first
  // flush. The other code pages get no mark.
  if (FCodePage == CP_UTF8) FOut = "\xEF\xBB\xBF";
}

void TcxCSVExportProvider::Finish() {
  // Finish without a grid still creates a file. In UTF-8 that file holds only the byte-order mark.
  if (!FFile) {
    // No grid was defined: a file without records.
      FReplacement = std::make_unique<TReplacingFiles>();
    FFile = std::make_unique<TFileStream>(FReplacement->AddFile(WideToAnsiText(FTargetName, 0)), fmCreate);
    if (FCodePage == CP_UTF8) FOut = "\xEF\xBB\xBF";
  } else {
    // Every row up to FRowCount is written, and rows that never got a value become empty records.
    WriteRowsBefore(FRowCount);
  }
  FlushOutput();
  FFile.reset();
  // The file is closed before Commit puts it in place of the target.
  FReplacement->Commit();
  FReplacement.reset();
}

void TcxCSVExportProvider::DefineColumnWidth(int ACol, int AWidth) {
  CheckColumn(ACol);
  // Widths and heights are only checked and never stored.
  if (AWidth < 0) RaiseExportError(scxIllegalWidth);
}

void TcxCSVExportProvider::DefineRowHeight(int ARow, int AHeight) {
  CheckRow(ARow);
  if (AHeight < 0) RaiseExportError(scxIllegalHeight);
}

// --- styles (registered, not written) ---

const TcxExportCellStyle* TcxCSVExportProvider::CellStyleAt(int ACol, int ARow) {
  CheckCell(ACol, ARow);
  // Every valid cell answers with the provider's default style.
  return &FProviderStyle;
}

const TcxExportCellStyle* TcxCSVExportProvider::StyleAt(int AStyleIndex) {
  // A negative index also answers with the default style.
  if (AStyleIndex < 0) return &FProviderStyle;
  if (AStyleIndex >= FStyles->StyleCount()) RaiseExportError(scxInvalidStyleIndex, AStyleIndex);
  return FStyles->StyleAt(AStyleIndex);
}

int TcxCSVExportProvider::AddStyle(const TcxExportCellStyle& AStyle) { return FStyles->AddStyle(AStyle); }

void TcxCSVExportProvider::ApplyStyleIndex(int ACol, int ARow, int AStyleIndex) {
  CheckCell(ACol, ARow);
  if (AStyleIndex >= FStyles->StyleCount()) RaiseExportError(scxInvalidStyleIndex, AStyleIndex);
}

void TcxCSVExportProvider::CopyCellStyle(int ACol, int ARow, int ASourceCol, int ASourceRow) {
  CheckCell(ACol, ARow);
  CheckCell(ASourceCol, ASourceRow);
}

void TcxCSVExportProvider::ApplyStyle(int ACol, int ARow, const TcxExportCellStyle& AStyle) {
  CheckCell(ACol, ARow);
  // The style is registered with the manager, and the cell itself keeps nothing.
  AddStyle(AStyle);
}

void TcxCSVExportProvider::ApplyMergedStyle(int ACol, int ARow, int ARowSpan, int AColSpan, int AStyleIndex) {
  ApplyStyleIndex(ACol, ARow, AStyleIndex);
  MergeCells(ACol, ARow, ARowSpan, AColSpan);
}

// The spans are ignored; only the cell's position is checked.
void TcxCSVExportProvider::MergeCells(int ACol, int ARow, int, int) { CheckCell(ACol, ARow); }

void TcxCSVExportProvider::DefineDefaultStyle(const TcxExportCellStyle& AStyle) { FProviderStyle = AStyle; }

// --- values ---

void TcxCSVExportProvider::PutText(int ACol, int ARow, const std::string& AText) { CellText(ACol, ARow) = AText; }

void TcxCSVExportProvider::PutWideText(int ACol, int ARow, const std::u16string& AText) {
  CellText(ACol, ARow) = WideToAnsiText(AText, 0);
}

void TcxCSVExportProvider::PutDouble(int ACol, int ARow, double AValue) {
  CellText(ACol, ARow) = FloatToStr(AValue);
}

void TcxCSVExportProvider::PutInteger(int ACol, int ARow, int32_t AValue) {
  std::string& text = CellText(ACol, ARow);
  text.clear();
  AppendDecimal(text, AValue);
}

void TcxCSVExportProvider::PutValue(int ACol, int ARow, const Variant& AValue) {
  std::string& text = CellText(ACol, ARow);
  // With raw values the record's own value is written. Otherwise a varString keeps its 8-bit text,
  // and every other kind takes the text-family writers' ValueText.
  if (FRawValues)
    text = RawValueText(AValue);
  else if (AValue.VarType() == varString)
    text = AValue.RawText();
  else
    text = TcxCustomHtmlXmlTXTExportProvider::ValueText(AValue);
}

// A picture has no text: the cell becomes empty.
void TcxCSVExportProvider::PutGraphic(int ACol, int ARow, TGraphic&) { CellText(ACol, ARow).clear(); }

void RegisterCSVExportProvider() {
  TcxExport::RegisterProvider(TcxExportProviderClass::Of<TcxCSVExportProvider>("TcxCSVExportProvider"));
}

}  // namespace kv
