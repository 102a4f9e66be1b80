// A run-mode frame of busy code (see busy_frame.h).

#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace tandra
