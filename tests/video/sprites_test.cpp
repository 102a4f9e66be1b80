#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "frame_fixture.h"

namespace tandra::testing {
namespace {

constexpr int LcdcSprites8x8 = 0x91;
constexpr int LcdcSprites8x16 = 0x95;
constexpr int SpriteTile = 3;  // odd, so 8x16 mode shows it keeps bit 0 (tiles 3 and 4)

// Sixteen different, left-right asymmetric rows, most with some transparent pixels: the rows
// of tiles 3 and 4.
constexpr std::array<TileRow, 16> SpriteRows = {{
    {0xF0, 0x01}, {0xE1, 0x02}, {0xC3, 0x04}, {0x87, 0x08}, {0x0F, 0x10}, {0x1E, 0x20}, {0x3C, 0x40}, {0x78, 0x80},
    {0x80, 0x7F}, {0x40, 0x3F}, {0x20, 0x1F}, {0x10, 0x0F}, {0x08, 0x07}, {0x04, 0x03}, {0x02, 0x01}, {0x01, 0x00},
}};

// A dark grey background (tile 0 everywhere) under sprites drawn from tiles 3 and 4.
class Sprites : public FrameTest {
 protected:
  Sprites() {
    Write(AddrSCX, 0);
    Write(AddrSCY, 0);
    FillMap(0x9800, 0);
    WriteUniformTile(0x8000, {0x00, 0xFF});
    for (int i = 0; i < 16; ++i) WriteRow(0x8000 + 16 * SpriteTile + 2 * i, SpriteRows[i]);
    HideAllSprites();
  }

