// Exports the orders of the demo database (`kvpublic demo DIR` makes
// DIR/shop.db) to a workbook and a page through the C++ export job.
//
//   export_orders DIR/shop.db OUTDIR
#include <kvpublic/ExportJob.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: export_orders DATABASE OUTDIR\n";
    return 2;
  }
  kv::TExportJob job;
  job.Options.Database = argv[1];
  job.Options.Table = "orders";
  job.Options.Overwrite = kv::TOverwrite::Yes;
  long long reports = 0;
  job.Progress = [&reports](kv::TExportStage, long long, long long) {
    ++reports;
    return true;  // false would cancel
  };
  for (const char* format : {"xls", "html"}) {
    job.Options.Format = format;
    job.Options.Output = std::string(argv[2]) + "/orders-cpp." + format;
    const kv::TExportOutcome outcome = job.Run();
    std::cout << format << ": " << outcome.Message() << "\n";
    if (outcome.Result != kv::TExportResult::Written || outcome.Records <= 0 || outcome.Files.empty()) return 1;
  }
  std::cout << "progress reports: " << reports << "\n";
  return reports > 0 ? 0 : 1;
}
