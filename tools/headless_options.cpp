/*
 * Turns the argument list into an Options value, or into an Error at the first argument that
 * cannot be used. ParseOptions walks the arguments once and looks each option up in two tables:
 * one gives the string field that takes a file name, the other a reader that checks and stores the
 * value. Options may come in any order, so a label is checked only for its form here. Rules that
 * involve several options wait until the walk is over.
 */
#include "tools/headless_options.h"

#include <charconv>
#include <utility>

#include "debug/address_text.h"
#include "tools/escaped.h"

namespace tandra::headless {

namespace {

struct FileOption {
  const char* Name;
  // The member that receives the value, so that one assignment in ParseOptions serves every row of
  // the table.
  std::string Options::*Field;
};

constexpr FileOption FileOptions[] = {
    {"--input", &Options::InputFile},
    {"--trace", &Options::TraceFile},
    {"--screenshot", &Options::ScreenshotFile},
    {"--frame-log", &Options::FrameLogFile},
    {"--sym", &Options::SymbolFile},
    {"--state", &Options::StateFile},
    {"--save-state", &Options::SaveStateFile},
    {"--load-state", &Options::LoadStateFile},
    {"--save-replay", &Options::SaveReplayFile},
    {"--replay", &Options::ReplayFile},
};

const FileOption* FindFileOption(const std::string& name) {
  for (const FileOption& option : FileOptions) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

Result<void> ReadFrames(const std::string& value, Options& options) {
  int64_t frames = 0;
  // from_chars skips no blanks and takes no plus sign. It stops at the first character that does
  // not fit, so "60x" reads as 60 and is refused because end falls short of the text's end. A
  // number too large for int64_t comes back as an error; zero frames are accepted.
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), frames);
  if (error != std::errc() || end != value.data() + value.size() || frames < 0) {
    return Error{"--frames needs a whole number of frames, not '" + Escaped(value) + "'"};
  }
  options.Frames = frames;
  options.FramesGiven = true;
  return {};
}

Result<void> ReadBreak(const std::string& value, Options& options) {
  options.BreakGiven = true;
  // Handled apart from addresses: an empty BreakAddress means no breakpoint, and clearing the
  // label undoes an earlier --break that named one.
  if (value == "none") {
    options.BreakAddress.reset();
    options.BreakLabel.clear();
    return {};
  }
  // Addresses past 0xFFFF would never match PC, so the breakpoint would silently never fire.
  // A label is looked up once the symbol file, which may come later, is read.
  const std::optional<int32_t> address = debug::ParseAddress(value, {});
  if (!address && !debug::LooksLikeLabel(value)) {
    return Error{"--break needs an address from 0 to 0xFFFF, decimal or 0x-hex, or 'none', not '" +
                 Escaped(value) + "'"};
  }
  // For a label the address is 0 for now, not empty, because empty would mean no breakpoint.
  // "0x150" gives 336 and no label.
  options.BreakAddress = address.value_or(0);
  options.BreakLabel = address ? std::string() : value;
  return {};
}

Result<void> ReadBack(const std::string& value, Options& options) {
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.Back);
  if (error != std::errc() || end != value.data() + value.size() || options.Back < 0) {
    return Error{"--back needs a whole number of instructions, not '" + Escaped(value) + "'"};
  }
  return {};
}

// ADDR[:COUNT]: the address is checked for its form here and read once the labels are there.
Result<void> ReadDisassemble(const std::string& value, Options& options) {
  const size_t colon = value.find(':');
  // Without a colon, substr gets npos and takes the whole value, and DisassembleCount is left
  // alone. "0x100:8" splits into "0x100" and a count of 8.
  const std::string at = value.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string count = value.substr(colon + 1);
    auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), options.DisassembleCount);
    if (error != std::errc() || end != count.data() + count.size() || options.DisassembleCount < 1 ||
        options.DisassembleCount > 0x10000) {
      return Error{"--disassemble needs a count from 1 to 65536 after the colon, not '" + Escaped(value) + "'"};
    }
  }
  if (!debug::ParseAddress(at, {}) && !debug::LooksLikeLabel(at)) {
    return Error{"--disassemble needs an address from 0 to 0xFFFF or a label, not '" + Escaped(value) + "'"};
  }
  options.DisassembleAt = at;
  return {};
}

struct ValueOption {
  const char* Name;
  Result<void> (*Read)(const std::string&, Options&);
};

constexpr ValueOption ValueOptions[] = {
    {"--frames", ReadFrames},
    {"--break", ReadBreak},
    {"--back", ReadBack},
    {"--disassemble", ReadDisassemble},
};

const ValueOption* FindValueOption(const std::string& name) {
  for (const ValueOption& option : ValueOptions) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

}  // namespace

Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Returns ahead of the checks after the loop, so --help needs no cartridge.
      options.Help = true;
      return options;
    }
    if (arg == "--warn") {
      options.Warn = true;
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      if (!options.Cartridge.empty()) return Error{"more than one cartridge given: '" + EscapedName(arg) + "'"};
      options.Cartridge = arg;
      continue;
    }
    const FileOption* file = FindFileOption(arg);
    const ValueOption* valued = FindValueOption(arg);
    if (!file && !valued) return Error{"unknown option " + Escaped(arg)};
    if (i + 1 >= args.size()) return Error{"option " + arg + " needs a value"};
    // Steps past the value, which is taken as it stands even when it begins with "--".
    const std::string& value = args[++i];
    if (file) {
      if (value.empty()) return Error{"option " + arg + " needs a file name"};
      options.*(file->Field) = value;
    } else if (Result<void> read = valued->Read(value, options); !read) {
      return read.Failure();
    }
  }
  if (options.Cartridge.empty()) return Error{"no cartridge given"};
  // The Given flags are needed because Frames and BreakAddress start with defaults that look like
  // explicit values; even "--break none" counts as given.
  if (!options.ReplayFile.empty()) {
    // A replay brings its own calls, joypad, breakpoints and first state.
    const std::pair<bool, const char*> conflicting[] = {{options.FramesGiven, "--frames"},
                                                        {options.BreakGiven, "--break"},
                                                        {!options.InputFile.empty(), "--input"},
                                                        {!options.LoadStateFile.empty(), "--load-state"}};
    for (auto [given, name] : conflicting) {
      if (given) return Error{std::string(name) + " cannot go with --replay, which runs the replay's own calls"};
    }
  }
  return options;
}

}  // namespace tandra::headless
