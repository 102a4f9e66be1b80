#pragma once
// Changing the machine from the debugger: a byte of memory or a register. Each value is checked
// against its range before it touches the machine, and each change that records is a point of the
// step-back history of its own, so that a step back undoes it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/machine.h"
#include "core/result.h"
#include "debug/debugger.h"

namespace tandra::debug {

enum class RegisterName { A, B, C, D, E, H, L, SP, PC, FlagZ, FlagC, IME };

// "A", ..., "SP", "PC", "Z flag", "C flag", "IME".
std::string_view NameOf(RegisterName r);
// The largest value the register holds: 0xFF for A to L, 0xFFFF for SP and PC, 1 for a flag.
int32_t MaximumOf(RegisterName r);
int32_t ValueOf(const Machine& m, RegisterName r);

// Writes value at address as the program's own writes do (WriteMem: a write to 0xFF00 latches
// the joypad, one to 0xFF46 runs the sprite DMA). Refused, changing nothing: an address outside
// 0..0xFFFF, a value outside 0..0xFF, and the cartridge at 0x0000-0x7FFF, where a write selects
// a ROM bank or is ignored and never changes the byte.
Result<void> EditMemory(Debugger& debugger, Machine& m, int32_t address, int32_t value);

// Sets the register to value, refused outside 0..MaximumOf(r).
Result<void> EditRegister(Debugger& debugger, Machine& m, RegisterName r, int32_t value);

// What the user typed for a value: one or more hex digits, nothing else (no prefix, no blank
// around), up to maximum; nothing for any other text.
std::optional<int32_t> ParseHexValue(std::string_view text, int32_t maximum);

// value in upper-case hex, at least digits of them ("0150"); a negative value with a minus sign.
std::string HexText(int32_t value, int digits);

}  // namespace tandra::debug
