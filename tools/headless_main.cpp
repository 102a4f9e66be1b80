// tandra-headless: runs a cartridge frame by frame without a window, for automation and
// debugging. Errors print one line on stderr and exit with status 2, writing no output file.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "core/frame_loop_observed.h"
#include "debug/replay_player.h"
#include "debug/address_text.h"
#include "debug/disassembler.h"
#include "debug/replay_file.h"
#include "debug/timeline.h"
#include "debug/symbols.h"
#include "debug/unmodelled.h"
#include "files/cartridge_file.h"
#include "files/standard_streams.h"
#include "files/state_file.h"
#include "session/session.h"
#include "tools/escaped.h"
#include "tools/frame_output.h"
#include "tools/headless_options.h"
#include "tools/input_script.h"
#include "tools/output_files.h"
#include "video/renderer.h"

namespace tandra::headless {

namespace {

// The trace is written a line an instruction; a large buffer keeps that to few system calls.
constexpr size_t TraceBufferBytes = 1 << 20;

int Fail(const std::string& message) {
  std::fprintf(stderr, "tandra-headless: %s\n", message.c_str());
  return 2;
}

int Fail(const Error& error) { return Fail(error.Message); }

// The loader's and the label reader's messages name the file as given, in plain ASCII words
// around it; shown escaped whole, the name cannot break the line or drive the terminal.
int FailNamingAFile(const Error& error) { return Fail(EscapedName(error.Message)); }

// Standard output carries the break report and the help; losing it is an error like any other.
Result<void> FlushStandardOutput() {
  int error = 0;
  if (std::fflush(stdout) != 0) {
    error = errno;
  } else if (std::ferror(stdout)) {
    error = EIO;
  }
  if (error == 0) return {};
  return Error{std::string("cannot write to standard output (") + std::strerror(error) + ")"};
}

// An address option's text, read once the labels are.
Result<int32_t> ReadAddress(const char* option, const std::string& text, const Options& options,
                            const debug::SymbolTable& symbols) {
  if (auto found = debug::ParseAddress(text, symbols)) return *found;
  if (options.SymbolFile.empty()) {
    return Error{std::string(option) + " names the label '" + EscapedName(text) + "', but no --sym file was given"};
  }
  return Error{std::string(option) + ": there is no label '" + EscapedName(text) + "' in the symbol file '" +
               EscapedName(options.SymbolFile) + "'"};
}

// Said once, as the file is read, of the labels the command line cannot name: a label spelled
// like an address is read as that address, and --break none means no breakpoint.
void NoteUnnamedLabels(const std::string& path, const debug::SymbolTable& symbols) {
  std::vector<std::string> names;
  for (const debug::Symbol& symbol : debug::LabelsReadAsNumbers(symbols)) names.emplace_back(symbol.Name);
  if (debug::FindSymbol(symbols, "none")) names.push_back("none");
  if (names.empty()) return;
  constexpr size_t MostNamed = 3;
  std::string list;
  for (size_t i = 0; i < names.size() && i < MostNamed; ++i) list += (i == 0 ? "'" : ", '") + Escaped(names[i]) + "'";
  if (names.size() > MostNamed) list += " and " + std::to_string(names.size() - MostNamed) + " more";
  std::fprintf(stderr,
               "tandra-headless: note: the symbol file '%s' has labels that --break and --disassemble cannot name, "
               "since an address (or none, for --break) comes first: %s\n",
               EscapedName(path).c_str(), list.c_str());
}

// The listing of --disassemble, with a line "Label:" before each labelled instruction. The labels,
// there and as operands, are shown escaped as in messages, so that a label file cannot drive the
// terminal.
void PrintListing(const Machine& m, int32_t address, int count, const debug::SymbolTable& symbols) {
  for (const debug::Disassembly& instruction : debug::DisassembleFrom(m, address, count, symbols)) {
    if (const std::string_view label = debug::LabelAt(symbols, instruction.Address, m.RomBank); !label.empty()) {
      std::printf("%s:\n", EscapedName(label).c_str());
    }
    std::printf("%s\n", EscapedName(debug::ListingLine(instruction)).c_str());
  }
}

int Run(const std::vector<std::string>& args) {
  const Result<Options> parsed = ParseOptions(args);
  if (!parsed) return Fail(parsed.Failure().Message + " (see --help)");
  const Options& options = parsed.Value();
  if (options.Help) {
    std::fputs(HelpText, stdout);
    const Result<void> flushed = FlushStandardOutput();
    return flushed ? 0 : Fail(flushed.Failure());
  }

  std::vector<NamedFile> inputs = {{"the cartridge", options.Cartridge}};
  if (!options.InputFile.empty()) inputs.push_back({"the input file", options.InputFile});
  if (!options.SymbolFile.empty()) inputs.push_back({"the symbol file", options.SymbolFile});
  if (!options.LoadStateFile.empty()) inputs.push_back({"the state to load", options.LoadStateFile});
  if (!options.ReplayFile.empty()) inputs.push_back({"the replay", options.ReplayFile});
  OutputFile* trace = nullptr;
  OutputFile* frameLog = nullptr;
  OutputFile* screenshot = nullptr;
  OutputFile* state = nullptr;
  OutputFile* savedState = nullptr;
  OutputFile* savedReplay = nullptr;
  const struct {
    NamedFile Named;
    OutputFile** Slot;
    size_t BufferBytes;
  } wanted[] = {
      {{"the trace file", options.TraceFile}, &trace, TraceBufferBytes},
      {{"the frame log", options.FrameLogFile}, &frameLog, 0},
      {{"the screenshot", options.ScreenshotFile}, &screenshot, 0},
      {{"the state file", options.StateFile}, &state, 0},
      {{"the saved state", options.SaveStateFile}, &savedState, 0},
      {{"the saved replay", options.SaveReplayFile}, &savedReplay, 0},
  };
  std::vector<NamedFile> outputs;
  for (const auto& w : wanted) {
    if (!w.Named.Path.empty()) outputs.push_back(w.Named);
  }
  if (Result<void> separate = CheckNoSharedFile(inputs, outputs); !separate) return Fail(separate.Failure());

  std::vector<InputChange> input;
  if (!options.InputFile.empty()) {
    Result<std::vector<InputChange>> loaded = LoadInputScript(options.InputFile);
    if (!loaded) return Fail(loaded.Failure());
    input = std::move(loaded).Value();
  }

  debug::SymbolTable symbols;
  if (!options.SymbolFile.empty()) {
    Result<debug::SymbolTable> loaded = debug::LoadSymbols(options.SymbolFile);
    if (!loaded) return FailNamingAFile(loaded.Failure());
    symbols = std::move(loaded).Value();
    NoteUnnamedLabels(options.SymbolFile, symbols);
  }
  std::optional<int32_t> breakAddress = options.BreakAddress;
  if (!options.BreakLabel.empty()) {
    const Result<int32_t> address = ReadAddress("--break", options.BreakLabel, options, symbols);
    if (!address) return Fail(address.Failure());
    breakAddress = address.Value();
  }
  int32_t listingAddress = 0;
  if (!options.DisassembleAt.empty()) {
    const Result<int32_t> address = ReadAddress("--disassemble", options.DisassembleAt, options, symbols);
    if (!address) return Fail(address.Failure());
    listingAddress = address.Value();
  }

  // The run is a session of its own, recorded only when it is to be gone back through.
  session::QuietEvents quiet;
  session::Session run(quiet, {.Recording = options.Back > 0, .FilesBeside = false, .DataFolder = {}});
  if (const Result<void> loaded = run.LoadCartridge(options.Cartridge); !loaded) return FailNamingAFile(loaded.Failure());
  Machine& m = run.State();
  const files::Sha1Digest cartridge = *run.CartridgeSha1();
  m.BreakAddress = breakAddress.value_or(NoBreakAddress);
  // The state the run starts in: the cartridge's start, a saved state or a replay's first state.
  debug::Replay replay;
  if (!options.LoadStateFile.empty()) {
    if (Result<void> loaded = files::LoadStateFile(m, options.LoadStateFile, cartridge); !loaded) {
      return FailNamingAFile(loaded.Failure());
    }
    if (options.BreakGiven) m.BreakAddress = breakAddress.value_or(NoBreakAddress);
  } else if (!options.ReplayFile.empty()) {
    Result<debug::Replay> loaded = debug::LoadReplayFile(m, options.ReplayFile, cartridge);
    if (!loaded) return FailNamingAFile(loaded.Failure());
    replay = std::move(loaded).Value();
  }
  // What --back goes back through begins where the run does.
  run.RecordFromHere();

  // Every output is created before the first frame, so that a bad path costs no run.
  OutputFiles files;
  for (const auto& w : wanted) {
    if (w.Named.Path.empty()) continue;
    const Result<OutputFile*> created = files.Create(w.Named, w.BufferBytes);
    if (!created) return Fail(created.Failure());
    *w.Slot = created.Value();
  }

  auto screen = std::make_unique<FrameBuffer>();
  bool broke = false;

  // The calls of the run, kept for --save-replay from the state the run starts in. The runner's
  // breakpoint stays as it is for the whole run, so one that PC cannot reach holds for every call.
  const bool breakpointOff =
      options.ReplayFile.empty() ? m.BreakAddress < 0 || m.BreakAddress > 0xFFFF : replay.BreakpointOff;
  debug::Replay made;
  if (savedReplay) {
    made.Start = files::StateOf(m);
    made.BreakpointOff = breakpointOff;
  }

  // What follows a call: the break report, and after a frame call the picture and the log line.
  int64_t frame = 0;
  const auto showCall = [&](const debug::ReplayCall& call, const FrameResult& result) {
    if (savedReplay) debug::AppendCall(made, call);
    if (result.Stop == FrameStop::Breakpoint) {
      std::printf("Break at: %X\n", static_cast<unsigned>(result.PC));
      broke = true;
    }
    if (call.What == debug::ReplayCall::Step) return;
    if (result.LcdOn) DrawScreen(m, *screen);
    if (frameLog) {
      std::string line = FrameLogLine(m, frame, result.LcdOn, *screen) + "\n";
      frameLog->Write(line.data(), line.size());
    }
    ++frame;
  };

  // Frames with the joypad of the input script, to the count or the breakpoint; or every call of
  // the replay, a breakpoint reported as it is reached, as the run that recorded it went on after
  // one. Each instruction is shown to observe, which traces it or looks at it for --warn.
  const auto play = [&](auto&& observe) -> Result<void> {
    if (!options.ReplayFile.empty()) {
      return run.PlayReplay(replay, observe, [&](const debug::ReplayCall& call, const FrameResult& result) {
        showCall(call, result);
        return !files.AnyFailed();
      });
    }
    size_t nextInput = 0;
    for (; frame < options.Frames && !broke && !files.AnyFailed();) {
      while (nextInput < input.size() && input[nextInput].Frame <= frame) {
        m.JoyDirections = input[nextInput].Directions;
        m.JoyButtons = input[nextInput].Buttons;
        ++nextInput;
      }
      const debug::ReplayCall call = {debug::ReplayCall::Frame, 0, static_cast<uint8_t>(m.JoyDirections),
                                      static_cast<uint8_t>(m.JoyButtons),
                                      static_cast<uint16_t>(breakpointOff ? 0 : m.BreakAddress)};
      showCall(call, run.RunCall(call.What, 0, observe));
    }
    return {};
  };
  // With --warn every instruction is looked at before it runs, and traced when asked; without it
  // the calls run as they would with no such option.
  debug::UnmodelledDetector unmodelled;
  Result<void> played;
  if (options.Warn) {
    played = play([&](const Machine& state) {
      unmodelled.Look(state);
      if (trace) TraceWriter{*trace}(state);
    });
  } else if (trace) {
    played = play(TraceWriter(*trace));
  } else {
    played = play(NoObserver{});
  }
  // As the desktop program refuses it: the outputs are not written.
  if (!played) {
    return FailNamingAFile(Error{"Cannot load the replay \"" + options.ReplayFile + "\": " + played.Failure().Message + "."});
  }

  // The warnings follow the break reports of the run, in the order first seen: standard output is
  // flushed first, so that the two streams sent to one place keep that order.
  if (options.Warn && unmodelled.Count() > 0) {
    if (Result<void> flushed = FlushStandardOutput(); !flushed) return Fail(flushed.Failure());
    for (const debug::UnmodelledFinding& finding : unmodelled) {
      std::fprintf(stderr, "tandra-headless: %s\n", debug::UnmodelledText(finding).c_str());
    }
  }

  if (screenshot) {
    const Result<std::string> png = ScreenshotPng(*screen);
    if (!png) return Fail(png.Failure());
    screenshot->Write(png->data(), png->size());
  }
  debug::Timeline& history = run.Debugger().Recorded;
  if (options.Back > 0 && !history.MoveBack(m, static_cast<uint64_t>(options.Back))) {
    return Fail("--back " + std::to_string(options.Back) + " goes past the start of the history, which holds " +
                std::to_string(history.InstructionsKept(m)) + " instructions");
  }
  if (!options.DisassembleAt.empty()) PrintListing(m, listingAddress, options.DisassembleCount, symbols);
  if (state) {
    const std::string line = StateLine(m) + "\n";
    state->Write(line.data(), line.size());
  }
  if (savedState) {
    const Result<std::vector<uint8_t>> bytes = files::EncodeStateFile(m, cartridge);
    if (!bytes) return Fail("cannot save the state: " + bytes.Failure().Message);
    savedState->Write(bytes->data(), bytes->size());
  }
  if (savedReplay) {
    const Result<std::vector<uint8_t>> bytes = debug::EncodeReplayFile(made, cartridge);
    if (!bytes) return Fail("cannot save the replay: " + bytes.Failure().Message);
    savedReplay->Write(bytes->data(), bytes->size());
  }
  if (Result<void> flushed = FlushStandardOutput(); !flushed) return Fail(flushed.Failure());
  if (Result<void> committed = files.Commit(); !committed) return Fail(committed.Failure());
  return 0;
}

}  // namespace

}  // namespace tandra::headless

int main(int argc, char** argv) {
  // Before any file is opened, so that none takes the place of a closed standard stream.
  if (!tandra::files::OpenNullOnClosedStandardStreams()) {
    return tandra::headless::Fail(std::string("cannot open /dev/null in place of a closed standard stream (") +
                                  std::strerror(errno) + ")");
  }
  // A reader that goes away (head, a closed pipe) makes a write fail with EPIPE, an error
  // reported as any other, instead of ending the program silently with its outputs half made.
  std::signal(SIGPIPE, SIG_IGN);
  tandra::headless::RemoveOutputsOnSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  // Caught here so that the outputs' temporaries are removed on the way out.
  try {
    return tandra::headless::Run(args);
  } catch (const std::exception& e) {
    return tandra::headless::Fail(std::string("stopped by an error: ") + e.what());
  }
}
