#include "tools/headless_options.h"

#include <charconv>

#include "core/break_address.h"
#include "tools/escaped.h"

namespace tandra::headless {

namespace {

struct FileOption {
  const char* Name;
  std::string Options::*Field;
};

constexpr FileOption FileOptions[] = {
    {"--input", &Options::InputFile},
    {"--trace", &Options::TraceFile},
    {"--screenshot", &Options::ScreenshotFile},
    {"--frame-log", &Options::FrameLogFile},
};

const FileOption* FindFileOption(const std::string& name) {
  for (const FileOption& option : FileOptions) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

std::optional<std::string> ReadFrames(const std::string& value, Options& options) {
  int64_t frames = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frames);
  if (error != std::errc() || end != value.data() + value.size() || frames < 0) {
    return "--frames needs a whole number of frames, not '" + Escaped(value) + "'";
  }
  options.Frames = frames;
  return std::nullopt;
}

std::optional<std::string> ReadBreak(const std::string& value, Options& options) {
  if (value == "none") {
    options.BreakAddress.reset();
    return std::nullopt;
  }
  // Addresses past 0xFFFF would never match PC, so the breakpoint would silently never fire.
  std::optional<int32_t> address = ParseBreakAddress(value);
  if (!address || *address < 0 || *address > 0xFFFF) {
    return "--break needs an address from 0 to 0xFFFF, decimal or 0x-hex, or 'none', not '" +
           Escaped(value) + "'";
  }
  options.BreakAddress = address;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
      return std::nullopt;
    }
    if (arg.rfind("--", 0) != 0) {
      if (!options.Cartridge.empty()) return "more than one cartridge given: '" + arg + "'";
      options.Cartridge = arg;
      continue;
    }
    const FileOption* file = FindFileOption(arg);
    if (!file && arg != "--frames" && arg != "--break") return "unknown option " + Escaped(arg);
    if (i + 1 >= args.size()) return "option " + arg + " needs a value";
    const std::string& value = args[++i];
    if (file) {
      if (value.empty()) return "option " + arg + " needs a file name";
      options.*(file->Field) = value;
    } else if (auto error = arg == "--frames" ? ReadFrames(value, options) : ReadBreak(value, options)) {
      return error;
    }
  }
  if (options.Cartridge.empty()) return "no cartridge given";
  return std::nullopt;
}

}  // namespace tandra::headless
