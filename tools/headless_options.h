#pragma once
// The command line of the headless runner.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandra::headless {

struct Options {
  bool Help = false;  // --help: print HelpText and run nothing
  std::string Cartridge;
  int64_t Frames = 60;
  std::optional<int32_t> BreakAddress = 0;  // empty: no breakpoint
  std::string InputFile;
  std::string TraceFile;
  std::string ScreenshotFile;
  std::string FrameLogFile;
};

constexpr const char* HelpText =
    "usage: tandra-headless CARTRIDGE [--frames N] [--break ADDR|none] [--input FILE]\n"
    "                       [--trace FILE] [--screenshot FILE.png] [--frame-log FILE]\n"
    "Runs a cartridge without a window. The output files are written only when the whole run\n"
    "succeeds; on an error one line goes to standard error and the exit status is 2.\n"
    "  --frames N         frames to run (60)\n"
    "  --break ADDR|none  stop before the instruction at ADDR, 0 to 0xFFFF, decimal or 0x-hex (0)\n"
    "  --input FILE       joypad script: lines \"FRAME KEY ...\" hold those keys from that frame on;\n"
    "                     keys are right left up down a b select start, or - for none\n"
    "  --trace FILE       the registers before each instruction, one line each\n"
    "  --screenshot FILE  the screen after the last frame, as a PNG\n"
    "  --frame-log FILE   the registers and a screen checksum after each frame, one line each\n"
    "  -h, --help         show this help\n";

// Fills options from argv, or returns an error message. --help ends the reading: what follows
// it is not looked at.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options);

}  // namespace tandra::headless
