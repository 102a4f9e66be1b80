#pragma once
// Taking a request from HALT or EI. The request bit stays set in IF and IME stays true: this
// machine never clears either, so the game's handler has to acknowledge IF itself.

#include <bit>

#include "core/operands.h"

namespace tandra {

// IE AND IF, bits 0-4 only: there are no vectors for the upper three bits.
inline int32_t PendingInterrupts(const Machine& m) {
  return ReadMem(m, AddrIE) & ReadMem(m, AddrIF) & 0x1F;
}

// Pushes the return address pc and returns the vector of the lowest pending bit (pending is not 0).
inline int32_t TakeInterrupt(Machine& m, int32_t pc, int32_t pending) {
  PushWord(m, pc);
  return 0x40 + 8 * std::countr_zero(static_cast<uint32_t>(pending));
}

}  // namespace tandra
