#pragma once
// The block operations the renderer is built from, done the slow and general way: pictures of
// any size, blocks of any size and place, clipped to both pictures. The tests check with them
// that the tile-row tables give the right pixels when combined as the renderer combines them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reference_tables.h"

namespace tandra::testing {

enum class BlockOp { Copy, Or, And };

// Pixels 0xRRGGBB in 32-bit words, of any size.
struct Picture {
  // A negative size gives an empty picture.
  Picture(int width, int height);
  int Width;
  int Height;
  std::vector<uint32_t> Pixels;  // line by line, Width * Height, all black when created

  uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  uint32_t* Line(int y) { return Pixels.data() + static_cast<size_t>(y) * Width; }
  const uint32_t* Line(int y) const { return Pixels.data() + static_cast<size_t>(y) * Width; }
  void Fill(uint32_t colour);
};

// A copy of a pattern or mask table as a 2048 x 256 picture.
Picture PictureOf(const TileRowTable& table);

// Combines the w x h block of src at (sx, sy) onto dst at (x, y). The block is clipped to both
// pictures, so positions may be negative or lie partly or wholly outside; what falls outside is
// skipped. dst and src are expected to be different pictures.
void CombineBlock(Picture& dst, int x, int y, int w, int h, const Picture& src, int sx, int sy, BlockOp op);

}  // namespace tandra::testing
