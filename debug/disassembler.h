#pragma once
// The instructions in memory as this machine runs them, in the common SM83 assembler syntax:
// "LD A,(HL+)", "LDH ($44),A", "JR NZ,$0150" with the absolute target, "RST $38". Opcodes that do
// nothing here (STOP, DAA, 0xE8, 0xF8 and the undefined ones) read "NOP" with a remark saying
// what the byte is elsewhere.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/machine.h"
#include "debug/symbols.h"

namespace tandra::debug {

struct Disassembly {
  int32_t Address = 0;
  int32_t Length = 1;                  // 1 to 3 bytes; the bytes wrap at 0xFFFF as fetches do
  std::array<int32_t, 3> Bytes{};      // the first Length are the instruction's
  std::string Text;                    // "JP NZ,MainLoop"; labels stand for known addresses
  std::string Remark;                  // where this machine differs from the original CPU; or ""
  int32_t Target = -1;                 // where a JR, JP nn, CALL or RST may go; -1 for none
};

// The instruction at address as the CPU would fetch it now (ROM bank included). Labels of the
// table replace the addresses of jump targets, memory operands and 16-bit immediates
// ("LD HL,PadLabels") when the address is mapped.
Disassembly Disassemble(const Machine& m, int32_t address, const SymbolTable& symbols);

// count instructions from address on, one after the other.
std::vector<Disassembly> DisassembleFrom(const Machine& m, int32_t address, int count,
                                         const SymbolTable& symbols);

// One line of a listing: "0150  C3 65 01  JP Start  ; remark".
std::string ListingLine(const Disassembly& instruction);

}  // namespace tandra::debug
