#pragma once
// The whole machine but its cartridge, kept for going back to: its fields as one value and its
// Ram, byte for byte.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/machine.h"

namespace tandra::debug {

// Every field of Machine but RomBanks and Ram.
inline const MachineFields& FieldsOf(const Machine& m) { return m; }

struct MachineSnapshot {
  MachineFields Fields;
  std::vector<uint8_t> Ram;  // RamSize entries once taken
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
