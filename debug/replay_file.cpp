/*
 * Turns a replay into the bytes of a file and back. Writing goes from the first state's sections
 * to a section of runs, then files::Seal puts the envelope round them; reading undoes this with
 * files::Unseal and takes format 1 or 2 by the version found. Both directions put each call
 * through CallProblem, so the writer holds to the same limits as the reader. The inner functions
 * fail with a bare reason, and the functions that take a path wrap it with Refusal.
 */
#include "debug/replay_file.h"

#include <algorithm>

#include "core/frame_loop.h"
#include "files/binary_file.h"
#include "files/file_envelope.h"
#include "files/file_sections.h"
#include "files/replace_file.h"

namespace tandra::debug {

namespace {

constexpr files::FileKind ReplayKind = {"TANDRARP", 2, "replay"};

// Format 2's section of the calls, after the first state's sections: the flags byte, the run
// count and the runs, as format 1 holds them after its first state.
constexpr std::string_view CallsTag = "CALL";
// The sections this reader knows, given to RefuseUnknownNeeded before any of them is parsed.
constexpr std::string_view KnownTags[] = {files::MachineSectionTags[0], files::MachineSectionTags[1],
                                          files::MachineSectionTags[2], files::MachineSectionTags[3],
                                          files::MachineSectionTags[4], CallsTag};
// The list above names the machine's tags one by one, so a sixth would be left out of it
// unnoticed; this stops the build instead.
static_assert(std::size(files::MachineSectionTags) == 5);

// A partial frame call ended before one of the instructions a frame call can run at most: a game
// that writes LY keeps a frame call going past a frame's lines, up to MaxLinesPerCall of them.
// Whether the frame really ran that far is seen as it is played (debug/replay_player.h).
constexpr int32_t InstructionsPerCall = MaxLinesPerCall * InstructionsPerLine;

// The limit as a refusal tells it, in hours of frame calls at the machine's some 60 a second.
std::string CallLimitText() {
  // Whole-number division: 16777216 calls / 60 / 3600 gives 77 hours.
  return std::to_string(MaxReplayCalls) + " calls (about " + std::to_string(MaxReplayCalls / 60 / 3600) +
         " hours of frames)";
}

constexpr uint8_t BreakpointOffFlag = 1;

// The bytes of a run past its count and kind, besides the PartialFrame's instructions.
constexpr size_t FixedRunBytes = 1 + 1 + 1 + 2;

// Adds the closing full stop itself, so the reasons passed in must come without one.
Error Refusal(const char* verb, const std::string& path, const std::string& reason) {
  return {std::string(verb) + " the replay \"" + path + "\": " + reason + "."};
}

// Every field counts, Instructions too: two partial frames with the same input but stopped at
// different counts must stay separate runs.
bool SameCall(const ReplayCall& a, const ReplayCall& b) {
  return a.What == b.What && a.Instructions == b.Instructions && a.JoyDirections == b.JoyDirections &&
         a.JoyButtons == b.JoyButtons && a.BreakAddress == b.BreakAddress;
}

// Empty when the call may be in a file; otherwise what is wrong with it.
std::string CallProblem(const ReplayCall& call) {
  // PartialFrame is the last kind, so anything above it is unknown. Kind is a uint8_t underneath
  // and can hold any byte of a file, which is why ParseCalls may cast first and check here.
  if (call.What > ReplayCall::PartialFrame) {
    return "is of kind " + std::to_string(call.What) + ", not 0 (Frame), 1 (Step) or 2 (PartialFrame)";
  }
  // The file stores Instructions for a PartialFrame alone; a number on another kind would be lost
  // in writing, so it is refused.
  if (call.What != ReplayCall::PartialFrame && call.Instructions != 0) {
    return "gives Instructions " + std::to_string(call.Instructions) + " to a call that is not a PartialFrame";
  }
  // The upper bound is exclusive, since a partial frame stopped before one of the instructions the
  // call could have run.
  if (call.Instructions < 0 || call.Instructions >= InstructionsPerCall) {
    return "ran " + std::to_string(call.Instructions) + " instructions, outside 0 to " +
           std::to_string(InstructionsPerCall - 1) + " (what a frame call can run)";
  }
  if (call.JoyDirections > 15) return "holds JoyDirections " + std::to_string(call.JoyDirections) + ", outside 0 to 15";
  if (call.JoyButtons > 15) return "holds JoyButtons " + std::to_string(call.JoyButtons) + ", outside 0 to 15";
  return {};
}

// Runs are counted from 0 in the code and from 1 in messages: index 0 is "run 1".
std::string RunName(size_t run) { return "run " + std::to_string(run + 1); }

// The inverse of Reader::Varint. 300 becomes AC 02: its low seven bits 2C with the top bit set,
// then 300 >> 7 = 2. Zero still takes one byte.
void AppendVarint(std::vector<uint8_t>& out, uint32_t value) {
  for (; value >= 0x80; value >>= 7) out.push_back(static_cast<uint8_t>(value | 0x80));
  out.push_back(static_cast<uint8_t>(value));
}

// Reads the bytes in order; every read fails once the bytes are used up.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - at_; }
  bool Byte(uint8_t& value) {
    if (Left() < 1) return false;
    value = bytes_[at_++];
    return true;
  }
  // Checks the whole width first, so a failed read uses up no bytes. The bytes 34 12 with width 2
  // give 0x1234; width may be at most 4 for the value to fit.
  bool LittleEndian(uint32_t& value, int width) {
    if (Left() < static_cast<size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= uint32_t{bytes_[at_++]} << (8 * i);
    return true;
  }
  // Seven bits a byte, low first, the top bit set on every byte but the last; at most 32 bits.
  bool Varint(uint32_t& value, bool& tooLarge) {
    // Five bytes carry 35 bits, more than the result holds, so they are gathered in 64 bits and
    // compared with the limit before being narrowed.
    uint64_t read = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t byte;
      if (!Byte(byte)) return false;
      read |= uint64_t{byte & 0x7Fu} << shift;
      if (!(byte & 0x80)) {
        tooLarge = read > UINT32_MAX;
        value = static_cast<uint32_t>(read);
        return true;
      }
    }
    // A fifth byte that still announces another is too large whatever follows. It returns true
    // because the bytes did not run out: false means cut short, and value is not set here, so
    // callers must look at tooLarge before using it.
    tooLarge = true;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace

// Runs grow only at the end, so the order of the calls is kept: A A B A gives three runs, with
// counts 2, 1 and 1.
void AppendCall(Replay& replay, const ReplayCall& call) {
  if (!replay.Runs.empty()) {
    ReplayRun& last = replay.Runs.back();
    // A full count starts a new run instead of wrapping to 0, which reader and writer both refuse
    // as a run without a call.
    if (SameCall(last.Call, call) && last.Count < UINT32_MAX) {
      ++last.Count;
      return;
    }
  }
  replay.Runs.push_back({call, 1});
}

// Summed in 64 bits, since the counts of several runs can together pass what 32 bits hold.
uint64_t CallCount(const Replay& replay) {
  uint64_t calls = 0;
  for (const ReplayRun& run : replay.Runs) calls += run.Count;
  return calls;
}

void SetCallInputs(Machine& m, const ReplayCall& call, bool breakpointOff) {
  m.JoyDirections = call.JoyDirections;
  m.JoyButtons = call.JoyButtons;
  m.BreakAddress = breakpointOff ? NoBreakAddress : call.BreakAddress;
}

Result<std::vector<uint8_t>> EncodeReplayFile(const Replay& replay, const files::Sha1Digest& cartridge) {
  // Checked before anything is encoded, as ParseCalls would refuse a file with more.
  if (const uint64_t calls = CallCount(replay); calls > MaxReplayCalls) {
    return Error{"it holds " + std::to_string(calls) + " calls, more than the " + CallLimitText() +
                 " a replay file may hold"};
  }
  std::vector<uint8_t> body;
  if (Result<void> appended = files::AppendMachineSections(body, replay.Start); !appended) return appended.Failure();
  // Kept for EndSection, which must be called once the last run is in the body.
  const size_t callsSection = files::BeginSection(body, CallsTag);
  body.push_back(replay.BreakpointOff ? BreakpointOffFlag : 0);
  const auto runs = static_cast<uint32_t>(replay.Runs.size());
  // Four bytes, lowest first, as ParseCalls reads them with LittleEndian(runs, 4).
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(runs >> (8 * i)));
  for (size_t r = 0; r < replay.Runs.size(); ++r) {
    const ReplayRun& run = replay.Runs[r];
    if (std::string problem = CallProblem(run.Call); !problem.empty()) return Error{"its call in " + RunName(r) + " " + problem};
    if (run.Count == 0) return Error{"its " + RunName(r) + " holds no call"};
    AppendVarint(body, run.Count);
    body.push_back(run.Call.What);
    // The reader expects this number only after a PartialFrame's kind byte; written for another
    // kind, it would shift every field after it.
    if (run.Call.What == ReplayCall::PartialFrame) AppendVarint(body, static_cast<uint32_t>(run.Call.Instructions));
    body.push_back(run.Call.JoyDirections);
    body.push_back(run.Call.JoyButtons);
    body.push_back(static_cast<uint8_t>(run.Call.BreakAddress));
    body.push_back(static_cast<uint8_t>(run.Call.BreakAddress >> 8));
    // Tested after each run, with the envelope counted in, so that an oversized replay stops here
    // and not after the whole body is built.
    if (body.size() + files::EnvelopeBytes > MaxReplayFileBytes) {
      return Error{"it would be larger than a replay file may be (" + std::to_string(MaxReplayFileBytes >> 20) + " MiB)"};
    }
  }
  files::EndSection(body, callsSection);
  return files::Seal(ReplayKind, cartridge, body);
}

namespace {

// Reads the flags, the run count and the runs, which must fill the bytes.
Result<void> ParseCalls(std::span<const uint8_t> bytes, Replay& replay) {
  Reader in(bytes);
  uint8_t flags = 0;
  uint32_t runs = 0;
  if (!in.Byte(flags) || !in.LittleEndian(runs, 4)) return Error{"it ends before its calls"};
  // A set bit with no meaning is refused, not ignored: flags of 3 has bit 1 set and fails, while 0
  // and 1 pass.
  if (flags & ~BreakpointOffFlag) return Error{"its flags byte is " + std::to_string(flags) + ", of which only bit 0 has a meaning"};
  replay.BreakpointOff = (flags & BreakpointOffFlag) != 0;
  // Reserved only as far as the bytes left could hold, whatever the count says.
  replay.Runs.reserve(std::min<size_t>(runs, in.Left() / (1 + FixedRunBytes)));
  uint64_t calls = 0;
  for (size_t r = 0; r < runs; ++r) {
    const std::string cut = "it ends in the middle of its " + RunName(r) + " of " + std::to_string(runs);
    ReplayRun run;
    uint8_t kind = 0;
    uint32_t instructions = 0;
    bool tooLarge = false;
    if (!in.Varint(run.Count, tooLarge)) return Error{cut};
    if (tooLarge) return Error{"its " + RunName(r) + " gives a count larger than 4294967295"};
    if (run.Count == 0) return Error{"its " + RunName(r) + " holds no call"};
    calls += run.Count;
    // Tested at every run, so the sum was at most MaxReplayCalls before this addition and one
    // 32-bit count cannot overflow it.
    if (calls > MaxReplayCalls) {
      return Error{"its calls up to its " + RunName(r) + " are more than the " + CallLimitText() + " a replay may hold"};
    }
    if (!in.Byte(kind)) return Error{cut};
    // An unknown kind is read as one without instructions; CallProblem refuses it below, before
    // the run is kept.
    if (kind == ReplayCall::PartialFrame) {
      if (!in.Varint(instructions, tooLarge)) return Error{cut};
      // Keeps the cast to int32_t below from turning a large number negative. The tighter limit of
      // a frame call is left to CallProblem.
      if (tooLarge || instructions > static_cast<uint32_t>(INT32_MAX)) {
        return Error{"its call in " + RunName(r) + " ran more instructions than a number of 31 bits holds"};
      }
    }
    uint32_t breakAddress = 0;
    if (!in.Byte(run.Call.JoyDirections) || !in.Byte(run.Call.JoyButtons) || !in.LittleEndian(breakAddress, 2)) {
      return Error{cut};
    }
    run.Call.What = static_cast<ReplayCall::Kind>(kind);
    run.Call.Instructions = static_cast<int32_t>(instructions);
    run.Call.BreakAddress = static_cast<uint16_t>(breakAddress);
    if (std::string problem = CallProblem(run.Call); !problem.empty()) return Error{"its call in " + RunName(r) + " " + problem};
    replay.Runs.push_back(run);
  }
  // The run count and the bytes must agree exactly; leftovers mean that one of them is wrong.
  if (in.Left() != 0) return Error{"it has " + std::to_string(in.Left()) + " bytes after its last call"};
  return {};
}

// Format 1: the first state's fixed bytes, then the calls.
Result<Replay> ParseFormatOne(std::span<const uint8_t> contents, int32_t romBankCount) {
  // Must come before first and subspan below, which require that many bytes to be there.
  if (contents.size() < files::MachineStateBytes) {
    return Error{"its first state is cut short: " + std::to_string(contents.size()) + " bytes of " +
                 std::to_string(files::MachineStateBytes)};
  }
  Result<files::MachineState> start = files::ParseMachineState(contents.first(files::MachineStateBytes), romBankCount);
  if (!start) return Error{start.Failure().Message + " in its first state"};
  Replay replay;
  replay.Start = start.Value();
  if (Result<void> calls = ParseCalls(contents.subspan(files::MachineStateBytes), replay); !calls) return calls.Failure();
  return replay;
}

// Format 2: the first state's sections and the calls' section.
Result<Replay> ParseSections(std::span<const uint8_t> contents, int32_t romBankCount) {
  const Result<files::Sections> sections = files::Sections::Split(contents);
  if (!sections) return sections.Failure();
  if (Result<void> known = sections->RefuseUnknownNeeded(KnownTags); !known) return known.Failure();
  Result<files::MachineState> start = files::MachineStateOfSections(sections.Value(), romBankCount);
  if (!start) return Error{start.Failure().Message + " in its first state"};
  const Result<std::span<const uint8_t>> calls = sections->Get(CallsTag);
  if (!calls) return calls.Failure();
  Replay replay;
  replay.Start = start.Value();
  if (Result<void> parsed = ParseCalls(calls.Value(), replay); !parsed) return parsed.Failure();
  return replay;
}

}  // namespace

Result<Replay> DecodeReplayFile(std::span<const uint8_t> bytes, const files::Sha1Digest& cartridge,
                                int32_t romBankCount) {
  const Result<files::SealedBody> body = files::Unseal(ReplayKind, bytes, cartridge);
  if (!body) return body.Failure();
  // Version 1 has no sections; any other version that Unseal lets through is read as sections.
  return body->Version == 1 ? ParseFormatOne(body->Bytes, romBankCount) : ParseSections(body->Bytes, romBankCount);
}

// Encodes fully before the path is touched, so a replay that cannot be encoded leaves a file
// already there as it was.
Result<void> WriteReplayFile(const std::string& path, const Replay& replay, const files::Sha1Digest& cartridge) {
  const Result<std::vector<uint8_t>> bytes = EncodeReplayFile(replay, cartridge);
  if (!bytes) return Refusal("Cannot save", path, bytes.Failure().Message);
  if (Result<void> written = files::ReplaceFile(path, bytes.Value()); !written) {
    return Refusal("Cannot save", path, written.Failure().Message);
  }
  return {};
}

Result<Replay> ReadReplayFile(const std::string& path, const files::Sha1Digest& cartridge, int32_t romBankCount) {
  const Result<std::vector<uint8_t>> bytes = files::ReadBinaryFile(
      path, MaxReplayFileBytes, "a replay file", "any replay file (" + std::to_string(MaxReplayFileBytes >> 20) + " MiB)");
  if (!bytes) return Refusal("Cannot load", path, bytes.Failure().Message);
  Result<Replay> replay = DecodeReplayFile(bytes.Value(), cartridge, romBankCount);
  if (!replay) return Refusal("Cannot load", path, replay.Failure().Message);
  return replay;
}

Result<files::Sha1Digest> ReplayFileCartridge(const std::string& path) {
  const Result<std::vector<uint8_t>> bytes = files::ReadBinaryFile(
      path, MaxReplayFileBytes, "a replay file", "any replay file (" + std::to_string(MaxReplayFileBytes >> 20) + " MiB)");
  if (!bytes) return Refusal("Cannot load", path, bytes.Failure().Message);
  // The envelope's cartridge field follows the magic, the version and the length.
  constexpr size_t CartridgeAt = 8 + 2 + 4;
  files::Sha1Digest cartridge{};
  // The field lies at byte 14 and is 20 bytes long, so 34 bytes are needed. A shorter file skips
  // the copy and is left to Unseal to judge.
  if (bytes->size() >= CartridgeAt + cartridge.size()) {
    std::copy_n(bytes->begin() + CartridgeAt, cartridge.size(), cartridge.begin());
  }
  // Given the digest just taken from the file itself, the cartridge comparison has nothing to
  // object to, and the other envelope checks decide.
  const Result<files::SealedBody> body = files::Unseal(ReplayKind, bytes.Value(), cartridge);
  if (!body) return Refusal("Cannot load", path, body.Failure().Message);
  return cartridge;
}

Result<Replay> LoadReplayFile(Machine& m, const std::string& path, const files::Sha1Digest& cartridge) {
  Result<Replay> replay = ReadReplayFile(path, cartridge, m.RomBankCount);
  // The machine is written to only here, after the whole file has been read and checked; the
  // caller then plays replay->Runs from this state.
  if (replay) files::RestoreState(m, replay->Start);
  return replay;
}

}  // namespace tandra::debug
