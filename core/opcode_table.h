#pragma once
#include <array>

#include "core/instructions.h"

namespace tandra {

extern const std::array<Handler, 256> OpcodeTable;

// True for the opcodes whose handler never changes PC: no operand, no jump, no interrupt. The
// frame loop keeps PC in a register across those instead of reading it back from the record.
constexpr bool LeavesPCAlone(int opcode) {
  if (opcode >= 0x40 && opcode <= 0xBF) return opcode != 0x76;  // register loads and ALU; not HALT
  if (opcode < 0x40) {
    switch (opcode & 7) {
      case 0: return opcode == 0x00 || opcode == 0x10;   // NOP, STOP; not LD (nn),SP or JR
      case 1: return (opcode & 8) != 0;                  // ADD HL,rr; not LD rr,nn
      case 6: return false;                              // LD r,n
      default: return true;  // loads through pairs, INC/DEC, rotates of A, DAA, CPL, SCF, CCF
    }
  }
  switch (opcode) {
    case 0xC1: case 0xD1: case 0xE1: case 0xF1:  // POP
    case 0xC5: case 0xD5: case 0xE5: case 0xF5:  // PUSH
    case 0xE2: case 0xF2: case 0xF3: case 0xF9:  // LD (C),A, LD A,(C), DI, LD SP,HL
    case 0xD3: case 0xDB: case 0xDD: case 0xE3: case 0xE4: case 0xE8: case 0xEB:
    case 0xEC: case 0xED: case 0xF4: case 0xF8: case 0xFC: case 0xFD:  // no-ops
      return true;
    default:
      return false;
  }
}
extern const std::array<Handler, 256> CbTable;

inline constexpr std::array<bool, 256> OpcodeLeavesPCAlone = [] {
  std::array<bool, 256> table{};
  for (int opcode = 0; opcode < 256; ++opcode) table[opcode] = LeavesPCAlone(opcode);
  return table;
}();

}  // namespace tandra
