// Reading the largest label file a cartridge may have, from a file as the shell reads it, and
// looking labels up in it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bench/debug/large_symbol_file.h"
#include "debug/symbols.h"

namespace tandra {
namespace {

struct LargeFile {
  std::filesystem::path Path =
      std::filesystem::temp_directory_path() / ("tandra-bench-" + std::to_string(::getpid()) + ".sym");
  LargeFile() { std::ofstream(Path, std::ios::binary) << bench::LargeSymbolText(); }
  ~LargeFile() { std::filesystem::remove(Path); }
};

void BM_LoadLargeSymbolFile(benchmark::State& state) {
  const LargeFile file;
  size_t labels = 0;
  for (auto _ : state) {
    const Result<debug::SymbolTable> table = debug::LoadSymbols(file.Path.string());
    if (!table) {
      state.SkipWithError(table.Failure().Message.c_str());
      return;
    }
    labels = table.Value().Size();
    benchmark::DoNotOptimize(labels);
  }
  state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_LoadLargeSymbolFile)->Unit(benchmark::kMillisecond);

// A disassembly listing asks for a label at every line it shows.
void BM_LabelAtInLargeTable(benchmark::State& state) {
  debug::SymbolTable table;
  debug::ParseSymbols(bench::LargeSymbolText(), table);
  int32_t address = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(debug::LabelAt(table, address, 1));
    address = (address + 3) & 0xFFFF;
  }
}
BENCHMARK(BM_LabelAtInLargeTable);

}  // namespace
}  // namespace tandra
