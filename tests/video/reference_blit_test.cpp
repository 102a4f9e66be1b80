/*
 * Tests the plain block operations that other tests can use as a yardstick. Small pictures are
 * filled with known colours, combined through CombineBlock and read back pixel by pixel. The
 * expected result of a clipped copy is worked out backwards, from each destination pixel to its
 * source position, so it shares none of CombineBlock's cutting arithmetic.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "reference_blit.h"

namespace tandra::testing {
namespace {

TEST(Picture, StartsBlackAndFills) {
  Picture s(5, 3);
  EXPECT_EQ(s.Width, 5);
  EXPECT_EQ(s.Height, 3);
  ASSERT_EQ(s.Pixels.size(), 15u);
  for (uint32_t p : s.Pixels) EXPECT_EQ(p, 0u);
  s.Fill(0xE0E0E0);
  for (uint32_t p : s.Pixels) EXPECT_EQ(p, 0xE0E0E0u);
}

// Only the width is clamped to 0; the height stays 7, so 0 * 7 pixels are stored. CombineBlock
// then cuts the block to width 0 and returns before writing.
TEST(Picture, NegativeSizeGivesEmptyPicture) {
  Picture s(-4, 7);
  EXPECT_EQ(s.Width, 0);
  EXPECT_TRUE(s.Pixels.empty());
  Picture dst(4, 4);
  CombineBlock(dst, 0, 0, 4, 4, s, 0, 0, BlockOp::Copy);  // nothing to take from
  for (uint32_t p : dst.Pixels) EXPECT_EQ(p, 0u);
}

TEST(CombineBlock, OperationsPerChannel) {
  struct Case {
    BlockOp Op;
    uint32_t Destination;
    uint32_t Source;
    uint32_t Expected;
  };
  const Case cases[] = {
      {BlockOp::Copy, 0x123456, 0xAAAAAA, 0xAAAAAA},
      {BlockOp::Or, 0x555555, 0xAAAAAA, 0xFFFFFF},
      {BlockOp::Or, 0x123456, 0x000000, 0x123456},
      {BlockOp::Or, 0x0F00F0, 0x00F00F, 0x0FF0FF},
      {BlockOp::And, 0xFFFFFF, 0x555555, 0x555555},
      {BlockOp::And, 0x555555, 0xAAAAAA, 0x000000},
      {BlockOp::And, 0x123456, 0xFFFFFF, 0x123456},
  };
  for (const Case& c : cases) {
    Picture dst(3, 2), src(3, 2);
    dst.Fill(c.Destination);
    src.Fill(c.Source);
    CombineBlock(dst, 0, 0, 3, 2, src, 0, 0, c.Op);
    for (uint32_t p : dst.Pixels) EXPECT_EQ(p, c.Expected) << "op " << static_cast<int>(c.Op);
  }
}

// Every source pixel carries its own position, so a misplaced or unclipped pixel is visible.
TEST(CombineBlock, ClipsToBothPictures) {
  struct Case {
    int X, Y, W, H, Sx, Sy;
  };
  const Case cases[] = {
      {1, 1, 3, 2, 0, 0},          // wholly inside
      {-2, -1, 4, 3, 1, 1},        // starts above and left of the destination
      {4, 3, 5, 5, 0, 0},          // runs past the right and bottom edges
      {-8, 0, 8, 1, 0, 0},         // wholly left
      {6, 0, 8, 1, 0, 0},          // wholly right
      {0, 0, 8, 1, 6, 0},          // runs past the source's right edge
      {0, 0, 2, 2, -1, -1},        // starts before the source's origin
      {-2147483647, 0, 4, 1, 0, 0},  // far off, must not overflow
      {2147483640, 2147483640, 100, 100, 0, 0},
  };
  constexpr uint32_t Untouched = 0xE0E0E0;
  for (const Case& c : cases) {
    Picture src(8, 4);
    // Pixel (2, 1) holds 0x030002. The largest value is 0x080004, so no source pixel can be
    // mistaken for Untouched.
    for (int y = 0; y < src.Height; ++y)
      for (int x = 0; x < src.Width; ++x) src.Pixels[y * src.Width + x] = 0x010000u * (x + 1) + (y + 1);
    Picture dst(6, 5);
    dst.Fill(Untouched);
    CombineBlock(dst, c.X, c.Y, c.W, c.H, src, c.Sx, c.Sy, BlockOp::Copy);
    for (int y = 0; y < dst.Height; ++y) {
      for (int x = 0; x < dst.Width; ++x) {
        // For the block at (-2, -1) taken from (1, 1), destination pixel (0, 0) comes from source
        // pixel (3, 2). The sums are 64-bit because x - c.X passes the int range when X is
        // -2147483647.
        const int64_t fromX = int64_t{c.Sx} + x - c.X, fromY = int64_t{c.Sy} + y - c.Y;
        const bool inBlock = x - int64_t{c.X} >= 0 && x - int64_t{c.X} < c.W && y - int64_t{c.Y} >= 0 &&
                             y - int64_t{c.Y} < c.H;
        // Clipping must not shift the block: taken from (-1, -1) at size 2 x 2, it changes only
        // destination pixel (1, 1), which gets source pixel (0, 0).
        const bool inSource = fromX >= 0 && fromX < src.Width && fromY >= 0 && fromY < src.Height;
        const uint32_t expected = inBlock && inSource ? src.Pixel(int(fromX), int(fromY)) : Untouched;
        EXPECT_EQ(dst.Pixel(x, y), expected) << "block at " << c.X << "," << c.Y << " pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace tandra::testing
