#pragma once
// The general block operation, clipped to both surfaces, as a slow reference for the tests.

#include "video/frame_buffer.h"

namespace tandra {

enum class RasterOp { SrcCopy, SrcPaint, SrcAnd };  // copy, OR, AND

// Combines the w x h block of src at (sx, sy) onto dst at (x, y). The block is clipped to both
// surfaces, so positions may be negative or lie partly or wholly outside; what falls outside
// is skipped. dst and src are expected to be different surfaces.
void BitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op);

}  // namespace tandra
