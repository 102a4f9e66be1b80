#pragma once
// The command line of the headless runner.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandra::headless {

struct Options {
  std::string Cartridge;
  int64_t Frames = 60;
  std::optional<int32_t> BreakAddress = 0;  // empty: no breakpoint
  std::string InputFile;
  std::string TraceFile;
  std::string ScreenshotFile;
  std::string FrameLogFile;
};

constexpr const char* Usage =
    "usage: tandra-headless CARTRIDGE [--frames N] [--break ADDR|none] [--input FILE] "
    "[--trace FILE] [--screenshot FILE.png] [--frame-log FILE]";

// Fills options from argv, or returns an error message.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options);

}  // namespace tandra::headless
