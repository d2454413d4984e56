// The CSV writer: the records of a view as comma-separated values.
//
// `TcxCSVExportProvider` (export kind 5) is a list-of-records provider
// (IcxRecordListFormat): the view exporter gives it a row of column captions
// and then one row per data record, each cell holding the value's display
// text (or, with raw values, the record's own value).  It writes them as
// RFC 4180 CSV: values separated by commas, records ended by CR LF, a value
// that holds a comma, a double quote, a CR or an LF enclosed in double
// quotes with its double quotes doubled (line breaks inside a value are
// kept).  No styles, no pictures; a cell holding a picture or no value is an
// empty value.
//
// The provider keeps no cell grid.  It holds the rows not yet written, each
// as the texts of its cells; once a caller has promised the row order
// (PromiseRowOrder, as the view exporters do) a row is written as soon as a
// later row is put, so memory holds one row whatever the record count.
// Without the promise the rows are held until Finish.  The file is written
// under a temporary name and replaces the target at Finish only when
// complete (TReplacingFiles): an error, a full disk or a signal leaves the
// old file as it was, and a read-only or locked target is refused.
//
// The file is UTF-8 with a byte-order mark by default, the form spreadsheet
// programs recognise; the run's code page (ApplyOptions) may be GBK or GB18030 (no
// mark), for spreadsheet programs on Chinese systems that read CSV in the
// system's code page.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/core/ExportCellStyle.h"
#include "export/core/ExportProvider.h"
#include "platform/system/CodePage.h"

namespace kv {

class TcxExportStyleManager;
class TFileStream;
class TReplacingFiles;


class TcxCSVExportProvider : public TcxCustomExportProvider,
                             public IcxExportProvider,
                             public IcxRecordListFormat {
 public:
  explicit TcxCSVExportProvider(const std::string& AFileName);
  ~TcxCSVExportProvider() override;

  static int ExportKind() { return cxExportToCsv; }

  // IcxExportProvider.  Every operation that names a cell checks the column
  // and the row (EcxExportData with the engine's messages); a value put
  // into a row that was already written raises EcxExportData.  Styles are
  // registered (and answered) but not written; merging, widths and heights
  // are checked and ignored.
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
  // The text of the text-family writers (the grid's texts); with raw values
  // RawValueText.
  void PutValue(int ACol, int ARow, const Variant& AValue) override;
  void DefineColumnWidth(int ACol, int AWidth) override;
  void DefineDefaultStyle(const TcxExportCellStyle& AStyle) override;
  // Raises scxInvalidColumnRowCount unless both counts are at least 1; then
  // starts the file (a later DefineGrid starts it afresh).
  void DefineGrid(int AColCount, int ARowCount, bool AShowGridLines) override;
  void DefineRowHeight(int ARow, int AHeight) override;
  void PutGraphic(int ACol, int ARow, TGraphic& AGraphic) override;
  bool AcceptsGraphics() override { return false; }

  // The run's settings: the code page and whether records give their own
  // values (numbers plain with a dot, dates and times in ISO 8601, Booleans
  // as true and false, null as nothing) instead of the texts the grid shows.
  void ApplyOptions(const TcxProviderOptions& AOptions) override;
  int CodePage() const { return FCodePage; }

  // IcxRecordListFormat.
  void PromiseRowOrder() override { FRowsInOrder = true; }
  bool WantsRawValues() const override { return FRawValues; }

  int ColumnCount() const { return FColumnCount; }
  int RowCount() const { return FRowCount; }

  // AText as one CSV value: as it is, or quoted when it must be.
  static void AppendValue(std::string& AOut, std::string_view AText);
  // A value as data: empty for null, integers in decimal, floats in the
  // shortest form that reads back as the same number (a dot, no grouping),
  // currency and packed decimals as plain decimals, Booleans as "true" and
  // "false", dates as "YYYY-MM-DD" and date-times as "YYYY-MM-DDTHH:MM:SS"
  // (with ".mmm" when there are milliseconds), texts as they are.
  static std::string RawValueText(const Variant& AValue);

 protected:
  // Frees the held rows; an unfinished file is removed.
  void DoBeforeDestroy() override;

 private:
  void CheckColumn(int ACol) const;
  void CheckRow(int ARow) const;
  void CheckCell(int ACol, int ARow) const {
    CheckColumn(ACol);
    CheckRow(ARow);
  }
  // The text of a held cell (checked); writes the rows above ARow first
  // when the row order was promised.
  std::string& CellText(int ACol, int ARow);
  // Appends the held rows below ABeforeRow to the output as records.
  void WriteRowsBefore(int ABeforeRow);
  // Hands the output collected so far to the file, encoded.
  void FlushOutput();

  TcxExportStyleManager* FStyles = nullptr;
  TcxExportCellStyle FProviderStyle;
  int FColumnCount = 0;
  int FRowCount = 0;
  bool FRowsInOrder = false;
  bool FRawValues = false;
  int FCodePage = CP_UTF8;
  // Rows FFirstHeldRow, FFirstHeldRow + 1, ... not written yet.
  int FFirstHeldRow = 0;
  std::deque<std::vector<std::string>> FHeldRows;
  std::vector<std::string> FSpareRow;  // a written row's texts, reused
  std::string FOut;                    // records not yet handed to the file
  std::unique_ptr<TReplacingFiles> FReplacement;
  std::unique_ptr<TFileStream> FFile;
};

// Registers TcxCSVExportProvider with TcxExport (export kind 5); run once by
// the engine's start-up.
void RegisterCSVExportProvider();

}  // namespace kv
