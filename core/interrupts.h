#pragma once
// Taking a request from HALT or EI. The request bit stays set in IF and IME stays true: this
// machine never clears either, so the game's handler has to acknowledge IF itself.

#include "core/operands.h"

namespace tandra {

// IE AND IF, bits 0-4 only: there are no vectors for the upper three bits.
inline int32_t PendingInterrupts(const Machine& m) {
  return ReadMem(m, AddrIE) & ReadMem(m, AddrIF) & 0x1F;
}

// Pushes the return address and jumps to the vector of the lowest pending bit.
inline void TakeInterrupt(Machine& m, int32_t pending) {
  PushWord(m, m.PC);
  int32_t bit = 0;
  while ((pending & (1 << bit)) == 0) ++bit;
  m.PC = 0x40 + 8 * bit;
}

}  // namespace tandra
