#pragma once
// The 256 instructions behind the CB prefix, from the fields of the second byte. None of them
// moves PC.

#include "core/alu.h"
#include "core/instruction_facts.h"
#include "core/operand_access.h"

namespace tandra {

using ShiftOperation = int32_t (*)(Machine&, int32_t);

// Bits 5-3 of a CB byte below 0x40. The four rotate groups come in this machine's order:
// through the carry first, circular second (the other way round from the original CPU).
inline constexpr ShiftOperation ShiftOperations[8] = {
    RotateLeftThroughCarry,  // 0x00-0x07
    RotateRightThroughCarry,  // 0x08-0x0F
    RotateLeftCircular,       // 0x10-0x17
    RotateRightCircular,      // 0x18-0x1F
    ShiftLeft,                // 0x20-0x27
    ShiftRightKeepingBit7,    // 0x28-0x2F
    SwapNibbles,              // 0x30-0x37
    ShiftRight,               // 0x38-0x3F
};

// One CB instruction from the fields of its second byte: bits 2-0 the operand, bits 5-3 the
// operation or bit number, bits 7-6 shift/rotate, test, reset or set.
template <int Code>
void CbInstruction(Machine& m) {
  constexpr int R = Code & 7;
  constexpr int Field = (Code >> 3) & 7;
  constexpr int32_t Mask = 1 << Field;
  if constexpr (Code < 0x40) {
    SetOperand<R>(m, ShiftOperations[Field](m, GetOperand<R>(m)));
  } else if constexpr (Code < 0x80) {
    m.FlagZ = (GetOperand<R>(m) & Mask) == 0;  // test: reads, never writes; C untouched
  } else if constexpr (Code < 0xC0) {
    SetOperand<R>(m, GetOperand<R>(m) & (255 - Mask));
  } else {
    SetOperand<R>(m, GetOperand<R>(m) | Mask);
  }
}

// The facts of CB instruction code (see InstructionFacts), from the same fields: only the (HL)
// forms touch memory, and the test group only reads it.
constexpr InstructionFacts CbFacts(int code) {
  const bool tests = code >= 0x40 && code < 0x80;
  return OperandFacts(code & 7, tests ? NoOperand : code & 7, DataStored::ShiftedOrBit);
}

}  // namespace tandra
