// Feeds arbitrary bytes to the emulator as a cartridge: the image goes through the real loader
// (a file on disk), then frames, single steps and renders run with the joypad driven by the
// input. The first four bytes steer the run; the rest is the cartridge image. Two machines run
// side by side, one through the plain frame loop and one through the loop with an observer
// (given none), and must be equal, whole, after every call.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/cartridge.h"
#include "core/frame_loop_observed.h"
#include "video/renderer.h"
#include "video/tile_row_tables.h"

namespace {

using namespace tandra;

const TileRowTables& Tables() {
  static const TileRowTables* tables = [] {
    auto* built = new TileRowTables();
    BuildTileRowTables(*built);
    return built;
  }();
  return *tables;
}

// The image file of this process, removed again when the run ends.
struct ImageFile {
  std::string Path = "/tmp/tandra-fuzz-" + std::to_string(::getpid()) + ".gb";
  ~ImageFile() { std::remove(Path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t control[4] = {0, 0, 0, 0};
  size_t used = size < 4 ? size : 4;
  for (size_t i = 0; i < used; ++i) control[i] = data[i];

  static const ImageFile image;
  const std::string& path = image.Path;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + used, 1, size - used, f);
    std::fclose(f);
  } else {
    return 0;
  }

  // Kept across inputs, as Ram is in the program.
  static auto machine = std::make_unique<Machine>();
  static auto observedMachine = std::make_unique<Machine>();
  Machine& m = *machine;
  Machine& observed = *observedMachine;
  LoadResult loaded = LoadCartridge(m, path);
  LoadResult loadedObserved = LoadCartridge(observed, path);
  // Every image of 1 byte to 8 MiB must load, and an empty one must be refused.
  const bool empty = size == used;
  if (loaded.Ok == empty || loadedObserved.Ok != loaded.Ok) __builtin_trap();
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
    DrawScreen(m, Tables(), *screen);  // renders whatever memory holds, LCD on or not
  }
  for (int i = 0; i < steps; ++i) runBoth(true);
  return 0;
}
