#include "reference_blit.h"

#include <algorithm>

namespace tandra::testing {

Picture::Picture(int width, int height)
    : Width(std::max(width, 0)),
      Height(std::max(height, 0)),
      Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0u) {}

void Picture::Fill(uint32_t colour) { std::fill(Pixels.begin(), Pixels.end(), colour); }

Picture PictureOf(const TileRowTable& table) {
  Picture picture(TileRowTableWidth, TileRowTableHeight);
  std::copy(table.begin(), table.end(), picture.Pixels.begin());
  return picture;
}

namespace {

// One clipped line of the block: n pixels from from to to.
template <BlockOp Op>
void CombineLine(uint32_t* to, const uint32_t* from, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if constexpr (Op == BlockOp::Copy) {
      to[i] = from[i];
    } else if constexpr (Op == BlockOp::Or) {
      to[i] |= from[i];
    } else {
      to[i] &= from[i];
    }
  }
}

template <BlockOp Op>
void CombineLines(Picture& dst, int64_t x, int64_t y, int64_t w, int64_t h, const Picture& src, int64_t sx,
                  int64_t sy) {
  for (int64_t row = 0; row < h; ++row) {
    CombineLine<Op>(dst.Line(static_cast<int>(y + row)) + x, src.Line(static_cast<int>(sy + row)) + sx, w);
  }
}

}  // namespace

void CombineBlock(Picture& dst, int x, int y, int w, int h, const Picture& src, int sx, int sy, BlockOp op) {
  // Work in 64 bits so that positions near the int limits cannot overflow while clipping.
  int64_t dx = x, dy = y, bw = w, bh = h, srcx = sx, srcy = sy;
  // Cut the block wherever either rectangle starts before its picture's origin...
  int64_t cutLeft = std::max({int64_t{0}, -dx, -srcx});
  int64_t cutTop = std::max({int64_t{0}, -dy, -srcy});
  dx += cutLeft, srcx += cutLeft, bw -= cutLeft;
  dy += cutTop, srcy += cutTop, bh -= cutTop;
  // ...and wherever it runs past either picture's far edge.
  bw = std::min({bw, int64_t{dst.Width} - dx, int64_t{src.Width} - srcx});
  bh = std::min({bh, int64_t{dst.Height} - dy, int64_t{src.Height} - srcy});
  if (bw <= 0 || bh <= 0) return;

  switch (op) {
    case BlockOp::Copy: CombineLines<BlockOp::Copy>(dst, dx, dy, bw, bh, src, srcx, srcy); break;
    case BlockOp::Or: CombineLines<BlockOp::Or>(dst, dx, dy, bw, bh, src, srcx, srcy); break;
    case BlockOp::And: CombineLines<BlockOp::And>(dst, dx, dy, bw, bh, src, srcx, srcy); break;
  }
}

}  // namespace tandra::testing
