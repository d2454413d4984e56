// The CSV writer: the records of a view as comma-separated values.
//
// `TcxCSVExportProvider` (export kind 5) is a list-of-records provider
// (IcxRecordListFormat): the view exporter gives it a row of column captions
// and then one row per data record, each cell holding the value's display
// text.  It writes them as RFC 4180 CSV: values separated by commas, records
// ended by CR LF, a value that holds a comma, a double quote, a CR or an LF
// enclosed in double quotes with its double quotes doubled (line breaks
// inside a value are kept).  No styles, no pictures; a cell holding nested
// content, a picture or no value is an empty value.
//
// The file is UTF-8 with a byte-order mark by default, the form spreadsheet
// programs recognise; CSVExportCodePage selects GBK or GB18030 instead (no
// mark), for spreadsheet programs on Chinese systems that read CSV in the
// system's code page: the export's provider options (TcxProviderOptions)
// choose it.
#pragma once

#include <string>

#include "export/core/ExportProvider.h"
#include "platform/system/CodePage.h"
#include "writers/textfamily/HtmlXmlTxtProvider.h"

namespace kv {

class TcxCSVExportProvider : public TcxCustomExportProviderSupportedCellInternalChache, public IcxRecordListFormat {
 public:
  explicit TcxCSVExportProvider(const std::string& AFileName);

  static int ExportKind() { return cxExportToCsv; }
  bool AcceptsGraphics() override { return false; }
  // Takes the code page of the file: CP_UTF8 (the default), 936 (GBK) or
  // 54936 (GB18030); Exception for any other.
  void ApplyOptions(const TcxProviderOptions& AOptions) override;
  int CodePage() const { return FCodePage; }

  // Writes every row of cells as one record into AStream, in the file's
  // code page (without the byte-order mark: DoFinish writes it).
  void OutputCells(TStream& AStream) override;

  // AText as one CSV value: as it is, or quoted when it must be.
  static void AppendValue(std::string& AOut, std::string_view AText);

 protected:
  // Creates (or truncates) the target file and writes the mark and the
  // records; stream errors (EFCreateError, EWriteError) pass through.
  void DoFinish() override;

 private:
  std::string FCellText;  // scratch
  int FCodePage = CP_UTF8;
};

// Registers TcxCSVExportProvider with TcxExport (export kind 5); run once by
// the engine's start-up.
void RegisterCSVExportProvider();

}  // namespace kv
