#pragma once
// Bit reversal of a byte, for drawing sprites mirrored left to right: reversing both bytes of a
// tile row gives the row of the mirrored sprite.

#include <array>
#include <cstdint>

namespace tandra {

// v with its eight bits in reverse order (bit i becomes bit 7 - i).
constexpr int ReverseBits(int v) {
  int reversed = 0;
  for (int bit = 0; bit < 8; ++bit) reversed |= ((v >> bit) & 1) << (7 - bit);
  return reversed;
}

// ReverseBits of every byte, looked up once per flipped sprite row instead of eight shifts.
inline constexpr std::array<int16_t, 256> FlipTable = [] {
  std::array<int16_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<int16_t>(ReverseBits(v));
  return table;
}();

}  // namespace tandra
