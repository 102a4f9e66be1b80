#pragma once
// One frame (or one instruction) of the emulated machine.

#include "core/host.h"
#include "core/machine.h"

namespace tandra {

constexpr int InstructionsPerLine = 56;
constexpr int LinesPerFrame = 155;
// A frame ends at the first line end that brings LY back to 0. A game that keeps writing LY can
// postpone that forever, so one call runs at most this many lines (sixteen whole frames) and
// then finishes as at a frame end; the next call goes on from the LY reached.
constexpr int MaxLinesPerCall = 16 * LinesPerFrame;

// SingleStep false: run one frame, or up to the breakpoint. True: stop the frame timer and
// execute exactly one instruction.
void RunCpu(Machine& m, Host& host, bool SingleStep);

// Fetch one opcode and run its handler.
void ExecuteInstruction(Machine& m);

}  // namespace tandra
