#pragma once
// A plain 24-bit RGB drawing surface (pixels 0xRRGGBB in 32-bit words).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tandra {

struct Surface {
  // A negative size gives an empty surface.
  Surface(int width, int height)
      : Width(std::max(width, 0)),
        Height(std::max(height, 0)),
        Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0u) {}
  int Width;
  int Height;
  std::vector<uint32_t> Pixels;  // row by row, Width * Height, all black when created

  uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  uint32_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * Width; }
  const uint32_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * Width; }
  void Fill(uint32_t colour) { std::fill(Pixels.begin(), Pixels.end(), colour); }
};

}  // namespace tandra
