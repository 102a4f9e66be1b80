#pragma once
// Flag arithmetic. Each helper returns the result and sets FlagZ and FlagC eagerly; values are
// brought back into 0..255 by comparison, as the machine's number model has it.

#include "core/machine.h"

namespace tandra {

// Z from the result; C when the sum passed 255.
inline int32_t Add8(Machine& m, int32_t a, int32_t b, int32_t carry) {
  int32_t s = a + b + carry;
  m.FlagC = s > 255;
  if (m.FlagC) s -= 256;
  m.FlagZ = s == 0;
  return s;
}

// Z from the result; C when the difference went below 0.
inline int32_t Sub8(Machine& m, int32_t a, int32_t b, int32_t borrow) {
  int32_t s = a - b - borrow;
  m.FlagC = s < 0;
  if (m.FlagC) s += 256;
  m.FlagZ = s == 0;
  return s;
}

// The logic operations clear C and take Z from the result.
inline int32_t And8(Machine& m, int32_t a, int32_t b) {
  int32_t s = a & b;
  m.FlagC = false;
  m.FlagZ = s == 0;
  return s;
}
inline int32_t Xor8(Machine& m, int32_t a, int32_t b) {
  int32_t s = a ^ b;
  m.FlagC = false;
  m.FlagZ = s == 0;
  return s;
}
inline int32_t Or8(Machine& m, int32_t a, int32_t b) {
  int32_t s = a | b;
  m.FlagC = false;
  m.FlagZ = s == 0;
  return s;
}

// Z set only when 255 wraps to 0; C untouched.
inline int32_t Inc8(Machine& m, int32_t v) {
  if (v == 255) {
    m.FlagZ = true;
    return 0;
  }
  m.FlagZ = false;
  return v + 1;
}

// Z from the result (0 wraps to 255 with Z clear); C untouched.
inline int32_t Dec8(Machine& m, int32_t v) {
  if (v == 0) {
    m.FlagZ = false;
    return 255;
  }
  m.FlagZ = v - 1 == 0;
  return v - 1;
}

inline int32_t CarryBit(const Machine& m) { return m.FlagC ? 1 : 0; }

// The shifts and rotates: C gets the bit that leaves the byte, Z comes from the result. Bytes
// are 0..255, so halving is a shift right.
inline int32_t RotateLeftThroughCarry(Machine& m, int32_t v) {
  int32_t r = 2 * v + CarryBit(m);
  m.FlagC = v >= 128;
  if (m.FlagC) r -= 256;
  m.FlagZ = r == 0;
  return r;
}
inline int32_t RotateRightThroughCarry(Machine& m, int32_t v) {
  int32_t r = (v >> 1) + 128 * CarryBit(m);
  m.FlagC = (v & 1) != 0;
  m.FlagZ = r == 0;
  return r;
}
inline int32_t RotateLeftCircular(Machine& m, int32_t v) {
  m.FlagC = v >= 128;
  int32_t r = m.FlagC ? 2 * v - 255 : 2 * v;
  m.FlagZ = r == 0;
  return r;
}
inline int32_t RotateRightCircular(Machine& m, int32_t v) {
  int32_t r = (v >> 1) + 128 * (v & 1);
  m.FlagC = (v & 1) != 0;
  m.FlagZ = r == 0;
  return r;
}
inline int32_t ShiftLeft(Machine& m, int32_t v) {
  m.FlagC = v >= 128;
  int32_t r = m.FlagC ? 2 * v - 256 : 2 * v;
  m.FlagZ = r == 0;
  return r;
}
inline int32_t ShiftRightKeepingBit7(Machine& m, int32_t v) {
  int32_t r = (v >> 1) + (v & 128);
  m.FlagC = (v & 1) != 0;
  m.FlagZ = r == 0;
  return r;
}
// The nibble swap leaves both flags alone.
inline int32_t SwapNibbles(Machine&, int32_t v) { return ((v & 15) << 4) + (v >> 4); }
inline int32_t ShiftRight(Machine& m, int32_t v) {
  int32_t r = v >> 1;
  m.FlagC = (v & 1) != 0;
  m.FlagZ = r == 0;
  return r;
}

}  // namespace tandra
