// The library's start-up hands the engine the writers' registrations in
// their documented order: Excel, HTML, text, XML; then the CSV file and the
// .xlsx workbook.
#include <gtest/gtest.h>

#include "export/core/Export.h"
#include "export/core/ExportProvider.h"
#include "library/LibraryStartup.h"

namespace kv {
namespace {

std::vector<int> RegisteredKinds() {
  std::vector<int> kinds;
  for (const TcxExportProviderClass& c : TcxExport::RegisteredProviders()) kinds.push_back(c.ExportKind());
  return kinds;
}

TEST(LibraryStartup, RegistersTheWritersInTheirOrder) {
  StartKvPublic();
  StartKvPublic();  // a second call changes nothing
  FinalizeExportEngine();
  EnsureExportEngine();
  EXPECT_EQ(RegisteredKinds(),
            (std::vector<int>{cxExportToExcel, cxExportToHtml, cxExportToText, cxExportToXml, cxExportToCsv,
                              cxExportToXlsx}));
  std::vector<std::string> names;
  for (const TcxExportProviderClass& c : TcxExport::RegisteredProviders()) names.push_back(c.ClassName);
  EXPECT_EQ(names, (std::vector<std::string>{"TcxXLSExportProvider", "TcxHTMLExportProvider", "TcxTXTExportProvider",
                                             "TcxXMLExportProvider", "TcxCSVExportProvider",
                                             "TcxXLSXExportProvider"}));
}

}  // namespace
}  // namespace kv
