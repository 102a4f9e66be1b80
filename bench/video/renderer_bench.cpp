// Frame composition.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "video/frame_buffer.h"
#include "video/renderer.h"

namespace tandra {
namespace {

// A full background of varied tiles, scrolled so both edges are partial, under 40 visible 8x16
// sprites with every combination of flips.
void FillBusyScene(Machine& m) {
  std::mt19937 random(42);
  for (int32_t a = 0x8000; a < 0xA000; ++a) WriteMem(m, a, static_cast<int32_t>(random() % 256));
  for (int entry = 0; entry < 40; ++entry) {
    const int32_t e = 0xFE00 + 4 * entry;
    WriteMem(m, e, 16 + static_cast<int32_t>(random() % 136));
    WriteMem(m, e + 1, 8 + static_cast<int32_t>(random() % 152));
    WriteMem(m, e + 2, static_cast<int32_t>(random() % 256));
    WriteMem(m, e + 3, 0x20 * (entry % 4));
  }
  WriteMem(m, AddrLCDC, 0x95);
  WriteMem(m, AddrSCX, 0x23);
  WriteMem(m, AddrSCY, 0x5B);
}

void BM_DrawScreen(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  FillBusyScene(*m);
  auto frame = std::make_unique<FrameBuffer>();
  for (auto _ : state) {
    DrawScreen(*m, *frame);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tandra
