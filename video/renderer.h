#pragma once
// The whole-frame renderer: scrolled background, then sprites, composed on the frame buffer row
// by row, each tile row made from the small tables in tile_row_tables.h. The caller shows the
// composed frame.

#include "core/machine.h"
#include "video/frame_buffer.h"

namespace tandra {

// Reads video memory, the sprite table and the LCD registers as ReadMem gives them, straight from
// the RAM behind 0x8000-0xFFFF, and composes the frame onto frame.
void DrawScreen(const Machine& m, FrameBuffer& frame);

}  // namespace tandra
