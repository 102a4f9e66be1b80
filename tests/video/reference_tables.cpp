#include "reference_tables.h"

#include "video/tile_row_tables.h"

namespace tandra::testing {
namespace {

// A plain function, not a lambda: a lambda is constexpr, and the compiler would try to build the
// 4 MiB at compile time before giving up.
const TileRowTables* BuildTables() {
  auto* built = new TileRowTables;
  for (int hi = 0; hi < TileRowTableHeight; ++hi) {
    uint32_t* pattern = built->Pattern.data() + hi * TileRowTableWidth;
    uint32_t* mask = built->Mask.data() + hi * TileRowTableWidth;
    for (int lo = 0; lo < 256; ++lo) {
      for (int k = 0; k < 8; ++k) {
        pattern[8 * lo + k] = PatternPixel(lo, hi, k);
        mask[8 * lo + k] = MaskPixel(lo, hi, k);
      }
    }
  }
  return built;
}

}  // namespace

const TileRowTables& BuiltTables() {
  static const TileRowTables* tables = BuildTables();
  return *tables;
}

}  // namespace tandra::testing
