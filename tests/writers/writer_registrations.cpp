// The writer tests create providers through the engine's registry as the
// view exporters do, so the engine starts with the four writers registered,
// as the library would register them.
#include <gtest/gtest.h>

#include "export/core/ExportEngine.h"
#include "writers/html/HTMLExportProvider.h"
#include "writers/text/TXTExportProvider.h"
#include "writers/xls/XLSExportProvider.h"
#include "writers/xml/XMLExportProvider.h"

namespace kv::testing {
namespace {

class TWriterRegistrations : public ::testing::Environment {
 public:
  void SetUp() override {
    SetExportProviderUnits(
        {RegisterXLSExportProvider, RegisterHTMLExportProvider, RegisterTXTExportProvider, RegisterXMLExportProvider});
  }
};

const auto* const Registrations = ::testing::AddGlobalTestEnvironment(new TWriterRegistrations);

}  // namespace
}  // namespace kv::testing
