// Layouts whose bands form one long chain (each band inside the one before
// it, or inside the one after it): reading the layout file, building the
// banded view from it, and the whole export of a small table to a text file
// with it.  The time must grow with the number of bands, not with its square:
// compare the per-band figures of 5,000 and 10,000 bands.  After the timings
// the whole of it (read, load, layout, export) is timed for both sizes and
// both chain orders, and the ratios are printed (linear: 2).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "library/job/ExportForm.h"
#include "layout/Layout.h"
#include "export/GridExport.h"
#include "layout/Layout.h"
#include "library/LibraryStartup.h"
#include "platform/system/Files.h"

namespace {

// A layout of ACount bands, each inside its neighbour: with AParentsFirst
// every band names the band before it, otherwise the band after it.
std::string ChainLayout(int ACount, bool AParentsFirst) {
  std::string text = R"({"view": "banded", "bands": [)";
  for (int i = 0; i < ACount; ++i) {
    text += i ? ",\n" : "\n";
    text += R"({"name": "b)" + std::to_string(i) + R"(", "caption": "band )" + std::to_string(i) + "\"";
    const int parent = AParentsFirst ? i - 1 : i + 1;
    if (parent >= 0 && parent < ACount) text += R"(, "band": "b)" + std::to_string(parent) + "\"";
    text += "}";
  }
  return text + "]}";
}

// A scratch folder with a small CSV, removed at the end.
struct TScratch {
  std::string Dir;
  TScratch() {
    char pattern[] = "/tmp/kv_bench_bands_XXXXXX";
    Dir = mkdtemp(pattern);
    std::ofstream(Dir + "/t.csv") << "id,name,amount\n1,甲,1.5\n2,乙,2.5\n3,丙,3.5\n";
  }
  ~TScratch() {
    for (const char* name : {"/t.csv", "/t.txt"}) ::unlink((Dir + name).c_str());
    ::rmdir(Dir.c_str());
  }
};

void BM_ReadChainLayout(benchmark::State& AState) {
  const int count = static_cast<int>(AState.range(0));
  const std::string text = ChainLayout(count, AState.range(1) != 0);
  for (auto _ : AState) benchmark::DoNotOptimize(kv::app::ParseLayout(text, "chain.json"));
  AState.counters["us_per_band"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// Load, layout (view and bands), export: what `kvpublic export --layout`
// does after reading its arguments.
void BM_ExportWithChainLayout(benchmark::State& AState) {
  const int count = static_cast<int>(AState.range(0));
  const kv::app::TLayout layout = kv::app::ParseLayout(ChainLayout(count, AState.range(1) != 0), "chain.json");
  kv::StartKvPublic();
  TScratch scratch;
  kv::app::TExportRequest request;
  request.Csv = scratch.Dir + "/t.csv";
  request.Format = "txt";
  request.Output = scratch.Dir + "/t.txt";
  for (auto _ : AState) {
    kv::app::TExportForm form(request, &layout, [](int) {});
    kv::SaveGridAsText(request.Output, form.Grid(), true, true, "", "", "", "txt");
  }
  AState.counters["us_per_band"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The median of three runs of reading a chain of ACount bands, loading the
// CSV, laying the view out and exporting it to a text file, in seconds.
double MedianChainExport(int ACount, bool AParentsFirst) {
  kv::StartKvPublic();
  TScratch scratch;
  kv::app::TExportRequest request;
  request.Csv = scratch.Dir + "/t.csv";
  request.Format = "txt";
  request.Output = scratch.Dir + "/t.txt";
  const std::string text = ChainLayout(ACount, AParentsFirst);
  double t[3];
  for (double& x : t) {
    const auto start = std::chrono::steady_clock::now();
    const kv::app::TLayout layout = kv::app::ParseLayout(text, "chain.json");
    kv::app::TExportForm form(request, &layout, [](int) {});
    kv::SaveGridAsText(request.Output, form.Grid(), true, true, "", "", "", "txt");
    x = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(t, t + 3);
  return t[1];
}

}  // namespace

BENCHMARK(BM_ReadChainLayout)->ArgsProduct({{5000, 10000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportWithChainLayout)->ArgsProduct({{5000, 10000}, {1, 0}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (bool parentsFirst : {true, false}) {
    const double small = MedianChainExport(5000, parentsFirst), large = MedianChainExport(10000, parentsFirst);
    std::printf("chain (%s): 5,000 bands %.3f s; 10,000 bands %.3f s; ratio %.1f (linear: 2)\n",
                parentsFirst ? "each band in the one before" : "each band in the one after", small, large,
                large / small);
  }
  return 0;
}
