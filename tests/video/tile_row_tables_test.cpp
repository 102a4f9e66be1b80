#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <tuple>

#include "frame_fixture.h"
#include "reference_blit.h"
#include "reference_tables.h"
#include "video/tile_row_tables.h"

namespace tandra::testing {
namespace {

constexpr uint32_t W = White, L = LightGrey, D = DarkGrey, K = Black;

// Pixel (x, y) of a table laid out as 2048 x 256, line by line.
uint32_t TablePixel(const TileRowTable& table, int x, int y) { return table[static_cast<size_t>(y) * 2048 + x]; }

static_assert(TileRowTableWidth == 2048 && TileRowTableHeight == 256);
static_assert(std::tuple_size_v<TileRowTable> == 2048 * 256);

TEST(TileRowTables, GreysOfTheFourColourNumbers) {
  EXPECT_EQ(GreyOf(0), White);
  EXPECT_EQ(GreyOf(1), LightGrey);
  EXPECT_EQ(GreyOf(2), DarkGrey);
  EXPECT_EQ(GreyOf(3), Black);
}

TEST(TileRowTables, KnownRows) {
  struct Case {
    int Lo, Hi;
    std::array<uint32_t, 8> Pattern;
    std::array<uint32_t, 8> Mask;
  };
  const Case cases[] = {
      {0x00, 0x00, {W, W, W, W, W, W, W, W}, {K, K, K, K, K, K, K, K}},
      {0xFF, 0xFF, {K, K, K, K, K, K, K, K}, {W, W, W, W, W, W, W, W}},
      {0x80, 0x00, {L, W, W, W, W, W, W, W}, {W, K, K, K, K, K, K, K}},
      {0x00, 0x01, {W, W, W, W, W, W, W, D}, {K, K, K, K, K, K, K, W}},
      {0x0F, 0x33, {W, W, D, D, L, L, K, K}, {K, K, W, W, W, W, W, W}},
      {0xFF, 0x00, {L, L, L, L, L, L, L, L}, {W, W, W, W, W, W, W, W}},
      {0x00, 0xFF, {D, D, D, D, D, D, D, D}, {W, W, W, W, W, W, W, W}},
  };
  const TileRowTables& tables = BuiltTables();
  for (const Case& c : cases) {
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(TablePixel(tables.Pattern, 8 * c.Lo + k, c.Hi), c.Pattern[k]) << c.Lo << "," << c.Hi << " pixel " << k;
      EXPECT_EQ(TablePixel(tables.Mask, 8 * c.Lo + k, c.Hi), c.Mask[k]) << c.Lo << "," << c.Hi << " pixel " << k;
      EXPECT_EQ(PatternPixel(c.Lo, c.Hi, k), c.Pattern[k]);
      EXPECT_EQ(MaskPixel(c.Lo, c.Hi, k), c.Mask[k]);
    }
  }
}

// Every one of the 2 x 524,288 pixels, against the rule, against the other description of the
// mask (white exactly where the bit of (lo OR hi) is set) and against the two small tables the
// renderer makes its rows from.
TEST(TileRowTables, WholeTablesFollowTheRule) {
  const TileRowTables& tables = BuiltTables();
  int wrong = 0;
  for (int hi = 0; hi < 256; ++hi) {
    for (int lo = 0; lo < 256; ++lo) {
      uint32_t patternOfParts[8], maskOfParts[8];
      PatternRowOfParts(lo, hi, patternOfParts);
      MaskRowOfParts(lo, hi, maskOfParts);
      for (int k = 0; k < 8; ++k) {
        const uint32_t pattern = TablePixel(tables.Pattern, 8 * lo + k, hi);
        const uint32_t mask = TablePixel(tables.Mask, 8 * lo + k, hi);
        const bool opaque = ((lo | hi) >> (7 - k)) & 1;
        if (pattern != PatternPixel(lo, hi, k) || mask != MaskPixel(lo, hi, k) || mask != (opaque ? W : K) ||
            pattern != patternOfParts[k] || mask != maskOfParts[k]) {
          if (++wrong <= 10) ADD_FAILURE() << "row " << lo << "," << hi << " pixel " << k;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// What the tables are for: OR of a row's mask block then AND of its pattern block, onto any
// line, gives the row's greys where it is opaque and leaves the line alone where it is colour 0.
TEST(TileRowTables, MaskThenPatternLeavesColourZeroTransparent) {
  const Picture pattern = PictureOf(BuiltTables().Pattern);
  const Picture mask = PictureOf(BuiltTables().Mask);
  Picture line(8, 1);
  int wrong = 0;
  for (uint32_t under : {White, LightGrey, DarkGrey, Black, 0x123456u}) {
    for (int hi = 0; hi < 256; ++hi) {
      for (int lo = 0; lo < 256; ++lo) {
        line.Fill(under);
        CombineBlock(line, 0, 0, 8, 1, mask, 8 * lo, hi, BlockOp::Or);
        CombineBlock(line, 0, 0, 8, 1, pattern, 8 * lo, hi, BlockOp::And);
        for (int k = 0; k < 8; ++k) {
          const int colour = ((lo >> (7 - k)) & 1) | (((hi >> (7 - k)) & 1) << 1);
          const uint32_t expected = colour == 0 ? under : GreyOf(colour);
          if (line.Pixel(k, 0) != expected && ++wrong <= 10) {
            ADD_FAILURE() << "row " << lo << "," << hi << " pixel " << k << " over " << std::hex << under;
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tandra::testing
