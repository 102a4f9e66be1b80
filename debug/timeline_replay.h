#pragma once
// The session timeline as a replay file holds it, and back: what the desktop program's Save
// Replay writes and Open Replay reads.

#include <cstdint>
#include <functional>

#include "core/machine.h"
#include "core/result.h"
#include "debug/replay_file.h"
#include "debug/timeline.h"

namespace tandra::debug {

// The timeline's replayable stretch (Timeline::ReplayStart and its calls) as a replay file holds
// it. A breakpoint outside 0..0xFFFF (none) is the file's BreakpointOff when every call had one,
// and in the start state NoBreakAddress. Fails with the reason when nothing is recorded, when the
// breakpoint was off for some calls and on for others, or when a joypad value is outside 0..15.
Result<Replay> ReplayOfTimeline(const Timeline& timeline);

// Starts the timeline over from the replay, for the cartridge m holds (Timeline::StartFromReplay):
// m runs its calls and stands at the end. A replay of more than MaxReplayCalls calls (each is held
// in memory while the timeline is built), or one that does not fit, fails with the reason and
// changes nothing.
Result<void> StartFromReplay(Timeline& timeline, Machine& m, const Replay& replay);
// The same, showing progress the calls made so far every few thousand calls: false from it ends
// the play, as a refusal that changes nothing ("the opening was cancelled").
Result<void> StartFromReplay(Timeline& timeline, Machine& m, const Replay& replay,
                             const std::function<bool(uint64_t done)>& progress);

}  // namespace tandra::debug
