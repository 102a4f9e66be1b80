#pragma once
// One frame (or one instruction) of the emulated machine.

#include "core/host.h"
#include "core/machine.h"

namespace tandra {

constexpr int InstructionsPerLine = 56;
constexpr int LinesPerFrame = 155;

// SingleStep false: run one frame, or up to the breakpoint. True: stop the frame timer and
// execute exactly one instruction.
void RunCpu(Machine& m, Host& host, bool SingleStep);

// Fetch one opcode and run its handler.
void ExecuteInstruction(Machine& m);

}  // namespace tandra
