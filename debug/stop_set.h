#pragma once
// The debugger's own breakpoints, any number of them beside the machine's one BreakAddress (which
// the Shift+B box sets, and which keeps its own behaviour and speed), and one watched address.

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

namespace tandra::debug {

struct StopSet {
  std::vector<int32_t> Breakpoints;  // ascending, each 0..0xFFFF
  std::bitset<0x10000> Marked;       // the same addresses, for the test before each instruction
  std::optional<int32_t> Watch;      // stops a run when the byte there changes
};

// False, changing nothing, for an address outside 0..0xFFFF or one already there.
bool AddBreakpoint(StopSet& stops, int32_t address);
// False when there was no breakpoint at the address.
bool RemoveBreakpoint(StopSet& stops, int32_t address);
void ClearBreakpoints(StopSet& stops);

// False, changing nothing, for an address outside 0..0xFFFF.
bool SetWatch(StopSet& stops, int32_t address);
void ClearWatch(StopSet& stops);

// Whether a run has to look at every instruction; without, frames run on the plain frame loop.
inline bool AnyStops(const StopSet& stops) { return !stops.Breakpoints.empty() || stops.Watch.has_value(); }

}  // namespace tandra::debug
