#pragma once
// The whole-frame renderer: scrolled background, then sprites, composed on ScreenDC with 8x1
// block operations, then handed to the host.

#include "core/host.h"
#include "core/machine.h"
#include "video/pattern_bitmaps.h"
#include "video/surface.h"

namespace tandra {

constexpr int ScreenWidth = 160;
constexpr int ScreenHeight = 144;

// Reads the machine only through ReadMem, composes onto screen and calls host.PresentFrame.
void DrawScreen(const Machine& m, const PatternSurfaces& patterns, Surface& screen, Host& host);

}  // namespace tandra
