#pragma once
// Generated cartridges for the tests that run whole frames: random code, and code that waits in
// every way the frame loop fast-forwards, and in the ways it must not.

#include <cstdint>
#include <random>
#include <vector>

#include "tests/core/core_fixture.h"

namespace tandra::testing {

// A 32 KiB cartridge of random bytes and random memory: every instruction, bank switch, DMA and
// joypad write comes up sooner or later.
inline Machine RandomMachine(uint32_t seed) {
  std::mt19937 random(seed);
  Machine m;
  m.RomBankCount = 3;
  m.RomBanks.assign(3 * BankStride, 0);
  for (int32_t bank = 0; bank < 2; ++bank) {
    for (int32_t i = 0; i < BankSize; ++i) m.RomBanks[bank * BankStride + i] = static_cast<int32_t>(random() & 0xFF);
  }
  for (int32_t i = 0; i < RamSize; ++i) m.Ram[i] = static_cast<int32_t>(random() & 0xFF);
  ResetCpu(m);
  m.RomBank = 1;
  m.BreakAddress = -1;
  return m;
}

// Random code with waits scattered through it: jumps onto themselves, HALT, delay loops on
// registers and on memory, and the DI/EI around them, so random runs fall into them often.
inline Machine RandomMachineWithWaits(uint32_t seed) {
  Machine m = RandomMachine(seed);
  std::mt19937 random(seed ^ 0x5EED);
  for (int k = 0; k < 400; ++k) {
    const int32_t at = static_cast<int32_t>(random() % 0x7FF0);
    const int32_t lo = at & 0xFF, hi = at >> 8;
    const std::vector<std::vector<int32_t>> waits = {
        {0x18, 0xFE}, {0x20, 0xFE}, {0x38, 0xFE}, {0x76}, {0xFB, 0x76}, {0xF3, 0x76},
        {0xC3, lo, hi}, {0xCA, lo, hi}, {0xE9}, {0x05, 0x20, 0xFD}, {0x3D, 0x20, 0xFD},
        {0x0D, 0x20, 0xFD}, {0x35, 0x20, 0xFD}, {0xCD, lo, hi}, {0xFF}, {0xFB},
    };
    const std::vector<int32_t>& wait = waits[random() % waits.size()];
    Poke(m, at, wait);
  }
  return m;
}

// The screen on and V-blank enabled; a main loop that waits once in each way, and a V-blank
// handler that ends every wait: it sets Z (for JR NZ,$ and JP NZ,$) and points HL at the
// address kept in 0xC000 (for JP HL onto itself, whose next run then jumps on).
inline Machine WaitingMachine() {
  Machine m = MachineWithCode({
      0x3E, 0x91, 0xE0, 0x40,  // 0x150 LD A,0x91; LDH (LCDC),A
      0x3E, 0x01, 0xE0, 0xFF,  // 0x154 LD A,1; LDH (IE),A
      0xFB,                    // 0x158 EI
      0xF6, 0x01,              // 0x159 OR 1
      0x20, 0xFE,              // 0x15B JR NZ,$
      0x3E, 0x6B,              // 0x15D LD A,0x6B
      0xEA, 0x00, 0xC0,        // 0x15F LD (0xC000),A
      0x3E, 0x01,              // 0x162 LD A,0x01
      0xEA, 0x01, 0xC0,        // 0x164 LD (0xC001),A
      0x21, 0x6A, 0x01,        // 0x167 LD HL,0x016A
      0xE9,                    // 0x16A JP HL
      0x06, 0xC8,              // 0x16B LD B,200
      0x05, 0x20, 0xFD,        // 0x16D DEC B; JR NZ,0x16D
      0x0E, 0x00,              // 0x170 LD C,0
      0x0D, 0x20, 0xFD,        // 0x172 DEC C; JR NZ,0x172 (256 turns)
      0x76,                    // 0x175 HALT
      0x21, 0x10, 0xC0,        // 0x176 LD HL,0xC010
      0x36, 0x05,              // 0x179 LD (HL),5
      0x35, 0x20, 0xFD,        // 0x17B DEC (HL); JR NZ,0x17B: a write in the loop
      0xF0, 0x44,              // 0x17E LDH A,(LY)
      0x3D, 0x20, 0xFD,        // 0x180 DEC A; JR NZ,0x180
      0xF6, 0x01,              // 0x183 OR 1
      0xC2, 0x85, 0x01,        // 0x185 JP NZ,0x0185
      0x3E, 0x20, 0xE0, 0x00,  // 0x188 LD A,0x20; LDH (P1),A
      0xF0, 0x00, 0x47,        // 0x18C LDH A,(P1); LD B,A: the held directions set the delay
      0x05, 0x20, 0xFD,        // 0x18F DEC B; JR NZ,0x18F
      0xC3, 0x59, 0x01,        // 0x192 JP 0x0159
  }, 0x150);
  Poke(m, 0x40, {
      0x21, 0x00, 0xC0,  // 0x40 LD HL,0xC000
      0x2A, 0x66, 0x6F,  //      LD A,(HL+); LD H,(HL); LD L,A
      0xAF, 0xE0, 0x0F,  //      XOR A; LDH (IF),A
      0xD9,              //      RETI
  });
  return m;
}

}  // namespace tandra::testing
