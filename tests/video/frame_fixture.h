#pragma once
// What the renderer tests share: a frame buffer to compose on, and helpers that put tiles, map
// entries and sprites into video memory through the bus.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "video/frame_buffer.h"
#include "video/renderer.h"
#include "video/tile_row_tables.h"

namespace tandra::testing {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t LightGrey = 0xAAAAAA;
constexpr uint32_t DarkGrey = 0x555555;
constexpr uint32_t Black = 0x000000;

// One tile row as its two bytes, low plane first.
struct TileRow {
  int Lo;
  int Hi;
};

class FrameTest : public ::testing::Test {
 protected:
  void Write(int32_t address, int32_t value) { WriteMem(M, address, value); }
  void WriteRow(int32_t rowAddress, TileRow row) {
    Write(rowAddress, row.Lo);
    Write(rowAddress + 1, row.Hi);
  }
  // All eight rows of the tile stored at tileAddress the same.
  void WriteUniformTile(int32_t tileAddress, TileRow row) {
    for (int r = 0; r < 8; ++r) WriteRow(tileAddress + 2 * r, row);
  }
  void FillMap(int32_t mapBase, int tile) {
    for (int32_t a = mapBase; a < mapBase + 0x400; ++a) Write(a, tile);
  }
  void WriteSprite(int entry, int y, int x, int tile, int attributes) {
    const int32_t e = 0xFE00 + 4 * entry;
    Write(e, y);
    Write(e + 1, x);
    Write(e + 2, tile);
    Write(e + 3, attributes);
  }
  // Entries with Y = 0 are skipped by the renderer, so this hides every sprite.
  void HideAllSprites() {
    for (int entry = 0; entry < 40; ++entry) WriteSprite(entry, 0, 0, 0, 0);
  }

  const FrameBuffer& Render() {
    // A colour that is none of the four greys, so a pixel the frame fails to cover shows up.
    Frame->Pixels.fill(0x123456);
    DrawScreen(M, *Frame);
    return *Frame;
  }

  // The grey of pixel k of a row, straight from the two bytes.
  static uint32_t RowPixel(TileRow row, int k) {
    const int bit = 7 - k;
    return GreyOf(((row.Lo >> bit) & 1) | (((row.Hi >> bit) & 1) << 1));
  }

  std::unique_ptr<Machine> MachineHolder = std::make_unique<Machine>();
  Machine& M = *MachineHolder;
  std::unique_ptr<FrameBuffer> Frame = std::make_unique<FrameBuffer>();
};

}  // namespace tandra::testing
