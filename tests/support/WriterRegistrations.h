// For test programs of the layers between the writers and the library (the
// writers' own tests, the commands): the engine starts with the six writers
// registered, in the order the library registers them.  Include it in one
// source file of the program; it adds a gtest environment.
#pragma once

#include <gtest/gtest.h>

#include "export/core/ExportEngine.h"
#include "writers/csv/CSVExportProvider.h"
#include "writers/html/HTMLExportProvider.h"
#include "writers/text/TXTExportProvider.h"
#include "writers/xls/XLSExportProvider.h"
#include "writers/xlsx/XLSXExportProvider.h"
#include "writers/xml/XMLExportProvider.h"

namespace kv::testing {

class TWriterRegistrations : public ::testing::Environment {
 public:
  void SetUp() override {
    SetExportProviderUnits({RegisterXLSExportProvider, RegisterHTMLExportProvider, RegisterTXTExportProvider,
                            RegisterXMLExportProvider, RegisterCSVExportProvider, RegisterXLSXExportProvider});
  }
};

inline const auto* const WriterRegistrations = ::testing::AddGlobalTestEnvironment(new TWriterRegistrations);

}  // namespace kv::testing
