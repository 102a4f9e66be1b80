#include "video/renderer.h"

#include <algorithm>

#include "video/flip_table.h"
#include "video/tile_row_tables.h"

namespace tandra {

namespace {

constexpr int32_t OamFirstEntry = 0xFE00;
constexpr int32_t OamLastEntry = 0xFE9C;
constexpr int32_t SpriteTileBase = 0x8000;
constexpr int TileSize = 8;

// Where the bus keeps the byte at an address in 0x8000-0xFFFF: ReadMem reads just that byte
// there, and every address the renderer reads (video memory, the sprite table, the LCD
// registers) lies there. Each is a byte, 0..255, so it indexes the 256-entry tables directly.
inline const uint8_t* RamAt(const Machine& m, int32_t address) { return m.Ram.data() + (address - 0x8000); }
inline int ByteAt(const Machine& m, int32_t address) { return *RamAt(m, address); }

// The pattern row of the tile row whose low-plane byte is bytes[0] and high-plane byte bytes[1].
inline void ComposeTileRow(const uint8_t* bytes, uint32_t* out) { PatternRowOfParts(bytes[0], bytes[1], out); }

// The part [First, Last) of a span of the given length starting at start that lies within
// 0..limit - 1; empty when none of it does.
struct Span {
  int First;
  int Last;
  bool Empty() const { return First >= Last; }
  bool Whole() const { return First == 0 && Last == TileSize; }
};
inline Span VisiblePart(int start, int length, int limit) {
  return {std::max(0, -start), std::min(length, limit - start)};
}

// v as the row moved right by offset pixels, or left for a negative offset; the pixels moved in
// are colour 0.
inline int ShiftedByte(int v, int offset) { return offset < 0 ? (v << -offset) & 0xFF : v >> offset; }

// The pattern row of the tile row at bytes, moved as ShiftedByte moves it.
inline void ComposeShiftedRow(const uint8_t* bytes, int offset, uint32_t* out) {
  PatternRowOfParts(ShiftedByte(bytes[0], offset), ShiftedByte(bytes[1], offset), out);
}

// 19 rows of 21 tiles, enough to cover the screen at any fine scroll. The first and the last
// tile of a line are the only ones the screen edges clip; each is composed as a whole block at
// its edge, moved so that what shows of it lies there, so that no tile needs a test or a copy of
// variable length. The edge blocks go first: the whole tiles next to them then cover the colour-0
// pixels moved in.
void DrawBackground(const Machine& m, FrameBuffer& frame) {
  const int lcdc = ByteAt(m, AddrLCDC);
  const int32_t mapBase = (lcdc & 0x08) != 0 ? 0x9C00 : 0x9800;
  const int32_t tileBase = (lcdc & 0x10) != 0 ? 0x8000 : 0x8800;
  // Signed tile numbers: 0x00-0x7F lie at 0x9000 and up, 0x80-0xFF at 0x8800 and up.
  const int tileFlip = tileBase == 0x8800 ? 0x80 : 0;
  const int scx = ByteAt(m, AddrSCX);
  const int scy = ByteAt(m, AddrSCY);
  const int fineX = scx % 8;
  // Without a fine scroll nothing is clipped: tile 0 is whole and tile 20 off the screen.
  const int firstWholeTile = fineX != 0 ? 1 : 0;

  for (int ty = 0; ty < 19; ++ty) {
    const int top = 8 * ty - scy % 8;
    const Span rows = VisiblePart(top, TileSize, ScreenHeight);
    if (rows.Empty()) continue;
    // Rows wrap from the last map row back to the first, columns within the same map row.
    const int32_t mapRow = mapBase + 32 * ((scy / 8 + ty) % 32);
    const uint8_t* tileRows[21];
    for (int tx = 0; tx < 21; ++tx) {
      tileRows[tx] = RamAt(m, tileBase + 16 * (ByteAt(m, mapRow + (scx / 8 + tx) % 32) ^ tileFlip));
    }

    if (fineX != 0) {
      for (int r = rows.First; r < rows.Last; ++r) {
        uint32_t* line = frame.Line(top + r);
        ComposeShiftedRow(tileRows[0] + 2 * r, -fineX, line);
        ComposeShiftedRow(tileRows[20] + 2 * r, TileSize - fineX, line + (ScreenWidth - TileSize));
      }
    }
    // Every band but the top and the bottom one shows all 8 rows; with the count fixed the
    // compiler unrolls them, which saves the loop's own work on every tile.
    for (int tx = firstWholeTile; tx < 20; ++tx) {
      const uint8_t* bytes = tileRows[tx] + 2 * rows.First;
      uint32_t* column = frame.Line(top + rows.First) + (TileSize * tx - fineX);
      if (rows.Whole()) {
#pragma GCC unroll 8
        for (int r = 0; r < TileSize; ++r) ComposeTileRow(bytes + 2 * r, column + ScreenWidth * r);
      } else {
        for (int r = 0; r < rows.Last - rows.First; ++r) ComposeTileRow(bytes + 2 * r, column + ScreenWidth * r);
      }
    }
  }
}

// The sprite row (lo, hi) over 8 pixels: OR of the mask row, then AND of the pattern row. Done
// in one pass per pixel, which gives the same pixels as the two operations one after the other.
// The two rows are local arrays, so the compiler need not fear that pixels overlaps them and can
// combine several pixels at once.
inline void PaintSpriteRow(uint32_t* pixels, int lo, int hi) {
  uint32_t pattern[TileSize], mask[TileSize];
  PatternRowOfParts(lo, hi, pattern);
  MaskRowOfParts(lo, hi, mask);
  for (int k = 0; k < TileSize; ++k) pixels[k] = (pixels[k] | mask[k]) & pattern[k];
}

// Entries from the last to the first, so a lower entry ends up on top where sprites overlap.
void DrawSprites(const Machine& m, FrameBuffer& frame) {
  const int height = (ByteAt(m, AddrLCDC) & 0x04) != 0 ? 16 : 8;
  for (int32_t entry = OamLastEntry; entry >= OamFirstEntry; entry -= 4) {
    const int sy = ByteAt(m, entry) - 16;
    // The Y bound is -7, not -8 or -16; there is no X test at all.
    if (sy <= -7 || sy >= ScreenHeight) continue;
    const int sx = ByteAt(m, entry + 1) - 8;
    const int tile = ByteAt(m, entry + 2);
    const int attributes = ByteAt(m, entry + 3);
    const bool flipVertically = (attributes & 0x40) != 0;
    const bool flipHorizontally = (attributes & 0x20) != 0;

    // Rows off the screen are clipped; not reading their bytes changes nothing, since reading
    // memory has no effect. A sprite partly off the left or right edge is drawn at the edge with
    // its rows shifted by the part that is off: the pixels shifted in are colour 0, which leaves
    // the line as it is, so every row is painted whole.
    if (sx <= -TileSize || sx >= ScreenWidth) continue;
    const Span lines = VisiblePart(sy, height, ScreenHeight);
    const int x = std::clamp(sx, 0, ScreenWidth - TileSize);
    // In 8x16 mode the tile number keeps bit 0, so the rows come from tiles n and n + 1.
    const uint8_t* tileRows = RamAt(m, SpriteTileBase + 16 * tile);
    // Line j of the sprite shows its row j, or row height - 1 - j flipped vertically.
    const int rowStep = flipVertically ? -1 : 1;
    int row = flipVertically ? height - 1 - lines.First : lines.First;
    for (int j = lines.First; j < lines.Last; ++j, row += rowStep) {
      const uint8_t* bytes = tileRows + 2 * row;
      int lo = bytes[0];
      int hi = bytes[1];
      if (flipHorizontally) {
        lo = FlipTable[lo];
        hi = FlipTable[hi];
      }
      if (sx != x) {
        lo = ShiftedByte(lo, sx - x);
        hi = ShiftedByte(hi, sx - x);
      }
      PaintSpriteRow(frame.Line(sy + j) + x, lo, hi);
    }
  }
}

}  // namespace

void DrawScreen(const Machine& m, FrameBuffer& frame) {
  DrawBackground(m, frame);
  DrawSprites(m, frame);
}

}  // namespace tandra
