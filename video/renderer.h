#pragma once
// The whole-frame renderer: scrolled background, then sprites, composed on the frame buffer with
// 8x1 block operations from the tile-row tables. The caller shows the composed frame.

#include "core/machine.h"
#include "video/frame_buffer.h"
#include "video/tile_row_tables.h"

namespace tandra {

// Reads video memory, the sprite table and the LCD registers as ReadMem gives them, straight from
// the RAM behind 0x8000-0xFFFF, and composes the frame onto frame.
void DrawScreen(const Machine& m, const TileRowTables& tables, FrameBuffer& frame);

}  // namespace tandra
