#pragma once
// What the frame loop can count as run at once after an instruction that landed on its own
// address or one byte back (see LandedOnItself): the rest of a line spent waiting, the pushes of
// a restart onto itself, the turns of a delay loop. Each is exactly what running the
// instructions one by one would do. Only the plain loop uses these; with an observer every
// instruction runs.

#include <algorithm>

#include "core/interrupts.h"
#include "core/opcode_table.h"

namespace tandra {

// Whole turns of a DEC r / JR NZ delay loop, done at once. The loop stands with PC on the DEC
// at pc and the JR NZ at pc + 1 jumping back onto it; each turn is those two instructions and
// only counts r down, leaving Z clear until r reaches 0. So the turns before the one that
// reaches 0 (and that fit in slotsLeft instructions) can be counted as run; no breakpoint may
// sit on either instruction. Returns the instructions counted.
inline int SkipDelayLoopTurns(Machine& m, int32_t pc, int slotsLeft, int32_t breakAddress) {
  if (breakAddress == pc || breakAddress == ((pc + 1) & 0xFFFF)) return 0;
  MachineByte* counter;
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

// The instructions that can be counted as run after an instruction landed on its own address
// (onItself) or one byte back, with PC now at m.PC: the rest of the line (slotsLeft) when it waits
// in a jump onto itself or in HALT (IME set, nothing pending), the pushes of a restart onto
// itself, the whole turns of a delay loop, otherwise none. Kept out of line so that the frame
// loop's registers stay its own.
[[gnu::noinline]] inline int IdleInstructions(Machine& m, bool onItself, int slotsLeft, int32_t breakAddress) {
  if (onItself) {
    switch (OpcodeOnItself[m.Opcode]) {
      case OnItself::Waits: return m.Opcode != 0x76 || PendingInterrupts(m) == 0 ? slotsLeft : 0;
      case OnItself::PushesReturn: return RepeatRestartPushes(m, slotsLeft);
      case OnItself::Acts: return 0;
    }
  }
  return m.Opcode == 0x20 ? SkipDelayLoopTurns(m, m.PC, slotsLeft, breakAddress) : 0;
}

}  // namespace tandra
