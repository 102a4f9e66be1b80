// Going back: run cartridges forward while hashing the whole state before every instruction,
// then go back to many points and compare what the history rebuilds with what was there.

#include "debug/history.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "files/cartridge_file.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

using testing::Poke;
using testing::StateHash;

// The machine run through the history, and the hash of the state before each instruction run.
struct Recording {
  History history;
  Machine m;
  std::vector<std::optional<testing::StateKey>> before;  // by instruction number since the history began
  // Hashing all of Ram before every instruction of hundreds of frames would take minutes; a long
  // run hashes the first instruction of each call and every Stride-th, and leaves 0 elsewhere.
  uint64_t Stride = 1;

  explicit Recording(Machine start, HistoryLimits limits = {}) : history(limits), m(std::move(start)) {}

  void Run(bool singleStep) {
    const size_t callStart = before.size();
    history.Run(m, singleStep, [&](const Machine& state) {
      const bool wanted = before.size() == callStart || before.size() % Stride == 0;
      before.push_back(wanted ? std::optional(StateHash(state)) : std::nullopt);
    });
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Run(false);
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) Run(true);
  }

  // Goes to the instruction with that number and tells whether the state is the one recorded.
  ::testing::AssertionResult MatchesAt(uint64_t index) {
    const uint64_t first = before.size() - history.InstructionsKept();
    const HistoryPoint point = history.PointAt(index - first);
    if (!history.GoTo(m, point)) return ::testing::AssertionFailure() << "cannot go to " << index;
    if (!before[index]) return ::testing::AssertionFailure() << "no hash kept for " << index;
    if (StateHash(m) != *before[index]) return ::testing::AssertionFailure() << "state differs at " << index;
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult MatchesHere() {
    const uint64_t first = before.size() - history.InstructionsKept();
    const uint64_t index = first + history.InstructionsBefore(history.Position());
    if (StateHash(m) != *before[index]) return ::testing::AssertionFailure() << "state differs at " << index;
    return ::testing::AssertionSuccess();
  }
};

// Points worth looking at: the first and last instructions of every call, the instructions
// around each line end of the first frames, a stride through everything, and random ones.
std::vector<uint64_t> ChosenPoints(const Recording& r, uint32_t seed) {
  std::vector<uint64_t> points;
  uint64_t index = r.before.size() - r.history.InstructionsKept();
  for (const CallRecord& call : r.history.Calls()) {
    for (int32_t k : {0, 1, 2, call.Instructions - 2, call.Instructions - 1}) {
      if (k >= 0 && k < call.Instructions) points.push_back(index + static_cast<uint64_t>(k));
    }
    index += static_cast<uint64_t>(call.Instructions);
  }
  for (uint64_t line = 55; line < 20 * 56 && line < r.before.size(); line += 56) {
    points.push_back(line);
    if (line + 1 < r.before.size()) points.push_back(line + 1);
  }
  for (uint64_t i = 0; i < r.before.size(); i += 997) points.push_back(i);
  std::mt19937 random(seed);
  for (int i = 0; i < 300; ++i) points.push_back(random() % r.before.size());
  return points;
}

