#pragma once
// A plain 24-bit RGB drawing surface (pixels 0xRRGGBB in 32-bit words) and the one block
// operation the renderer needs.

#include <cstdint>
#include <vector>

namespace tandra {

enum class RasterOp { SrcCopy, SrcPaint, SrcAnd };  // copy, OR, AND

struct Surface {
  Surface(int width, int height);
  int Width;
  int Height;
  std::vector<uint32_t> Pixels;  // row by row, Width * Height, all black when created

  uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  void Fill(uint32_t colour);
};

// Combines the w x h block of src at (sx, sy) onto dst at (x, y). The destination is clipped to
// dst, so x and y may be negative; the source block must lie inside src.
void BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op);

}  // namespace tandra
