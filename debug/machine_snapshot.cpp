/*
 * Copies a machine's state out and back and compares the two, the fields as one MachineFields
 * value and Ram byte by byte.
 */
#include "debug/machine_snapshot.h"

#include <algorithm>

namespace tandra::debug {

void TakeSnapshot(const Machine& m, MachineSnapshot& snapshot) {
  snapshot.Fields = m;
  snapshot.Ram.assign(m.Ram.begin(), m.Ram.end());
}

void RestoreSnapshot(const MachineSnapshot& snapshot, Machine& m) {
  static_cast<MachineFields&>(m) = snapshot.Fields;
  std::copy(snapshot.Ram.begin(), snapshot.Ram.end(), m.Ram.begin());
}

bool SameStateButInput(const MachineSnapshot& snapshot, const Machine& m) {
  // Works on a copy of the fields that takes over the snapshot's joypad and breakpoint, so the
  // whole-value comparison below cannot differ on them.
  MachineFields fields = m;
  static_cast<JoypadFields&>(fields) = snapshot.Fields;
  fields.BreakAddress = snapshot.Fields.BreakAddress;
  return fields == snapshot.Fields && std::equal(m.Ram.begin(), m.Ram.end(), snapshot.Ram.begin(), snapshot.Ram.end());
}

size_t SnapshotBytes(const MachineSnapshot& snapshot) { return sizeof snapshot + snapshot.Ram.capacity(); }

}  // namespace tandra::debug
