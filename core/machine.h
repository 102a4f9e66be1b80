#pragma once
// The one record of emulated state. Every core procedure takes it by reference, so a test or a
// tool can build as many fresh machines as it likes.

#include <array>
#include <cstdint>
#include <vector>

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

struct Machine {
  // Registers and flags. Bytes are held as plain integers and kept in 0..255 by the
  // instructions themselves; PC and SP stay in 0..0xFFFF.
  int32_t A = 0, B = 0, C = 0, D = 0, E = 0, H = 0, L = 0;
  int32_t PC = 0, SP = 0;
  bool FlagC = false, FlagZ = false, IME = false;

  // Debugger
  int32_t BreakAddress = 0;
  int32_t Opcode = 0;

  // Cartridge: RomBankCount banks of BankStride entries, bank b at b * BankStride. Before the
  // first load RomBankCount is 0 and the table holds one bank of zeros, so bank 0 always reads.
  std::vector<int32_t> RomBanks = std::vector<int32_t>(BankStride, 0);
  int32_t RomBankCount = 0;
  int16_t RomBank = 0;

  // 0x8000-0xFFFF: video memory, cartridge RAM area, work RAM, OAM, I/O, high RAM and IE.
  std::array<int32_t, RamSize> Ram{};

  // Joypad
  int32_t JoyDirections = 0;
  int32_t JoyButtons = 0;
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
