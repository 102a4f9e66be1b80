#pragma once
// A tile row is two bytes, a low bit plane lo and a high bit plane hi. Its eight pixels in grey
// (the pattern row) and its opacity (the mask row) follow from two one-line rules, and the
// renderer makes both rows from two small tables built from those rules.

#include <array>
#include <cstdint>
#include <cstring>

namespace tandra {

// Colour number c (0-3) shown as R = G = B = 85 * (3 - c).
constexpr uint32_t GreyOf(int colour) { return static_cast<uint32_t>(3 - colour) * 0x555555u; }

// Colour number of pixel k (0 = leftmost) of the row lo, hi: the most significant bit is the
// leftmost pixel, the low plane gives bit 0 of the colour and the high plane bit 1.
constexpr int ColourNumber(int lo, int hi, int k) { return ((lo >> (7 - k)) & 1) + 2 * ((hi >> (7 - k)) & 1); }

// Pixel k of the pattern row and of the mask row of (lo, hi). The mask is white where the pixel
// is opaque, so that OR with the mask then AND with the pattern leaves colour 0 transparent.
constexpr uint32_t PatternPixel(int lo, int hi, int k) { return GreyOf(ColourNumber(lo, hi, k)); }
constexpr uint32_t MaskPixel(int lo, int hi, int k) { return ColourNumber(lo, hi, k) != 0 ? 0xFFFFFFu : 0u; }

// The rows from two small tables that stay in the first-level cache. LowPlaneRow[lo] is the
// row of (lo, 0); a set bit of the high plane makes its pixel 0xAAAAAA darker, which is what
// HighPlaneShade[hi] holds, so the pattern row of (lo, hi) is LowPlaneRow[lo] - HighPlaneShade[hi]
// pixel by pixel. The mask row is white where a bit of lo | hi is set, where the shade of lo | hi
// is 0xAAAAAA: it is HighPlaneShade[lo | hi] OR'd with itself shifted right by one.
using TileRowPart = std::array<std::array<uint32_t, 8>, 256>;
// Aligned to a row, so no row straddles two cache lines.
alignas(32) inline constexpr TileRowPart LowPlaneRow = [] {
  TileRowPart table{};
  for (int lo = 0; lo < 256; ++lo) {
    for (int k = 0; k < 8; ++k) table[lo][k] = PatternPixel(lo, 0, k);
  }
  return table;
}();
alignas(32) inline constexpr TileRowPart HighPlaneShade = [] {
  TileRowPart table{};
  for (int hi = 0; hi < 256; ++hi) {
    for (int k = 0; k < 8; ++k) table[hi][k] = PatternPixel(0, 0, k) - PatternPixel(0, hi, k);
  }
  return table;
}();

// The pattern and mask rows of (lo, hi) as the renderer makes them from the two small tables.
// Through local copies of the table rows, so the compiler need not fear that out overlaps the
// tables and can work on several pixels at once.
inline void PatternRowOfParts(int lo, int hi, uint32_t* out) {
  uint32_t low[8], shade[8];
  std::memcpy(low, LowPlaneRow[lo].data(), sizeof low);
  std::memcpy(shade, HighPlaneShade[hi].data(), sizeof shade);
  for (int k = 0; k < 8; ++k) out[k] = low[k] - shade[k];
}
inline void MaskRowOfParts(int lo, int hi, uint32_t* out) {
  uint32_t shade[8];
  std::memcpy(shade, HighPlaneShade[lo | hi].data(), sizeof shade);
  for (int k = 0; k < 8; ++k) out[k] = shade[k] | shade[k] >> 1;
}

}  // namespace tandra
