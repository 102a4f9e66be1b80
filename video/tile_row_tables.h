#pragma once
// Every possible tile row drawn once: the 8x1 block at (8 * lo, hi) of the pattern table is the
// row with low-plane byte lo and high-plane byte hi in grey, and of the mask table its opacity.

#include <array>
#include <cstdint>

namespace tandra {

constexpr int TileRowTableWidth = 2048;  // 256 low-plane bytes, 8 pixels each
constexpr int TileRowTableHeight = 256;  // one line per high-plane byte

// Pixels 0xRRGGBB in 32-bit words, line by line.
using TileRowTable = std::array<uint32_t, TileRowTableWidth * TileRowTableHeight>;

// 2 MiB each, so they are created on the heap (std::make_unique), never on the stack.
struct TileRowTables {
  TileRowTable Pattern{};  // black until BuildTileRowTables
  TileRowTable Mask{};
};

// Colour number c (0-3) shown as R = G = B = 85 * (3 - c).
constexpr uint32_t GreyOf(int colour) { return static_cast<uint32_t>(3 - colour) * 0x555555u; }

// Colour number of pixel k (0 = leftmost) of the row lo, hi: the most significant bit is the
// leftmost pixel, the low plane gives bit 0 of the colour and the high plane bit 1.
constexpr int ColourNumber(int lo, int hi, int k) { return ((lo >> (7 - k)) & 1) + 2 * ((hi >> (7 - k)) & 1); }

// What the pattern and mask tables hold at (8 * lo + k, hi). The mask is white where the pixel
// is opaque, so that OR with the mask then AND with the pattern leaves colour 0 transparent.
constexpr uint32_t PatternPixel(int lo, int hi, int k) { return GreyOf(ColourNumber(lo, hi, k)); }
constexpr uint32_t MaskPixel(int lo, int hi, int k) { return ColourNumber(lo, hi, k) != 0 ? 0xFFFFFFu : 0u; }

void BuildTileRowTables(TileRowTables& tables);

}  // namespace tandra
