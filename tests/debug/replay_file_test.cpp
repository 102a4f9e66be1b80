// Replay files: the calls come back as they were recorded, runs of the same call take a few
// bytes, and every file that is not a good replay of the loaded cartridge is refused with its
// reason, the machine left exactly as it was.

#include <gtest/gtest.h>

#include "core/frame_loop_observed.h"
#include "debug/replay_file.h"
#include "debug/timeline_replay.h"
#include "files/state_file.h"
#include "tests/files/saved_machine_fixture.h"

namespace tandra::debug {
namespace {

using ReplayFiles = tandra::testing::SavedMachineTest;

// The run's Count is compared along with its call, so two replays match only when they divide
// their calls into the same runs, not merely when they play alike.
bool Same(const ReplayRun& a, const ReplayRun& b) {
  return a.Count == b.Count && a.Call.What == b.Call.What && a.Call.Instructions == b.Call.Instructions &&
         a.Call.JoyDirections == b.Call.JoyDirections && a.Call.JoyButtons == b.Call.JoyButtons &&
         a.Call.BreakAddress == b.Call.BreakAddress;
}

TEST_F(ReplayFiles, HoursOfTheSameCallTakeAFewBytes) {
  Replay replay;
  replay.Start = files::StateOf(Played(2));
  const ReplayCall frame = {ReplayCall::Frame, 0, 1, 8, 0x150};
  // AppendCall lengthens the last run while the call stays the same. These 324000 calls, three
  // hours at 30 a second, make one run, and the call after them, different only in its break
  // address, starts the second. The count 324000 needs three bytes of seven bits each, so the
  // first run takes 3 for the count, 1 for the kind, 2 for the joypad and 2 for the break address:
  // 8 in all.
  for (int call = 0; call < 3 * 3600 * 30; ++call) AppendCall(replay, frame);
  AppendCall(replay, {ReplayCall::Frame, 0, 1, 8, 0x151});
  ASSERT_EQ(replay.Runs.size(), 2u);
  EXPECT_EQ(CallCount(replay), 3u * 3600 * 30 + 1);
  const Result<std::vector<uint8_t>> bytes = EncodeReplayFile(replay, cartridge_);
  ASSERT_TRUE(bytes.Ok()) << bytes.Failure().Message;
  // The first state, the calls' section header, the flags and run count, and two runs of at most
  // 8 bytes.
  EXPECT_LE(bytes->size(), files::EnvelopeBytes + files::MachineSectionsBytes + files::SectionHeaderBytes + 5 + 2 * 8);
}

// The runs sit on the edges of what is allowed: joypad values of 0 and 15, break addresses 0 and
// 0xFFFF, a partial frame of no instructions, and counts that add up to exactly MaxReplayCalls
// (the 7 taken from the first run return as 3 + 1 + 2 + 1). The last run repeats the first one's
// call but is not next to it, so it has to stay a run of its own.
TEST_F(ReplayFiles, CallsComeBackAsTheyWereRecorded) {
  for (const bool breakpointOff : {false, true}) {
    Replay replay;
    replay.Start = files::StateOf(Played(7));
    replay.BreakpointOff = breakpointOff;
    // As many calls as a replay may hold.
    replay.Runs = {
        {{ReplayCall::Frame, 0, 15, 0, 0xFFFF}, static_cast<uint32_t>(MaxReplayCalls - 7)},
        {{ReplayCall::Step, 0, 0, 15, 0}, 3},
        {{ReplayCall::PartialFrame, 0, 1, 2, 0x100}, 1},
        {{ReplayCall::PartialFrame, LinesPerFrame * InstructionsPerLine, 4, 8, 0x8000}, 2},
        {{ReplayCall::Frame, 0, 15, 0, 0xFFFF}, 1},
    };
    const std::string path = Path("run.replay");
    ASSERT_TRUE(WriteReplayFile(path, replay, cartridge_).Ok());
    const Result<std::vector<uint8_t>> written = EncodeReplayFile(replay, cartridge_);
    ASSERT_TRUE(written.Ok()) << written.Failure().Message;
    // The same calls in format 1, which is still read.
    Write(Path("format-one.replay"), FormatOne(written.Value()));
    for (const std::string& file : {path, Path("format-one.replay")}) {
      // A machine that has not played, so the last check of this loop can hold only if loading
      // puts the replay's first state into it.
      Machine m = Loaded();
      const Result<Replay> loaded = LoadReplayFile(m, file, cartridge_);
      ASSERT_TRUE(loaded.Ok()) << loaded.Failure().Message;
      EXPECT_TRUE(loaded->Start == replay.Start);
      EXPECT_EQ(loaded->BreakpointOff, breakpointOff);
      ASSERT_EQ(loaded->Runs.size(), replay.Runs.size());
      for (size_t r = 0; r < replay.Runs.size(); ++r) EXPECT_TRUE(Same(loaded->Runs[r], replay.Runs[r])) << r;
      EXPECT_TRUE(files::StateOf(m) == replay.Start) << "the first state is put into the machine";
    }
  }
}

// The writer has to refuse what the reader would refuse, or a recording could be saved that never
// loads again. Each limit is tried one step outside: -1 and 138880 instructions, JoyDirections 16,
// a run of 0 calls, and one call more than MaxReplayCalls.
TEST_F(ReplayFiles, OnlyCallsAFileMayHoldAreWritten) {
  const ReplayCall frame = {ReplayCall::Frame, 0, 0, 0, 0};
  const struct {
    std::vector<ReplayRun> Runs;
    std::string Reason;
  } cases[] = {
      {{{{ReplayCall::Frame, 5, 0, 0, 0}, 1}}, "its call in run 1 gives Instructions 5 to a call that is not a PartialFrame"},
      {{{{ReplayCall::PartialFrame, -1, 0, 0, 0}, 1}}, "its call in run 1 ran -1 instructions, outside 0 to 138879 (what a frame call can run)"},
      {{{{ReplayCall::PartialFrame, 138880, 0, 0, 0}, 1}}, "its call in run 1 ran 138880 instructions, outside 0 to 138879 (what a frame call can run)"},
      {{{{ReplayCall::Step, 0, 16, 0, 0}, 1}}, "its call in run 1 holds JoyDirections 16, outside 0 to 15"},
      {{{{ReplayCall::Frame, 0, 0, 0, 0}, 0}}, "its run 1 holds no call"},
      {{{frame, static_cast<uint32_t>(MaxReplayCalls)}, {{ReplayCall::Step, 0, 0, 0, 0}, 1}},
       "it holds 16777217 calls, more than the 16777216 calls (about 77 hours of frames) a replay file may hold"},
  };
  for (const auto& k : cases) {
    Replay replay;
    replay.Start = files::StateOf(Played(1));
    // Set directly and not through AppendCall, so that a run can hold a count or a field no
    // recording would give it.
    replay.Runs = k.Runs;
    const std::string path = Path("bad.replay");
    EXPECT_EQ(WriteReplayFile(path, replay, cartridge_).Failure().Message,
              "Cannot save the replay \"" + path + "\": " + k.Reason + ".");
  }
  // The runs must be checked before anything is created: a refused save leaves neither a partial
  // file nor a temporary one in the folder.
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(ReplayFiles, RefusesEveryOtherFileNamingWhy) {
  Replay replay;
  replay.Start = files::StateOf(Played(7));
  // The offsets below rest on these values. Counts under 128 take one byte, and 300 is 2 * 128 +
  // 44, held as 0xAC 0x02; a value that needs more or fewer bytes would move every run after it.
  replay.Runs = {
      {{ReplayCall::Frame, 0, 1, 2, 0x150}, 5},         // 6 bytes: count, kind, joypad, breakpoint
      {{ReplayCall::PartialFrame, 300, 0, 0, 0}, 1},    // 8 bytes: the instructions in two
      {{ReplayCall::Step, 0, 0, 0, 0}, 2},              // 6 bytes
  };
  const Result<std::vector<uint8_t>> encoded = EncodeReplayFile(replay, cartridge_);
  ASSERT_TRUE(encoded.Ok()) << encoded.Failure().Message;
  const files::Sha1Digest otherCartridge = files::Sha1Of(std::vector<uint8_t>(32768, 0));
  // Offsets in the calls: in format 1 they follow the first state, in format 2 they are the
  // section "CALL".
  constexpr size_t Flags = 0, RunCount = Flags + 1, Run1 = RunCount + 4, Run2 = Run1 + 6, Run3 = Run2 + 8;

  for (const int format : {1, 2}) {
    const std::vector<uint8_t> good = format == 1 ? FormatOne(encoded.Value()) : encoded.Value();
    const size_t size = good.size();
    const size_t calls = format == 1 ? files::EnvelopeHeaderBytes + files::MachineStateBytes : SectionAt(good, "CALL");
    // Holds the hand-made offsets to the real file: 25 bytes of calls, with run 1 at 5, run 2 at
    // 11 and run 3 at 19, and then the 20 bytes of checksum. It also shows that the calls come
    // last in both formats, which the splices below need.
    ASSERT_EQ(size, calls + Run3 + 6 + 20);
    // The file with `count` of its bytes from `at` on (all to the checksum at most) replaced by
    // others, the lengths in the header and of the calls' section and the checksum made again.
    const auto spliceAt = [&](size_t at, size_t count, std::vector<uint8_t> with) {
      std::vector<uint8_t> bytes = good;
      const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(at);
      // A count as large as the file therefore means "everything up to the checksum", which is how
      // the cases that cut something off call it. The place itself must not lie beyond the
      // checksum's start.
      const auto end = start + static_cast<std::ptrdiff_t>(std::min(count, size - 20 - at));
      bytes.insert(bytes.erase(start, end), with.begin(), with.end());
      FixBodyLength(bytes);
      // The calls' offset is the one in the good file, so a splice ahead of them has to put back
      // as many bytes as it takes out, as the four bytes of field A do.
      if (format == 2) SetSectionLength(bytes, calls, bytes.size() - 20);
      // Done last, because the checksum has to match the finished bytes, lengths included.
      // Otherwise each case would be refused as damaged before its own fault was reached.
      Reseal(bytes);
      return bytes;
    };
    const auto splice = [&](size_t at, size_t count, std::vector<uint8_t> with) { return spliceAt(calls + at, count, with); };
    std::vector<uint8_t> stateFile = good;
    // Only the eight letters at the start change and the checksum is not made again, yet the
    // reason expected is the wrong kind of file, not damage.
    std::copy_n("TANDRAST", 8, stateFile.begin());

    struct Case {
      std::string Name;
      std::vector<uint8_t> Bytes;
      std::string Reason;
      const files::Sha1Digest* Cartridge = nullptr;  // the loaded cartridge's when null
    };
    // A run count of 4 makes the reader run out of bytes in a fourth run, while 2 leaves the 6
    // bytes of run 3 over. Numbers hold seven bits a byte, lowest first: 0x80 0xBD 0x08 is 0 + 61
    // * 128 + 8 * 16384 = 138880, one more than allowed. Four bytes of 0xFF and then 0x1F make
    // 2^33 - 1, too large for a count of 32 bits; with 0x0F at the end they make 2^32 - 1, which
    // fits a count but not an instruction number of 31 bits.
    std::vector<Case> cases = {
        {"empty", {}, "the file is empty"},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "it is cut short: 20 bytes, less than its header alone (34)"},
        {"cut in the first state", std::vector<uint8_t>(good.begin(), good.begin() + 5000), "it is cut short: 5000 bytes of " + std::to_string(size)},
        {"cut in the calls", std::vector<uint8_t>(good.begin(), good.end() - 25), "it is cut short: " + std::to_string(size - 25) + " bytes of " + std::to_string(size)},
        {"a state file", stateFile, "it is not a Tandra replay file"},
        {"newer version", [&] { auto b = good; b[8] = 9; return b; }(), "it was made by a newer Tandra (replay format 9; this one reads format 2 and older)"},
        {"damaged", [&] { auto b = good; b[calls + Run2] ^= 1; return b; }(), "it is damaged: its checksum does not match its contents"},
        {"another cartridge", good, "it was made for another cartridge", &otherCartridge},
        {"no run count", splice(RunCount, size, {}), "it ends before its calls"},
        {"flags", splice(Flags, 1, {2}), "its flags byte is 2, of which only bit 0 has a meaning"},
        {"a run more than there are", splice(RunCount, 1, {4}), "it ends in the middle of its run 4 of 4"},
        {"a run fewer than there are", splice(RunCount, 1, {2}), "it has 6 bytes after its last call"},
        {"a run cut", splice(Run3 + 3, size, {}), "it ends in the middle of its run 3 of 3"},
        {"no call in a run", splice(Run1, 1, {0}), "its run 1 holds no call"},
        {"a count past 32 bits", splice(Run1, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}), "its run 1 gives a count larger than 4294967295"},
        {"a count of too many bytes", splice(Run1, 1, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), "its run 1 gives a count larger than 4294967295"},
        {"an unknown kind", splice(Run1 + 1, 1, {3}), "its call in run 1 is of kind 3, not 0 (Frame), 1 (Step) or 2 (PartialFrame)"},
        {"directions", splice(Run1 + 2, 1, {16}), "its call in run 1 holds JoyDirections 16, outside 0 to 15"},
        {"buttons", splice(Run1 + 3, 1, {200}), "its call in run 1 holds JoyButtons 200, outside 0 to 15"},
        {"past a frame call's longest", splice(Run2 + 2, 2, {0x80, 0xBD, 0x08}), "its call in run 2 ran 138880 instructions, outside 0 to 138879 (what a frame call can run)"},
        {"instructions past 31 bits", splice(Run2 + 2, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "its call in run 2 ran more instructions than a number of 31 bits holds"},
    };
    // Format 1 holds the first state as one block of fixed size, so it can be cut short; format 2
    // holds it in named sections, which can be missing or unknown instead.
    if (format == 1) {
      const size_t state = files::EnvelopeHeaderBytes;
      cases.push_back({"first state cut", spliceAt(state + 100, size, {}), "its first state is cut short: 100 bytes of " + std::to_string(files::MachineStateBytes)});
      // The field's four bytes have the lowest first, so 0, 1, 0, 0 is 256, one past the largest
      // value of A.
      cases.push_back({"first state's field", spliceAt(state, 4, {0, 1, 0, 0}), "its field A is 256, outside 0 to 255 in its first state"});
    } else {
      const size_t regs = SectionAt(good, "REGS"), ram = SectionAt(good, "RAM ");
      std::vector<uint8_t> noCalls = good, noRam = good;
      // SectionAt gives where a section's contents start, and its name starts 8 bytes earlier.
      // With a small first letter the section becomes one that may be skipped, so the reader
      // passes over it and then finds "CALL" missing. The same is done to "RAM " below.
      noCalls[calls - 8] = 'c';
      Reseal(noCalls);
      noRam[ram - 8] = 'r';
      Reseal(noRam);
      cases.push_back({"first state's field", spliceAt(regs, 4, {0, 1, 0, 0}), "its field A is 256, outside 0 to 255 in its first state"});
      cases.push_back({"no first state's Ram", noRam, "it has no section \"RAM \" in its first state"});
      cases.push_back({"no calls", noCalls, "it has no section \"CALL\""});
      // Placed before the header of "REGS", ahead of everything else the reader needs. The capital
      // first letter marks the section as needed, unlike the "note" of the next test.
      cases.push_back({"a needed section it does not know", Inserted(good, regs - 8, Section("CAL2", {0})),
                       "its section \"CAL2\" is one this Tandra does not know and is marked as needed to read the file (a "
                       "newer Tandra may have written it)"});
    }
    for (const auto& k : cases) {
      const std::string path = Path("other.replay");
      Write(path, k.Bytes);
      // Played for another length than the replay's first state, so that a refused load which had
      // already copied some of that state would show in the comparison below.
      Machine m = Played(3);
      const Machine before = m;
      const Result<Replay> loaded = LoadReplayFile(m, path, k.Cartridge ? *k.Cartridge : cartridge_);
      ASSERT_FALSE(loaded.Ok()) << format << " " << k.Name;
      EXPECT_EQ(loaded.Failure().Message, "Cannot load the replay \"" + path + "\": " + k.Reason + ".") << format << " " << k.Name;
      EXPECT_TRUE(m == before) << k.Name;
    }
  }
}

TEST_F(ReplayFiles, SectionsItDoesNotKnowAreSkipped) {
  Replay replay;
  replay.Start = files::StateOf(Played(7));
  replay.Runs = {{{ReplayCall::Frame, 0, 1, 2, 0x150}, 5}, {{ReplayCall::Step, 0, 0, 0, 0}, 2}};
  const Result<std::vector<uint8_t>> encoded = EncodeReplayFile(replay, cartridge_);
  ASSERT_TRUE(encoded.Ok()) << encoded.Failure().Message;
  const std::vector<uint8_t> good = encoded.Value();
  // Before the first section, just before the header of the calls, and after the last section,
  // where only the checksum follows: a reader that relied on sections being next to each other
  // would fail at one of these.
  for (const size_t at : {files::EnvelopeHeaderBytes, SectionAt(good, "CALL") - 8, good.size() - 20}) {
    const Result<Replay> loaded = DecodeReplayFile(Inserted(good, at, Section("note", {1, 2, 3})), cartridge_, 3);
    ASSERT_TRUE(loaded.Ok()) << at << ": " << loaded.Failure().Message;
    EXPECT_TRUE(loaded->Start == replay.Start);
    ASSERT_EQ(loaded->Runs.size(), 2u);
    EXPECT_TRUE(Same(loaded->Runs[0], replay.Runs[0]) && Same(loaded->Runs[1], replay.Runs[1]));
  }
}

// A varint as the calls hold counts and instructions.
std::vector<uint8_t> Varint(uint32_t value) {
  std::vector<uint8_t> bytes;
  // Seven bits go into each byte, lowest first, and 0x80 marks that more follow; the cast drops
  // the higher bits. For 138880 the steps leave 1085 and then 8, giving 0x80, 0xBD, 0x08. A value
  // of 0 skips the loop and still takes one byte.
  for (; value >= 0x80; value >>= 7) bytes.push_back(static_cast<uint8_t>(value | 0x80));
  bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

// A few bytes must not keep a player busy for years: a replay of more calls than MaxReplayCalls
// in all, or a partial frame of more instructions than a frame holds, is refused as it is read.
TEST_F(ReplayFiles, RefusesMoreCallsOrInstructionsThanItMayHold) {
  Replay replay;
  replay.Start = files::StateOf(Played(2));
  // A small valid file to build on: the cases replace only its calls, since the encoder refuses to
  // write most of them.
  replay.Runs = {{{ReplayCall::Frame, 0, 0, 0, 0}, 1}};
  const Result<std::vector<uint8_t>> encoded = EncodeReplayFile(replay, cartridge_);
  ASSERT_TRUE(encoded.Ok()) << encoded.Failure().Message;
  // The file with these runs in place of its calls, each a frame call but for the instructions.
  const auto withRuns = [&](const std::vector<std::pair<uint32_t, int32_t>>& runs, size_t copies) {
    // The calls are built by hand in the file's layout: this flags byte, the number of runs in
    // four bytes with the lowest first (200000 becomes 0x40, 0x0D, 0x03, 0x00), and then the runs.
    std::vector<uint8_t> calls = {0};
    const auto count = static_cast<uint32_t>(runs.size() * copies);
    for (int i = 0; i < 4; ++i) calls.push_back(static_cast<uint8_t>(count >> (8 * i)));
    for (size_t copy = 0; copy < copies; ++copy) {
      for (const auto& [callCount, instructions] : runs) {
        const std::vector<uint8_t> counted = Varint(callCount);
        calls.insert(calls.end(), counted.begin(), counted.end());
        // A negative number stands for a plain frame call, which has no instructions field in the
        // file; 0 and above make a PartialFrame that carries the number.
        calls.push_back(instructions < 0 ? ReplayCall::Frame : ReplayCall::PartialFrame);
        if (instructions >= 0) {
          const std::vector<uint8_t> ran = Varint(static_cast<uint32_t>(instructions));
          calls.insert(calls.end(), ran.begin(), ran.end());
        }
        // Two joypad bytes and two of the break address, all 0 and therefore within range, so a
        // refusal can come only from the counts or the instructions.
        calls.insert(calls.end(), {0, 0, 0, 0});
      }
    }
    std::vector<uint8_t> bytes = encoded.Value();
    const size_t at = SectionAt(bytes, "CALL");
    // Takes out the contents of the section but keeps its header and the checksum; after that the
    // place 20 bytes from the end is where the contents began.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end() - 20);
    bytes.insert(bytes.end() - 20, calls.begin(), calls.end());
    SetSectionLength(bytes, at, bytes.size() - 20);
    FixBodyLength(bytes);
    Reseal(bytes);
    return bytes;
  };
  const uint32_t most = static_cast<uint32_t>(MaxReplayCalls);
  const std::string limit = "more than the 16777216 calls (about 77 hours of frames) a replay may hold";
  // The limit is on the sum over the runs, so the most calls less one, and then one more, still
  // load, while a single call beyond the most is refused at run 2. Where the first run is already
  // too large the reason names run 1, even with 200000 runs in the file: the total is checked run
  // by run, not after all have been read.
  const struct {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string Reason;  // empty: the file loads
  } cases[] = {
      {"a run of the most calls", withRuns({{most, -1}}, 1), ""},
      {"runs of the most calls in all", withRuns({{most - 1, -1}, {1, 8680}}, 1), ""},
      {"8 hours of frames in a run", withRuns({{UINT32_MAX, -1}}, 1), "its calls up to its run 1 are " + limit},
      {"190 years of frames in 200000 runs", withRuns({{UINT32_MAX, -1}}, 200000), "its calls up to its run 1 are " + limit},
      {"a call more than the most", withRuns({{most, -1}, {1, -1}}, 1), "its calls up to its run 2 are " + limit},
      {"a frame's instructions", withRuns({{1, 8680}}, 1), ""},
      {"a frame call's longest", withRuns({{1, -1}, {1, 138879}}, 1), ""},
      {"an instruction more than a frame call's longest", withRuns({{1, -1}, {1, 138880}}, 1),
       "its call in run 2 ran 138880 instructions, outside 0 to 138879 (what a frame call can run)"},
  };
  for (const auto& k : cases) {
    for (const int format : {1, 2}) {
      const std::string path = Path("bomb.replay");
      Write(path, format == 1 ? FormatOne(k.Bytes) : k.Bytes);
      Machine m = Played(3);
      const Machine before = m;
      const Result<Replay> loaded = LoadReplayFile(m, path, cartridge_);
      // An empty reason is a file that has to load; the machine then holds the replay's first
      // state, so it is not compared with what it was.
      if (k.Reason.empty()) {
        EXPECT_TRUE(loaded.Ok()) << format << " " << k.Name << ": " << loaded.Failure().Message;
        continue;
      }
      ASSERT_FALSE(loaded.Ok()) << format << " " << k.Name;
      EXPECT_EQ(loaded.Failure().Message, "Cannot load the replay \"" + path + "\": " + k.Reason + ".") << format << " " << k.Name;
      EXPECT_TRUE(m == before) << k.Name;
    }
  }
}

// Plays the replay's calls on the machine as the headless runner makes them.
void Play(Machine& m, const Replay& replay) {
  for (const ReplayRun& run : replay.Runs) {
    for (uint32_t call = 0; call < run.Count; ++call) {
      SetCallInputs(m, run.Call, replay.BreakpointOff);
      if (run.Call.What == ReplayCall::PartialFrame) {
        // Counted anew for each call of the run. The observer answers true when it is asked with 0
        // left: for 2 instructions it says no twice and stops the third time, and for 0 it stops
        // at the first.
        int32_t left = run.Call.Instructions;
        (void)RunCpuObserved(m, false, [&](const Machine&) { return left-- == 0; });
      } else {
        (void)RunCpu(m, run.Call.What == ReplayCall::Step);
      }
    }
  }
}

// The replay file of format 1 that the headless runner wrote for 200 frames of the demo with
// tests/demo/demo_input.txt, before replay files had sections; the state file beside it is the
// machine after those frames.
TEST(ReplayFileFixtures, AFileOfFormatOnePlaysToTheStateItEndedIn) {
  using tandra::testing::FixturePath;
  Machine m;
  const Result<files::Sha1Digest> cartridge = files::LoadCartridgeFileWithSha1(m, FixturePath("demo.gb"));
  ASSERT_TRUE(cartridge.Ok()) << cartridge.Failure().Message;
  // Kept from before the replay is loaded: it shows that the first state changes nothing here, and
  // later serves as the start for the timeline.
  const Machine fresh = m;
  const Result<Replay> replay = LoadReplayFile(m, FixturePath("demo-200-frames.tandra-replay"), cartridge.Value());
  ASSERT_TRUE(replay.Ok()) << replay.Failure().Message;
  EXPECT_TRUE(m == fresh) << "the runner started from the cartridge as loaded";
  EXPECT_EQ(replay->Runs.size(), 14u);
  EXPECT_EQ(CallCount(replay.Value()), 200u);
  EXPECT_FALSE(replay->BreakpointOff);

  // Read as a state and not into m, which has to keep the replay's first state until Play starts
  // from it.
  const Result<files::MachineState> end =
      files::ReadStateFile(FixturePath("demo-200-frames.state"), cartridge.Value(), m.RomBankCount);
  ASSERT_TRUE(end.Ok()) << end.Failure().Message;
  Play(m, replay.Value());
  EXPECT_TRUE(files::StateOf(m) == end.Value());
  // Numbers written in the test itself, so that a replay and a state file changed together could
  // not agree on another ending unnoticed.
  EXPECT_EQ(m.PC, 0x437);
  EXPECT_EQ(tandra::testing::RamHash(files::StateOf(m).Ram), "177a58f8ee93974b1e3f2c48fb5906da15880a99");

  // Played into a timeline, as the desktop opens it, it ends alike.
  Machine desktop = fresh;
  Timeline timeline;
  ASSERT_TRUE(StartFromReplay(timeline, desktop, replay.Value()).Ok());
  EXPECT_TRUE(files::StateOf(desktop) == end.Value());

  // Written again, it is of this program's format, and reads back the same.
  const Result<std::vector<uint8_t>> again = EncodeReplayFile(replay.Value(), cartridge.Value());
  ASSERT_TRUE(again.Ok()) << again.Failure().Message;
  // The format number follows the eight letters at the start of the file; it is the byte the
  // "newer version" case sets to 9.
  EXPECT_EQ(again->at(8), 2);
  // Decoding from bytes has no machine to ask, so the number of ROM banks is passed in.
  const Result<Replay> reread = DecodeReplayFile(again.Value(), cartridge.Value(), m.RomBankCount);
  ASSERT_TRUE(reread.Ok()) << reread.Failure().Message;
  EXPECT_TRUE(reread->Start == replay->Start);
  ASSERT_EQ(reread->Runs.size(), replay->Runs.size());
  for (size_t r = 0; r < replay->Runs.size(); ++r) EXPECT_TRUE(Same(reread->Runs[r], replay->Runs[r])) << r;
}

}  // namespace
}  // namespace tandra::debug
