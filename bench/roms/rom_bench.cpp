// Frames a second on whole cartridges, headless, with the breakpoint off and the picture drawn,
// side by side with other cores run the same way: an earlier build of this program, and the
// peer's core when it was found at build time. Every figure is measured in a process of its own
// (this program runs itself with --fps), the cores take turns cartridge by cartridge, and the
// table shows the median of the repetitions.
//
//   tandra_rom_bench [--frames N] [--reps N] [--also NAME=PROGRAM]... [CARTRIDGE | FOLDER]...
//   tandra_rom_bench --fps CARTRIDGE FRAMES
//
// With no cartridge named it runs the demo and every *.gb of the shared cartridge folder.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "files/cartridge_file.h"
#include "video/renderer.h"

namespace tandra::bench {
namespace {

namespace fs = std::filesystem;

// Runs the cartridge as the window does, minus the window, and prints frames a second.
int MeasureOne(const std::string& path, long frames) {
  auto m = std::make_unique<Machine>();
  if (!files::LoadCartridgeFile(*m, path).Ok()) {
    std::puts("refused");
    return 0;
  }
  m->BreakAddress = -1;
  auto screen = std::make_unique<FrameBuffer>();
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < frames; ++i) {
    if (RunCpu(*m, false).LcdOn) DrawScreen(*m, *screen);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%.1f\n", static_cast<double>(frames) / elapsed.count());
  return 0;
}

struct Core {
  std::string Name, Program;
};

// One measurement by a core's own process; a negative figure when it refused the cartridge.
double RunCore(const Core& core, const std::string& cartridge, long frames) {
  const std::string command = "'" + core.Program + "' --fps '" + cartridge + "' " + std::to_string(frames);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -2;
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  if (!read || status != 0) return -2;
  if (std::string(line).rfind("refused", 0) == 0) return -1;
  return std::strtod(line, nullptr);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::string> Cartridges(const std::vector<std::string>& named) {
  std::vector<std::string> found;
  for (const std::string& name : named) {
    if (!fs::is_directory(name)) {
      found.push_back(name);
      continue;
    }
    std::vector<std::string> folder;
    for (const auto& entry : fs::directory_iterator(name)) {
      if (entry.path().extension() == ".gb") folder.push_back(entry.path().string());
    }
    std::sort(folder.begin(), folder.end());
    found.insert(found.end(), folder.begin(), folder.end());
  }
  return found;
}

std::string Figure(double fps) {
  if (fps == -1) return "refused";
  if (fps < 0) return "failed";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", fps);
  return text;
}

int Compare(int argc, char** argv) {
  long frames = 3000;
  int reps = 5;
  std::vector<Core> cores = {{"tandra", fs::canonical("/proc/self/exe").string()}};
  std::vector<std::string> named;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--reps" && i + 1 < argc) {
      reps = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--also" && i + 1 < argc) {
      const std::string core = argv[++i];
      const size_t eq = core.find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "tandra_rom_bench: --also takes NAME=PROGRAM\n");
        return 2;
      }
      cores.push_back({core.substr(0, eq), core.substr(eq + 1)});
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "usage: tandra_rom_bench [--frames N] [--reps N] [--also NAME=PROGRAM]... [CARTRIDGE | FOLDER]...\n");
      return 2;
    } else {
      named.push_back(arg);
    }
  }
#ifdef TANDRA_PEER_FPS
  const bool peer = true;
  cores.push_back({"peer", TANDRA_PEER_FPS});
#else
  const bool peer = false;
  std::printf("The peer's core (libmgba) was not found when this was built: its column is left out.\n");
#endif
  if (named.empty()) {
    named.push_back(TANDRA_DEMO_CARTRIDGE);
    if (fs::is_directory(TANDRA_SHARED_ROMS)) {
      named.push_back(TANDRA_SHARED_ROMS);
    } else {
      std::printf("No shared cartridges at %s: the demo alone.\n", TANDRA_SHARED_ROMS);
    }
  }
  const std::vector<std::string> cartridges = Cartridges(named);

  // figures[cartridge][core][rep]; each repetition goes once through every cartridge and core.
  std::vector<std::vector<std::vector<double>>> figures(cartridges.size(), std::vector<std::vector<double>>(cores.size()));
  for (int rep = 0; rep < reps; ++rep) {
    for (size_t c = 0; c < cartridges.size(); ++c) {
      for (size_t k = 0; k < cores.size(); ++k) figures[c][k].push_back(RunCore(cores[k], cartridges[c], frames));
    }
  }

  std::printf("%d frames, median of %d interleaved runs, frames a second\n\n| cartridge |", static_cast<int>(frames), reps);
  for (const Core& core : cores) std::printf(" %s |", core.Name.c_str());
  if (peer) {
    for (size_t k = 0; k + 1 < cores.size(); ++k) std::printf(" %s / peer |", cores[k].Name.c_str());
  }
  std::printf("\n|---|");
  for (size_t k = 0; k < cores.size() + (peer ? cores.size() - 1 : 0); ++k) std::printf("---:|");
  std::printf("\n");
  for (size_t c = 0; c < cartridges.size(); ++c) {
    std::printf("| %s |", fs::path(cartridges[c]).filename().string().c_str());
    std::vector<double> medians;
    for (size_t k = 0; k < cores.size(); ++k) {
      medians.push_back(Median(figures[c][k]));
      std::printf(" %s |", Figure(medians.back()).c_str());
    }
    if (peer) {
      const double peerFps = medians.back();
      for (size_t k = 0; k + 1 < cores.size(); ++k) {
        if (peerFps > 0 && medians[k] > 0) {
          std::printf(" %.2f |", medians[k] / peerFps);
        } else {
          std::printf(" - |");
        }
      }
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace
}  // namespace tandra::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--fps") return tandra::bench::MeasureOne(argv[2], std::strtol(argv[3], nullptr, 10));
  return tandra::bench::Compare(argc, argv);
}
