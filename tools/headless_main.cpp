// tandra-headless: runs a cartridge frame by frame without a window, for automation and
// debugging. Errors print one line on stderr and exit with status 2, writing no output file.

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/cartridge.h"
#include "core/frame_loop_observed.h"
#include "tools/frame_output.h"
#include "tools/headless_options.h"
#include "tools/input_script.h"
#include "video/pattern_bitmaps.h"
#include "video/renderer.h"

namespace tandra::headless {

namespace {

// Never equal to PC, which stays in 0..0xFFFF.
constexpr int32_t NoBreakAddress = -1;

class HeadlessHost : public Host {
 public:
  HeadlessHost(const Machine& m, const PatternSurfaces& patterns) : m_(m), patterns_(patterns) {}

  void BreakReport(int32_t pc) override {
    std::printf("Break at: %X\n", static_cast<unsigned>(pc));
    broke = true;
  }
  void StopFrameTimer() override {}
  void DrawScreen() override {
    tandra::DrawScreen(m_, patterns_, screen, *this);
    drawn = true;
  }

  Surface screen{ScreenWidth, ScreenHeight};
  bool broke = false;
  bool drawn = false;

 private:
  const Machine& m_;
  const PatternSurfaces& patterns_;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "tandra-headless: %s\n", message.c_str());
  return 2;
}

bool ReadTextFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) return false;
  text = contents.str();
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int Run(const std::vector<std::string>& args) {
  Options options;
  if (auto error = ParseOptions(args, options)) return Fail(*error + "\n" + Usage);

  std::vector<InputChange> input;
  if (!options.InputFile.empty()) {
    std::string text;
    if (!ReadTextFile(options.InputFile, text)) {
      return Fail("cannot read the input file '" + options.InputFile + "'");
    }
    if (auto error = ParseInputScript(text, options.InputFile, input)) return Fail(*error);
  }

  auto machine = std::make_unique<Machine>();
  Machine& m = *machine;
  LoadResult loaded = LoadCartridge(m, options.Cartridge);
  if (!loaded.Ok) return Fail(loaded.Message);
  m.BreakAddress = options.BreakAddress.value_or(NoBreakAddress);

  File trace, frameLog;
  if (!options.TraceFile.empty()) {
    trace.reset(std::fopen(options.TraceFile.c_str(), "wb"));
    if (!trace) return Fail("cannot write the trace file '" + options.TraceFile + "'");
    std::setvbuf(trace.get(), nullptr, _IOFBF, 1 << 20);
  }
  if (!options.FrameLogFile.empty()) {
    frameLog.reset(std::fopen(options.FrameLogFile.c_str(), "wb"));
    if (!frameLog) return Fail("cannot write the frame log '" + options.FrameLogFile + "'");
  }

  InitFlipTable();
  auto patterns = std::make_unique<PatternSurfaces>();
  BuildPatternBitmaps(*patterns);
  HeadlessHost host(m, *patterns);

  size_t nextInput = 0;
  for (int64_t frame = 0; frame < options.Frames && !host.broke; ++frame) {
    while (nextInput < input.size() && input[nextInput].Frame <= frame) {
      m.JoyDirections = input[nextInput].Directions;
      m.JoyButtons = input[nextInput].Buttons;
      ++nextInput;
    }
    host.drawn = false;
    if (trace) {
      RunCpuObserved(m, host, false, TraceWriter(trace.get()));
    } else {
      RunCpu(m, host, false);
    }
    if (frameLog) {
      std::string line = FrameLogLine(m, frame, host.drawn, host.screen) + "\n";
      std::fwrite(line.data(), 1, line.size(), frameLog.get());
    }
  }

  if (!options.ScreenshotFile.empty()) {
    std::string error;
    if (!WriteScreenshot(host.screen, options.ScreenshotFile, error)) return Fail(error);
  }
  return 0;
}

}  // namespace

}  // namespace tandra::headless

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return tandra::headless::Run(args);
}
