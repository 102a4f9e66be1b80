#pragma once
// The 160 x 144 picture a frame is composed on, pixels 0xRRGGBB in 32-bit words.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tandra {

constexpr int ScreenWidth = 160;
constexpr int ScreenHeight = 144;

struct FrameBuffer {
  std::array<uint32_t, ScreenWidth * ScreenHeight> Pixels{};  // line by line, black when created

  uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * ScreenWidth + x]; }
  uint32_t* Line(int y) { return Pixels.data() + static_cast<size_t>(y) * ScreenWidth; }
};

}  // namespace tandra
