#include "tools/headless_options.h"

#include <charconv>

#include "core/break_address.h"

namespace tandra::headless {

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      if (!options.Cartridge.empty()) return "more than one cartridge given: '" + arg + "'";
      options.Cartridge = arg;
      continue;
    }
    if (i + 1 >= args.size()) return "option " + arg + " needs a value";
    const std::string& value = args[++i];
    if (arg == "--frames") {
      int64_t frames = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frames);
      if (error != std::errc() || end != value.data() + value.size() || frames < 0) {
        return "--frames needs a whole number of frames, not '" + value + "'";
      }
      options.Frames = frames;
    } else if (arg == "--break") {
      if (value == "none") {
        options.BreakAddress.reset();
      } else {
        std::optional<int32_t> address = ParseBreakAddress(value);
        if (!address) return "--break needs a decimal or 0x-hex address or 'none', not '" + value + "'";
        options.BreakAddress = address;
      }
    } else if (arg == "--input") {
      options.InputFile = value;
    } else if (arg == "--trace") {
      options.TraceFile = value;
    } else if (arg == "--screenshot") {
      options.ScreenshotFile = value;
    } else if (arg == "--frame-log") {
      options.FrameLogFile = value;
    } else {
      return "unknown option " + arg;
    }
  }
  if (options.Cartridge.empty()) return "no cartridge given";
  return std::nullopt;
}

}  // namespace tandra::headless
