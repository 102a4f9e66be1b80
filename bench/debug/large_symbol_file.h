#pragma once
// The largest label file a cartridge may have: 16 MiB of 14-byte lines "BB:AAAA Nnnnn", about
// 1.2 million labels, each name its own, spread over 32 banks and the whole address space.

#include <cstdio>
#include <string>

#include "debug/symbols.h"

namespace tandra::bench {

inline std::string LargeSymbolText() {
  constexpr size_t LineBytes = 14;
  const size_t lines = debug::MaxSymbolFileBytes / LineBytes;
  std::string text;
  text.reserve(lines * LineBytes);
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  char line[LineBytes + 1];
  for (size_t i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "%02zx:%04zx %c%c%c%c%c\n", i % 32, (i * 7919) % 0x10000, digits[i / 1679616 % 36],
                  digits[i / 46656 % 36], digits[i / 1296 % 36], digits[i / 36 % 36], digits[i % 36]);
    text.append(line, LineBytes);
  }
  return text;
}

}  // namespace tandra::bench
