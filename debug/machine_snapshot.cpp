#include "debug/machine_snapshot.h"

#include <algorithm>
#include <cstring>

namespace tandra::debug {

// A field added to Machine has to be added to MachineFields and CopyFields; this stops the build
// until it is.
static_assert(sizeof(Machine) == 131160, "Machine changed: update MachineSnapshot");

namespace {

// The fields, named once for the copies both ways.
template <class To, class From>
void CopyFields(To& to, const From& from) {
  to.A = from.A, to.B = from.B, to.C = from.C, to.D = from.D, to.E = from.E, to.H = from.H, to.L = from.L;
  to.PC = from.PC, to.SP = from.SP;
  to.FlagC = from.FlagC, to.FlagZ = from.FlagZ, to.IME = from.IME;
  to.BreakAddress = from.BreakAddress;
  to.Opcode = from.Opcode;
  to.RomBankCount = from.RomBankCount;
  to.RomBank = from.RomBank;
  to.JoyDirections = from.JoyDirections;
  to.JoyButtons = from.JoyButtons;
}

}  // namespace

MachineFields FieldsOf(const Machine& m) {
  MachineFields fields;
  CopyFields(fields, m);
  return fields;
}

void TakeSnapshot(const Machine& m, MachineSnapshot& snapshot) {
  CopyFields(snapshot.Fields, m);
  // Narrowed first and checked after, in one pass.
  // Through restrict pointers: a byte store may alias anything, which would stop the vectoriser.
  snapshot.RamBytes.resize(RamSize);
  const int32_t* __restrict from = m.Ram.data();
  uint8_t* __restrict to = snapshot.RamBytes.data();
  int32_t outside = 0;
  for (int32_t i = 0; i < RamSize; ++i) {
    outside |= from[i] & ~0xFF;
    to[i] = static_cast<uint8_t>(from[i]);
  }
  if (outside == 0) {
    snapshot.RamWide.clear();
    snapshot.RamWide.shrink_to_fit();
    return;
  }
  snapshot.RamBytes.clear();
  snapshot.RamBytes.shrink_to_fit();
  snapshot.RamWide.assign(m.Ram.begin(), m.Ram.end());
}

void RestoreSnapshot(const MachineSnapshot& snapshot, Machine& m) {
  CopyFields(m, snapshot.Fields);
  if (snapshot.RamWide.empty()) {
    std::copy(snapshot.RamBytes.begin(), snapshot.RamBytes.end(), m.Ram.begin());
  } else {
    std::copy(snapshot.RamWide.begin(), snapshot.RamWide.end(), m.Ram.begin());
  }
}

bool SameStateButInput(const MachineSnapshot& snapshot, const Machine& m) {
  MachineFields fields = FieldsOf(m);
  fields.JoyDirections = snapshot.Fields.JoyDirections;
  fields.JoyButtons = snapshot.Fields.JoyButtons;
  fields.BreakAddress = snapshot.Fields.BreakAddress;
  if (!(fields == snapshot.Fields)) return false;
  if (!snapshot.RamWide.empty()) {
    return std::memcmp(snapshot.RamWide.data(), m.Ram.data(), sizeof(int32_t) * RamSize) == 0;
  }
  int32_t differ = 0;
  for (int32_t i = 0; i < RamSize; ++i) differ |= m.Ram[i] ^ snapshot.RamBytes[i];
  return differ == 0;
}

size_t SnapshotBytes(const MachineSnapshot& snapshot) {
  return sizeof snapshot + snapshot.RamBytes.capacity() + snapshot.RamWide.capacity() * sizeof(int32_t);
}

}  // namespace tandra::debug
