#pragma once
// The one record of emulated state. Every core procedure takes it by reference, so a test or a
// tool can build as many fresh machines as it likes.

#include <array>
#include <cstdint>
#include <vector>

#include "core/machine_byte.h"

namespace tandra {

constexpr int32_t BankSize = 16384;
// Each bank row has one spare entry beyond its 16384 bytes; the loader never fills it.
constexpr int32_t BankStride = BankSize + 1;
constexpr int32_t RamSize = 0x8000;  // backs 0x8000-0xFFFF

// Joypad bits: a set bit means held.
enum JoyDirectionBits : int32_t { JoyRight = 1, JoyLeft = 2, JoyUp = 4, JoyDown = 8 };
enum JoyButtonBits : int32_t { JoyA = 1, JoyB = 2, JoySelect = 4, JoyStart = 8 };

// Registers named by the bus and the frame loop.
enum IoAddress : int32_t {
  AddrP1 = 0xFF00,
  AddrDIV = 0xFF04,
  AddrIF = 0xFF0F,
  AddrLCDC = 0xFF40,
  AddrSTAT = 0xFF41,
  AddrSCY = 0xFF42,
  AddrSCX = 0xFF43,
  AddrLY = 0xFF44,
  AddrLYC = 0xFF45,
  AddrDMA = 0xFF46,
  AddrIE = 0xFFFF,
};

// Registers and flags: the CPU's own state. The bytes are eight bits wide (see MachineByte); PC
// and SP stay in 0..0xFFFF because every change to them wraps.
struct Registers {
  MachineByte A = 0, B = 0, C = 0, D = 0, E = 0, H = 0, L = 0;
  int32_t PC = 0, SP = 0;
  bool FlagC = false, FlagZ = false, IME = false;
  bool operator==(const Registers&) const = default;
};

// What the debugger sets and reads: the breakpoint and the opcode last fetched.
struct DebugFields {
  int32_t BreakAddress = 0;
  int32_t Opcode = 0;
  bool operator==(const DebugFields&) const = default;
};

// Which cartridge bank is seen at 0x4000-0x7FFF, and how many the image has.
struct BankFields {
  int32_t RomBankCount = 0;
  int16_t RomBank = 0;
  bool operator==(const BankFields&) const = default;
};

// The joypad keys held: a set bit means held.
struct JoypadFields {
  int32_t JoyDirections = 0;
  int32_t JoyButtons = 0;
  bool operator==(const JoypadFields&) const = default;
};

// Everything of the machine but its memory (the cartridge image and Ram), copied and compared
// whole: a snapshot, a test's comparison and a state hash take it as one value, so a field added
// to any group is carried by them all.
// The breakpoint no PC reaches: the one value a program sets for "no breakpoint" (any value outside
// 0..0xFFFF never stops a run).
constexpr int32_t NoBreakAddress = -1;

struct MachineFields : Registers, DebugFields, BankFields, JoypadFields {
  bool operator==(const MachineFields&) const = default;
};

// The fields are reached by their own names (m.A, m.PC, m.BreakAddress, m.RomBank, ...). Machine
// adds only the memory; any other field belongs in one of the groups above.
struct Machine : MachineFields {
  // Cartridge: RomBankCount banks of BankStride entries, bank b at b * BankStride. Before the
  // first load RomBankCount is 0 and the table holds one bank of zeros, so bank 0 always reads.
  std::vector<MachineByte> RomBanks = std::vector<MachineByte>(BankStride, 0);

  // 0x8000-0xFFFF: video memory, cartridge RAM area, work RAM, OAM, I/O, high RAM and IE.
  std::array<MachineByte, RamSize> Ram{};

  bool operator==(const Machine&) const = default;
};

// Puts the CPU into its start state; memory, banks, the breakpoint and FlagC are untouched.
void ResetCpu(Machine& m);

inline int32_t RegBC(const Machine& m) { return m.B * 256 + m.C; }
inline int32_t RegDE(const Machine& m) { return m.D * 256 + m.E; }
inline int32_t RegHL(const Machine& m) { return m.H * 256 + m.L; }

// The flags as the F byte of PUSH AF / POP AF: bit 3 zero, bit 0 carry.
inline int32_t FlagsByte(const Machine& m) { return (m.FlagZ ? 8 : 0) + (m.FlagC ? 1 : 0); }
inline void SetFlagsFromByte(Machine& m, int32_t f) {
  m.FlagZ = (f & 8) != 0;
  m.FlagC = (f & 1) != 0;
}

}  // namespace tandra
