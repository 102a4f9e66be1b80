#pragma once
// One call a caller made of the machine, with the joypad and the breakpoint it found: what a
// replay records and plays back.

#include <cstdint>

namespace tandra::debug {

struct ReplayCall {
  enum Kind : uint8_t { Frame, Step, PartialFrame } What;
  int32_t Instructions;  // PartialFrame: how many instructions it ran before the debugger ended it
  uint8_t JoyDirections, JoyButtons;
  uint16_t BreakAddress;
};

}  // namespace tandra::debug
