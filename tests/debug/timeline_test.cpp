// Going back: run cartridges forward while hashing the whole state before every instruction,
// then go back to many points and compare what the timeline rebuilds with what was there; and
// what running from an earlier point keeps of the recording.

#include "debug/timeline.h"

#include <gtest/gtest.h>

#include <map>

#include "files/cartridge_file.h"
#include "tests/debug/timeline_fixture.h"

namespace tandra::debug {
namespace {

using testing::Recording;
using tandra::testing::StateHash;

#ifdef TANDRA_DEMO_CARTRIDGE
// The demo with keys held and let go between frames, single steps in between.
TEST(Timeline, RestoresEveryChosenStateOfTheDemo) {
  Machine start;
  ASSERT_TRUE(files::LoadCartridgeFile(start, TANDRA_DEMO_CARTRIDGE).Ok());
  start.BreakAddress = -1;
  Recording r(std::move(start));
  const std::map<int, std::pair<int32_t, int32_t>> keys = {
      {0, {0, 0}}, {3, {JoyRight, 0}}, {5, {JoyRight | JoyDown, JoyA}}, {7, {0, JoyStart}}, {9, {JoyLeft, JoyB}}};
  for (int frame = 0; frame < 10; ++frame) {
    if (auto key = keys.find(frame); key != keys.end()) {
      r.m.JoyDirections = key->second.first;
      r.m.JoyButtons = key->second.second;
    }
    r.Run(false);
    if (frame == 6) r.Steps(40);
  }
  testing::ExpectEveryChosenPointRestored(r, 1);
}
#endif

TEST(Timeline, RestoresEveryChosenStateOfRandomCode) {
  for (uint32_t seed : {7u, 8u}) {
    Recording r(tandra::testing::RandomMachine(seed));
    r.Frames(2);
    r.Steps(300);
    r.m.JoyButtons = JoyA;
    r.Frames(2);
    testing::ExpectEveryChosenPointRestored(r, seed);
  }
}

TEST(Timeline, RestoresEveryChosenStateOfAScrollingScreen) {
  Recording r(tandra::testing::ScrollingMachine());
  for (int frame = 0; frame < 7; ++frame) {
    r.m.JoyButtons = frame % 3 == 0 ? JoyA | JoyB : 0;
    r.Run(false);
    if (frame == 4) r.Steps(25);
  }
  testing::ExpectEveryChosenPointRestored(r, 3);
}

// Step back one instruction at a time over a frame end and a run of steps, then forward again.
TEST(Timeline, StepsBackAndForwardAcrossCalls) {
  Recording r(tandra::testing::ScrollingMachine());
  r.Frames(3);
  r.Steps(5);
  r.m.JoyButtons = JoyStart;  // changed after the last call: the end keeps it
  const auto atEnd = StateHash(r.m);
  const uint64_t total = r.before.size();
  for (uint64_t back = 1; back <= 8680 + 100; ++back) {
    ASSERT_TRUE(r.timeline.StepBack(r.m)) << back;
    ASSERT_EQ(StateHash(r.m), r.before[total - back]) << back;
  }
  for (uint64_t forward = 8680 + 99; forward >= 1; --forward) {
    ASSERT_TRUE(r.timeline.StepForward(r.m));
    ASSERT_EQ(StateHash(r.m), r.before[total - forward]) << forward;
  }
  ASSERT_TRUE(r.timeline.StepForward(r.m));
  EXPECT_TRUE(r.timeline.AtEnd());
  EXPECT_EQ(StateHash(r.m), atEnd);
  EXPECT_FALSE(r.timeline.StepForward(r.m));
}

TEST(Timeline, FramesBackToTheStartsOfFrameCallsAndForwardToTheEnd) {
  Recording r(tandra::testing::ScrollingMachine());
  r.Frames(2);
  r.Steps(3);
  r.Frames(1);
  // Point numbers of the three frame calls' first instructions, from the records.
  std::vector<uint64_t> starts;
  uint64_t index = 0;
  for (uint64_t call = 0; call < r.timeline.Calls().size(); ++call) {
    if (r.timeline.Calls()[call].What == CallKind::Frame) starts.push_back(index);
    index += static_cast<uint64_t>(r.timeline.InstructionsOf(r.m, call));
  }
  ASSERT_EQ(starts.size(), 3u);
  const auto atEnd = StateHash(r.m);
  for (int i = 2; i >= 0; --i) {
    ASSERT_TRUE(r.timeline.FrameBack(r.m));
    EXPECT_EQ(StateHash(r.m), r.before[starts[i]]) << i;
  }
  EXPECT_FALSE(r.timeline.FrameBack(r.m));
  EXPECT_EQ(r.timeline.Position(), r.timeline.Oldest());

  ASSERT_TRUE(r.timeline.StepForward(r.m));
  ASSERT_TRUE(r.timeline.FrameBack(r.m));  // from inside a frame: back to its own start
  EXPECT_EQ(StateHash(r.m), r.before[starts[0]]);

  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(r.timeline.FrameForward(r.m));
    EXPECT_EQ(StateHash(r.m), r.before[starts[i]]) << i;
  }
  ASSERT_TRUE(r.timeline.FrameForward(r.m));
  EXPECT_TRUE(r.timeline.AtEnd());
  EXPECT_EQ(StateHash(r.m), atEnd);
  EXPECT_FALSE(r.timeline.FrameForward(r.m));
}

// Changes made between calls from outside without telling (a reset, edited bytes) are noticed,
// each a point of its own; the breakpoint and the joypad are the next call's inputs. All of them
// come back with the states they belong to.
TEST(Timeline, KeepsWhatWasChangedBetweenSteps) {
  Recording r(tandra::testing::ScrollingMachine());
  r.Frames(1);
  r.Steps(3);
  ResetCpu(r.m);
  r.Steps(2);
  r.m.Ram[0xC123 - 0x8000] = 0x77;
  r.m.Ram[0xC124 - 0x8000] = 0xFD;
  r.Steps(2);
  r.m.BreakAddress = 0x1234;
  r.m.JoyDirections = JoyUp;
  r.Steps(2);
  r.Frames(1);
  int changes = 0;
  for (uint64_t call = 0; call < r.timeline.Calls().size(); ++call) {
    changes += r.timeline.Calls().Kind(call) == CallKind::Change ? 1 : 0;
  }
  EXPECT_EQ(changes, 2);
  const uint64_t total = r.before.size();
  for (uint64_t index = total - 8680 - 11; index < total; ++index) EXPECT_TRUE(r.MatchesAt(index)) << index;
}

// A change told by RecordChange is a point of its own: a step back from after it gives the state
// before it, a step forward the state after it. Told in the past, it drops the future.
TEST(Timeline, AToldChangeIsAPointOfItsOwn) {
  for (const bool inThePast : {false, true}) {
    Recording r(tandra::testing::ScrollingMachine());
    r.Frames(3);
    if (inThePast) {
      ASSERT_TRUE(r.timeline.FrameBack(r.m));
      r.before.resize(r.timeline.InstructionsBefore(r.m, r.timeline.Position()));
    }
    const uint64_t kept = r.timeline.InstructionsKept(r.m);
    const Machine unchanged = r.m;
    r.Change([](Machine& m) {
      m.Ram[0xC000 - 0x8000] = 0x42;
      m.A = 0x99;
    });
    EXPECT_EQ(r.timeline.DroppedByLastCall(), inThePast ? 8680u : 0u);
    EXPECT_EQ(r.timeline.InstructionsKept(r.m), r.before.size());
    EXPECT_EQ(r.timeline.InstructionsKept(r.m), (inThePast ? kept - 8680 : kept) + 1);
    const Machine changed = r.m;
    ASSERT_TRUE(r.timeline.StepBack(r.m));
    EXPECT_TRUE(r.m == unchanged);
    ASSERT_TRUE(r.timeline.StepForward(r.m));
    EXPECT_TRUE(r.m == changed);
    EXPECT_TRUE(r.timeline.AtEnd());
    r.Frames(2);
    ASSERT_TRUE(r.timeline.FrameBack(r.m));
    ASSERT_TRUE(r.timeline.FrameBack(r.m));
    EXPECT_TRUE(r.m == changed);
    testing::ExpectEveryChosenPointRestored(r, 11);
  }
}

TEST(Timeline, MovesBackManyInstructionsAtOnceAndNoFurtherThanItHolds) {
  Recording r(tandra::testing::ScrollingMachine());
  r.Frames(2);
  r.Steps(4);
  const uint64_t total = r.before.size();
  for (uint64_t back : {uint64_t{1}, uint64_t{4}, uint64_t{5}, uint64_t{8680}, total}) {
    ASSERT_TRUE(r.timeline.GoTo(r.m, r.timeline.End()));
    ASSERT_TRUE(r.timeline.MoveBack(r.m, back)) << back;
    EXPECT_EQ(StateHash(r.m), r.before[total - back]) << back;
  }
  const auto here = StateHash(r.m);
  EXPECT_FALSE(r.timeline.MoveBack(r.m, 1));
  EXPECT_FALSE(r.timeline.StepBack(r.m));
  EXPECT_EQ(StateHash(r.m), here);
  EXPECT_FALSE(r.timeline.GoTo(r.m, {r.timeline.End().Call + 1, 0}));
  EXPECT_FALSE(r.timeline.GoTo(r.m, {0, 8680}));  // past the end of the call
}

// A change in the middle of a call drops the future: the call it stood in keeps the
// instructions before the point, and the new calls are recorded after them.
TEST(Timeline, AChangeInThePastReplacesTheFuture) {
  Recording r(tandra::testing::ScrollingMachine());
  r.m.JoyButtons = JoyA;
  r.Frames(4);
  const uint64_t cut = 2 * 8680 + 1000;
  ASSERT_TRUE(r.MatchesAt(cut));
  r.before.resize(cut);
  r.Change([](Machine& m) { m.Ram[0xFF80 - 0x8000] = 0x0E; });  // the buttons the handler latched
  EXPECT_EQ(r.timeline.DroppedByLastCall(), 4u * 8680 - cut);
  r.m.JoyButtons = JoyB;  // a different future
  r.Frames(2);
  r.Steps(10);
  EXPECT_EQ(r.timeline.InstructionsKept(r.m), r.before.size());
  EXPECT_EQ(r.timeline.FrameCallsKept(), 5u);
  for (uint64_t index : {uint64_t{0}, cut - 1, cut, cut + 1, cut + 8680, uint64_t(r.before.size() - 1)}) {
    EXPECT_TRUE(r.MatchesAt(index)) << index;
  }
  testing::ExpectEveryChosenPointRestored(r, 5);
}

// Running from an earlier point plays the recording on while nothing differs: the position moves
// on, the future stays, and the moves reach the newest point. A joypad input or a breakpoint
// address set in the past takes effect at the next call start, where it differs from the
// recording: the future goes from there, and the timeline says how much. An edit made in the past
// without telling is a change, which drops the future at once.
TEST(Timeline, GoingForwardFromThePastFollowsTheRecordingUntilSomethingDiffers) {
  struct Case {
    const char* what;
    int frameBacks;             // from the end, after twelve frames
    void (*before)(Machine&);   // done to the machine where it stands
    std::vector<bool> calls;    // true: a single step; false: a frame
    bool follows;
    uint64_t ran;               // points the calls moved on, an outside change counted
  } cases[] = {
      {"a frame, same inputs", 10, [](Machine&) {}, {false}, true, 8680},
      {"a step, same inputs", 10, [](Machine&) {}, {true}, true, 1},
      {"a step, then a frame", 10, [](Machine&) {}, {true, false}, true, 8680},
      {"steps and frames", 10, [](Machine&) {}, {true, true, false, true, false, false}, true, 3 * 8680},
      {"a frame, another button", 10, [](Machine& m) { m.JoyButtons = JoyB; }, {false}, false, 8680},
      {"a step, another breakpoint address", 10, [](Machine& m) { m.BreakAddress = 0x4000; }, {true}, false, 1},
      {"a step after an edit", 10, [](Machine& m) { m.B = (m.B + 1) & 0xFF; }, {true}, false, 1 + 1},
      {"steps within a frame, another button held", 9, [](Machine& m) { m.JoyButtons = JoyB; }, {true, true}, true, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Recording r(tandra::testing::ScrollingMachine());
    r.m.JoyButtons = JoyA;
    r.Frames(12);
    const auto atEnd = StateHash(r.m);
    const uint64_t kept = r.timeline.InstructionsKept(r.m);
    for (int i = 0; i < k.frameBacks; ++i) ASSERT_TRUE(r.timeline.FrameBack(r.m));
    if (k.frameBacks == 9) {
      ASSERT_TRUE(r.timeline.StepForward(r.m));
    }
    const uint64_t here = r.timeline.InstructionsBefore(r.m, r.timeline.Position());
    k.before(r.m);
    uint64_t dropped = 0;
    for (bool step : k.calls) {
      r.timeline.Run(r.m, step);
      dropped += r.timeline.DroppedByLastCall();
    }
    if (k.follows) {
      EXPECT_EQ(dropped, 0u);
      EXPECT_EQ(r.timeline.InstructionsKept(r.m), kept);
      const uint64_t now = r.timeline.InstructionsBefore(r.m, r.timeline.Position());
      EXPECT_EQ(now, here + k.ran);
      // The recorded state, but for a key the user holds in the past.
      Machine seen = r.m;
      seen.JoyButtons = JoyA;
      EXPECT_EQ(StateHash(seen), r.before[now]);
      // Frame Forward still reaches the newest point: nothing was lost.
      while (r.timeline.FrameForward(r.m)) {
      }
      EXPECT_EQ(StateHash(r.m), atEnd);
    } else {
      EXPECT_EQ(dropped, kept - here);
      EXPECT_TRUE(r.timeline.AtEnd());
      EXPECT_EQ(r.timeline.InstructionsKept(r.m), here + k.ran);
      EXPECT_FALSE(r.timeline.FrameForward(r.m));
    }
  }
}

// A key pressed in the middle of a recorded call leaves the call as it was recorded: the joypad
// only changes between calls. The call ends as recorded, and the next one, which the recording
// ran with other keys, is the first of a new future, run with the key.
TEST(Timeline, AKeyPressedInThePastTakesEffectAtTheNextCallStart) {
  Recording r(tandra::testing::ScrollingMachine());
  r.m.JoyButtons = JoyA;
  r.Frames(4);
  ASSERT_TRUE(r.MatchesAt(2 * 8680 + 1000));
  r.m.JoyButtons = JoyB;
  r.timeline.Run(r.m, false);
  EXPECT_EQ(r.timeline.DroppedByLastCall(), 0u);
  EXPECT_EQ(r.timeline.Position(), (TimelinePoint{3, 0}));
  // The state there is the recorded one, the key held aside.
  EXPECT_EQ(r.m.JoyButtons, JoyB);
  Machine recorded = r.m;
  recorded.JoyButtons = JoyA;
  EXPECT_EQ(StateHash(recorded), r.before[3 * 8680]);
  r.before.resize(3 * 8680);
  r.Run(false);
  EXPECT_EQ(r.timeline.DroppedByLastCall(), 8680u);
  EXPECT_EQ(r.timeline.Calls().back().Inputs.JoyButtons, JoyB);
  testing::ExpectEveryChosenPointRestored(r, 9);
}

// The whole session stays: with small limits the keyframes are thinned and packed early, and
// every point still comes back; a Ram byte the code never touches comes back with every state.
TEST(Timeline, KeepsTheWholeSessionThroughThinningAndPacking) {
  Machine start = tandra::testing::ScrollingMachine();
  start.Ram[0xD000 - 0x8000] = 0xA5;  // never touched by the code
  TimelineLimits limits;
  limits.KeyframeFrames = 3;
  limits.KeyframeWork = 0;
  limits.OldKeyframeWork = 0;
  limits.RecentFrames = 12;
  limits.OldKeyframeFrames = 9;
  limits.PackedPerBase = 3;
  limits.StepsPerKeyframe = 700;
  Recording r(std::move(start), limits);
  r.Stride = 1009;
  std::vector<uint64_t> frameStarts;
  for (int frame = 0; frame < 120; ++frame) {
    frameStarts.push_back(r.before.size());
    r.m.JoyButtons = frame & 15;
    r.Run(false);
    if (frame == 50) r.Steps(3000);
  }
  r.Steps(5);
  EXPECT_EQ(r.timeline.FrameCallsKept(), 120u);
  EXPECT_EQ(r.timeline.StepCallsKept(), 3005u);
  EXPECT_LT(r.timeline.MemoryBytes(), 12u << 20);
  // The start, one in nine frame calls and the steps' before the last twelve, one in three since.
  EXPECT_LT(r.timeline.KeyframesKept(), 1u + 120 / 9 + 5 + 12 / 3 + 2);
  ASSERT_TRUE(r.timeline.GoTo(r.m, r.timeline.Oldest()));
  EXPECT_EQ(StateHash(r.m), r.before[0]);
  const uint64_t inFrame100 = (frameStarts[100] / 1009 + 3) * 1009;
  for (uint64_t index : {frameStarts[21], frameStarts[51], inFrame100, frameStarts[119], uint64_t(r.before.size() - 1)}) {
    EXPECT_TRUE(r.MatchesAt(index)) << index;
  }
  EXPECT_EQ(r.m.Ram[0xD000 - 0x8000], 0xA5);
  testing::ExpectEveryChosenPointRestored(r, 13);
}

// Where the keyframes go follows from the session alone: its calls and the work they ran, never
// the host's clock. The same session, recorded at full speed and slowed between its calls by
// other work (as a loaded machine slows it), keeps the same keyframes, through their thinning
// after a minute and through a change of the past; a game that waits out its frames, which the
// plain loop skips at once, gets far fewer than one that keeps the processor busy.
TEST(Timeline, KeyframesFollowTheSessionsWorkNotTheClock) {
  const auto record = [](Machine m, int slowedBy) {
    Timeline timeline;
    timeline.Start(m);
    Machine other = tandra::testing::MachineWithCode({});  // NOPs: busy frames, run in between
    const auto play = [&](int frames, int32_t buttons) {
      for (int frame = 0; frame < frames; ++frame) {
        m.JoyButtons = (frame / 8) % 2 ? buttons : 0;
        (void)timeline.Run(m, false);
        for (int i = 0; i < slowedBy; ++i) (void)RunCpu(other, false);
      }
    };
    play(2400, JoyA);
    // Back a few hundred frame calls, and on with other keys: the future after there is dropped.
    EXPECT_TRUE(timeline.GoTo(m, {timeline.Calls().size() - 500, 0}));
    play(300, JoyB);
    EXPECT_EQ(timeline.FrameCallsKept(), 2400u - 500 + 1 + 300);  // the call gone back into stays, cut where it was entered
    return timeline.KeyframeCalls();
  };
  const std::vector<uint64_t> busy = record(tandra::testing::MachineWithCode({}), 0);
  const std::vector<uint64_t> waiting = record(tandra::testing::ScrollingMachine(), 0);
  EXPECT_EQ(record(tandra::testing::MachineWithCode({}), 8), busy);
  EXPECT_EQ(record(tandra::testing::ScrollingMachine(), 8), waiting);
  EXPECT_GT(busy.size(), 10u);
  EXPECT_GT(busy.size(), 3 * waiting.size());
}

#ifdef TANDRA_DEMO_CARTRIDGE
TEST(Timeline, ALoadedCartridgeStartsItAfresh) {
  Recording r(tandra::testing::ScrollingMachine());
  r.Frames(2);
  ASSERT_TRUE(files::LoadCartridgeFile(r.m, TANDRA_DEMO_CARTRIDGE).Ok());
  r.m.BreakAddress = -1;
  r.timeline.Run(r.m, false);
  EXPECT_EQ(r.timeline.FrameCallsKept(), 1u);
  EXPECT_EQ(r.timeline.Calls().size(), 1u);
  r.timeline.Clear();
  EXPECT_EQ(r.timeline.InstructionsKept(r.m), 0u);
  EXPECT_FALSE(r.timeline.StepBack(r.m));
}
#endif

}  // namespace
}  // namespace tandra::debug
