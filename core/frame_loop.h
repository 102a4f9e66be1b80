#pragma once
// One frame (or one instruction) of the emulated machine. The call only runs the machine; it
// returns what happened and leaves the break report, the frame timer and the picture to its caller.

#include "core/machine.h"
#include "core/memory_bus.h"
#include "core/opcode_table.h"

namespace tandra {

constexpr int InstructionsPerLine = 56;
constexpr int LinesPerFrame = 155;
// A frame ends at the first line end that brings LY back to 0. A game that keeps writing LY can
// postpone that forever, so one call runs at most this many lines (sixteen whole frames) and
// then finishes as at a frame end; the next call goes on from the LY reached.
constexpr int MaxLinesPerCall = 16 * LinesPerFrame;

enum class FrameStop {
  FrameEnded,  // the frame ran to its end
  Breakpoint,  // run mode ended with PC on the breakpoint address
  Stepped,     // one instruction was executed
  Debugger,    // the observer of RunCpuObserved ended the call before an instruction
};

struct FrameResult {
  FrameStop Stop;
  int32_t PC;  // PC after the call; the address to report at a breakpoint
  // After a frame (ended or stopped at the breakpoint): the LCD is on, so the frame is to be
  // composed and shown. Always false after a single step, which shows nothing.
  bool LcdOn;
  // The instructions the plain loop counted as run at once rather than running them one by one:
  // the rest of a line spent waiting and the other stretches of core/fast_forward.h. What is left
  // of the call's instructions is what it cost in the machine's own terms, the same on any host.
  // 0 with an observer, which sees every instruction run.
  int32_t Waited = 0;
};

// The LCD counts as on when LCDC is above 128 as a number; 0x80 itself is off.
inline bool LcdIsOn(const Machine& m) { return ReadMem(m, AddrLCDC) > 128; }

// SingleStep false: run one frame, or up to the breakpoint. True: execute exactly one
// instruction. Every caller acts on the result the same way: the break report first, while its
// frame timer may still tick (those ticks must run nothing), then the timer stop, then the
// picture; a single step stops the timer before it runs.
FrameResult RunCpu(Machine& m, bool SingleStep);

// Fetch one opcode at m.PC and run its handler, in the Run form of each instruction (which the
// frame loop's inlined form must match). Inline: the loop with an observer runs every instruction
// through it.
inline void ExecuteInstruction(Machine& m) {
  const uint8_t opcode = ReadCode(m, m.PC);
  m.Opcode = opcode;
  m.PC = (m.PC + 1) & 0xFFFF;
  OpcodeTable[opcode](m);
}

}  // namespace tandra
