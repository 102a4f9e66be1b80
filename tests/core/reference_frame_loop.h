#pragma once
// The frame loop with nothing skipped: every instruction of every line is fetched and run one by
// one. The lockstep tests hold the program's loop to it. Built with TANDRA_CHECK_BYTE_STORES (see
// machine_byte.h), every byte the instructions store on the way is checked to be in 0..255.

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

// The whole of the two machines, Ram and the cartridge included; empty when they are equal, and
// otherwise the first part that differs.
inline std::string MachineDifference(const Machine& a, const Machine& b) {
  if (a == b) return {};
  if (static_cast<const Registers&>(a) != b) {
    return "the registers (PC " + std::to_string(a.PC) + " != " + std::to_string(b.PC) + ")";
  }
  if (static_cast<const DebugFields&>(a) != b) return "the debugger's fields";
  if (static_cast<const BankFields&>(a) != b) return "the bank";
  if (static_cast<const JoypadFields&>(a) != b) return "the joypad";
  for (int32_t i = 0; i < RamSize; ++i) {
    if (a.Ram[i] != b.Ram[i]) return "Ram at " + std::to_string(0x8000 + i);
  }
  return "the cartridge";
}

}  // namespace tandra::testing
