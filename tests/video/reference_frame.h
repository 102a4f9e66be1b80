#pragma once
// A slow per-pixel model of the frame, written the other way round from the renderer: for each
// screen pixel it works out which map entry, tile row and bit lands there, and which sprite (if
// any) covers it. Comparing whole frames against it catches wrap, addressing and order faults.

#include <cstdint>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "video/tile_row_tables.h"

namespace tandra::testing {

inline int ColourAt(const Machine& m, int32_t rowAddress, int column) {
  const int bit = 7 - column;
  return ((ReadMem(m, rowAddress) >> bit) & 1) | (((ReadMem(m, rowAddress + 1) >> bit) & 1) << 1);
}

// The background is a 256x256 picture seen through a window at (SCX, SCY) that wraps round.
inline uint32_t ReferenceBackgroundPixel(const Machine& m, int x, int y) {
  const int lcdc = ReadMem(m, AddrLCDC);
  const int bx = (x + ReadMem(m, AddrSCX)) % 256;
  const int by = (y + ReadMem(m, AddrSCY)) % 256;
  const int32_t map = (lcdc & 0x08) ? 0x9C00 : 0x9800;
  const int tile = ReadMem(m, map + 32 * (by / 8) + bx / 8);
  const int32_t tileAddress = (lcdc & 0x10) ? 0x8000 + 16 * tile : 0x9000 + 16 * static_cast<int8_t>(tile);
  return GreyOf(ColourAt(m, tileAddress + 2 * (by % 8), bx % 8));
}

// The first entry (from 0 up) with an opaque pixel here wins; otherwise the background shows.
inline uint32_t ReferenceFramePixel(const Machine& m, int x, int y) {
  const int height = (ReadMem(m, AddrLCDC) & 0x04) ? 16 : 8;
  for (int entry = 0; entry < 40; ++entry) {
    const int32_t e = 0xFE00 + 4 * entry;
    const int top = ReadMem(m, e) - 16;
    const int left = ReadMem(m, e + 1) - 8;
    if (top <= -7 || top >= 144) continue;
    if (x < left || x >= left + 8 || y < top || y >= top + height) continue;
    const int attributes = ReadMem(m, e + 3);
    const int row = (attributes & 0x40) ? height - 1 - (y - top) : y - top;
    const int column = (attributes & 0x20) ? 7 - (x - left) : x - left;
    const int colour = ColourAt(m, 0x8000 + 16 * ReadMem(m, e + 2) + 2 * row, column);
    if (colour != 0) return GreyOf(colour);
  }
  return ReferenceBackgroundPixel(m, x, y);
}

}  // namespace tandra::testing
