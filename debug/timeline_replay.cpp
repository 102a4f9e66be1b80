#include "debug/timeline_replay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "files/machine_state.h"

namespace tandra::debug {

namespace {

bool BreakpointOff(int32_t address) { return address < 0 || address > 0xFFFF; }

}  // namespace

Result<Replay> ReplayOfTimeline(const Timeline& timeline) {
  if (!timeline.Started() || timeline.KeyframesKept() == 0) return Error{"nothing has been recorded yet"};
  Replay replay;
  replay.Start = timeline.ReplayStart();
  if (BreakpointOff(replay.Start.Fields.BreakAddress)) replay.Start.Fields.BreakAddress = files::NoBreakAddress;

  const CallList& calls = timeline.Calls();
  const uint64_t first = timeline.ReplayFirstCall();
  uint64_t off = 0;
  for (uint64_t call = first; call < calls.size(); ++call) off += BreakpointOff(calls.Inputs(call).BreakAddress);
  if (off != 0 && off != calls.size() - first) {
    return Error{"the breakpoint (Shift+B) was off for " + std::to_string(off) + " of its " +
                 std::to_string(calls.size() - first) +
                 " calls and on for the others, and a replay holds it either on for every call or off for all"};
  }
  replay.BreakpointOff = off != 0;
  for (uint64_t call = first; call < calls.size(); ++call) {
    const TimelineCall record = calls[call];
    const CallInputs& in = record.Inputs;
    if (in.JoyDirections < 0 || in.JoyDirections > 15 || in.JoyButtons < 0 || in.JoyButtons > 15) {
      return Error{"call " + std::to_string(call - first) + " has a joypad a replay cannot hold (" +
                   std::to_string(in.JoyDirections) + "/" + std::to_string(in.JoyButtons) + ")"};
    }
    ReplayCall out{};
    out.What = record.What == CallKind::Step           ? ReplayCall::Step
               : record.What == CallKind::PartialFrame ? ReplayCall::PartialFrame
                                                       : ReplayCall::Frame;
    // A file gives a count to partial frames only: a step's is always one, a frame's its own.
    out.Instructions = record.What == CallKind::PartialFrame ? record.Instructions : 0;
    out.JoyDirections = static_cast<uint8_t>(in.JoyDirections);
    out.JoyButtons = static_cast<uint8_t>(in.JoyButtons);
    out.BreakAddress = replay.BreakpointOff ? 0 : static_cast<uint16_t>(in.BreakAddress);
    AppendCall(replay, out);
  }
  return replay;
}

Result<void> StartFromReplay(Timeline& timeline, Machine& m, const Replay& replay) {
  const uint64_t count = CallCount(replay);
  if (count > MaxReplayCalls) {
    return Error{"it holds " + std::to_string(count) + " calls, more than the " + std::to_string(MaxReplayCalls) +
                 " this program plays back"};
  }
  std::vector<ReplayCall> calls;
  calls.reserve(count);
  for (const ReplayRun& run : replay.Runs) calls.insert(calls.end(), run.Count, run.Call);
  return timeline.StartFromReplay(m, replay.Start, calls, replay.BreakpointOff);
}

}  // namespace tandra::debug
