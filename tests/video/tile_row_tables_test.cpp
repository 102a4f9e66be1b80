#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "frame_fixture.h"
#include "video/tile_row_tables.h"

namespace tandra::testing {
namespace {

constexpr uint32_t W = White, L = LightGrey, D = DarkGrey, K = Black;

TEST(PatternBitmaps, GreysOfTheFourColourNumbers) {
  EXPECT_EQ(GreyOf(0), White);
  EXPECT_EQ(GreyOf(1), LightGrey);
  EXPECT_EQ(GreyOf(2), DarkGrey);
  EXPECT_EQ(GreyOf(3), Black);
}

TEST(PatternBitmaps, KnownRows) {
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
  const PatternSurfaces& surfaces = BuiltPatterns();
  for (const Case& c : cases) {
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(surfaces.PatternDC.Pixel(8 * c.Lo + k, c.Hi), c.Pattern[k]) << c.Lo << "," << c.Hi << " pixel " << k;
      EXPECT_EQ(surfaces.MaskDC.Pixel(8 * c.Lo + k, c.Hi), c.Mask[k]) << c.Lo << "," << c.Hi << " pixel " << k;
      EXPECT_EQ(PatternPixel(c.Lo, c.Hi, k), c.Pattern[k]);
      EXPECT_EQ(MaskPixel(c.Lo, c.Hi, k), c.Mask[k]);
    }
  }
}

// Every one of the 2 x 524,288 pixels, against the rule and against the other description of
// the mask: white exactly where the bit of (lo OR hi) is set.
TEST(PatternBitmaps, WholeSurfacesFollowTheRule) {
  const PatternSurfaces& surfaces = BuiltPatterns();
  ASSERT_EQ(surfaces.PatternDC.Width, 2048);
  ASSERT_EQ(surfaces.PatternDC.Height, 256);
  ASSERT_EQ(surfaces.MaskDC.Width, 2048);
  ASSERT_EQ(surfaces.MaskDC.Height, 256);
  int wrong = 0;
  for (int hi = 0; hi < 256; ++hi) {
    for (int lo = 0; lo < 256; ++lo) {
      for (int k = 0; k < 8; ++k) {
        const uint32_t pattern = surfaces.PatternDC.Pixel(8 * lo + k, hi);
        const uint32_t mask = surfaces.MaskDC.Pixel(8 * lo + k, hi);
        const bool opaque = ((lo | hi) >> (7 - k)) & 1;
        if (pattern != PatternPixel(lo, hi, k) || mask != MaskPixel(lo, hi, k) || mask != (opaque ? W : K)) {
          if (++wrong <= 10) ADD_FAILURE() << "row " << lo << "," << hi << " pixel " << k;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(FlipTable, KnownEntries) {
  InitFlipTable();
  const std::array<std::array<int, 2>, 8> cases = {{
      {0x01, 0x80}, {0x03, 0xC0}, {0xC0, 0x03}, {0xF0, 0x0F}, {0x00, 0x00}, {0xFF, 0xFF}, {0xD0, 0x0B}, {0x2C, 0x34},
  }};
  for (const auto& [value, reversed] : cases) EXPECT_EQ(FlipTable[value], reversed) << value;
}

TEST(FlipTable, WholeTableReversesBits) {
  InitFlipTable();
  for (int v = 0; v < 256; ++v) {
    const int flipped = FlipTable[v];
    ASSERT_TRUE(flipped >= 0 && flipped < 256) << v;
    EXPECT_EQ(flipped, ReverseBits(v)) << v;
    EXPECT_EQ(FlipTable[flipped], v) << "not its own inverse at " << v;
    for (int bit = 0; bit < 8; ++bit) {
      EXPECT_EQ((v >> bit) & 1, (flipped >> (7 - bit)) & 1) << v << " bit " << bit;
    }
  }
}

}  // namespace
}  // namespace tandra::testing
