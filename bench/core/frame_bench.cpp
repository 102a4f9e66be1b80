// A run-mode frame of busy code (see busy_frame.h), and frames of a game that only waits.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/core/busy_frame.h"
#include "core/frame_loop.h"

namespace tandra {
namespace {

void BM_BusyFrame(benchmark::State& state) {
  Machine m;
  bench::LoadBusyFrame(m);
  bench::MeasureBusyFrames(state, m, [](Machine& machine) { return RunCpu(machine, false); });
}
BENCHMARK(BM_BusyFrame);

// A game waiting a whole frame with the screen off: arg 0 in a jump onto itself (JR $), 1 in
// HALT with IME set and nothing enabled, 2 in DEC B / JR NZ delay loops (LD B,200 before each).
void BM_IdleFrame(benchmark::State& state) {
  const std::vector<std::vector<int32_t>> waits = {
      {0x18, 0xFE},
      {0xFB, 0x76, 0x18, 0xFD},
      {0x06, 0xC8, 0x05, 0x20, 0xFD, 0x18, 0xF9},
  };
  const std::vector<int32_t>& code = waits[static_cast<size_t>(state.range(0))];
  Machine m;
  bench::LoadBusyFrame(m);
  for (size_t i = 0; i < code.size(); ++i) m.RomBanks[0x100 + i] = code[i];
  m.Ram[AddrLCDC - 0x8000] = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunCpu(m, false));
    benchmark::DoNotOptimize(m.B);
  }
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace tandra
