#pragma once
// One table of what each opcode is, read off the core's opcode map: its length, where it may send
// PC, the stack and memory it touches (the facts each instruction states beside its code, see
// core/instruction_facts.h), and where this machine departs from the original CPU (the map's
// named handlers). The disassembler, the stepping, the call stack, the access prediction and the
// unmodelled-feature notes all read it, so that no opcode is decoded twice.

#include <array>
#include <cstdint>

#include "core/instruction_facts.h"
#include "core/machine.h"

namespace tandra::debug {

// Where an instruction of this machine does otherwise than the original CPU's.
enum class Departure : uint8_t {
  None,
  Stop,            // one byte long, does nothing
  Daa,             // does nothing
  AddSPOffset,     // 0xE8 does nothing; its operand byte runs as an opcode
  LoadHLSPOffset,  // 0xF8 likewise
  Undefined,       // an opcode without an instruction does nothing
  Halt,            // waits only with IME set
  Ccf,             // clears the carry instead of flipping it
  AddHLSetsZ,      // ADD HL,HL and ADD HL,SP set Z from the result
  FlagsPushed,     // PUSH AF: F holds only Z and C
  FlagsPopped,     // POP AF: likewise
  CallSpriteDma,   // an unconditional CALL to 0xFFB6 runs the sprite DMA instead
  Swap,            // SWAP leaves both flags alone
};

// The departures whose instruction does nothing at all.
constexpr bool DoesNothing(Departure departure) {
  return departure == Departure::Stop || departure == Departure::Daa || departure == Departure::AddSPOffset ||
         departure == Departure::LoadHLSPOffset || departure == Departure::Undefined;
}

// Aligned to 32 bytes, so that an opcode finds its entry by a shift: the debugger reads one before
// every instruction it looks at.
struct alignas(32) OpcodeFacts : InstructionFacts {
  int8_t Length = 1;  // in bytes, the opcode (and for the CB page the prefix) included
  Departure Departs = Departure::None;
  bool Prefix = false;  // 0xCB: the second byte picks the instruction, whose facts are CbFactsOf's
};

// Indexed by opcode, and by the byte after the CB prefix.
extern const std::array<OpcodeFacts, 256> OpcodeFactsTable;
extern const std::array<OpcodeFacts, 256> CbOpcodeFactsTable;

inline const OpcodeFacts& FactsOf(int32_t opcode) { return OpcodeFactsTable[static_cast<uint8_t>(opcode)]; }
inline const OpcodeFacts& CbFactsOf(int32_t code) { return CbOpcodeFactsTable[static_cast<uint8_t>(code)]; }

// The address a CALL to which runs the sprite DMA instead (Departure::CallSpriteDma).
extern const int32_t SpriteDmaRoutine;

// Whether a jump, call or return is taken on the flags: always, or when its condition holds.
// Branches rather than a switch: it runs before every instruction a watch looks at.
inline bool Taken(const InstructionFacts& facts, const Machine& m) {
  if (facts.When == Always) return true;
  const bool flag = facts.When == IfNZ || facts.When == IfZ ? m.FlagZ : m.FlagC;
  return flag == (facts.When == IfZ || facts.When == IfC);
}

}  // namespace tandra::debug
