#pragma once
// Recording what the machine really reads and writes, for the programs built over the core whose
// bytes report every load and store (TANDRA_RECORD_BYTE_ACCESSES, core/machine_byte.h): each
// instruction runs with the recorder on, and the Ram and cartridge bytes it touched are turned
// back into addresses (registers are left out). The opcode and operand fetches come first; what
// follows them is the instruction's own data accesses.
//
// Two kinds of write store nothing the recorder could see: a write into the cartridge space and
// the write of the DMA register itself (its copy is seen). A read of a bank the image lacks reads
// no byte either. Seen tells which accesses a recording can hold.

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "debug/memory_access.h"

namespace tandra::testing {

static_assert(std::is_same_v<MachineByte, RecordingByte>, "this program records the byte accesses");

struct Access {
  int32_t Address;
  debug::AccessKind Kind;
  auto operator<=>(const Access&) const = default;
};

struct RecordedInstruction {
  std::vector<Access> ExpectedFetches;  // the opcode and operand bytes the instruction fetches, that a recording holds
  std::vector<Access> Fetches;          // the first accesses recorded, as many as those
  std::vector<Access> Data;             // the rest, in order
};

// Runs the instruction at PC (ExecuteInstruction) with the recorder on.
RecordedInstruction RunRecorded(Machine& m);
// Runs other work on m (the frame loop's line work) with the recorder on: what it touched.
std::vector<Access> RunRecorded(Machine& m, const std::function<void()>& work);

// Whether a recording can hold the access, with the bank mapped before the instruction.
bool Seen(int32_t bank, int32_t bankCount, Access access);

// " R0150 WC000", for messages.
std::string Describe(const std::vector<Access>& accesses);

}  // namespace tandra::testing
