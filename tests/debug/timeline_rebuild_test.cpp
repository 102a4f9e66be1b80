// A point reached by running forward and the same point rebuilt from the timeline are the same
// whole machine, on a table of cartridges and sessions; and a replay read out of the timeline
// builds a timeline that rebuilds them too.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "debug/timeline.h"
#include "debug/timeline_replay.h"
#include "files/cartridge_file.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

// What a session does, call by call; each runner (the timeline, the reference) acts on it.
struct Session {
  std::function<Machine()> Start;
  int Frames = 0;
  // Before frame f: the keys held, the breakpoint address, single steps, a change from outside.
  std::map<int, std::pair<int32_t, int32_t>> Keys;
  std::map<int, int32_t> BreakAddresses;
  std::map<int, int> Steps;
  std::map<int, std::function<void(Machine&)>> Changes;
};

template <class Runner>
void Play(const Session& session, Machine& m, Runner&& runner) {
  for (int frame = 0; frame < session.Frames; ++frame) {
    if (auto keys = session.Keys.find(frame); keys != session.Keys.end()) {
      m.JoyDirections = keys->second.first;
      m.JoyButtons = keys->second.second;
    }
    if (auto address = session.BreakAddresses.find(frame); address != session.BreakAddresses.end()) {
      m.BreakAddress = address->second;
    }
    if (auto change = session.Changes.find(frame); change != session.Changes.end()) runner.Change(change->second);
    if (auto steps = session.Steps.find(frame); steps != session.Steps.end()) {
      for (int i = 0; i < steps->second; ++i) runner.Call(true);
    }
    runner.Call(false);
  }
}

// Records on the timeline, as the program does.
struct Recorder {
  Timeline& timeline;
  Machine& m;
  void Call(bool singleStep) { timeline.Run(m, singleStep); }
  void Change(const std::function<void(Machine&)>& edit) {
    edit(m);
    timeline.RecordChange(m);
  }
};

// Runs every instruction on the observed loop, numbering the points as the timeline does, and
// keeps the whole machine at the wanted ones.
struct Reference {
  Machine& m;
  const std::vector<uint64_t>& wanted;  // ascending
  std::map<uint64_t, Machine> kept;
  uint64_t point = 0;
  void Keep(const Machine& state) {
    if (std::binary_search(wanted.begin(), wanted.end(), point)) kept.emplace(point, state);
    ++point;
  }
  void Call(bool singleStep) {
    RunCpuObserved(m, singleStep, [&](const Machine& state) { Keep(state); });
  }
  void Change(const std::function<void(Machine&)>& edit) {
    Keep(m);
    edit(m);
  }
};

void PokeByte(Machine& m, int32_t address, int32_t value) { m.Ram[address - 0x8000] = value; }

TimelineLimits SmallLimits() {
  // Keyframes thinned and packed within the session, chains a few long.
  TimelineLimits limits;
  limits.KeyframeFrames = 2;
  limits.KeyframeWork = 0;
  limits.OldKeyframeWork = 0;
  limits.RecentFrames = 6;
  limits.OldKeyframeFrames = 4;
  limits.PackedPerBase = 3;
  limits.StepsPerKeyframe = 16;
  limits.CachedStarts = 2;
  return limits;
}

