#pragma once
// The address space as the CPU, the frame loop and the renderer see it. Reads have no side
// effects; three writes act: bank select, the joypad register and the sprite DMA.

#include "core/machine.h"

namespace tandra {

// Out-of-line write behaviours, named as in the memory map. They are rare next to plain stores,
// and marking them cold keeps the register saves they need off the common path.
[[gnu::cold]] void SelectBank(Machine& m, int32_t value);
[[gnu::cold]] void WriteJoypadRegister(Machine& m, int32_t value);
[[gnu::cold]] void RunSpriteDma(Machine& m, int32_t value);
// The two bytes of a push at SP written one by one through WriteMem, low byte first: for a push
// that does not land wholly in plain memory (see PushWord). Not marked cold: a program run astray
// can push through the registers and the cartridge space with every instruction.
void PushWordThroughBus(Machine& m, int32_t value);

// Every read gives a byte, so a read can index a 256-entry table (the dispatch does).
inline uint8_t ReadMem(const Machine& m, int32_t address) {
  address &= 0xFFFF;
  if (address >= 0x8000) return m.Ram[address - 0x8000];
  // Bank 0 is always there; before any cartridge is loaded it is a bank of zeros.
  if (address < 0x4000) return m.RomBanks[address];
  if (static_cast<uint32_t>(m.RomBank) < static_cast<uint32_t>(m.RomBankCount)) {
    return m.RomBanks[m.RomBank * BankStride + (address - 0x4000)];
  }
  // A bank the table does not have reads as an open bus; with no cartridge, as 0.
  return m.RomBankCount > 0 ? 0xFF : 0;
}

// ReadMem for a fetch of code (an opcode or its operands): the address is PC or past it and
// always in 0..0xFFFF, and most code runs from bank 0, so that is tested first. The same value as
// ReadMem(m, pc).
inline uint8_t ReadCode(const Machine& m, int32_t pc) {
  if (pc < 0x4000) [[likely]] return m.RomBanks[pc];
  return ReadMem(m, pc);
}

inline void WriteMem(Machine& m, int32_t address, int32_t value) {
  if (address < 0) return;
  address &= 0xFFFF;
  if (address >= 0x8000) {
    if (address == AddrP1) [[unlikely]] {
      WriteJoypadRegister(m, value);
    } else if (address == AddrDMA) [[unlikely]] {
      RunSpriteDma(m, value);
    } else {
      m.Ram[address - 0x8000] = value;
    }
  } else if (address >= 0x2000 && address <= 0x3FFF) [[unlikely]] {
    SelectBank(m, value);
  }
  // 0x0000-0x1FFF and 0x4000-0x7FFF: writes to the cartridge are ignored.
}

// ReadMem and WriteMem at 0xFF00 + offset, for the LDH instructions. The offset is a byte (an
// operand or C), and in that page only the joypad and DMA registers act on a write.
inline uint8_t ReadHighMem(const Machine& m, int32_t offset) {
  if (static_cast<uint32_t>(offset) < 0x100) return m.Ram[0xFF00 - 0x8000 + offset];
  return ReadMem(m, 0xFF00 + offset);
}

inline void WriteHighMem(Machine& m, int32_t offset, int32_t value) {
  if (static_cast<uint32_t>(offset) < 0x100 && offset != AddrP1 - 0xFF00 && offset != AddrDMA - 0xFF00) {
    m.Ram[0xFF00 - 0x8000 + offset] = value;
    return;
  }
  WriteMem(m, 0xFF00 + offset, value);
}

}  // namespace tandra
