#pragma once
// Operand fetches and the stack, low byte first. PC and SP wrap at 16 bits so that a program
// running off the end of memory or over-popping its stack stays inside the address space.

#include "core/memory_bus.h"

namespace tandra {

inline int32_t Wrap16(int32_t value) { return value & 0xFFFF; }

// The operand word at pc (0..0xFFFF), low byte first; its high byte may lie past 0xFFFF, at 0.
// Both bytes in bank 0 is the common case and needs one test.
inline int32_t WordAt(const Machine& m, int32_t pc) {
  if (pc < 0x3FFF) [[likely]] return m.RomBanks[pc] + 256 * m.RomBanks[pc + 1];
  return ReadMem(m, pc) + 256 * ReadMem(m, pc + 1);
}

// SP moves first; the low byte is written before the high byte, which matters when one of the
// two writes lands on the joypad register or the DMA register. A push whose bytes both land in
// plain memory (0x8000-0xFEFF, or 0xFF47-0xFFFF past the registers that act: the high RAM where
// most games keep their stack) takes both bytes directly, as WriteMem would.
inline void PushWord(Machine& m, int32_t value) {
  m.SP = Wrap16(m.SP - 2);
  const auto sp = static_cast<uint32_t>(m.SP);
  constexpr uint32_t BelowJoypad = AddrP1 - 1, PastDma = AddrDMA + 1;  // where the pair may start
  if (sp - 0x8000 < BelowJoypad - 0x8000 || sp - PastDma < 0xFFFF - PastDma) [[likely]] {
    m.Ram[m.SP - 0x8000] = value & 0xFF;
    m.Ram[m.SP - 0x8000 + 1] = (value >> 8) & 0xFF;
  } else {
    PushWordThroughBus(m, value);
  }
}

inline int32_t PopWord(Machine& m) {
  int32_t lo, hi;
  if (static_cast<uint32_t>(m.SP - 0x8000) < 0xFFFF - 0x8000) [[likely]] {
    lo = m.Ram[m.SP - 0x8000];
    hi = m.Ram[m.SP - 0x8000 + 1];
  } else {
    lo = ReadMem(m, m.SP);
    hi = ReadMem(m, m.SP + 1);
  }
  m.SP = Wrap16(m.SP + 2);
  return lo + 256 * hi;
}

}  // namespace tandra
