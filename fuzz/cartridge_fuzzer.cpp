// Feeds arbitrary bytes to the emulator as a cartridge: the image goes through the real loader,
// then frames, single steps and renders run with the joypad driven by the input. The first four
// bytes steer the run; the rest is the cartridge image. Two machines run side by side, one through
// the plain frame loop and one through the loop with an observer (given none), and must be equal,
// whole, after every call.

#include <cstdint>
#include <memory>
#include <span>

#include "core/cartridge.h"
#include "core/frame_loop_observed.h"
#include "video/renderer.h"

using namespace tandra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t control[4] = {0, 0, 0, 0};
  size_t used = size < 4 ? size : 4;
  for (size_t i = 0; i < used; ++i) control[i] = data[i];

  // Kept across inputs, as Ram is in the program.
  static auto machine = std::make_unique<Machine>();
  static auto observedMachine = std::make_unique<Machine>();
  Machine& m = *machine;
  Machine& observed = *observedMachine;
  const std::span<const uint8_t> image(data + used, size - used);
  const Result<void> loaded = LoadCartridge(m, image);
  const Result<void> loadedObserved = LoadCartridge(observed, image);
  // Every image of 1 byte to 8 MiB must load, and an empty one must be refused.
  const bool empty = size == used;
  if (loaded.Ok() == empty || loadedObserved.Ok() != loaded.Ok()) __builtin_trap();
  if (empty) return 0;
  if (!(m == observed)) __builtin_trap();

  // One call on both machines; the results and the whole machines must agree.
  auto runBoth = [&](bool singleStep) {
    const FrameResult plain = RunCpu(m, singleStep);
    const FrameResult watched = RunCpuObserved(observed, singleStep, NoObserver{});
    if (plain.Stop != watched.Stop || plain.PC != watched.PC || plain.LcdOn != watched.LcdOn) __builtin_trap();
    if (!(m == observed)) __builtin_trap();
  };

  static const auto screen = std::make_unique<FrameBuffer>();
  const int frames = control[0] % 6 + 1;
  const int steps = control[2] % 64;
  m.BreakAddress = observed.BreakAddress = (control[3] & 1) ? 0x100 + control[3] : -1;
  for (int frame = 0; frame < frames; ++frame) {
    uint8_t keys = static_cast<uint8_t>(control[1] >> frame | control[1] << (8 - frame));
    for (Machine* each : {&m, &observed}) {
      each->JoyDirections = keys & 15;
      each->JoyButtons = keys >> 4;
    }
    runBoth(false);
    DrawScreen(m, *screen);  // renders whatever memory holds, LCD on or not
  }
  for (int i = 0; i < steps; ++i) runBoth(true);
  return 0;
}
