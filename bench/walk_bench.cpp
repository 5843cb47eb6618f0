// How fast the walk moves data: list mode over an in-memory input, and extraction to disk.
//   cmake -S . -B build-bench -DMORVIK_BENCH=ON && cmake --build build-bench -j 8
//   build-bench/bench/walk_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/console_report.h"
#include "app/walk.h"
#include "archive/layout.h"
#include "fakes.h"
#include "fixture.h"
#include "host/host.h"
#include "output/extraction.h"

namespace morvik {
namespace {

namespace fs = std::filesystem;

std::string archiveOf(int entries, int entrySize) {
  fixture::Executable exe;
  for (int i = 0; i < entries; ++i) {
    exe.entries.push_back(
        fixture::entry("media\\d" + std::to_string(i % 16) + "\\file" + std::to_string(i) + ".bin",
                       std::string(static_cast<std::size_t>(entrySize), 'x')));
  }
  return exe.bytes();
}

void walkInMemory(benchmark::State& state, const std::string& bytes, int entries) {
  for (auto _ : state) {
    fakes::StringConsole device;
    Console console(device);
    ConsoleReport report(console, Quiet::No);
    InputFile input(std::make_unique<fakes::ViewFile>(bytes));
    Verdict verdict = validateAppendedData(input);
    walkEntries(input, verdict.dataStart, {}, report);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.SetItemsProcessed(state.iterations() * entries);
}

// Large entries: the chunk ladder's throughput.
void BM_ListLargeEntries(benchmark::State& state) {
  static const std::string bytes = archiveOf(100, 1 << 20);
  walkInMemory(state, bytes, 100);
}
BENCHMARK(BM_ListLargeEntries)->Unit(benchmark::kMillisecond);

// Many small entries: the cost of one record, its report line and its directory look-up.
void BM_ListManySmallEntries(benchmark::State& state) {
  static const std::string bytes = archiveOf(100000, 37);
  walkInMemory(state, bytes, 100000);
}
BENCHMARK(BM_ListManySmallEntries)->Unit(benchmark::kMillisecond);

// Extraction to a real directory, over the tree of the previous round.
void BM_ExtractToDisk(benchmark::State& state) {
  const std::string bytes = archiveOf(static_cast<int>(state.range(0)), 1 << 16);
  const fs::path saved = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / "morvik-bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  const std::unique_ptr<RealHost> real = realHost();
  const Host& host = real->host();
  fakes::StringConsole device;
  Console console(device);
  ConsoleReport report(console, Quiet::No);
  for (auto _ : state) {
    InputFile input(std::make_unique<fakes::ViewFile>(bytes));
    BuiltinInterpreter interpreter(host.steps);
    OutputTree out{"GAME.dir", host.outputFiles, interpreter};
    Extraction extraction(out, Extraction::Existing::Replace);
    Verdict verdict = validateAppendedData(input);
    walkEntries(input, verdict.dataStart, {&extraction}, report);
    benchmark::ClobberMemory();
    device.text.clear();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  fs::current_path(saved);
  fs::remove_all(dir);
}
BENCHMARK(BM_ExtractToDisk)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvik

BENCHMARK_MAIN();
