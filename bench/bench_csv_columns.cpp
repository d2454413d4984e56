// Loading a CSV file of many columns: 10,000 and 100,000 columns of three
// rows each (a header of distinct names, integers, texts).  The time must
// grow linearly with the number of columns: the second case within about ten
// times the first.  The ratio is printed after the timings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "load/CsvLoader.h"
#include "platform/data/MemDataSet.h"

namespace {

std::string WideCsv(int AColumns) {
  std::string header, numbers, texts;
  for (int c = 0; c < AColumns; ++c) {
    const char* sep = c ? "," : "";
    header += sep + std::string("column_") + std::to_string(c);
    numbers += sep + std::to_string(c * 7);
    texts += sep + std::string("值") + std::to_string(c);
  }
  return header + "\n" + numbers + "\n" + texts + "\n" + numbers + "\n";
}

void BM_LoadWideCsv(benchmark::State& AState) {
  const std::string text = WideCsv(static_cast<int>(AState.range(0)));
  for (auto _ : AState) {
    kv::TMemDataSet ds;
    kv::LoadCsvText(text, "wide.csv", ds);
    benchmark::DoNotOptimize(ds.FieldCount());
  }
  AState.SetItemsProcessed(AState.iterations() * AState.range(0));
}
BENCHMARK(BM_LoadWideCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The median of three loads of AColumns columns, in seconds.
double MedianLoad(int AColumns) {
  const std::string text = WideCsv(AColumns);
  double t[3];
  for (double& x : t) {
    const auto start = std::chrono::steady_clock::now();
    kv::TMemDataSet ds;
    kv::LoadCsvText(text, "wide.csv", ds);
    x = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(t, t + 3);
  return t[1];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double small = MedianLoad(10000), large = MedianLoad(100000);
  std::printf("10,000 columns: %.3f s; 100,000 columns: %.3f s; ratio %.1f (linear: 10)\n", small, large,
              large / small);
  return 0;
}
