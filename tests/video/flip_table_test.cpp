/*
 * Checks that FlipTable gives each byte with its bits in reverse order, first on listed pairs,
 * then at all 256 indexes against ReverseBits and bit by bit.
 */
#include <gtest/gtest.h>

#include <array>

#include "video/flip_table.h"

namespace tandra::testing {
namespace {

// The renderer may look entries up before anything else has run.
static_assert(FlipTable[0x01] == 0x80 && FlipTable[0xD0] == 0x0B);

TEST(FlipTable, KnownEntries) {
  const std::array<std::array<int, 2>, 8> cases = {{
      {0x01, 0x80}, {0x03, 0xC0}, {0xC0, 0x03}, {0xF0, 0x0F}, {0x00, 0x00}, {0xFF, 0xFF}, {0xD0, 0x0B}, {0x2C, 0x34},
  }};
  for (const auto& [value, reversed] : cases) EXPECT_EQ(FlipTable[value], reversed) << value;
}

TEST(FlipTable, WholeTableReversesBits) {
  for (int v = 0; v < 256; ++v) {
    const int flipped = FlipTable[v];
    // flipped indexes the table again below, so a value out of range has to end the test here.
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
