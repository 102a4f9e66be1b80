#pragma once
// A plain 24-bit RGB drawing surface (pixels 0xRRGGBB in 32-bit words) and the one block
// operation the renderer needs.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tandra {

enum class RasterOp { SrcCopy, SrcPaint, SrcAnd };  // copy, OR, AND

struct Surface {
  // A negative size gives an empty surface.
  Surface(int width, int height);
  int Width;
  int Height;
  std::vector<uint32_t> Pixels;  // row by row, Width * Height, all black when created

  uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  uint32_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * Width; }
  const uint32_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * Width; }
  void Fill(uint32_t colour);
};

// Combines the w x h block of src at (sx, sy) onto dst at (x, y). The block is clipped to both
// surfaces, so positions may be negative or lie partly or wholly outside; what falls outside
// is skipped. dst and src are expected to be different surfaces.
void BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op);

}  // namespace tandra
