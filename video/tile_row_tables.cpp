/*
 * Precomputes the pattern and mask pixels of each row (lo, hi) at matching offsets in two tables.
 */
#include "video/tile_row_tables.h"

namespace tandra {

void BuildTileRowTables(TileRowTables& tables) {
  for (int hi = 0; hi < TileRowTableHeight; ++hi) {
    // Written through raw pointers with no resizing, so both tables must already have their full
    // size.
    uint32_t* pattern = tables.Pattern.data() + hi * TileRowTableWidth;
    uint32_t* mask = tables.Mask.data() + hi * TileRowTableWidth;
    for (int lo = 0; lo < 256; ++lo) {
      for (int k = 0; k < 8; ++k) {
        // For lo = 3, pixels 0 to 7 land at 24 to 31 of line hi.
        pattern[8 * lo + k] = PatternPixel(lo, hi, k);
        mask[8 * lo + k] = MaskPixel(lo, hi, k);
      }
    }
  }
}

}  // namespace tandra
