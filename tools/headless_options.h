#pragma once
// The command line of the headless runner.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tandra::headless {

struct Options {
  bool Help = false;  // --help: print HelpText and run nothing
  std::string Cartridge;
  int64_t Frames = 60;
  bool FramesGiven = false;
  std::optional<int32_t> BreakAddress = 0;  // empty: no breakpoint
  bool BreakGiven = false;                  // --break was given: it replaces a loaded state's
  std::string BreakLabel;                   // --break named a label: found in the --sym file
  std::string InputFile;
  std::string TraceFile;
  std::string ScreenshotFile;
  std::string FrameLogFile;
  std::string SymbolFile;
  std::string DisassembleAt;  // the address or label of --disassemble; empty: no listing
  int32_t DisassembleCount = 16;
  int64_t Back = 0;  // instructions to go back after the run
  std::string StateFile;
  std::string SaveStateFile;   // the machine at the end, as a state file
  std::string LoadStateFile;   // the state to start from, once the cartridge is loaded
  std::string SaveReplayFile;  // every call of the run, from the state it started in
  std::string ReplayFile;      // a replay to run instead of frames and input
  bool Warn = false;           // --warn: name what the program does that this machine does not model
};

constexpr const char* HelpText =
    "usage: tandra-headless CARTRIDGE [--frames N] [--break ADDR|none] [--input FILE]\n"
    "                       [--trace FILE] [--screenshot FILE.png] [--frame-log FILE]\n"
    "                       [--sym FILE] [--disassemble ADDR[:COUNT]] [--back N] [--state FILE]\n"
    "                       [--load-state FILE | --replay FILE] [--save-state FILE] [--save-replay FILE]\n"
    "                       [--warn]\n"
    "Runs a cartridge without a window. The output files are written only when the whole run\n"
    "succeeds; on an error one line goes to standard error and the exit status is 2.\n"
    "  --frames N         frames to run (60)\n"
    "  --break ADDR|none  stop before the instruction at ADDR, 0 to 0xFFFF, decimal or 0x-hex (0);\n"
    "                     also $-hex, a trailing h, or a label of the --sym file\n"
    "  --input FILE       joypad script: lines \"FRAME KEY ...\" hold those keys from that frame on;\n"
    "                     keys are right left up down a b select start, or - for none\n"
    "  --trace FILE       the registers before each instruction, one line each\n"
    "  --screenshot FILE  the screen after the last frame, as a PNG\n"
    "  --frame-log FILE   the registers and a screen checksum after each frame, one line each\n"
    "  --sym FILE         labels, lines \"BB:AAAA Label\", for --break, --disassemble and listings\n"
    "  --back N           after the run, go back N instructions through the recorded history\n"
    "  --disassemble ADDR[:COUNT]\n"
    "                     then list COUNT instructions (16) from ADDR on standard output\n"
    "  --state FILE       last, the machine state in one line: registers, flags, IME, PC, SP,\n"
    "                     opcode, ROM bank, breakpoint, joypad and the SHA-1 of Ram (its 32768\n"
    "                     entries as 4-byte little-endian values)\n"
    "  --load-state FILE  start from a state file made for this cartridge (--break, when given, and\n"
    "                     the --input lines then replace its breakpoint and joypad)\n"
    "  --save-state FILE  last, the machine as a state file, for --load-state\n"
    "  --save-replay FILE every frame call of the run, with its joypad and breakpoint, from the\n"
    "                     state the run started in, for --replay\n"
    "  --replay FILE      start from the replay's first state and make its calls, to its end;\n"
    "                     --frames, --break, --input and --load-state do not go with it\n"
    "  --warn             name on standard error, once each with its first address, what the run\n"
    "                     did that this machine does not model (DAA, the H and N flags, STOP,\n"
    "                     the sound, serial and timer registers, ...), after the break reports\n"
    "                     and before the listing; it looks at every instruction, so runs slower\n"
    "  -h, --help         show this help\n";

// The options of the command line (without the program's name). --help ends the reading: what
// follows it is not looked at.
Result<Options> ParseOptions(const std::vector<std::string>& args);

}  // namespace tandra::headless