void ExpectEveryChosenPointRestored(Recording& r, uint32_t seed) {
  int checked = 0;
  for (uint64_t index : ChosenPoints(r, seed)) {
    EXPECT_TRUE(r.MatchesAt(index));
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

#ifdef TANDRA_DEMO_CARTRIDGE
// The demo with keys held and let go between frames, single steps in between.
TEST(History, RestoresEveryChosenStateOfTheDemo) {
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
  ExpectEveryChosenPointRestored(r, 1);
}
#endif

TEST(History, RestoresEveryChosenStateOfRandomCode) {
  for (uint32_t seed : {7u, 8u}) {
    Recording r(testing::RandomMachine(seed));
    r.Frames(2);
    r.Steps(300);
    r.m.JoyButtons = JoyA;
    r.Frames(2);
    ExpectEveryChosenPointRestored(r, seed);
  }
}

TEST(History, RestoresEveryChosenStateOfAScrollingScreen) {
  Recording r(testing::ScrollingMachine());
  for (int frame = 0; frame < 7; ++frame) {
    r.m.JoyButtons = frame % 3 == 0 ? JoyA | JoyB : 0;
    r.Run(false);
    if (frame == 4) r.Steps(25);
  }
  ExpectEveryChosenPointRestored(r, 3);
}

// Step back one instruction at a time over a frame end and a run of steps, then forward again.
TEST(History, StepsBackAndForwardAcrossCalls) {
  Recording r(testing::ScrollingMachine());
  r.Frames(3);
  r.Steps(5);
  r.m.JoyButtons = JoyStart;  // changed after the last call: the end keeps it
  const auto atEnd = StateHash(r.m);
  const uint64_t total = r.before.size();
  for (uint64_t back = 1; back <= 8680 + 100; ++back) {
    ASSERT_TRUE(r.history.StepBack(r.m)) << back;
    ASSERT_EQ(StateHash(r.m), r.before[total - back]) << back;
  }
  for (uint64_t forward = 8680 + 99; forward >= 1; --forward) {
    ASSERT_TRUE(r.history.StepForward(r.m));
    ASSERT_EQ(StateHash(r.m), r.before[total - forward]) << forward;
  }
  ASSERT_TRUE(r.history.StepForward(r.m));
  EXPECT_TRUE(r.history.AtEnd());
  EXPECT_EQ(StateHash(r.m), atEnd);
  EXPECT_FALSE(r.history.StepForward(r.m));
}

TEST(History, FramesBackToTheStartsOfFrameCallsAndForwardToTheEnd) {
  Recording r(testing::ScrollingMachine());
  r.Frames(2);
  r.Steps(3);
  r.Frames(1);
  // Instruction numbers of the three frame calls' first instructions, from the records.
  std::vector<uint64_t> starts;
  uint64_t index = 0;
  for (const CallRecord& call : r.history.Calls()) {
    if (call.Frame) starts.push_back(index);
    index += static_cast<uint64_t>(call.Instructions);
  }
  ASSERT_EQ(starts.size(), 3u);
  const auto atEnd = StateHash(r.m);
  for (int i = 2; i >= 0; --i) {
    ASSERT_TRUE(r.history.FrameBack(r.m));
    EXPECT_EQ(StateHash(r.m), r.before[starts[i]]) << i;
  }
  EXPECT_FALSE(r.history.FrameBack(r.m));
  EXPECT_EQ(r.history.Position(), r.history.Oldest());

  ASSERT_TRUE(r.history.StepForward(r.m));
  ASSERT_TRUE(r.history.FrameBack(r.m));  // from inside a frame: back to its own start
  EXPECT_EQ(StateHash(r.m), r.before[starts[0]]);

  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(r.history.FrameForward(r.m));
    EXPECT_EQ(StateHash(r.m), r.before[starts[i]]) << i;
  }
  ASSERT_TRUE(r.history.FrameForward(r.m));
  EXPECT_TRUE(r.history.AtEnd());
  EXPECT_EQ(StateHash(r.m), atEnd);
  EXPECT_FALSE(r.history.FrameForward(r.m));
}

// Changes made between calls from outside (a reset, an edited byte, the breakpoint) are part of
// the state the next call began with, and come back with it.
TEST(History, KeepsWhatWasChangedBetweenSteps) {
  Recording r(testing::ScrollingMachine());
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
  const uint64_t total = r.before.size();
  for (uint64_t index = total - 8680 - 9; index < total; ++index) EXPECT_TRUE(r.MatchesAt(index));
}

TEST(History, MovesBackManyInstructionsAtOnceAndNoFurtherThanItHolds) {
  Recording r(testing::ScrollingMachine());
  r.Frames(2);
  r.Steps(4);
  const uint64_t total = r.before.size();
  for (uint64_t back : {uint64_t{1}, uint64_t{4}, uint64_t{5}, uint64_t{8680}, total}) {
    ASSERT_TRUE(r.history.GoTo(r.m, r.history.End()));
    ASSERT_TRUE(r.history.MoveBack(r.m, back)) << back;
    EXPECT_EQ(StateHash(r.m), r.before[total - back]) << back;
  }
  const auto here = StateHash(r.m);
  EXPECT_FALSE(r.history.MoveBack(r.m, 1));
  EXPECT_FALSE(r.history.StepBack(r.m));
  EXPECT_EQ(StateHash(r.m), here);
  EXPECT_FALSE(r.history.GoTo(r.m, {r.history.End().Call + 1, 0}));
  EXPECT_FALSE(r.history.GoTo(r.m, {0, 8680}));  // past the end of the call
}

// Running on from a point in the past drops the future; the call it stood in keeps the
// instructions before the point, and the new calls are recorded after them.
TEST(History, RunningFromThePastReplacesTheFuture) {
  Recording r(testing::ScrollingMachine());
  r.m.JoyButtons = JoyA;
  r.Frames(4);
  const uint64_t cut = 2 * 8680 + 1000;
  ASSERT_TRUE(r.MatchesAt(cut));
  r.before.resize(cut);
  r.m.JoyButtons = JoyB;  // a different future
  r.Frames(2);
  r.Steps(10);
  EXPECT_EQ(r.history.InstructionsKept(), r.before.size());
  EXPECT_EQ(r.history.FrameCallsKept(), 5u);
  for (uint64_t index : {uint64_t{0}, cut - 1, cut, cut + 1, cut + 8680, uint64_t(r.before.size() - 1)}) {
    EXPECT_TRUE(r.MatchesAt(index)) << index;
  }
  ExpectEveryChosenPointRestored(r, 5);
}

// A frame or a step from an earlier point that meets the same inputs ends where the recording
// says: the position moves on and the future stays. A joypad change or an edited byte makes the
// call differ, and then the future goes and the history says how much.
TEST(History, GoingForwardFromThePastFollowsTheRecordingUntilSomethingDiffers) {
  struct Case {
    const char* what;
    bool singleStep;
    void (*change)(Machine&);
    bool follows;
  } cases[] = {
      {"a frame, same inputs", false, [](Machine&) {}, true},
      {"a step, same inputs", true, [](Machine&) {}, true},
      {"a frame, another button", false, [](Machine& m) { m.JoyButtons = JoyB; }, false},
      {"a step after an edit", true, [](Machine& m) { m.B = (m.B + 1) & 0xFF; }, false},
  };
  for (const Case& k : cases) {
    Recording r(testing::ScrollingMachine());
    r.m.JoyButtons = JoyA;
    r.Frames(12);
    const auto atEnd = StateHash(r.m);
    const uint64_t kept = r.history.InstructionsKept();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(r.history.FrameBack(r.m)) << k.what;
    const uint64_t here = r.history.InstructionsBefore(r.history.Position());
    k.change(r.m);
    r.history.Run(r.m, k.singleStep);
    const uint64_t ran = k.singleStep ? 1 : 8680;
    if (k.follows) {
      EXPECT_EQ(r.history.DroppedByLastCall(), 0u) << k.what;
      EXPECT_EQ(r.history.InstructionsKept(), kept) << k.what;
      EXPECT_EQ(r.history.InstructionsBefore(r.history.Position()), here + ran) << k.what;
      EXPECT_TRUE(r.MatchesHere()) << k.what;
      // Frame Forward still reaches the newest point: nothing was lost.
      int forward = 0;
      while (r.history.FrameForward(r.m)) ++forward;
      EXPECT_EQ(forward, k.singleStep ? 10 : 9) << k.what;
      EXPECT_EQ(StateHash(r.m), atEnd) << k.what;
    } else {
      EXPECT_EQ(r.history.DroppedByLastCall(), kept - here) << k.what;
      EXPECT_TRUE(r.history.AtEnd()) << k.what;
      EXPECT_EQ(r.history.InstructionsKept(), here + ran) << k.what;
      EXPECT_FALSE(r.history.FrameForward(r.m)) << k.what;
    }
  }
}

// Ten seconds of play and the steps after them, in bounded memory; a Ram byte the code never
// touches comes back with every restored state.
TEST(History, KeepsTheLastFrameCallsAndTheStepsSinceInBoundedMemory) {
  Machine start = testing::ScrollingMachine();
  start.Ram[0xD000 - 0x8000] = 0xA5;  // never touched by the code
  Recording r(std::move(start));
  r.Stride = 1009;
  std::vector<uint64_t> frameStarts;
  for (int frame = 0; frame < 320; ++frame) {
    frameStarts.push_back(r.before.size());
    r.m.JoyButtons = frame & 15;
    r.Run(false);
  }
  r.Steps(5000);
  EXPECT_EQ(r.history.FrameCallsKept(), 300u);
  EXPECT_EQ(r.history.StepCallsKept(), 5000u);
  EXPECT_LT(r.history.MemoryBytes(), 12u << 20);
  // The oldest point is the start of the 21st frame call; all after it can be gone back to.
  ASSERT_TRUE(r.history.GoTo(r.m, r.history.Oldest()));
  EXPECT_EQ(StateHash(r.m), r.before[frameStarts[20]]);
  const uint64_t inFrame100 = (frameStarts[100] / 1009 + 3) * 1009;
  for (uint64_t index : {inFrame100, frameStarts[21], frameStarts[319], uint64_t(r.before.size() - 1)}) {
    EXPECT_TRUE(r.MatchesAt(index)) << index;
  }
  EXPECT_EQ(r.m.Ram[0xD000 - 0x8000], 0xA5);
}

#ifdef TANDRA_DEMO_CARTRIDGE
TEST(History, ALoadedCartridgeStartsItAfresh) {
  Recording r(testing::ScrollingMachine());
  r.Frames(2);
  ASSERT_TRUE(files::LoadCartridgeFile(r.m, TANDRA_DEMO_CARTRIDGE).Ok());
  const size_t loadedAt = r.before.size();
  r.Frames(1);
  EXPECT_EQ(r.history.FrameCallsKept(), 1u);
  EXPECT_EQ(r.history.InstructionsKept(), r.before.size() - loadedAt);
  r.history.Clear();
  EXPECT_EQ(r.history.InstructionsKept(), 0u);
  EXPECT_FALSE(r.history.StepBack(r.m));
}
#endif

}  // namespace
}  // namespace tandra::debug
