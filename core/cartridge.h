#pragma once
// Turns a cartridge file into the bank table and starts the CPU on it.

#include <cstdint>
#include <string>

#include "core/machine.h"

namespace tandra {

// The largest Game Boy cartridge; anything bigger is not a cartridge image.
constexpr std::uintmax_t MaxCartridgeBytes = 8u * 1024u * 1024u;

struct LoadResult {
  bool Ok = false;
  std::string Message;  // on failure: names the file and the reason
};

// On success the bank table is replaced, the CPU reset and RomBank set to 1. On failure the
// machine is left exactly as it was, the previous cartridge included. An empty file is refused:
// with no byte of code there is nothing to run.
LoadResult LoadCartridge(Machine& m, const std::string& path);

// Number of the highest bank for a file of the given length: length / 16384 rounded to the
// nearest whole number, halves to even.
int32_t LastBankForLength(std::uintmax_t length);

}  // namespace tandra
