#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "frame_fixture.h"
#include "reference_frame.h"

namespace tandra::testing {
namespace {

class Background : public FrameTest {
 protected:
  Background() { HideAllSprites(); }

  // Random map and tile data, so that every tile and row that lands on the screen differs.
  void FillVideoMemoryRandomly(uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t a = 0x8000; a < 0xA000; ++a) Write(a, static_cast<int32_t>(random() % 256));
  }

  void ExpectFrameMatchesReference(const FrameBuffer& frame) {
    int wrong = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        if (frame.Pixel(x, y) != ReferenceFramePixel(M, x, y) && ++wrong <= 10) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << frame.Pixel(x, y) << ", expected "
                        << ReferenceFramePixel(M, x, y);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

// Whole frames at scrolls that exercise both wraps, with both maps and both tile-data modes.
// LCDC bit 0 is clear in some rows: the background is drawn regardless.
TEST_F(Background, WholeFrameAtManyScrolls) {
  struct Case {
    int Scx, Scy, Lcdc;
  };
  const Case cases[] = {
      {0x00, 0x00, 0x91}, {0xF8, 0x00, 0x91}, {0x00, 0xFF, 0x91}, {0xFF, 0xFF, 0x81}, {0x03, 0x05, 0x99},
      {0xF9, 0xF1, 0x89}, {0x8D, 0x6A, 0x98}, {0x60, 0x90, 0x80}, {0x07, 0x07, 0x90}, {0x08, 0x08, 0x88},
  };
  FillVideoMemoryRandomly(20261215);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SCX " << c.Scx << " SCY " << c.Scy << " LCDC " << c.Lcdc);
    Write(AddrSCX, c.Scx);
    Write(AddrSCY, c.Scy);
    Write(AddrLCDC, c.Lcdc);
    ExpectFrameMatchesReference(Render());
  }
}

// At SCX 0xF8 the first column is map column 31; the next one comes from column 0 of the same
// map row, not from the row below.
TEST_F(Background, ColumnWrapStaysInTheMapRow) {
  Write(AddrLCDC, 0x91);
  Write(AddrSCX, 0xF8);
  Write(AddrSCY, 0x00);
  WriteUniformTile(0x8000 + 16 * 1, {0xFF, 0xFF});  // black
  WriteUniformTile(0x8000 + 16 * 2, {0xFF, 0x00});  // light grey
  WriteUniformTile(0x8000 + 16 * 3, {0x00, 0xFF});  // dark grey
  Write(0x9800 + 31, 1);
  Write(0x9800 + 0, 2);
  Write(0x9800 + 32, 3);
  const FrameBuffer& frame = Render();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(frame.Pixel(x, y), Black) << x << "," << y;
    for (int x = 8; x < 16; ++x) EXPECT_EQ(frame.Pixel(x, y), LightGrey) << x << "," << y;
  }
}

// At SCY 0xFF the first row drawn is map row 31, seven lines above the screen, so only its
// last line shows; the next row is map row 0.
TEST_F(Background, RowWrapFromLastMapRowToFirst) {
  Write(AddrLCDC, 0x91);
  Write(AddrSCX, 0x00);
  Write(AddrSCY, 0xFF);
  const TileRow rows[8] = {{0x80, 0x00}, {0x40, 0x00}, {0x20, 0x00}, {0x10, 0x00},
                           {0x08, 0x00}, {0x04, 0x00}, {0x02, 0x00}, {0x01, 0x01}};
  for (int r = 0; r < 8; ++r) WriteRow(0x8000 + 16 * 1 + 2 * r, rows[r]);
  WriteUniformTile(0x8000 + 16 * 2, {0x00, 0xFF});
  Write(0x9800 + 32 * 31, 1);
  Write(0x9800 + 0, 2);
  const FrameBuffer& frame = Render();
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(frame.Pixel(x, 0), RowPixel(rows[7], x)) << x;
    for (int y = 1; y < 9; ++y) EXPECT_EQ(frame.Pixel(x, y), DarkGrey) << x << "," << y;
  }
}

// Where the rows of a tile number are read from, in either tile-data mode.
TEST_F(Background, TileDataAddressing) {
  struct Case {
    int Lcdc;
    int Tile;
    int32_t RowsAt;
  };
  const Case cases[] = {
      {0x81, 0x00, 0x9000}, {0x81, 0x7F, 0x97F0}, {0x81, 0x80, 0x8800}, {0x81, 0xFF, 0x8FF0},
      {0x91, 0xFF, 0x8FF0}, {0x91, 0x00, 0x8000}, {0x91, 0x80, 0x8800}, {0x89, 0x01, 0x9010},
  };
  const TileRow rows[8] = {{0x0F, 0x33}, {0xF0, 0x0F}, {0x81, 0x42}, {0x18, 0x24},
                           {0xAA, 0x55}, {0x01, 0x80}, {0xC3, 0x3C}, {0x7E, 0xE7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "LCDC " << c.Lcdc << " tile " << c.Tile);
    for (int32_t a = 0x8000; a < 0x9800; ++a) Write(a, 0);  // every other tile white
    for (int r = 0; r < 8; ++r) WriteRow(c.RowsAt + 2 * r, rows[r]);
    FillMap(0x9800, c.Tile);  // whichever map LCDC selects
    FillMap(0x9C00, c.Tile);
    Write(AddrLCDC, c.Lcdc);
    const FrameBuffer& frame = Render();
    for (int ty = 0; ty < 18; ty += 17) {
      for (int tx = 0; tx < 20; tx += 19) {
        for (int r = 0; r < 8; ++r)
          for (int k = 0; k < 8; ++k)
            EXPECT_EQ(frame.Pixel(8 * tx + k, 8 * ty + r), RowPixel(rows[r], k)) << "tile row " << r << " pixel " << k;
      }
    }
  }
}

}  // namespace
}  // namespace tandra::testing
