#pragma once
// The memory an instruction is about to read and write, told from the machine before it runs:
// what an access watch stops on, before the instruction that would make the access.
//
// Only the instruction's own data accesses count, in the order the machine makes them where it
// has one: the operand (HL), (BC), (DE), (HL+), (HL-), (nn), LDH's 0xFF00 page, the stack of
// PUSH, POP, CALL, RST and the returns, the IE and IF reads of EI and of HALT with IME set, and
// the push of the interrupt those two take. Fetching the opcode and its operand bytes is not
// counted. A write to the DMA register (0xFF46) is followed by its copy: 160 bytes read from the
// page written and written to 0xFE00, as two accesses of Length 160; a copy from 0xFE00 itself
// changes nothing and is not made. An unconditional CALL 0xFFB6 writes 0xC0 to the DMA register
// instead of calling. A write into the cartridge space (a bank select, or nothing) counts as the
// write it is.

#include <array>
#include <cstdint>

#include "core/machine.h"

namespace tandra::debug {

enum class AccessKind : uint8_t { Read, Write };

// One access, or a run of Length bytes from Address on for the sprite DMA's copy.
struct MemoryAccess {
  int32_t Address;  // 0..0xFFFF
  int32_t Length;   // 1, or the DMA copy's 160
  AccessKind Kind;
  bool operator==(const MemoryAccess&) const = default;
};

// Fixed room, so that telling the accesses of every instruction allocates nothing (and, since
// the debugger tells them before every instruction, clears nothing: only the first Count items
// are set). The most an instruction makes is six: EI reading IE and IF and taking an interrupt
// whose push writes the DMA register, which then copies.
struct MemoryAccesses {
  static constexpr int Most = 6;
  std::array<MemoryAccess, Most> Items;
  int Count = 0;

  const MemoryAccess* begin() const { return Items.data(); }
  const MemoryAccess* end() const { return Items.data() + Count; }
};

// The accesses of the instruction at m.PC, as running it now would make them.
MemoryAccesses PredictAccesses(const Machine& m);

// Whether the instruction at m.PC may write memory, told cheaply: its opcode is one that writes
// in some state (the CB prefix included), and HALT and EI only with an interrupt requested and
// enabled. A search looking for writes before every instruction decodes only these.
bool MayWrite(const Machine& m);

// Whether the access touches any byte of first..last.
inline bool Touches(const MemoryAccess& access, int32_t first, int32_t last) {
  return access.Address <= last && first <= access.Address + access.Length - 1;
}

}  // namespace tandra::debug
