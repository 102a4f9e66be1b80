#pragma once
// What a session's machine does at each tick of its front end's frame timer. The session moves
// between these modes in one place (Session::Enter), and a front end only asks which one holds.

#include <cstdint>

namespace tandra::session {

enum class RunMode : uint8_t {
  Paused,           // nothing runs at the ticks; the front end stops its timer
  Running,          // a frame at each tick
  FollowingPlayer,  // a frame at each tick from an earlier point, after a rewind: the player's joypad
                    // goes in before each, so the game answers the player, until the newest point
  RunningCommand,   // a step over, step out or run to goes on, a slice at each tick
  SearchingBack,    // a reverse continue or last write goes on, a slice at each tick
  Rewinding,        // a frame call back at each tick
  ReportingBreak,   // the break report is open: ticks run nothing until it closes
  OpeningReplay,    // a replay is being played into a timeline of its own; nothing else runs
};

inline constexpr RunMode AllRunModes[] = {RunMode::Paused,         RunMode::Running,       RunMode::FollowingPlayer,
                                          RunMode::RunningCommand, RunMode::SearchingBack, RunMode::Rewinding,
                                          RunMode::ReportingBreak, RunMode::OpeningReplay};

// Whether the front end's timer runs in the mode. The break report keeps it running, as a frame
// in progress does, and every tick that arrives meanwhile is refused.
constexpr bool TicksIn(RunMode mode) { return mode != RunMode::Paused && mode != RunMode::OpeningReplay; }

const char* RunModeName(RunMode mode);

}  // namespace tandra::session
