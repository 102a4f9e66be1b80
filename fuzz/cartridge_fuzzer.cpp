// Feeds arbitrary bytes to the emulator as a cartridge: the image goes through the real loader,
// then frames, single steps and renders run with the joypad driven by the input. The first four
// bytes steer the run; the rest is the cartridge image.

#include <cstdint>
#include <memory>
#include <span>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "video/renderer.h"

namespace {

using namespace tandra;


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t control[4] = {0, 0, 0, 0};
  size_t used = size < 4 ? size : 4;
  for (size_t i = 0; i < used; ++i) control[i] = data[i];

  static auto machine = std::make_unique<Machine>();  // kept across inputs, as Ram is in the program
  Machine& m = *machine;
  const Result<void> loaded = LoadCartridge(m, std::span<const uint8_t>(data + used, size - used));
  // Every image of 1 byte to 8 MiB must load, and an empty one must be refused.
  const bool empty = size == used;
  if (loaded.Ok() == empty) __builtin_trap();
  if (empty) return 0;

  static const auto screen = std::make_unique<FrameBuffer>();
  const int frames = control[0] % 6 + 1;
  const int steps = control[2] % 64;
  m.BreakAddress = (control[3] & 1) ? 0x100 + control[3] : -1;
  for (int frame = 0; frame < frames; ++frame) {
    uint8_t keys = static_cast<uint8_t>(control[1] >> frame | control[1] << (8 - frame));
    m.JoyDirections = keys & 15;
    m.JoyButtons = keys >> 4;
    RunCpu(m, false);
    DrawScreen(m, *screen);  // renders whatever memory holds, LCD on or not
  }
  for (int i = 0; i < steps; ++i) RunCpu(m, true);
  return 0;
}
