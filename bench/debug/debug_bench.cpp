// What the debugger costs a frame: the busy frame of the core's benchmark run plainly, through
// the debugger with nothing set, with breakpoints and a watch to look at, with one breakpoint
// plain or with a condition, with one watch of each kind, and recorded into the timeline.
// Recording is measured on the demo cartridge's own frames too, which are mostly HALT.

#include <benchmark/benchmark.h>

#include "bench/core/busy_frame.h"
#include "core/frame_loop.h"
#include "debug/debugger.h"
#include "files/cartridge_file.h"

namespace tandra {
namespace {

void BM_BusyFramePlain(benchmark::State& state) {
  Machine m;
  bench::LoadBusyFrame(m);
  bench::MeasureBusyFrames(state, m, [](Machine& machine) { return RunCpu(machine, false); });
}
BENCHMARK(BM_BusyFramePlain);

// Arg 0: nothing set; 1: three breakpoints never reached and a watch on a byte never written;
// 2: recording into the timeline; 3: both.
void BM_BusyFrameDebugger(benchmark::State& state) {
  Machine m;
  bench::LoadBusyFrame(m);
  debug::Debugger debugger;
  if (state.range(0) & 1) {
    for (int32_t address : {0x0200, 0x4000, 0x1234}) debug::AddBreakpoint(debugger.Stops, address);
    debug::SetWatch(debugger.Stops, 0xD000);
  }
  debugger.Recording = (state.range(0) & 2) != 0;
  bench::MeasureBusyFrames(state, m, [&](Machine& machine) { return debug::RunFrame(debugger, machine); });
  state.counters["timeline_MiB"] = static_cast<double>(debugger.Recorded.MemoryBytes()) / (1 << 20);
}
BENCHMARK(BM_BusyFrameDebugger)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// One breakpoint of the list: 0, a plain one never reached; 1, one with a condition on the busy
// loop's first instruction, which comes round every 17 instructions (about 500 times a frame),
// whose condition never holds; 2, the same condition on a breakpoint never reached.
void BM_BusyFrameOneBreakpoint(benchmark::State& state) {
  Machine m;
  bench::LoadBusyFrame(m);
  debug::Debugger debugger;
  debug::StopSettings settings;
  settings.Place = state.range(0) == 1 ? "$0105" : "$0200";
  if (state.range(0) != 0) settings.ConditionText = "A == 3 && [HL] == $1FF";
  debug::AddStop(debugger.Stops, debug::MakeStop(settings, {}).Value());
  bench::MeasureBusyFrames(state, m, [&](Machine& machine) { return debug::RunFrame(debugger, machine); });
}
BENCHMARK(BM_BusyFrameOneBreakpoint)->Arg(0)->Arg(1)->Arg(2);

// One watch of the list on a byte the busy loop never touches: 0 a read watch (every
// instruction's accesses are told), 1 a change watch (the byte is read after every instruction),
// 2 an access watch on the loop's own bytes 0xC000-0xC00F with a condition that never holds.
void BM_BusyFrameOneWatch(benchmark::State& state) {
  Machine m;
  bench::LoadBusyFrame(m);
  debug::Debugger debugger;
  debug::StopSettings settings;
  settings.Kind = state.range(0) == 0 ? debug::StopKind::ReadWatch
              : state.range(0) == 1 ? debug::StopKind::ChangeWatch : debug::StopKind::AccessWatch;
  settings.Place = state.range(0) == 2 ? "$C000..$C00F" : "$D000";
  if (state.range(0) == 2) settings.ConditionText = "A > $FF";
  debug::AddStop(debugger.Stops, debug::MakeStop(settings, {}).Value());
  bench::MeasureBusyFrames(state, m, [&](Machine& machine) { return debug::RunFrame(debugger, machine); });
}
BENCHMARK(BM_BusyFrameOneWatch)->Arg(0)->Arg(1)->Arg(2);

// The demo, frame after frame, plainly (0) and recorded (1).
void BM_DemoFrame(benchmark::State& state) {
  Machine m;
  if (!files::LoadCartridgeFile(m, TANDRA_DEMO_CARTRIDGE).Ok()) {
    state.SkipWithError("the demo cartridge cannot be loaded");
    return;
  }
  m.BreakAddress = -1;
  debug::Debugger debugger;
  debugger.Recording = state.range(0) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(debug::RunFrame(debugger, m));
  }
  state.counters["timeline_MiB"] = static_cast<double>(debugger.Recorded.MemoryBytes()) / (1 << 20);
}
BENCHMARK(BM_DemoFrame)->Arg(0)->Arg(1);

}  // namespace
}  // namespace tandra
