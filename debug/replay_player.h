#pragma once
// The one way calls are made of the machine by whoever drives it: the window's ticks and steps,
// the headless runner's frames, and every replay, in the desktop program and the runner alike.
// A call is a frame, a single step, or a frame the debugger ended after a number of instructions
// (replay_call.h); it is recorded when a timeline is given, and run on the plain frame loop
// otherwise. The observer sees each instruction before it runs (a trace, the warnings); without
// one the frame runs at the plain loop's full speed.

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/frame_loop.h"
#include "core/frame_loop_observed.h"
#include "core/result.h"
#include "debug/replay_file.h"
#include "debug/timeline.h"

namespace tandra::debug {

template <class Observer>
constexpr bool WatchesInstructions = !std::is_same_v<std::remove_cvref_t<Observer>, NoObserver>;

// One call with the inputs the machine holds. For a partial frame, ran is set to the
// instructions it let run: fewer than the call's count when the frame ended first.
template <class Observer>
FrameResult RunCall(Machine& m, Timeline* recording, ReplayCall::Kind what, int32_t instructions,
                    Observer&& observe, int32_t* ran = nullptr) {
  if (what == ReplayCall::PartialFrame) {
    int32_t run = 0;
    const auto stopAfter = [&](const Machine& state) {
      if (run == instructions) return true;
      ++run;
      if constexpr (WatchesInstructions<Observer>) observe(state);
      return false;
    };
    const FrameResult result = recording ? recording->Run(m, false, stopAfter) : RunCpuObserved(m, false, stopAfter);
    if (ran) *ran = run;
    return result;
  }
  const bool singleStep = what == ReplayCall::Step;
  if constexpr (WatchesInstructions<Observer>) {
    return recording ? recording->Run(m, singleStep, observe) : RunCpuObserved(m, singleStep, observe);
  } else {
    return recording ? recording->Run(m, singleStep) : RunCpu(m, singleStep);
  }
}

// Plays the replay's calls on m, which stands in its start state: each call's joypad and
// breakpoint put in, then the call made as RunCall makes it, and after(call, result) told; after
// returning false ends the play there, which is no failure. A partial frame that the frame's end
// or the breakpoint ended before its count is refused, naming the call, with the calls before it
// made: the recording it came from cannot have held it.
template <class Observer, class After>
Result<void> PlayReplay(Machine& m, Timeline* recording, const Replay& replay, Observer&& observe, After&& after) {
  uint64_t index = 0;
  for (const ReplayRun& run : replay.Runs) {
    for (uint32_t i = 0; i < run.Count; ++i, ++index) {
      const ReplayCall& call = run.Call;
      SetCallInputs(m, call, replay.BreakpointOff);
      int32_t ran = 0;
      const FrameResult result = RunCall(m, recording, call.What, call.Instructions, observe, &ran);
      if (call.What == ReplayCall::PartialFrame && result.Stop != FrameStop::Debugger) {
        return Error{"call " + std::to_string(index) + " of the replay stops a frame after " +
                     std::to_string(call.Instructions) + " instructions, but the frame ends after " +
                     std::to_string(ran)};
      }
      if (!after(call, result)) return {};
    }
  }
  return {};
}

}  // namespace tandra::debug
