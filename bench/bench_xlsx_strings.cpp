// Inline strings against a shared-string table in the .xlsx writer, on the
// cells of the benchmark table (bench/make_bench_csv.py): the CSV named by
// KV_BENCH_CSV is read once, then each benchmark writes it through the
// provider (numbers as numbers, the eight text columns as texts, dates as
// serial numbers) into KV_BENCH_XLSX_DIR (default /tmp) as inline.xlsx or
// shared.xlsx.  Counters: the file's bytes, the text cells and the
// distinct texts.  The files stay for the readers (openpyxl, LibreOffice).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "export/core/Export.h"
#include "library/LibraryStartup.h"
#include "writers/xlsx/XLSXExportProvider.h"

namespace {

struct TTable {
  std::vector<std::vector<std::string>> Rows;  // header first
};

// Splits a CSV line (quotes doubled inside quoted fields; no line breaks
// inside fields, as in the benchmark table).
std::vector<std::string> SplitCsv(const std::string& ALine) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < ALine.size(); ++i) {
    const char c = ALine[i];
    if (quoted) {
      if (c == '"' && i + 1 < ALine.size() && ALine[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

const TTable& Table() {
  static const TTable table = [] {
    TTable t;
    const char* path = std::getenv("KV_BENCH_CSV");
    if (!path) return t;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) t.Rows.push_back(SplitCsv(line));
    return t;
  }();
  return table;
}

std::string Target(const char* AName) {
  const char* dir = std::getenv("KV_BENCH_XLSX_DIR");
  return (std::filesystem::path(dir ? dir : "/tmp") / AName).string();
}

void WriteTable(benchmark::State& AState, bool AShared) {
  const TTable& table = Table();
  if (table.Rows.empty()) {
    AState.SkipWithError("KV_BENCH_CSV names no CSV file");
    return;
  }
  const std::string target = Target(AShared ? "shared.xlsx" : "inline.xlsx");
  const int cols = static_cast<int>(table.Rows[0].size());
  size_t textCells = 0;
  std::unordered_set<std::string> distinct;
  for (const auto& row : table.Rows)
    for (size_t c = 8; c < 16 && c < row.size(); ++c)
      if (!row[c].empty()) {
        ++textCells;
        distinct.insert(row[c]);
      }
  kv::StartKvPublic();
  for (auto _ : AState) {
    auto provider = std::dynamic_pointer_cast<kv::xlsx::TcxXLSXExportProvider>(
        kv::TcxExport::CreateProvider(kv::cxExportToXlsx, target));
    kv::TcxExportCellStyle style;
    style.SetFontName("Arial");
    style.FontSize = 10;
    provider->DefineDefaultStyle(style);
    provider->SetSharedStrings(AShared);
    provider->DefineGrid(cols, static_cast<int>(table.Rows.size()), true);
    for (int c = 0; c < cols; ++c) provider->PutText(c, 0, table.Rows[0][static_cast<size_t>(c)]);
    for (size_t r = 1; r < table.Rows.size(); ++r) {
      const auto& row = table.Rows[r];
      for (int c = 0; c < cols && c < static_cast<int>(row.size()); ++c) {
        const std::string& value = row[static_cast<size_t>(c)];
        if (c < 8)
          provider->PutDouble(c, static_cast<int>(r), std::strtod(value.c_str(), nullptr));
        else if (c < 16)
          provider->PutText(c, static_cast<int>(r), value);
        else
          provider->PutDouble(c, static_cast<int>(r), 45000.0 + static_cast<double>(r % 1000));
      }
    }
    provider->Finish();
  }
  AState.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(target));
  AState.counters["text_cells"] = static_cast<double>(textCells);
  AState.counters["distinct_texts"] = static_cast<double>(distinct.size());
}

void BM_XlsxInlineStrings(benchmark::State& AState) { WriteTable(AState, false); }
void BM_XlsxSharedStrings(benchmark::State& AState) { WriteTable(AState, true); }

BENCHMARK(BM_XlsxInlineStrings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxSharedStrings)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