std::vector<std::pair<const char*, Session>> Sessions() {
  std::vector<std::pair<const char*, Session>> sessions;
  Session waits;
  waits.Start = [] { return tandra::testing::WaitingMachine(); };
  waits.Frames = 24;
  waits.Keys = {{0, {0, 0}}, {5, {JoyDown | JoyRight, 0}}, {11, {0, JoyA}}};
  waits.Steps = {{3, 40}, {9, 5}};
  waits.BreakAddresses = {{14, 0x0175}, {17, -1}};  // the HALT: frames stop there a while
  waits.Changes = {{12, [](Machine& m) { PokeByte(m, 0xC010, 9); }}};
  sessions.emplace_back("hand-built waits", waits);

  Session scrolling;
  scrolling.Start = [] { return tandra::testing::ScrollingMachine(); };
  scrolling.Frames = 20;
  scrolling.Keys = {{0, {0, JoyA}}, {7, {0, JoyB | JoyStart}}, {15, {0, 0}}};
  scrolling.Steps = {{4, 30}};
  scrolling.Changes = {{10, [](Machine& m) { ResetCpu(m); }}};
  sessions.emplace_back("scrolling screen", scrolling);

  for (uint32_t seed : {3u, 4u}) {
    Session random;
    random.Start = [seed] { return seed == 3 ? tandra::testing::RandomMachine(seed) : tandra::testing::RandomMachineWithWaits(seed); };
    random.Frames = 16;
    random.Keys = {{2, {JoyUp, JoyA}}, {9, {JoyLeft, JoySelect}}};
    random.Steps = {{5, 50}};
    random.Changes = {{8, [](Machine& m) { m.PC = 0x0150; }}};
    sessions.emplace_back(seed == 3 ? "random code" : "random code with waits", random);
  }

#ifdef TANDRA_DEMO_CARTRIDGE
  Session demo;
  demo.Start = [] {
    Machine m;
    if (!files::LoadCartridgeFile(m, TANDRA_DEMO_CARTRIDGE).Ok()) ADD_FAILURE() << "no demo cartridge";
    m.BreakAddress = -1;
    return m;
  };
  demo.Frames = 30;
  demo.Keys = {{0, {0, 0}}, {6, {JoyRight, 0}}, {12, {JoyRight | JoyDown, JoyA}}, {20, {0, JoyStart}}};
  demo.Steps = {{10, 25}};
  sessions.emplace_back("demo", demo);
#endif
  return sessions;
}

