/*
 * Turns a recorded timeline into a replay and plays a replay back into a new timeline. Going out,
 * the start state is taken first and then each call, and anything the replay's narrower fields
 * cannot hold is refused. Coming in, the replay is checked before the machine is touched, then
 * played on that machine while a separate timeline records it. Only a finished play replaces the
 * caller's timeline; a failed or cancelled one puts the machine's earlier state back.
 */
#include "debug/timeline_replay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "debug/replay_player.h"
#include "files/machine_state.h"

namespace tandra::debug {

namespace {

// -1 and 0x10000 both count as off, while 0 is an ordinary address and counts as on.
bool BreakpointOff(int32_t address) { return address < 0 || address > 0xFFFF; }

}  // namespace

Result<Replay> ReplayOfTimeline(const Timeline& timeline) {
  if (!timeline.Started() || timeline.KeyframesKept() == 0) return Error{"nothing has been recorded yet"};
  Replay replay;
  replay.Start = timeline.ReplayStart();
  if (BreakpointOff(replay.Start.Fields.BreakAddress)) replay.Start.Fields.BreakAddress = NoBreakAddress;

  const CallList& calls = timeline.Calls();
  const uint64_t first = timeline.ReplayFirstCall();
  uint64_t off = 0;
  for (uint64_t call = first; call < calls.size(); ++call) off += BreakpointOff(calls.Inputs(call).BreakAddress);
  // The replay has one flag for all its calls, so the count must be zero or the whole stretch: 3
  // off out of 10 is refused. A stretch with no calls passes, with the flag false.
  if (off != 0 && off != calls.size() - first) {
    return Error{"the breakpoint (Shift+B) was off for " + std::to_string(off) + " of its " +
                 std::to_string(calls.size() - first) +
                 " calls and on for the others, and a replay holds it either on for every call or off for all"};
  }
  replay.BreakpointOff = off != 0;
  for (uint64_t call = first; call < calls.size(); ++call) {
    const TimelineCall record = calls[call];
    const CallInputs& in = record.Inputs;
    // This must come before the casts to uint8_t below, which would quietly turn 256 into 0.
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
    // The cast loses nothing: a mixed recording was refused above, so with the flag false every
    // address lies in 0..0xFFFF.
    out.BreakAddress = replay.BreakpointOff ? 0 : static_cast<uint16_t>(in.BreakAddress);
    AppendCall(replay, out);
  }
  return replay;
}

Result<void> StartFromReplay(Timeline& timeline, Machine& m, const Replay& replay) {
  return StartFromReplay(timeline, m, replay, [](uint64_t) { return true; });
}

Result<void> StartFromReplay(Timeline& timeline, Machine& m, const Replay& replay,
                             const std::function<bool(uint64_t done)>& progress) {
  const uint64_t count = CallCount(replay);
  if (count > MaxReplayCalls) {
    return Error{"it holds " + std::to_string(count) + " calls, more than the " + std::to_string(MaxReplayCalls) +
                 " this program plays back"};
  }
  const MachineFields& f = replay.Start.Fields;
  if (f.PC < 0 || f.PC > 0xFFFF || f.SP < 0 || f.SP > 0xFFFF) return Error{"the replay's start state has PC or SP outside 0..FFFF"};
  if (f.RomBankCount != m.RomBankCount) {
    return Error{"the replay was recorded on a cartridge of " + std::to_string(f.RomBankCount) + " banks, not " +
                 std::to_string(m.RomBankCount)};
  }
  // Index is the number of a run's first call, so after a run of 5 calls a bad second run is
  // reported as call 5.
  uint64_t index = 0;
  for (const ReplayRun& run : replay.Runs) {
    if (run.Call.What > ReplayCall::PartialFrame) return Error{"call " + std::to_string(index) + " of the replay is of no known kind"};
    if (run.Call.What == ReplayCall::PartialFrame && run.Call.Instructions < 0) {
      return Error{"call " + std::to_string(index) + " of the replay is a partial frame of a negative count"};
    }
    index += run.Count;
  }
  // Taken before the start state overwrites the machine, as this is what a failed or cancelled
  // play goes back to.
  const files::MachineState before = files::StateOf(m);
  files::RestoreState(m, replay.Start);
  Timeline built(timeline.Limits());
  built.Start(m);
  // The progress is looked at once every few thousand calls, a few microseconds of work at most.
  constexpr uint64_t CallsBetweenLooks = 4096;
  uint64_t done = 0;
  bool cancelled = false;
  // Progress is asked at calls 4096, 8192 and so on, so a replay of fewer calls never asks it and
  // cannot be cancelled.
  Result<void> played = PlayReplay(m, &built, replay, NoObserver{}, [&](const ReplayCall&, const FrameResult&) {
    if (++done % CallsBetweenLooks != 0 || progress(done)) return true;
    cancelled = true;
    return false;
  });
  // A play stopped by the callback may still come back as a success, so the flag turns it into an
  // error. A real failure keeps its own reason.
  if (played && cancelled) played = Error{"the opening was cancelled"};
  if (!played) {
    files::RestoreState(m, before);
    return played.Failure();
  }
  timeline.Adopt(std::move(built));
  return {};
}

}  // namespace tandra::debug
