#pragma once
// The frame loop, parameterised by what to do before each instruction. The program runs it with
// an observer that does nothing and compiles away; the headless runner traces with it, and the
// debugger stops with it.

#include <algorithm>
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
  const int32_t opcode = ReadCode(m, pc);
  m.Opcode = opcode;
  return OpcodeSteps[opcode](m, (pc + 1) & 0xFFFF);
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

// The plain loop (no observer) fast-forwards what cannot change before the line ends; an observer
// sees every instruction, so with one every instruction runs.
template <class Observer>
constexpr bool FastForwards = std::is_same_v<std::remove_cvref_t<Observer>, NoObserver>;

// Whole turns of a DEC r / JR NZ delay loop, done at once. The loop stands with PC on the DEC
// at pc and the JR NZ at pc + 1 jumping back onto it; each turn is those two instructions and
// only counts r down, leaving Z clear until r reaches 0. So the turns before the one that
// reaches 0 (and that fit in slotsLeft instructions) can be counted as run; no breakpoint may
// sit on either instruction. Returns the instructions counted.
inline int SkipDelayLoopTurns(Machine& m, int32_t pc, int slotsLeft, int32_t breakAddress) {
  if (breakAddress == pc || breakAddress == ((pc + 1) & 0xFFFF)) return 0;
  int32_t* counter;
  switch (ReadMem(m, pc)) {
    case 0x05: counter = &m.B; break;
    case 0x0D: counter = &m.C; break;
    case 0x15: counter = &m.D; break;
    case 0x1D: counter = &m.E; break;
    case 0x25: counter = &m.H; break;
    case 0x2D: counter = &m.L; break;
    case 0x3D: counter = &m.A; break;
    default: return 0;  // DEC (HL) writes memory, anything else is no delay loop
  }
  const int32_t value = *counter;
  if (value < 0 || value > 255) return 0;
  const int32_t turnsBeforeZero = (value == 0 ? 256 : value) - 1;
  const int32_t turns = std::min(slotsLeft / 2, turnsBeforeZero);
  *counter = (value - turns) & 0xFF;
  return 2 * turns;
}

// A restart standing on its own vector (RST 38 at 0x38, where a program run astray ends up)
// pushes the same return address once per instruction: the rest of the line's pushes are done at
// once when every byte they write lands in one kind of memory: plain RAM (0x8000-0xFEFF, below
// the joypad and DMA registers), ignored cartridge space, or the bank select, where only the last
// write counts. Otherwise they run one by one. Returns the instructions counted.
inline int RepeatRestartPushes(Machine& m, int slotsLeft) {
  const int32_t top = m.SP;
  const int32_t bottom = top - 2 * slotsLeft;  // the pushes write bottom .. top - 1
  const int32_t low = (m.PC + 1) & 0xFF, high = (m.PC + 1) >> 8;
  if (bottom < 0) return 0;
  if (bottom >= 0x8000 && top <= 0xFF00) {
    for (int32_t a = bottom - 0x8000; a < top - 0x8000; a += 2) {
      m.Ram[a] = low;
      m.Ram[a + 1] = high;
    }
  } else if (bottom >= 0x2000 && top <= 0x4000) {
    SelectBank(m, high);
  } else if (top > 0x2000 && !(bottom >= 0x4000 && top <= 0x8000)) {
    return 0;
  }
  m.SP = bottom;
  return slotsLeft;
}

// The instructions that can be counted as run after the one at before left PC at pc, on its own
// address or one byte back: the rest of the line (slotsLeft) when it waits in a jump onto itself
// or in HALT (IME set, nothing pending), the pushes of a restart onto itself, the whole turns
// of a delay loop, otherwise none. Kept out of line so that the frame loop's registers stay its
// own.
[[gnu::noinline]] inline int IdleInstructions(Machine& m, int32_t before, int slotsLeft, int32_t breakAddress) {
  if (before == m.PC) {
    switch (OpcodeOnItself[m.Opcode]) {
      case OnItself::Waits: return m.Opcode != 0x76 || PendingInterrupts(m) == 0 ? slotsLeft : 0;
      case OnItself::PushesReturn: return RepeatRestartPushes(m, slotsLeft);
      case OnItself::Acts: return 0;
    }
  }
  return m.Opcode == 0x20 ? SkipDelayLoopTurns(m, m.PC, slotsLeft, breakAddress) : 0;
}

// An observer either returns nothing, or a bool: true ends the call before that instruction runs,
// with FrameStop::Debugger. Only the second kind pays for the test, so the plain loop is unchanged.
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
  [[maybe_unused]] bool observerStopped = false;
  for (int lines = 0; lines < MaxLinesPerCall; ++lines) {
    WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFC);
    // Every instruction is followed by the breakpoint test. PC lives in pc during the line and
    // goes back to m.PC whenever anything else may look at it.
    bool broke = false;
    int32_t pc = m.PC;
    for (int left = InstructionsPerLine; left > 0; --left) {
      if constexpr (!FastForwards<Observer>) m.PC = pc;
      if constexpr (MayStop) {
        if (observe(static_cast<const Machine&>(m))) {
          observerStopped = broke = true;
          break;
        }
      } else {
        observe(static_cast<const Machine&>(m));
      }
      [[maybe_unused]] const int32_t before = pc;
      pc = StepInstructionAt(m, pc);
      if (pc == breakAddress) {
        broke = true;
        break;
      }
      if constexpr (FastForwards<Observer>) {
        // Only an instruction that moves PC can land on its own address or one byte back.
        if (((before - pc) & 0xFFFF) <= 1) [[unlikely]] {
          m.PC = pc;
          left -= IdleInstructions(m, before, left - 1, breakAddress);
        }
      }
    }
    m.PC = pc;
    if (broke) break;
    EndLine(m);
    if (ReadMem(m, AddrLY) == 0) break;
  }

  // A frame that ends with PC on the breakpoint (a V-blank entry landing there) stops there too.
  FrameStop stop = m.PC == m.BreakAddress ? FrameStop::Breakpoint : FrameStop::FrameEnded;
  if constexpr (MayStop) {
    if (observerStopped) stop = FrameStop::Debugger;
  }
  return {stop, m.PC, LcdIsOn(m)};
}

}  // namespace tandra
