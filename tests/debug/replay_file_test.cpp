// Replay files: the calls come back as they were recorded, runs of the same call take a few
// bytes, and every file that is not a good replay of the loaded cartridge is refused with its
// reason, the machine left exactly as it was.

#include <gtest/gtest.h>

#include "debug/replay_file.h"
#include "tests/files/saved_machine_fixture.h"

namespace tandra::debug {
namespace {

using ReplayFiles = tandra::testing::SavedMachineTest;

bool Same(const ReplayRun& a, const ReplayRun& b) {
  return a.Count == b.Count && a.Call.What == b.Call.What && a.Call.Instructions == b.Call.Instructions &&
         a.Call.JoyDirections == b.Call.JoyDirections && a.Call.JoyButtons == b.Call.JoyButtons &&
         a.Call.BreakAddress == b.Call.BreakAddress;
}

TEST_F(ReplayFiles, HoursOfTheSameCallTakeAFewBytes) {
  Replay replay;
  replay.Start = files::StateOf(Played(2));
  const ReplayCall frame = {ReplayCall::Frame, 0, 1, 8, 0x150};
  for (int call = 0; call < 3 * 3600 * 30; ++call) AppendCall(replay, frame);
  AppendCall(replay, {ReplayCall::Frame, 0, 1, 8, 0x151});
  ASSERT_EQ(replay.Runs.size(), 2u);
  EXPECT_EQ(CallCount(replay), 3u * 3600 * 30 + 1);
  const Result<std::vector<uint8_t>> bytes = EncodeReplayFile(replay, cartridge_);
  ASSERT_TRUE(bytes.Ok()) << bytes.Failure().Message;
  // The first state, the flags and run count, and two runs of at most 8 bytes.
  EXPECT_LE(bytes->size(), files::EnvelopeBytes + files::MachineStateBytes + 5 + 2 * 8);
}

TEST_F(ReplayFiles, CallsComeBackAsTheyWereRecorded) {
  for (const bool breakpointOff : {false, true}) {
    Replay replay;
    replay.Start = files::StateOf(Played(7));
    replay.BreakpointOff = breakpointOff;
    replay.Runs = {
        {{ReplayCall::Frame, 0, 15, 0, 0xFFFF}, UINT32_MAX},
        {{ReplayCall::Step, 0, 0, 15, 0}, 3},
        {{ReplayCall::PartialFrame, 0, 1, 2, 0x100}, 1},
        {{ReplayCall::PartialFrame, MaxLinesPerCall * InstructionsPerLine - 1, 4, 8, 0x8000}, 2},
        {{ReplayCall::Frame, 0, 15, 0, 0xFFFF}, 1},
    };
    const std::string path = Path("run.replay");
    ASSERT_TRUE(WriteReplayFile(path, replay, cartridge_).Ok());
    Machine m = Loaded();
    const Result<Replay> loaded = LoadReplayFile(m, path, cartridge_);
    ASSERT_TRUE(loaded.Ok()) << loaded.Failure().Message;
    EXPECT_TRUE(loaded->Start == replay.Start);
    EXPECT_EQ(loaded->BreakpointOff, breakpointOff);
    ASSERT_EQ(loaded->Runs.size(), replay.Runs.size());
    for (size_t r = 0; r < replay.Runs.size(); ++r) EXPECT_TRUE(Same(loaded->Runs[r], replay.Runs[r])) << r;
    EXPECT_TRUE(files::StateOf(m) == replay.Start) << "the first state is put into the machine";
  }
}

TEST_F(ReplayFiles, OnlyCallsAFileMayHoldAreWritten) {
  const struct {
    ReplayRun Run;
    std::string Reason;
  } cases[] = {
      {{{ReplayCall::Frame, 5, 0, 0, 0}, 1}, "its call in run 1 gives Instructions 5 to a call that is not a PartialFrame"},
      {{{ReplayCall::PartialFrame, -1, 0, 0, 0}, 1}, "its call in run 1 ran -1 instructions, outside 0 to 138879"},
      {{{ReplayCall::Step, 0, 16, 0, 0}, 1}, "its call in run 1 holds JoyDirections 16, outside 0 to 15"},
      {{{ReplayCall::Frame, 0, 0, 0, 0}, 0}, "its run 1 holds no call"},
  };
  for (const auto& k : cases) {
    Replay replay;
    replay.Start = files::StateOf(Played(1));
    replay.Runs = {k.Run};
    const std::string path = Path("bad.replay");
    EXPECT_EQ(WriteReplayFile(path, replay, cartridge_).Failure().Message,
              "Cannot save the replay \"" + path + "\": " + k.Reason + ".");
  }
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(ReplayFiles, RefusesEveryOtherFileNamingWhy) {
  Replay replay;
  replay.Start = files::StateOf(Played(7));
  replay.Runs = {
      {{ReplayCall::Frame, 0, 1, 2, 0x150}, 5},         // 6 bytes: count, kind, joypad, breakpoint
      {{ReplayCall::PartialFrame, 300, 0, 0, 0}, 1},    // 8 bytes: the instructions in two
      {{ReplayCall::Step, 0, 0, 0, 0}, 2},              // 6 bytes
  };
  const Result<std::vector<uint8_t>> encoded = EncodeReplayFile(replay, cartridge_);
  ASSERT_TRUE(encoded.Ok()) << encoded.Failure().Message;
  const std::vector<uint8_t> good = encoded.Value();
  const size_t size = good.size();
  constexpr size_t Flags = files::MachineStateBytes, RunCount = Flags + 1, Run1 = RunCount + 4, Run2 = Run1 + 6,
                   Run3 = Run2 + 8;
  ASSERT_EQ(size, files::EnvelopeBytes + Run3 + 6);
  // The body with `count` of its bytes from `at` on (all to its end at most) replaced by others,
  // the length in the header and the checksum made again.
  const auto splice = [&](size_t at, size_t count, std::vector<uint8_t> with) {
    std::vector<uint8_t> bytes = good;
    const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(files::EnvelopeHeaderBytes + at);
    const auto end = start + static_cast<std::ptrdiff_t>(std::min(count, size - files::EnvelopeBytes - at));
    bytes.insert(bytes.erase(start, end), with.begin(), with.end());
    FixBodyLength(bytes);
    Reseal(bytes);
    return bytes;
  };
  std::vector<uint8_t> stateFile = good;
  std::copy_n("TANDRAST", 8, stateFile.begin());
  const files::Sha1Digest otherCartridge = files::Sha1Of(std::vector<uint8_t>(32768, 0));

  const struct {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string Reason;
    const files::Sha1Digest* Cartridge = nullptr;  // the loaded cartridge's when null
  } cases[] = {
      {"empty", {}, "the file is empty"},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "it is cut short: 20 bytes, less than its header alone (34)"},
      {"cut in the first state", std::vector<uint8_t>(good.begin(), good.begin() + 5000), "it is cut short: 5000 bytes of " + std::to_string(size)},
      {"cut in the calls", std::vector<uint8_t>(good.begin(), good.end() - 25), "it is cut short: " + std::to_string(size - 25) + " bytes of " + std::to_string(size)},
      {"a state file", stateFile, "it is not a Tandra replay file"},
      {"newer version", [&] { auto b = good; b[8] = 9; return b; }(), "it was made by a newer Tandra (replay format 9; this one reads format 1)"},
      {"damaged", [&] { auto b = good; b[files::EnvelopeHeaderBytes + Run2] ^= 1; return b; }(), "it is damaged: its checksum does not match its contents"},
      {"another cartridge", good, "it was made for another cartridge", &otherCartridge},
      {"first state cut", splice(100, size, {}), "its first state is cut short: 100 bytes of " + std::to_string(files::MachineStateBytes)},
      {"first state's field", splice(0, 4, {0, 1, 0, 0}), "its field A is 256, outside 0 to 255 in its first state"},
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
      {"a whole frame's instructions", splice(Run2 + 2, 2, {0x80, 0xBD, 0x08}), "its call in run 2 ran 138880 instructions, outside 0 to 138879"},
      {"instructions past 31 bits", splice(Run2 + 2, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "its call in run 2 ran more instructions than a number of 31 bits holds"},
  };
  for (const auto& k : cases) {
    const std::string path = Path("other.replay");
    Write(path, k.Bytes);
    Machine m = Played(3);
    const Machine before = m;
    const Result<Replay> loaded = LoadReplayFile(m, path, k.Cartridge ? *k.Cartridge : cartridge_);
    ASSERT_FALSE(loaded.Ok()) << k.Name;
    EXPECT_EQ(loaded.Failure().Message, "Cannot load the replay \"" + path + "\": " + k.Reason + ".") << k.Name;
    EXPECT_TRUE(m == before) << k.Name;
  }
}

}  // namespace
}  // namespace tandra::debug
