#pragma once
// The whole-frame renderer: scrolled background, then sprites, composed on the frame buffer row
// by row, each tile row made from the small tables in tile_row_tables.h. The caller shows the
// composed frame.

#include "core/machine.h"
#include "video/frame_buffer.h"
#include "video/tile_row_tables.h"

namespace tandra {

// Reads video memory, the sprite table and the LCD registers as ReadMem gives them, straight from
// the RAM behind 0x8000-0xFFFF, and composes the frame onto frame. The pixels are those of the
// 8x1 blocks of tables; the small tables give the same rows without the cache misses of the
// big ones, so tables is not read.
void DrawScreen(const Machine& m, const TileRowTables& tables, FrameBuffer& frame);

}  // namespace tandra
