// tandra-headless: runs a cartridge frame by frame without a window, for automation and
// debugging. Errors print one line on stderr and exit with status 2, writing no output file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "core/cartridge.h"
#include "core/frame_loop_observed.h"
#include "debug/address_text.h"
#include "debug/disassembler.h"
#include "debug/history.h"
#include "debug/symbols.h"
#include "tools/frame_output.h"
#include "tools/headless_options.h"
#include "tools/input_script.h"
#include "tools/output_files.h"
#include "video/renderer.h"
#include "video/tile_row_tables.h"

namespace tandra::headless {

namespace {

// Never equal to PC, which stays in 0..0xFFFF.
constexpr int32_t NoBreakAddress = -1;

// The trace is written a line an instruction; a large buffer keeps that to few system calls.
constexpr size_t TraceBufferBytes = 1 << 20;

int Fail(const std::string& message) {
  std::fprintf(stderr, "tandra-headless: %s\n", message.c_str());
  return 2;
}

// Standard output carries the break report and the help; losing it is an error like any other.
// Returns the failure's errno, or 0.
int StandardOutputError() {
  if (std::fflush(stdout) != 0) return errno;
  return std::ferror(stdout) ? EIO : 0;
}

int FailStandardOutput(int error) {
  return Fail(std::string("cannot write to standard output (") + std::strerror(error) + ")");
}

// An address option's text, read once the labels are: a message when it names no address.
std::optional<std::string> ReadAddress(const char* option, const std::string& text, const Options& options,
                                       const debug::SymbolTable& symbols, int32_t& address) {
  if (auto found = debug::ParseAddress(text, symbols)) {
    address = *found;
    return std::nullopt;
  }
  if (options.SymbolFile.empty()) {
    return std::string(option) + " names the label '" + text + "', but no --sym file was given";
  }
  return std::string(option) + ": there is no label '" + text + "' in the symbol file '" + options.SymbolFile + "'";
}

// The listing of --disassemble, with a line "Label:" before each labelled instruction.
void PrintListing(const Machine& m, int32_t address, int count, const debug::SymbolTable& symbols) {
  for (const debug::Disassembly& instruction : debug::DisassembleFrom(m, address, count, symbols)) {
    if (const std::string* label = debug::LabelAt(symbols, instruction.Address, m.RomBank)) {
      std::printf("%s:\n", label->c_str());
    }
    std::printf("%s\n", debug::ListingLine(instruction).c_str());
  }
}

int Run(const std::vector<std::string>& args) {
  Options options;
  if (auto error = ParseOptions(args, options)) return Fail(*error + " (see --help)");
  if (options.Help) {
    std::fputs(HelpText, stdout);
    int error = StandardOutputError();
    return error ? FailStandardOutput(error) : 0;
  }

  std::vector<NamedFile> inputs = {{"the cartridge", options.Cartridge}};
  if (!options.InputFile.empty()) inputs.push_back({"the input file", options.InputFile});
  if (!options.SymbolFile.empty()) inputs.push_back({"the symbol file", options.SymbolFile});
  OutputFile* trace = nullptr;
  OutputFile* frameLog = nullptr;
  OutputFile* screenshot = nullptr;
  OutputFile* state = nullptr;
  const struct {
    NamedFile Named;
    OutputFile** Slot;
    size_t BufferBytes;
  } wanted[] = {
      {{"the trace file", options.TraceFile}, &trace, TraceBufferBytes},
      {{"the frame log", options.FrameLogFile}, &frameLog, 0},
      {{"the screenshot", options.ScreenshotFile}, &screenshot, 0},
      {{"the state file", options.StateFile}, &state, 0},
  };
  std::vector<NamedFile> outputs;
  for (const auto& w : wanted) {
    if (!w.Named.Path.empty()) outputs.push_back(w.Named);
  }
  if (auto error = FindSharedFile(inputs, outputs)) return Fail(*error);

  std::vector<InputChange> input;
  if (!options.InputFile.empty()) {
    if (auto error = LoadInputScript(options.InputFile, input)) return Fail(*error);
  }

  debug::SymbolTable symbols;
  if (!options.SymbolFile.empty()) {
    if (auto error = debug::LoadSymbols(options.SymbolFile, symbols)) return Fail(*error);
  }
  std::optional<int32_t> breakAddress = options.BreakAddress;
  if (!options.BreakLabel.empty()) {
    int32_t address = 0;
    if (auto error = ReadAddress("--break", options.BreakLabel, options, symbols, address)) return Fail(*error);
    breakAddress = address;
  }
  int32_t listingAddress = 0;
  if (!options.DisassembleAt.empty()) {
    if (auto error = ReadAddress("--disassemble", options.DisassembleAt, options, symbols, listingAddress)) {
      return Fail(*error);
    }
  }

  auto machine = std::make_unique<Machine>();
  Machine& m = *machine;
  LoadResult loaded = LoadCartridge(m, options.Cartridge);
  if (!loaded.Ok) return Fail(loaded.Message);
  m.BreakAddress = breakAddress.value_or(NoBreakAddress);

  // Every output is created before the first frame, so that a bad path costs no run.
  OutputFiles files;
  std::string error;
  for (const auto& w : wanted) {
    if (w.Named.Path.empty()) continue;
    *w.Slot = files.Create(w.Named, error, w.BufferBytes);
    if (!*w.Slot) return Fail(error);
  }

  auto tables = std::make_unique<TileRowTables>();
  BuildTileRowTables(*tables);
  auto screen = std::make_unique<FrameBuffer>();
  bool broke = false;
  // Recorded only when it is to be gone back through; otherwise frames run on the plain loop.
  const bool recording = options.Back > 0;
  debug::History history;

  size_t nextInput = 0;
  for (int64_t frame = 0; frame < options.Frames && !broke && !files.AnyFailed(); ++frame) {
    while (nextInput < input.size() && input[nextInput].Frame <= frame) {
      m.JoyDirections = input[nextInput].Directions;
      m.JoyButtons = input[nextInput].Buttons;
      ++nextInput;
    }
    const FrameResult result = [&] {
      if (recording) return trace ? history.Run(m, false, TraceWriter(*trace)) : history.Run(m, false);
      return trace ? RunCpuObserved(m, false, TraceWriter(*trace)) : RunCpu(m, false);
    }();
    if (result.Stop == FrameStop::Breakpoint) {
      std::printf("Break at: %X\n", static_cast<unsigned>(result.PC));
      broke = true;
    }
    if (result.LcdOn) DrawScreen(m, *tables, *screen);
    if (frameLog) {
      std::string line = FrameLogLine(m, frame, result.LcdOn, *screen) + "\n";
      frameLog->Write(line.data(), line.size());
    }
  }

  if (screenshot) {
    std::string png = ScreenshotPng(*screen);
    if (png.empty()) return Fail("cannot encode the screenshot as PNG");
    screenshot->Write(png.data(), png.size());
  }
  if (recording && !history.MoveBack(m, static_cast<uint64_t>(options.Back))) {
    return Fail("--back " + std::to_string(options.Back) + " goes past the start of the history, which holds " +
                std::to_string(history.InstructionsKept()) + " instructions");
  }
  if (!options.DisassembleAt.empty()) PrintListing(m, listingAddress, options.DisassembleCount, symbols);
  if (state) {
    const std::string line = StateLine(m) + "\n";
    state->Write(line.data(), line.size());
  }
  if (int outputError = StandardOutputError()) return FailStandardOutput(outputError);
  if (!files.Commit(error)) return Fail(error);
  return 0;
}

}  // namespace

}  // namespace tandra::headless

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Caught here so that the outputs' temporaries are removed on the way out.
  try {
    return tandra::headless::Run(args);
  } catch (const std::exception& e) {
    return tandra::headless::Fail(std::string("stopped by an error: ") + e.what());
  }
}
