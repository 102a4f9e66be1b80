#pragma once
// What the debugger's tests share: hand-built cartridges as the core's tests build them, a hash
// of the whole machine state (taken from the machine itself, so that it does not lean on the
// snapshot code it checks), and generated cartridges to run.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/cartridge.h"
#include "tests/core/generated_cartridges.h"

namespace tandra::testing {

// A machine's state, the cartridge aside, in a form cheap enough to take before every
// instruction: its fields whole, as one MachineFields, and a hash of Ram.
struct StateKey {
  MachineFields Fields;
  uint64_t RamHash = 0;
  bool operator==(const StateKey&) const = default;
};

inline StateKey StateHash(const Machine& m) {
  // Eight independent lanes over Ram, eight entries a step, keep this fast enough to run before
  // every instruction.
  uint64_t lanes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int32_t i = 0; i < RamSize; i += 64) {
    for (int j = 0; j < 8; ++j) {
      uint64_t eight;
      std::memcpy(&eight, &m.Ram[i + 8 * j], sizeof eight);
      lanes[j] = (lanes[j] ^ eight) * 0x9E3779B97F4A7C15ull;
    }
  }
  uint64_t h = 1469598103934665603ull;
  for (uint64_t lane : lanes) h = (h ^ lane) * 1099511628211ull;
  return {m, h};
}

// A screen that scrolls: the LCD on, a V-blank handler that moves SCX by one and latches the
// joypad, and a main loop that waits in HALT and adds the held buttons to SCY.
inline Machine ScrollingMachine() {
  Machine m = MachineWithCode({
      0x3E, 0x91, 0xE0, 0x40,  // 0x100 LD A,0x91; LDH (LCDC),A
      0x3E, 0x01, 0xE0, 0xFF,  //       LD A,1; LDH (IE),A
      0xFB,                    //       EI
      0x76,                    // 0x109 HALT
      0xF0, 0x80,              //       LDH A,(0x80): the buttons the handler latched
      0x2F, 0xE6, 0x0F,        //       CPL; AND 0x0F
      0x47,                    //       LD B,A
      0xF0, 0x42, 0x80,        //       LDH A,(SCY); ADD A,B
      0xE0, 0x42,              //       LDH (SCY),A
      0x18, 0xF2,              //       JR 0x109
  });
  Poke(m, 0x40, {
      0xF5,                    // 0x40 PUSH AF
      0xF0, 0x43, 0x3C,        //      LDH A,(SCX); INC A
      0xE0, 0x43,              //      LDH (SCX),A
      0x3E, 0x10, 0xE0, 0x00,  //      LD A,0x10; LDH (P1),A: the buttons
      0xF0, 0x00, 0xE0, 0x80,  //      LDH A,(P1); LDH (0x80),A
      0xAF, 0xE0, 0x0F,        //      XOR A; LDH (IF),A
      0xF1, 0xD9,              //      POP AF; RETI
  });
  return m;
}

}  // namespace tandra::testing
