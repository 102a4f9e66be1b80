#pragma once
// What an instruction does to PC, the stack and memory, stated on its handler type beside the
// code that does it (Facts), so that the debugger can read each opcode's length, flow and
// accesses off the opcode map without decoding the opcode again. The core runs the code and never
// reads these.

#include <cstdint>

#include "core/operand_access.h"

namespace tandra {

// Where an instruction sends PC when it is taken (see When); when it is not, it falls through.
enum class ControlFlow : uint8_t {
  FallsThrough,  // past its operand bytes (EI, and HALT, may take an interrupt instead)
  Jumps,         // JR, JP nn, JP HL
  Calls,         // pushes the address past its operand bytes and goes to the word operand
  Returns,       // pops PC
  Restarts,      // pushes the address past the opcode and goes to its Vector
  Halts,         // HALT: falls through with IME clear, waits on itself with it set
};

// Where the data an instruction reads or writes lies; fetching the opcode and operand bytes is
// not a data access.
enum class DataPlace : uint8_t {
  None,
  AtHL,
  AtBC,
  AtDE,
  AtOperandWord,  // (nn)
  AtHighOperand,  // 0xFF00 + n
  AtHighC,        // 0xFF00 + C
  Stack,          // a pop reads SP and SP + 1; a push writes SP - 2 and SP - 1
};

// What an instruction writes at its place, after reading it where it reads.
enum class DataStored : uint8_t {
  Nothing,
  Register,       // the register of Facts.Register (A for the stores of A)
  OperandByte,    // LD (HL),n
  Incremented,    // INC (HL): the byte read, plus one
  Decremented,    // DEC (HL): the byte read, minus one
  ShiftedOrBit,   // a CB shift, RES or SET on (HL): the byte read, changed
  StackPointer,   // LD (nn),SP: SP, low byte first
  Pair,           // PUSH: the pair of Facts.Pair
  ReturnAddress,  // CALL, RST: the address past the instruction
};

// How an instruction that is not a push or pop sets SP.
enum class SPLoad : uint8_t { None, OperandWord, HL, Increment, Decrement };

// Whether an instruction looks at IE and IF and takes the lowest request pending, pushing the
// address past itself.
enum class InterruptTaking : uint8_t { Never, WithIME, Always };

struct InstructionFacts {
  int8_t OperandBytes = 0;
  ControlFlow Flow = ControlFlow::FallsThrough;
  Condition When = Always;  // a jump, call or return with a condition is taken only when it holds
  uint8_t Vector = 0;       // a restart's
  DataPlace Place = DataPlace::None;
  bool Reads = false;  // the byte at Place (for the stack, the word at SP)
  DataStored Stores = DataStored::Nothing;
  int8_t Register = OpA;  // an Operand: what a store of a register writes
  int8_t Pair = PairBC;   // the pair of a PUSH, a POP or an ADD HL
  SPLoad LoadsSP = SPLoad::None;
  InterruptTaking Interrupts = InterruptTaking::Never;
};

// The facts of an instruction on the three-bit operand fields source and destination (NoOperand
// where it has none): only (HL) is data, read as the source and stored to as the destination.
constexpr int NoOperand = -1;
constexpr InstructionFacts OperandFacts(int source, int destination, DataStored stores, int8_t operandBytes = 0) {
  const bool atHL = source == OpAtHL || destination == OpAtHL;
  return {.OperandBytes = operandBytes,
          .Place = atHL ? DataPlace::AtHL : DataPlace::None,
          .Reads = source == OpAtHL,
          .Stores = destination == OpAtHL ? stores : DataStored::Nothing,
          .Register = static_cast<int8_t>(source)};
}

// The data place of a load or store of A through BC, DE or HL.
constexpr DataPlace PlaceOfPair(int pair) {
  return pair == PairBC ? DataPlace::AtBC : pair == PairDE ? DataPlace::AtDE : DataPlace::AtHL;
}

}  // namespace tandra
