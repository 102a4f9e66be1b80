#pragma once
// One call of the machine as a replay keeps it: what kind of call it was and the inputs it found.
// A replay is a machine state and the calls that followed it; the machine is deterministic, so
// running the calls again from the state gives back every state of the session.

#include <cstdint>

namespace tandra::debug {

struct ReplayCall { enum Kind : uint8_t { Frame, Step, PartialFrame } What; int32_t Instructions; /* PartialFrame: how many it ran */ uint8_t JoyDirections, JoyButtons; uint16_t BreakAddress; };

}  // namespace tandra::debug
