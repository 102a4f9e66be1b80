#include "reference_blit.h"

#include <algorithm>

namespace tandra {

namespace {

// One clipped row of the block: n pixels from from to to.
template <RasterOp Op>
void CombineRow(uint32_t* to, const uint32_t* from, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if constexpr (Op == RasterOp::SrcCopy) {
      to[i] = from[i];
    } else if constexpr (Op == RasterOp::SrcPaint) {
      to[i] |= from[i];
    } else {
      to[i] &= from[i];
    }
  }
}

template <RasterOp Op>
void CombineBlock(Surface& dst, int64_t x, int64_t y, int64_t w, int64_t h, const Surface& src,
                  int64_t sx, int64_t sy) {
  for (int64_t row = 0; row < h; ++row) {
    CombineRow<Op>(dst.Row(static_cast<int>(y + row)) + x, src.Row(static_cast<int>(sy + row)) + sx, w);
  }
}

}  // namespace

void BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op) {
  // Work in 64 bits so that positions near the int limits cannot overflow while clipping.
  int64_t dx = x, dy = y, bw = w, bh = h, srcx = sx, srcy = sy;
  // Cut the block wherever either rectangle starts before its surface's origin...
  int64_t cutLeft = std::max({int64_t{0}, -dx, -srcx});
  int64_t cutTop = std::max({int64_t{0}, -dy, -srcy});
  dx += cutLeft, srcx += cutLeft, bw -= cutLeft;
  dy += cutTop, srcy += cutTop, bh -= cutTop;
  // ...and wherever it runs past either surface's far edge.
  bw = std::min({bw, int64_t{dst.Width} - dx, int64_t{src.Width} - srcx});
  bh = std::min({bh, int64_t{dst.Height} - dy, int64_t{src.Height} - srcy});
  if (bw <= 0 || bh <= 0) return;

  switch (op) {
    case RasterOp::SrcCopy: CombineBlock<RasterOp::SrcCopy>(dst, dx, dy, bw, bh, src, srcx, srcy); break;
    case RasterOp::SrcPaint: CombineBlock<RasterOp::SrcPaint>(dst, dx, dy, bw, bh, src, srcx, srcy); break;
    case RasterOp::SrcAnd: CombineBlock<RasterOp::SrcAnd>(dst, dx, dy, bw, bh, src, srcx, srcy); break;
  }
}

}  // namespace tandra
