#include "video/renderer.h"

#include <algorithm>
#include <cstring>

#include "video/flip_table.h"

namespace tandra {

namespace {

constexpr int32_t OamFirstEntry = 0xFE00;
constexpr int32_t OamLastEntry = 0xFE9C;
constexpr int32_t SpriteTileBase = 0x8000;
constexpr int TileSize = 8;

// ReadMem of an address in 0x8000-0xFFFF, where the bus reads the RAM word and nothing else;
// every address the renderer reads (video memory, the sprite table, the LCD registers) lies
// there. The bus stores whatever it is given; masking keeps a value outside 0..255 from
// addressing beyond the tables.
inline int ByteAt(const Machine& m, int32_t address) { return m.Ram[address - 0x8000] & 0xFF; }

// The 8x1 block of row (lo, hi) in the pattern or mask table.
inline const uint32_t* TileRowBlock(const uint32_t* table, int lo, int hi) {
  return table + static_cast<size_t>(hi) * TileRowTableWidth + TileSize * lo;
}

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

// One background tile with its top-left corner at (x, top): a copy of each visible row's block
// from the pattern table. rows are the tile's visible rows, the same for the whole tile row.
void CopyTile(const Machine& m, const uint32_t* pattern, FrameBuffer& frame, int32_t tileRows, int x, int top,
              Span rows) {
  const Span columns = VisiblePart(x, TileSize, ScreenWidth);
  if (columns.Empty()) return;
  for (int r = rows.First; r < rows.Last; ++r) {
    const uint32_t* from = TileRowBlock(pattern, ByteAt(m, tileRows + 2 * r), ByteAt(m, tileRows + 2 * r + 1));
    uint32_t* line = frame.Line(top + r);
    if (columns.Whole()) {
      std::memcpy(line + x, from, TileSize * sizeof(uint32_t));
    } else {
      // Only the tiles at the left and right edges get here. As a copy of variable length rather
      // than a loop, it keeps the compiler from setting up vector code around every tile.
      std::memcpy(line + (x + columns.First), from + columns.First,
                  static_cast<size_t>(columns.Last - columns.First) * sizeof(uint32_t));
    }
  }
}

// 19 rows of 21 tiles, enough to cover the screen at any fine scroll; blocks beyond the
// screen are clipped.
void DrawBackground(const Machine& m, const uint32_t* pattern, FrameBuffer& frame) {
  const int lcdc = ByteAt(m, AddrLCDC);
  const int32_t mapBase = (lcdc & 0x08) != 0 ? 0x9C00 : 0x9800;
  const int32_t mapEnd = mapBase + 0x3FF;
  const int32_t tileBase = (lcdc & 0x10) != 0 ? 0x8000 : 0x8800;
  const int scx = ByteAt(m, AddrSCX);
  const int scy = ByteAt(m, AddrSCY);

  int32_t mapRowStart = mapBase + 32 * (scy / 8) + scx / 8;
  for (int ty = 0; ty < 19; ++ty) {
    const int top = 8 * ty - scy % 8;
    const Span rows = VisiblePart(top, TileSize, ScreenHeight);
    int32_t mapEntry = mapRowStart;
    for (int tx = 0; tx < 21 && !rows.Empty(); ++tx) {
      int tile = ByteAt(m, mapEntry);
      // Signed tile numbers: 0x00-0x7F lie at 0x9000 and up, 0x80-0xFF at 0x8800 and up.
      if (tileBase == 0x8800) tile ^= 0x80;
      ++mapEntry;
      if (mapEntry % 32 == 0) mapEntry -= 32;  // wraps within the same map row
      CopyTile(m, pattern, frame, tileBase + 16 * tile, 8 * tx - scx % 8, top, rows);
    }
    mapRowStart += 32;
    if (mapRowStart > mapEnd) mapRowStart -= 0x400;  // from the last map row back to the first
  }
}

// One sprite row at column x of a frame line: OR of the mask block, then AND of the pattern
// block. Done in one pass per pixel, which gives the same pixels as the two operations one
// after the other.
inline void PaintSpriteRow(uint32_t* line, int x, const uint32_t* mask, const uint32_t* pattern, Span columns) {
  if (columns.Whole()) {
    // Through local copies, so the compiler need not fear that the frame overlaps the tables
    // and can combine several pixels at once.
    uint32_t row[TileSize], maskRow[TileSize], patternRow[TileSize];
    std::memcpy(row, line + x, sizeof row);
    std::memcpy(maskRow, mask, sizeof maskRow);
    std::memcpy(patternRow, pattern, sizeof patternRow);
    for (int k = 0; k < TileSize; ++k) row[k] = (row[k] | maskRow[k]) & patternRow[k];
    std::memcpy(line + x, row, sizeof row);
  } else {
    for (int k = columns.First; k < columns.Last; ++k) line[x + k] = (line[x + k] | mask[k]) & pattern[k];
  }
}

// Entries from the last to the first, so a lower entry ends up on top where sprites overlap.
void DrawSprites(const Machine& m, const uint32_t* pattern, const uint32_t* mask, FrameBuffer& frame) {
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

    // Rows and columns off the screen are clipped; not reading their bytes changes nothing,
    // since reading memory has no effect.
    const Span lines = VisiblePart(sy, height, ScreenHeight);
    const Span columns = VisiblePart(sx, TileSize, ScreenWidth);
    if (columns.Empty()) continue;
    // In 8x16 mode the tile number keeps bit 0, so the rows come from tiles n and n + 1.
    const int32_t tileRows = SpriteTileBase + 16 * tile;
    for (int j = lines.First; j < lines.Last; ++j) {
      const int row = flipVertically ? height - 1 - j : j;
      int lo = ByteAt(m, tileRows + 2 * row);
      int hi = ByteAt(m, tileRows + 2 * row + 1);
      if (flipHorizontally) {
        lo = FlipTable[lo];
        hi = FlipTable[hi];
      }
      PaintSpriteRow(frame.Line(sy + j), sx, TileRowBlock(mask, lo, hi), TileRowBlock(pattern, lo, hi), columns);
    }
  }
}

}  // namespace

void DrawScreen(const Machine& m, const TileRowTables& tables, FrameBuffer& frame) {
  DrawBackground(m, tables.Pattern.data(), frame);
  DrawSprites(m, tables.Pattern.data(), tables.Mask.data(), frame);
}

}  // namespace tandra
