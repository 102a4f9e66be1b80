#pragma once
// The whole machine but its cartridge, kept for going back to. Ram is held as bytes when every
// entry is in 0..255, as it is after any run of real code, and whole otherwise: the bus stores
// values unmasked, and a restore must give back exactly what was there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/machine.h"

namespace tandra::debug {

// Every field of Machine but RomBanks and Ram.
struct MachineFields {
  int32_t A = 0, B = 0, C = 0, D = 0, E = 0, H = 0, L = 0;
  int32_t PC = 0, SP = 0;
  bool FlagC = false, FlagZ = false, IME = false;
  int32_t BreakAddress = 0;
  int32_t Opcode = 0;
  int32_t RomBankCount = 0;
  int16_t RomBank = 0;
  int32_t JoyDirections = 0;
  int32_t JoyButtons = 0;
  bool operator==(const MachineFields&) const = default;
};

MachineFields FieldsOf(const Machine& m);

struct MachineSnapshot {
  MachineFields Fields;
  std::vector<uint8_t> RamBytes;  // RamSize entries, or empty when RamWide holds Ram
  std::vector<int32_t> RamWide;   // RamSize entries, or empty
};

// Fills the snapshot from the machine, reusing its storage.
void TakeSnapshot(const Machine& m, MachineSnapshot& snapshot);

// Puts the snapshot's state into the machine; the cartridge (RomBanks) is left as it is.
void RestoreSnapshot(const MachineSnapshot& snapshot, Machine& m);

// Whether the machine is in the snapshot's state, the joypad and the breakpoint aside.
bool SameStateButInput(const MachineSnapshot& snapshot, const Machine& m);

// The heap memory the snapshot holds on to, plus its own size.
size_t SnapshotBytes(const MachineSnapshot& snapshot);

}  // namespace tandra::debug
