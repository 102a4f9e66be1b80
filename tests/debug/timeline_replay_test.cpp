// The timeline as a replay file holds it, and back: every kind of call survives the file and
// builds a timeline that ends where the session did, the breakpoint switched off included; what a
// file cannot say is refused with the reason, and a replay too long to play changes nothing.

#include <gtest/gtest.h>

#include "debug/timeline_replay.h"
#include "files/machine_state.h"
#include "tests/core/core_fixture.h"

namespace tandra::debug {
namespace {

// INC A; LD (0xC000),A; JP 0x0000, and through the NOPs from there back to 0x0100: PC reaches
// 0x0000, where a breakpoint 0 would stop the frame.
Machine ThroughZero() { return tandra::testing::MachineWithCode({0x3C, 0xEA, 0x00, 0xC0, 0xC3, 0x00, 0x00}); }

// Frames, single steps, a frame the debugger ended after 100 instructions and the joypad changing.
void Record(Timeline& timeline, Machine& m) {
  for (int i = 0; i < 3; ++i) timeline.Run(m, false);
  for (int i = 0; i < 5; ++i) timeline.Run(m, true);
  int seen = 0;
  timeline.Run(m, false, [&](const Machine&) { return seen++ == 100; });
  m.JoyButtons = JoyA;
  for (int i = 0; i < 2; ++i) timeline.Run(m, false);
}

TEST(TimelineReplayFile, EveryCallSurvivesTheFileWithTheBreakpointOff) {
  Machine m = ThroughZero();
  Timeline timeline;
  timeline.Start(m);
  Record(timeline, m);

  const Result<Replay> replay = ReplayOfTimeline(timeline);
  ASSERT_TRUE(replay.Ok()) << replay.Failure().Message;
  EXPECT_TRUE(replay->BreakpointOff);
  EXPECT_EQ(replay->Start.Fields.BreakAddress, NoBreakAddress);
  EXPECT_EQ(CallCount(replay.Value()), timeline.Calls().size());
  const files::Sha1Digest cartridge{};
  const Result<std::vector<uint8_t>> bytes = EncodeReplayFile(replay.Value(), cartridge);
  ASSERT_TRUE(bytes.Ok()) << bytes.Failure().Message;
  const Result<Replay> read = DecodeReplayFile(bytes.Value(), cartridge, m.RomBankCount);
  ASSERT_TRUE(read.Ok()) << read.Failure().Message;

  Machine other = ThroughZero();
  for (int i = 0; i < 7; ++i) RunCpu(other, false);
  Timeline built;
  const Result<void> made = StartFromReplay(built, other, read.Value());
  ASSERT_TRUE(made.Ok()) << made.Failure().Message;
  EXPECT_TRUE(other == m);
  EXPECT_EQ(built.Calls().size(), timeline.Calls().size());

  // Played with the breakpoint at 0, as the calls' own addresses say, the run stops at 0x0000.
  Replay withBreakpoint = read.Value();
  withBreakpoint.BreakpointOff = false;
  Machine stopped = ThroughZero();
  Timeline elsewhere;
  const Result<void> differs = StartFromReplay(elsewhere, stopped, withBreakpoint);
  EXPECT_TRUE(!differs.Ok() || !(stopped == m));
}

// The replay starts after the latest change from outside, with the state it left.
TEST(TimelineReplayFile, StartsAfterTheLatestChange) {
  Machine m = ThroughZero();
  m.BreakAddress = 0x4000;
  Timeline timeline;
  timeline.Start(m);
  Record(timeline, m);
  m.A = 0x42;
  timeline.RecordChange(m);
  const files::MachineState changed = files::StateOf(m);
  for (int i = 0; i < 2; ++i) timeline.Run(m, false);

  const Result<Replay> replay = ReplayOfTimeline(timeline);
  ASSERT_TRUE(replay.Ok()) << replay.Failure().Message;
  EXPECT_FALSE(replay->BreakpointOff);
  EXPECT_TRUE(replay->Start == changed);
  ASSERT_EQ(replay->Runs.size(), 1u);
  EXPECT_EQ(replay->Runs[0].Count, 2u);
  EXPECT_EQ(replay->Runs[0].Call.BreakAddress, 0x4000);
  EXPECT_EQ(replay->Runs[0].Call.JoyButtons, JoyA);
}

TEST(TimelineReplayFile, RefusesWhatAFileCannotSay) {
  Timeline empty;
  EXPECT_EQ(ReplayOfTimeline(empty).Failure().Message, "nothing has been recorded yet");

  Machine m = ThroughZero();
  m.BreakAddress = 0x4000;
  Timeline timeline;
  timeline.Start(m);
  for (int i = 0; i < 3; ++i) timeline.Run(m, false);
  m.BreakAddress = -1;
  timeline.Run(m, false);
  EXPECT_EQ(ReplayOfTimeline(timeline).Failure().Message,
            "the breakpoint (Shift+B) was off for 1 of its 4 calls and on for the others, and a replay holds it "
            "either on for every call or off for all");
}

TEST(TimelineReplayFile, ATooLongReplayChangesNothing) {
  Machine m = ThroughZero();
  Timeline timeline;
  timeline.Start(m);
  for (int i = 0; i < 3; ++i) timeline.Run(m, false);
  const Machine before = m;
  Replay replay;
  replay.Start = files::StateOf(m);
  const ReplayCall frame{ReplayCall::Frame, 0, 0, 0, 0};
  replay.Runs = {{frame, static_cast<uint32_t>(MaxReplayCalls)}, {frame, 1}};
  const Result<void> made = StartFromReplay(timeline, m, replay);
  ASSERT_FALSE(made.Ok());
  EXPECT_EQ(made.Failure().Message, "it holds 16777217 calls, more than the 16777216 this program plays back");
  EXPECT_TRUE(m == before);
  EXPECT_EQ(timeline.Calls().size(), 3u);
}

}  // namespace
}  // namespace tandra::debug
