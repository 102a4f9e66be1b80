#pragma once
// The whole-frame renderer: scrolled background, then sprites, composed on the screen surface
// with 8x1 block operations. The caller shows the composed frame.

#include "core/machine.h"
#include "video/tile_row_tables.h"
#include "video/frame_buffer.h"

namespace tandra {

constexpr int ScreenWidth = 160;
constexpr int ScreenHeight = 144;

// Reads the machine only through ReadMem and composes the frame onto screen.
void DrawScreen(const Machine& m, const PatternSurfaces& patterns, Surface& screen);

}  // namespace tandra