  // The expected frame for one sprite with the given Y and X bytes, checked on every pixel:
  // stored row i lands on line Y - 16 + j, where j runs over the rows in drawing order.
  void ExpectSingleSprite(const FrameBuffer& frame, int yByte, int xByte, int height, int attributes, bool drawn) {
    const int top = yByte - 16, left = xByte - 8;
    int wrong = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        uint32_t expected = DarkGrey;
        const int j = y - top, k = x - left;
        if (drawn && j >= 0 && j < height && k >= 0 && k < 8) {
          const TileRow row = SpriteRows[(attributes & 0x40) ? height - 1 - j : j];
          const int column = (attributes & 0x20) ? 7 - k : k;
          if ((((row.Lo | row.Hi) >> (7 - column)) & 1) != 0) expected = RowPixel(row, column);
        }
        if (frame.Pixel(x, y) != expected && ++wrong <= 10) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << frame.Pixel(x, y) << ", expected "
                        << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

// Visibility is decided on Y alone (top line Y - 16 above -7 and below 144); X is never
// tested, blocks off the screen are clipped.
TEST_F(Sprites, PlacementAndYBounds) {
  struct Case {
    int Lcdc, Y, X;
    bool Drawn;
  };
  const Case cases[] = {
      {LcdcSprites8x8, 9, 40, false},    // top line -7: its last row would be on line 0
      {LcdcSprites8x8, 10, 40, true},    // top line -6: six rows clipped
      {LcdcSprites8x16, 8, 40, false},   // rows 8-15 would be on lines 0-7
      {LcdcSprites8x16, 9, 40, false},
      {LcdcSprites8x16, 10, 40, true},
      {LcdcSprites8x8, 16, 40, true},
      {LcdcSprites8x8, 159, 40, true},   // only its first row, on line 143
      {LcdcSprites8x16, 159, 40, true},
      {LcdcSprites8x8, 160, 40, false},
      {LcdcSprites8x8, 0, 40, false},
      {LcdcSprites8x8, 255, 40, false},
      {LcdcSprites8x8, 50, 0, true},     // processed, but wholly left of the screen
      {LcdcSprites8x8, 50, 1, true},     // only its last column, on column 0
      {LcdcSprites8x8, 50, 8, true},     // starts at column 0
      {LcdcSprites8x8, 50, 167, true},   // only its first column, on column 159
      {LcdcSprites8x8, 50, 168, true},   // wholly right of the screen
      {LcdcSprites8x16, 10, 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "LCDC " << c.Lcdc << " Y " << c.Y << " X " << c.X);
    Write(AddrLCDC, c.Lcdc);
    WriteSprite(7, c.Y, c.X, SpriteTile, 0x00);
    ExpectSingleSprite(Render(), c.Y, c.X, (c.Lcdc & 0x04) ? 16 : 8, 0x00, c.Drawn);
  }
}

TEST_F(Sprites, FlipsIn8x8And8x16) {
  for (int lcdc : {LcdcSprites8x8, LcdcSprites8x16}) {
    for (int attributes : {0x00, 0x20, 0x40, 0x60}) {
      SCOPED_TRACE(::testing::Message() << "LCDC " << lcdc << " attributes " << attributes);
      Write(AddrLCDC, lcdc);
      WriteSprite(0, 60, 70, SpriteTile, attributes);
      const FrameBuffer& frame = Render();
      const int height = (lcdc & 0x04) ? 16 : 8;
      ExpectSingleSprite(frame, 60, 70, height, attributes, true);
      if (height == 16 && (attributes & 0x40)) {
        // The top line is the last stored row, row 7 of tile n + 1: 0x01, 0x00, a single
        // light grey pixel at the right end, or at the left end when mirrored.
        const int lit = (attributes & 0x20) ? 0 : 7;
        for (int k = 0; k < 8; ++k) EXPECT_EQ(frame.Pixel(62 + k, 44), k == lit ? LightGrey : DarkGrey) << k;
      }
    }
  }
}

// Colour 0 shows the background; colours 1-3 give the fixed greys whatever the palettes say,
// and the behind-background and palette attribute bits change nothing.
TEST_F(Sprites, ColourZeroIsTransparentAndPalettesAreIgnored) {
  Write(AddrLCDC, LcdcSprites8x8);
  Write(0xFF47, 0x1B);  // BGP, reversed shades
  Write(0xFF48, 0x00);  // OBP0, all white
  Write(0xFF49, 0xFF);  // OBP1, all black
  WriteUniformTile(0x8000 + 16 * 9, {0x0F, 0x33});
  WriteSprite(0, 30, 30, 9, 0x90);
  const FrameBuffer& frame = Render();
  const std::array<uint32_t, 8> expected = {DarkGrey, DarkGrey, DarkGrey, DarkGrey, LightGrey, LightGrey, Black, Black};
  for (int y = 14; y < 22; ++y)
    for (int k = 0; k < 8; ++k) EXPECT_EQ(frame.Pixel(22 + k, y), expected[k]) << k << "," << y;
}

// Entries are drawn from 39 down to 0, so the lower entry covers the higher one, and the
// higher one still shows through the lower one's colour-0 pixels.
TEST_F(Sprites, LowerEntryOnTop) {
  Write(AddrLCDC, LcdcSprites8x8);
  WriteUniformTile(0x8000 + 16 * 10, {0xF0, 0x00});  // left half light grey, right half clear
  WriteUniformTile(0x8000 + 16 * 11, {0xFF, 0xFF});  // black
  struct Case {
    int Entry0Tile, Entry5Tile;
    std::array<uint32_t, 8> Expected;
  };
  const Case cases[] = {
      {10, 11, {LightGrey, LightGrey, LightGrey, LightGrey, Black, Black, Black, Black}},
      {11, 10, {Black, Black, Black, Black, Black, Black, Black, Black}},
  };
  for (const Case& c : cases) {
    WriteSprite(0, 80, 90, c.Entry0Tile, 0);
    WriteSprite(5, 80, 90, c.Entry5Tile, 0);
    const FrameBuffer& frame = Render();
    for (int y = 64; y < 72; ++y)
      for (int k = 0; k < 8; ++k) EXPECT_EQ(frame.Pixel(82 + k, y), c.Expected[k]) << c.Entry0Tile << " " << k;
  }
}

}  // namespace
}  // namespace tandra::testing
