// The CSV writer: quoting, code page and the records.
#include "writers/csv/CSVExportProvider.h"

#include "export/core/ExportRegistry.h"
#include "platform/system/CodePage.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Streams.h"

namespace kv {

namespace {

// Output is handed to the stream in pieces of about this size.
constexpr size_t kFlushSize = 64 * 1024;

}  // namespace

TcxCSVExportProvider::TcxCSVExportProvider(const std::string& AFileName)
    : TcxCustomExportProviderSupportedCellInternalChache(AFileName) {}

void TcxCSVExportProvider::ApplyOptions(const TcxProviderOptions& AOptions) {
  if (AOptions.CodePage != CP_UTF8 && AOptions.CodePage != 936 && AOptions.CodePage != 54936)
    throw Exception("CSV files are written in UTF-8, GBK or GB18030, not in code page " +
                    std::to_string(AOptions.CodePage));
  FCodePage = AOptions.CodePage;
}

void TcxCSVExportProvider::AppendValue(std::string& AOut, std::string_view AText) {
  if (AText.find_first_of(",\"\r\n") == std::string_view::npos) {
    AOut.append(AText);
    return;
  }
  AOut += '"';
  for (char c : AText) {
    if (c == '"') AOut += '"';
    AOut += c;
  }
  AOut += '"';
}

void TcxCSVExportProvider::DoFinish() {
  TFileStream file(TargetFileName(), fmCreate);
  if (FCodePage == CP_UTF8) file.WriteBuffer("\xEF\xBB\xBF", 3);
  OutputCells(file);
}

void TcxCSVExportProvider::OutputCells(TStream& AStream) {
  const int codePage = FCodePage;
  const int cols = ColumnCount(), rows = RowCount();
  std::string out;
  out.reserve(kFlushSize * 2);
  auto flush = [&] {
    if (codePage == CP_UTF8 || IsSevenBit(out)) {
      AStream.WriteBuffer(out.data(), out.size());
    } else {
      const std::string bytes = EncodeText(out, codePage);
      AStream.WriteBuffer(bytes.data(), bytes.size());
    }
    out.clear();
  };
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      if (col > 0) out += ',';
      if (CellContent(col, row)) continue;  // a nested detail table: empty
      FCellText.clear();
      AppendCellValueText(col, row, FCellText);
      AppendValue(out, FCellText);
    }
    out += "\r\n";
    if (out.size() >= kFlushSize) flush();  // whole records: never inside a character
  }
  flush();
}

void RegisterCSVExportProvider() {
  TcxExport::RegisterProvider(TcxExportProviderClass::Of<TcxCSVExportProvider>("TcxCSVExportProvider"));
}

}  // namespace kv
