#pragma once
// Every possible tile row drawn once: the 8x1 block at (8 * lo, hi) of the pattern surface is the
// row with low-plane byte lo and high-plane byte hi in grey, and of the mask surface its opacity.

#include <array>
#include <cstdint>

#include "video/surface.h"

namespace tandra {

constexpr int PatternWidth = 2048;
constexpr int PatternHeight = 256;

// Colour number c (0-3) shown as R = G = B = 85 * (3 - c).
constexpr uint32_t GreyOf(int colour) { return static_cast<uint32_t>(3 - colour) * 0x555555u; }

// Bit reversal, for horizontal sprite flips.
extern std::array<int16_t, 256> FlipTable;
void InitFlipTable();

struct PatternSurfaces {
  PatternSurfaces();
  Surface PatternDC;
  Surface MaskDC;
};
void BuildPatternBitmaps(PatternSurfaces& surfaces);

}  // namespace tandra
