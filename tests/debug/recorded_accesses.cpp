/*
 * Turns the loads and stores that the core reports byte by byte into a list of machine addresses.
 * RecordByteRead and RecordByteWrite hand the byte's place in host memory to Record, which drops
 * it unless a run is on and the byte lies in that machine's Ram or cartridge image. Each
 * RunRecorded empties the list, points recording at its machine, does the work and clears the
 * pointer again. Both variables are shared by the whole program, so runs must not nest or overlap.
 */
#include "tests/debug/recorded_accesses.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/frame_loop.h"

namespace tandra {

namespace testing {
namespace {

const Machine* recording = nullptr;
std::vector<Access> recorded;

void Record(const void* byte, debug::AccessKind kind) {
  if (!recording) return;
  const Machine& m = *recording;
  // Compared as integers, because ordering pointers into different arrays has no dependable result
  // in C++.
  const auto at = reinterpret_cast<uintptr_t>(byte);
  const auto ram = reinterpret_cast<uintptr_t>(m.Ram.data());
  const auto rom = reinterpret_cast<uintptr_t>(m.RomBanks.data());
  if (at >= ram && at < ram + RamSize) {
    recorded.push_back({0x8000 + static_cast<int32_t>(at - ram), kind});
  } else if (at >= rom && at < rom + m.RomBanks.size()) {
    // Bank 0 is seen at 0x0000-0x3FFF, and only the mapped bank is read at 0x4000-0x7FFF.
    const auto index = static_cast<int32_t>(at - rom);
    // Index 2 * BankStride + 5 gives bank 2 and offset 5, recorded as 0x4005 and expected only
    // while bank 2 is mapped.
    const int32_t bank = index / BankStride, offset = index % BankStride;
    EXPECT_TRUE(bank == 0 || bank == m.RomBank) << "a byte of bank " << bank << " read while bank " << m.RomBank << " is mapped";
    recorded.push_back({bank == 0 ? offset : 0x4000 + offset, kind});
  }
  // Anything else is a register.
}

// Operand bytes as the standard opcode map has them, but for this machine's STOP, 0xE8 and 0xF8,
// which are one byte long. A conditional JR, JP or CALL not taken does not fetch its operand.
int OperandBytes(const Machine& m, int32_t opcode) {
  switch (opcode) {
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x36: case 0x3E:
    case 0x18: case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6:
    case 0xFE: case 0xE0: case 0xF0: case 0xCB:
      return 1;
    case 0x01: case 0x11: case 0x21: case 0x31: case 0x08: case 0xC3: case 0xCD: case 0xEA: case 0xFA:
      return 2;
    default: break;
  }
  // Bits 3 and 4 choose the condition: 0xCA >> 3 is 0x19, whose low two bits are 1, so it is taken
  // when Z is set. Unconditional opcodes get here too, but the switch below ignores the result for
  // them.
  const int condition = (opcode >> 3) & 3;
  const bool taken = condition == 0 ? !m.FlagZ : condition == 1 ? m.FlagZ : condition == 2 ? !m.FlagC : m.FlagC;
  switch (opcode) {
    case 0x20: case 0x28: case 0x30: case 0x38: return taken ? 1 : 0;
    case 0xC2: case 0xCA: case 0xD2: case 0xDA: case 0xC4: case 0xCC: case 0xD4: case 0xDC: return taken ? 2 : 0;
    default: return 0;
  }
}

}  // namespace
}  // namespace testing

void RecordByteRead(const void* byte) { tandra::testing::Record(byte, debug::AccessKind::Read); }
void RecordByteWrite(const void* byte) { tandra::testing::Record(byte, debug::AccessKind::Write); }

namespace testing {

bool Seen(int32_t bank, int32_t bankCount, Access access) {
  if (access.Kind == debug::AccessKind::Write) return access.Address >= 0x8000 && access.Address != AddrDMA;
  // A negative bank becomes a huge unsigned number, so one comparison refuses both ends.
  return access.Address < 0x4000 || access.Address >= 0x8000 ||
         static_cast<uint32_t>(bank) < static_cast<uint32_t>(bankCount);
}

RecordedInstruction RunRecorded(Machine& m) {
  RecordedInstruction out;
  const int32_t pc = m.PC;
  // Counted before the run, which may change the flags that decide it; this read is not recorded,
  // as recording is still null.
  const int fetched = 1 + OperandBytes(m, ReadMem(m, pc));
  for (int i = 0; i < fetched; ++i) {
    const Access fetch{(pc + i) & 0xFFFF, debug::AccessKind::Read};
    if (Seen(m.RomBank, m.RomBankCount, fetch)) out.ExpectedFetches.push_back(fetch);
  }
  recorded.clear();
  recording = &m;
  ExecuteInstruction(m);
  recording = nullptr;
  // With fewer accesses than expected, Fetches comes out short and Data empty.
  const size_t split = std::min(recorded.size(), out.ExpectedFetches.size());
  out.Fetches.assign(recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t>(split));
  out.Data.assign(recorded.begin() + static_cast<std::ptrdiff_t>(split), recorded.end());
  return out;
}

std::vector<Access> RunRecorded(Machine& m, const std::function<void()>& work) {
  recorded.clear();
  recording = &m;
  work();
  recording = nullptr;
  return recorded;
}

std::string Describe(const std::vector<Access>& accesses) {
  std::string text;
  char item[16];
  for (const Access& a : accesses) {
    std::snprintf(item, sizeof item, " %c%04X", a.Kind == debug::AccessKind::Read ? 'R' : 'W', static_cast<unsigned>(a.Address));
    text += item;
  }
  return text.empty() ? " none" : text;
}

}  // namespace testing
}  // namespace tandra
