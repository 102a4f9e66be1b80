#pragma once
// Every possible tile row drawn once: the 8x1 block at (8 * lo, hi) of the pattern surface is the
// row with low-plane byte lo and high-plane byte hi in grey, and of the mask surface its opacity.

#include <array>
#include <cstdint>

#include "video/frame_buffer.h"

namespace tandra {

constexpr int PatternWidth = 2048;
constexpr int PatternHeight = 256;

// Colour number c (0-3) shown as R = G = B = 85 * (3 - c).
constexpr uint32_t GreyOf(int colour) { return static_cast<uint32_t>(3 - colour) * 0x555555u; }

// Colour number of pixel k (0 = leftmost) of the row lo, hi: the most significant bit is the
// leftmost pixel, the low plane gives bit 0 of the colour and the high plane bit 1.
constexpr int ColourNumber(int lo, int hi, int k) { return ((lo >> (7 - k)) & 1) + 2 * ((hi >> (7 - k)) & 1); }

// What the pattern and mask surfaces hold at (8 * lo + k, hi). The mask is white where the
// pixel is opaque, so that OR then AND with the pattern leaves colour 0 transparent.
constexpr uint32_t PatternPixel(int lo, int hi, int k) { return GreyOf(ColourNumber(lo, hi, k)); }
constexpr uint32_t MaskPixel(int lo, int hi, int k) { return ColourNumber(lo, hi, k) != 0 ? 0xFFFFFFu : 0u; }

// v with its eight bits in reverse order (bit i becomes bit 7 - i).
constexpr int ReverseBits(int v) {
  int reversed = 0;
  for (int bit = 0; bit < 8; ++bit) reversed |= ((v >> bit) & 1) << (7 - bit);
  return reversed;
}

// Bit reversal, for horizontal sprite flips. All zero until InitFlipTable has run.
extern std::array<int16_t, 256> FlipTable;
void InitFlipTable();

struct PatternSurfaces {
  PatternSurfaces();  // both surfaces 2048 x 256, black until BuildPatternBitmaps
  Surface PatternDC;
  Surface MaskDC;
};
void BuildPatternBitmaps(PatternSurfaces& surfaces);

}  // namespace tandra
