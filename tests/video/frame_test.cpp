#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "frame_fixture.h"
#include "reference_frame.h"

namespace tandra::testing {
namespace {

class WholeFrame : public FrameTest {
 protected:
  // Random video memory and sprite table; Y bytes kept mostly near the screen so that many
  // sprites show and overlap.
  void FillScene(uint32_t seed, int lcdc) {
    std::mt19937 random(seed);
    for (int32_t a = 0x8000; a < 0xA000; ++a) Write(a, static_cast<int32_t>(random() % 256));
    for (int entry = 0; entry < 40; ++entry) {
      WriteSprite(entry, static_cast<int>(random() % 176), static_cast<int>(random() % 176),
                  static_cast<int>(random() % 256), static_cast<int>(random() % 256));
    }
    Write(AddrLCDC, lcdc);
    Write(AddrSCX, static_cast<int32_t>(random() % 256));
    Write(AddrSCY, static_cast<int32_t>(random() % 256));
  }
};

TEST_F(WholeFrame, MatchesPerPixelModel) {
  const struct {
    uint32_t Seed;
    int Lcdc;
  } cases[] = {{1, 0x91}, {2, 0x95}, {3, 0x81}, {4, 0x8F}, {5, 0x9D}, {6, 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "seed " << c.Seed << " LCDC " << c.Lcdc);
    FillScene(c.Seed, c.Lcdc);
    const FrameBuffer& frame = Render();
    int wrong = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        const uint32_t expected = ReferenceFramePixel(M, x, y);
        if (frame.Pixel(x, y) != expected && ++wrong <= 10) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << frame.Pixel(x, y) << ", expected "
                        << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Composing reads the machine only, and the same memory gives the same frame every time.
TEST_F(WholeFrame, ComposesTheSameFrameAndLeavesTheMachineAlone) {
  FillScene(7, 0x95);
  const auto ramBefore = M.Ram;
  const auto first = Render().Pixels;
  EXPECT_EQ(first.size(), size_t(160 * 144));
  EXPECT_TRUE(M.Ram == ramBefore);
  EXPECT_EQ(Render().Pixels, first);
}

// Memory holds bytes: a value outside 0..255 handed to the bus for video memory, the sprite
// table or the registers is kept as its low byte, so the frame is the one of the masked values,
// drawn without reading outside the tables.
TEST_F(WholeFrame, OutOfRangeBytesDrawAsTheirLowBytes) {
  FillScene(8, 0x95);
  const struct {
    int32_t Address;
    int32_t Value;
  } outOfRange[] = {{0x8000, 0x12345}, {0x8001, 0x12345}, {0x8FF0, -1},   {0x9800, 0x12345}, {0x9801, -3},
                    {0xFE00, 0x12345}, {0xFE01, 0x12345}, {0xFE02, -255}, {0xFE03, 0x7FFFFF60},
                    {AddrLCDC, 0x1F95}, {AddrSCX, 0x1FF}, {AddrSCY, -1}};
  for (const auto& o : outOfRange) Write(o.Address, o.Value);
  const auto frame = Render().Pixels;
  for (const auto& o : outOfRange) Write(o.Address, o.Value & 0xFF);
  EXPECT_EQ(frame, Render().Pixels);
  for (uint32_t p : frame) EXPECT_TRUE(p == White || p == LightGrey || p == DarkGrey || p == Black);
}

}  // namespace
}  // namespace tandra::testing
