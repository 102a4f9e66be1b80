#pragma once
// Every possible tile row drawn once, the slow and obvious way: the 8x1 block at (8 * lo, hi) of
// the pattern table is the row with low-plane byte lo and high-plane byte hi in grey, and of the
// mask table its opacity. The tests hold the rows the renderer makes from its two small tables to
// these blocks, and check with block operations (reference_blit.h) that a row's mask block OR'd
// onto a line and its pattern block AND'ed after leave colour 0 transparent.

#include <array>
#include <cstdint>

namespace tandra::testing {

constexpr int TileRowTableWidth = 2048;  // 256 low-plane bytes, 8 pixels each
constexpr int TileRowTableHeight = 256;  // one line per high-plane byte

// Pixels 0xRRGGBB in 32-bit words, line by line.
using TileRowTable = std::array<uint32_t, TileRowTableWidth * TileRowTableHeight>;

// 2 MiB each, so they live on the heap.
struct TileRowTables {
  TileRowTable Pattern{};
  TileRowTable Mask{};
};

// The tables filled pixel by pixel from PatternPixel and MaskPixel, built on first use.
const TileRowTables& BuiltTables();

}  // namespace tandra::testing
