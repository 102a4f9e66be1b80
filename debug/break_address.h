#pragma once
// Reading a breakpoint address typed into the Shift+B box: a whole decimal number, or 0x-prefixed
// hex.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/machine.h"

namespace tandra::debug {

// Empty text, stray characters or a value outside the 32-bit signed range give no address.
[[nodiscard]] std::optional<int32_t> ParseBreakAddress(std::string_view text);

// The machine's breakpoint stops a run wherever PC equals it, so any value PC cannot hold is
// "none". The box takes such numbers (NoBreakAddress is the one the program sets); 0, the value at
// start-up, is the address 0x0000.
inline bool MachineBreakpointSet(const Machine& m) { return m.BreakAddress >= 0 && m.BreakAddress <= 0xFFFF; }
inline void ClearMachineBreakpoint(Machine& m) { m.BreakAddress = NoBreakAddress; }

}  // namespace tandra::debug
