#pragma once
// The frame loop with nothing skipped: every instruction of every line is fetched
// and run one by one. The lockstep tests hold the program's loop to it.

#include <string>

#include "core/frame_loop_observed.h"

namespace tandra::testing {

inline FrameResult ReferenceRunCpu(Machine& m, bool singleStep) {
  if (singleStep) {
    ExecuteInstruction(m);
    return {FrameStop::Stepped, m.PC, false};
  }
  for (int lines = 0; lines < MaxLinesPerCall; ++lines) {
    WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFC);
    bool broke = false;
    for (int i = 0; i < InstructionsPerLine && !broke; ++i) {
      const int32_t opcode = ReadMem(m, m.PC);
      m.Opcode = opcode;
      m.PC = (m.PC + 1) & 0xFFFF;
      OpcodeTable[opcode](m);
      broke = m.PC == m.BreakAddress;
    }
    if (broke) break;
    EndLine(m);
    if (ReadMem(m, AddrLY) == 0) break;
  }
  return {m.PC == m.BreakAddress ? FrameStop::Breakpoint : FrameStop::FrameEnded, m.PC, LcdIsOn(m)};
}

// Every field of the two machines, Ram and the cartridge included; empty when they are equal.
inline std::string MachineDifference(const Machine& a, const Machine& b) {
  static_assert(sizeof(Machine) == 131160, "Machine changed: compare the new field too");
  const struct {
    const char* name;
    int64_t a, b;
  } fields[] = {
      {"A", a.A, b.A}, {"B", a.B, b.B}, {"C", a.C, b.C}, {"D", a.D, b.D}, {"E", a.E, b.E}, {"H", a.H, b.H},
      {"L", a.L, b.L}, {"PC", a.PC, b.PC}, {"SP", a.SP, b.SP}, {"FlagC", a.FlagC, b.FlagC},
      {"FlagZ", a.FlagZ, b.FlagZ}, {"IME", a.IME, b.IME}, {"BreakAddress", a.BreakAddress, b.BreakAddress},
      {"Opcode", a.Opcode, b.Opcode}, {"RomBankCount", a.RomBankCount, b.RomBankCount},
      {"RomBank", a.RomBank, b.RomBank}, {"JoyDirections", a.JoyDirections, b.JoyDirections},
      {"JoyButtons", a.JoyButtons, b.JoyButtons},
  };
  for (const auto& f : fields) {
    if (f.a != f.b) return std::string(f.name) + " " + std::to_string(f.a) + " != " + std::to_string(f.b);
  }
  for (int32_t i = 0; i < RamSize; ++i) {
    if (a.Ram[i] != b.Ram[i]) return "Ram at " + std::to_string(0x8000 + i);
  }
  if (a.RomBanks != b.RomBanks) return "the cartridge";
  return {};
}

}  // namespace tandra::testing
