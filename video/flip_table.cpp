/*
 * Defines FlipTable, which holds only zeros until InitFlipTable has filled it.
 */
#include "video/tile_row_tables.h"

namespace tandra {

std::array<int16_t, 256> FlipTable{};

void InitFlipTable() {
  for (int v = 0; v < 256; ++v) FlipTable[v] = static_cast<int16_t>(ReverseBits(v));
}

}  // namespace tandra
