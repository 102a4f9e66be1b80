#pragma once
// The frame loop with an observer called before each instruction: the headless runner traces
// with it, and the debugger stops and records with it. It runs every instruction one by one;
// the plain loop (RunCpu) gives the same results and fast-forwards what no one can see.

#include <type_traits>

#include "core/frame_loop.h"
#include "core/interrupts.h"
#include "core/opcode_table.h"

namespace tandra {

struct NoObserver {
  void operator()(const Machine&) const {}
};

// One instruction: fetch the opcode at pc, run its handler, and return PC afterwards. m.PC is
// left as it was unless the instruction reads it; the caller stores the result where needed.
inline int32_t StepInstructionAt(Machine& m, int32_t pc) {
  // Below 0x4000 the address past the opcode needs no wrap.
  const bool bank0 = pc < 0x4000;
  const int32_t opcode = bank0 ? m.RomBanks[pc] : ReadMem(m, pc);
  m.Opcode = opcode;
  return OpcodeSteps[opcode](m, bank0 ? pc + 1 : (pc + 1) & 0xFFFF);
}

// The divider, the line counter, the coincidence and the V-blank request, once per line.
// Every register is read and written through the bus at its step, so values the game stored
// during the line are where each step starts from.
inline void EndLine(Machine& m) {
  int32_t div = ReadMem(m, AddrDIV);
  WriteMem(m, AddrDIV, div == 0 ? 255 : div - 1);

  int32_t next = ReadMem(m, AddrLY) + 1;
  if (next >= LinesPerFrame) next = 0;
  WriteMem(m, AddrLY, next);

  if (next == ReadMem(m, AddrLYC)) {
    int32_t stat = ReadMem(m, AddrSTAT);
    WriteMem(m, AddrSTAT, stat | 4);
    if ((stat & 0x40) && LcdIsOn(m) && (ReadMem(m, AddrIE) & 2)) {
      WriteMem(m, AddrIF, ReadMem(m, AddrIF) | 2);
    }
  } else {
    WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFB);
  }

  if (ReadMem(m, AddrLY) == 144) {
    WriteMem(m, AddrSTAT, (ReadMem(m, AddrSTAT) & 0xFC) | 1);
    if (LcdIsOn(m) && (ReadMem(m, AddrIE) & 1)) {
      WriteMem(m, AddrIF, ReadMem(m, AddrIF) | 1);
      if (m.IME) {
        // A HALT waiting at PC is stepped over so that the handler returns past it.
        if (ReadMem(m, m.PC) == 0x76) m.PC = (m.PC + 1) & 0xFFFF;
        PushWord(m, m.PC);
        m.PC = 0x0040;
      }
    }
  }
}

// An observer either returns nothing, or a bool: true ends the call before that instruction runs,
// with FrameStop::Debugger. Only the second kind pays for the test, so tracing does not.
template <class Observer>
constexpr bool ObserverMayStop = std::is_same_v<std::invoke_result_t<Observer&, const Machine&>, bool>;

template <class Observer>
FrameResult RunCpuObserved(Machine& m, bool SingleStep, Observer&& observe) {
  constexpr bool MayStop = ObserverMayStop<Observer>;
  if (SingleStep) {
    if constexpr (MayStop) {
      if (observe(static_cast<const Machine&>(m))) return {FrameStop::Debugger, m.PC, false};
    } else {
      observe(static_cast<const Machine&>(m));
    }
    ExecuteInstruction(m);
    return {FrameStop::Stepped, m.PC, false};
  }

  // Only the breakpoint key changes the address, and never during a frame.
  const int32_t breakAddress = m.BreakAddress;
  bool observerStopped = false;
  for (int lines = 0; lines < MaxLinesPerCall; ++lines) {
    WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFC);
    // Every instruction is followed by the breakpoint test.
    bool broke = false;
    int32_t pc = m.PC;
    for (int left = InstructionsPerLine; left > 0; --left) {
      m.PC = pc;
      if constexpr (MayStop) {
        if (observe(static_cast<const Machine&>(m))) {
          observerStopped = broke = true;
          break;
        }
      } else {
        observe(static_cast<const Machine&>(m));
      }
      pc = StepInstructionAt(m, pc);
      if (pc == breakAddress) {
        broke = true;
        break;
      }
    }
    m.PC = pc;
    if (broke) break;
    EndLine(m);
    if (ReadMem(m, AddrLY) == 0) break;
  }

  // A frame that ends with PC on the breakpoint (a V-blank entry landing there) stops there too.
  FrameStop stop = m.PC == m.BreakAddress ? FrameStop::Breakpoint : FrameStop::FrameEnded;
  if (observerStopped) stop = FrameStop::Debugger;
  return {stop, m.PC, LcdIsOn(m)};
}

}  // namespace tandra
