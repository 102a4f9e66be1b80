#pragma once
// Turns a cartridge image into the bank table and starts the CPU on it.

#include <cstdint>
#include <span>

#include "core/machine.h"
#include "core/result.h"

namespace tandra {

// The largest Game Boy cartridge; anything bigger is not a cartridge image.
constexpr std::uintmax_t MaxCartridgeBytes = 8u * 1024u * 1024u;

// On success the bank table is replaced, the CPU reset and RomBank set to 1. An empty image is
// refused, since with no byte of code there is nothing to run, and so is one larger than
// MaxCartridgeBytes; on a refusal the machine is left exactly as it was, the previous cartridge
// included.
Result<void> LoadCartridge(Machine& m, std::span<const uint8_t> image);

// Number of the highest bank for an image of the given length: length / 16384 rounded to the
// nearest whole number, halves to even.
[[nodiscard]] int32_t LastBankForLength(std::uintmax_t length);

}  // namespace tandra
