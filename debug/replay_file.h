#pragma once
// Replays: a machine state and the calls made from it, which run again from that state give the
// same run exactly, the machine being deterministic. A replay file is the envelope of
// files/file_envelope.h around the first state's sections (as in a state file) and a section of
// the calls, runs of identical calls kept once with their number, so that hours of frames with
// the same input take a few bytes; format 1, without sections, is still read. The README's "File
// formats" gives the layout.
//
// Reading checks everything before anything is used; each refusal is one line naming the file
// and the reason: Cannot load the replay "run.replay": it is cut short: 900 bytes of 32900.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/result.h"
#include "debug/replay_call.h"
#include "files/machine_state.h"
#include "files/sha1.h"

namespace tandra::debug {

// The largest replay file written or read: some ten million changes of input.
constexpr std::uintmax_t MaxReplayFileBytes = 64u << 20;

// The most calls a replay may hold, written or read: about 77 hours of frames at the machine's
// some 60 frames a second. A file that claims more is refused as it is read, before any of its
// calls runs, so that a few bytes cannot keep a player busy for years.
constexpr uint64_t MaxReplayCalls = uint64_t{1} << 24;

// Calls in a row that are all the same, kept once with how many there were.
struct ReplayRun {
  ReplayCall Call;
  uint32_t Count = 1;
};

struct Replay {
  files::MachineState Start;  // the machine before the first call
  // The calls ran with no breakpoint (NoBreakAddress, the headless runner's --break none),
  // which a call's 16-bit BreakAddress cannot say: theirs are then 0 and not used.
  bool BreakpointOff = false;
  std::vector<ReplayRun> Runs;
};

// Adds a call at the end: to the last run when it is the same call, else as a new run.
void AppendCall(Replay& replay, const ReplayCall& call);

uint64_t CallCount(const Replay& replay);

// Puts the call's joypad and breakpoint into the machine, as its caller had set them.
void SetCallInputs(Machine& m, const ReplayCall& call, bool breakpointOff);

// The file's bytes, made for the cartridge of this SHA-1. Fails, naming the call, on a call
// that a file may not hold (see DecodeReplayFile), and on more than MaxReplayCalls calls.
Result<std::vector<uint8_t>> EncodeReplayFile(const Replay& replay, const files::Sha1Digest& cartridge);

// The replay of a file's bytes, for the loaded cartridge: its SHA-1 and its bank count. Besides
// the state's fields (files::ParseMachineState), each call is checked: its kind one of the three,
// Instructions 0 but for a PartialFrame, whose count is at most a frame's (LinesPerFrame lines of
// InstructionsPerLine), the joypad bits 0..15, each run at least one call, and the calls at most
// MaxReplayCalls in all. A failure's message is the reason alone.
Result<Replay> DecodeReplayFile(std::span<const uint8_t> bytes, const files::Sha1Digest& cartridge,
                                int32_t romBankCount);

// Writes the replay file whole or not at all.
Result<void> WriteReplayFile(const std::string& path, const Replay& replay, const files::Sha1Digest& cartridge);

Result<Replay> ReadReplayFile(const std::string& path, const files::Sha1Digest& cartridge, int32_t romBankCount);

// The SHA-1 of the cartridge the replay file was made for, once the file has passed every check
// of its envelope but the cartridge's (its kind, version, length and checksum): what to look for
// before a cartridge is chosen. A refusal is worded as ReadReplayFile's.
Result<files::Sha1Digest> ReplayFileCartridge(const std::string& path);

// Reads the replay file for the machine's cartridge, whose SHA-1 this is, and puts its first state
// into the machine, ready for its calls. On a refusal the machine is left as it was.
Result<Replay> LoadReplayFile(Machine& m, const std::string& path, const files::Sha1Digest& cartridge);

}  // namespace tandra::debug