// Points worth looking at: both ends of every call, around line ends, and random ones.
std::vector<uint64_t> Wanted(Timeline& timeline, Machine& m, uint32_t seed) {
  std::vector<uint64_t> points;
  uint64_t index = 0;
  for (uint64_t call = 0; call < timeline.Calls().size(); ++call) {
    const int32_t count = timeline.InstructionsOf(m, call);
    for (int32_t k : {0, 1, 55, 56, 57, count - 1}) {
      if (k >= 0 && k < count) points.push_back(index + static_cast<uint64_t>(k));
    }
    index += static_cast<uint64_t>(count);
  }
  std::mt19937 random(seed);
  for (int i = 0; i < 60; ++i) points.push_back(random() % index);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

TEST(TimelineRebuild, GivesTheWholeMachineARunForwardReached) {
  for (const auto& [name, session] : Sessions()) {
    SCOPED_TRACE(name);
    for (const bool small : {false, true}) {
      Timeline timeline(small ? SmallLimits() : TimelineLimits{});
      Machine m = session.Start();
      timeline.Start(m);
      Play(session, m, Recorder{timeline, m});
      const Machine end = m;

      const std::vector<uint64_t> wanted = Wanted(timeline, m, 17);
      Machine forward = session.Start();
      Reference reference{forward, wanted, {}};
      Play(session, forward, reference);
      EXPECT_TRUE(forward == end);
      ASSERT_EQ(reference.point, timeline.InstructionsKept(m));
      ASSERT_EQ(reference.kept.size(), wanted.size());

      // Visited out of order, so that every way to a point (a keyframe, a cached start, the
      // point just before) is taken.
      std::vector<uint64_t> order = wanted;
      std::shuffle(order.begin(), order.end(), std::mt19937(5));
      for (uint64_t point : order) {
        ASSERT_TRUE(timeline.GoTo(m, timeline.PointAt(m, point))) << point;
        EXPECT_TRUE(m == reference.kept.at(point)) << point;
      }
      ASSERT_TRUE(timeline.GoTo(m, timeline.End()));
      EXPECT_TRUE(m == end);
    }
  }
}

// The stretch since the last outside change, read out as a start state and calls and built into
// a timeline of its own on another machine with the cartridge, ends where the session ended and
// gives back the same points.
TEST(TimelineReplay, ABuiltTimelineGivesBackTheSession) {
  for (const auto& [name, session] : Sessions()) {
    SCOPED_TRACE(name);
    Timeline timeline(SmallLimits());
    Machine m = session.Start();
    m.BreakAddress = 0;  // a replay holds 16-bit addresses
    Session inRange = session;
    for (auto& [frame, address] : inRange.BreakAddresses) address &= 0xFFFF;
    timeline.Start(m);
    Play(inRange, m, Recorder{timeline, m});
    const Machine end = m;

    const Result<Replay> replay = ReplayOfTimeline(timeline);
    ASSERT_TRUE(replay.Ok()) << replay.Failure().Message;
    Machine other = session.Start();
    Timeline built;
    const Result<void> made = StartFromReplay(built, other, replay.Value());
    ASSERT_TRUE(made.Ok()) << made.Failure().Message;
    EXPECT_TRUE(other == end);
    EXPECT_EQ(built.Calls().size(), CallCount(replay.Value()));

    const uint64_t skipped = timeline.InstructionsKept(m) - built.InstructionsKept(other);
    for (uint64_t point : Wanted(built, other, 23)) {
      ASSERT_TRUE(built.GoTo(other, built.PointAt(other, point)));
      ASSERT_TRUE(timeline.GoTo(m, timeline.PointAt(m, point + skipped)));
      EXPECT_TRUE(other == m) << point;
    }
  }
}

// A replay that does not fit the cartridge, or whose partial frame runs past the frame's end,
// is refused with a message, and the machine and the timeline stay as they were; inputs a
// replay cannot hold refuse the export.
TEST(TimelineReplay, RefusesWhatDoesNotFit) {
  Machine m = tandra::testing::ScrollingMachine();
  m.BreakAddress = 0;
  Timeline timeline;
  timeline.Start(m);
  for (int i = 0; i < 3; ++i) timeline.Run(m, false);
  const Replay replay = ReplayOfTimeline(timeline).Value();
  ASSERT_EQ(CallCount(replay), 3u);

  const Machine before = m;
  const auto call = [](Replay& r, size_t i) -> ReplayCall& {
    r.Runs = {{r.Runs[0].Call, 1}, {r.Runs[0].Call, 1}, {r.Runs[0].Call, 1}};
    return r.Runs[i].Call;
  };
  struct Case {
    const char* what;
    std::function<void(Replay&)> spoil;
    const char* message;
  } cases[] = {
      {"a partial frame past the frame's end",
       [&](Replay& r) { call(r, 1) = {ReplayCall::PartialFrame, 9000, 0, 0, 0}; },
       "call 1 of the replay stops a frame after 9000 instructions, but the frame ends after 8680"},
      {"a kind of no name", [&](Replay& r) { call(r, 0).What = static_cast<ReplayCall::Kind>(7); },
       "call 0 of the replay is of no known kind"},
      {"PC out of range", [](Replay& r) { r.Start.Fields.PC = 0x10000; },
       "the replay's start state has PC or SP outside 0..FFFF"},
      {"another cartridge", [](Replay& r) { r.Start.Fields.RomBankCount = 64; },
       "the replay was recorded on a cartridge of 64 banks, not 3"},
  };
  for (const Case& k : cases) {
    Replay spoiled = replay;
    k.spoil(spoiled);
    const Result<void> made = StartFromReplay(timeline, m, spoiled);
    ASSERT_FALSE(made.Ok()) << k.what;
    EXPECT_EQ(made.Failure().Message, k.message);
    EXPECT_TRUE(m == before) << k.what;
    EXPECT_EQ(timeline.Calls().size(), 3u) << k.what;
  }

  m.BreakAddress = -1;  // never stops, and has no 16-bit form
  timeline.Run(m, false);
  const auto refused = ReplayOfTimeline(timeline);
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Failure().Message,
            "the breakpoint (Shift+B) was off for 1 of its 4 calls and on for the others, and a replay holds it "
            "either on for every call or off for all");
}

}  // namespace
}  // namespace tandra::debug
