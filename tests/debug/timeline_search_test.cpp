// Searching back: reverse continue against a plain forward run that notes every point where a
// stop fires, and predicates that pick the instruction writing an address.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "debug/debugger.h"
#include "debug/last_write.h"
#include "files/cartridge_file.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

using tandra::testing::StateHash;
using tandra::testing::StateKey;

struct Hit {
  uint64_t Point;
  StopReason Reason;
  StateKey State;
};

// A session recorded on the plain frame loop, with the keys changing, a few steps and the
// machine's own breakpoint set for a while.
struct Session {
  Machine (*Start)();
  int Frames = 12;
  int32_t BreakAddressFrom4To6 = -1;
  void Play(Machine& m, const std::function<void(bool)>& call) const {
    for (int frame = 0; frame < Frames; ++frame) {
      m.JoyButtons = frame % 4 == 0 ? JoyA : 0;
      m.BreakAddress = frame >= 4 && frame < 6 ? BreakAddressFrom4To6 : -1;
      call(false);
      if (frame == 7) {
        for (int i = 0; i < 20; ++i) call(true);
      }
    }
  }
};

// Every point where a run forward would stop: the watched byte changed since the point before,
// PC at a listed breakpoint, or PC at BreakAddress, named in that order.
std::vector<Hit> ForwardHits(const Session& session, const StopSet& stops) {
  Machine m = session.Start();
  std::vector<Hit> hits;
  uint64_t point = 0;
  std::optional<int32_t> watched;
  const std::optional<int32_t> watch = BoxWatch(stops);
  session.Play(m, [&](bool singleStep) {
    RunCpuObserved(m, singleStep, [&](const Machine& state) {
      std::optional<StopReason> reason;
      const int32_t now = watch ? ReadMem(state, *watch) : 0;
      if (watch && watched && *watched != now) reason = StopReason::Watch;
      watched = now;
      if (!reason && stops.Marked[state.PC]) reason = StopReason::ListedBreakpoint;
      if (!reason && state.PC == state.BreakAddress) reason = StopReason::Breakpoint;
      if (reason) hits.push_back({point, *reason, StateHash(state)});
      ++point;
    });
  });
  return hits;
}

TEST(ReverseContinue, StopsAtEveryEarlierStopOfARunForwardInTurn) {
  struct Case {
    const char* what;
    Session session;
    std::vector<int32_t> breakpoints;
    std::optional<int32_t> watch;
  };
  std::vector<Case> cases = {
      {"the V-blank handler and the HALT", {tandra::testing::ScrollingMachine, 12, 0x0109}, {0x0040, 0x0113}, {}},
      {"a watch on SCY, which the held buttons move", {tandra::testing::ScrollingMachine, 12, -1}, {}, AddrSCY},
      {"both, and the machine's breakpoint", {tandra::testing::ScrollingMachine, 10, 0x0048}, {0x010A}, AddrSCX},
  };
#ifdef TANDRA_DEMO_CARTRIDGE
  const auto demo = []() -> Machine {
    Machine m;
    if (!files::LoadCartridgeFile(m, TANDRA_DEMO_CARTRIDGE).Ok()) ADD_FAILURE() << "no demo cartridge";
    return m;
  };
  // By frame 60 the demo has its screen on and takes V-blank.
  cases.push_back({"the demo, its V-blank vector and a watch on the joypad byte", {demo, 60, -1}, {0x0040}, 0xFF00});
#endif
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Debugger debugger;
    debugger.Recording = true;
    Machine m = k.session.Start();
    debugger.Recorded.Start(m);
    k.session.Play(m, [&](bool singleStep) {
      if (singleStep) {
        StepInto(debugger, m);
      } else {
        RunFrame(debugger, m);  // no stops set yet: the plain loop, recorded
      }
    });
    for (int32_t address : k.breakpoints) AddBreakpoint(debugger.Stops, address);
    if (k.watch) SetWatch(debugger.Stops, *k.watch);
    const std::vector<Hit> hits = ForwardHits(k.session, debugger.Stops);
    ASSERT_GE(hits.size(), 3u);

    for (size_t i = hits.size(); i-- > 0;) {
      const DebugResult result = ReverseContinue(debugger, m);
      ASSERT_EQ(debugger.Recorded.InstructionsBefore(m, debugger.Recorded.Position()), hits[i].Point) << i;
      EXPECT_EQ(result.Reason, hits[i].Reason) << i;
      EXPECT_EQ(result.PC, m.PC);
      EXPECT_EQ(StateHash(m), hits[i].State) << i;
    }
    // Nothing before the earliest hit: the machine stays there.
    const TimelinePoint earliest = debugger.Recorded.Position();
    const DebugResult last = ReverseContinue(debugger, m);
    EXPECT_EQ(last.Reason, StopReason::NoEarlierHit);
    EXPECT_EQ(debugger.Recorded.Position(), earliest);
    EXPECT_EQ(StateHash(m), hits[0].State);
  }
}

TEST(ReverseContinue, SaysWhatTheWatchedByteWasAndBecame) {
  Debugger debugger;
  debugger.Recording = true;
  Machine m = tandra::testing::ScrollingMachine();
  debugger.Recorded.Start(m);
  for (int i = 0; i < 3; ++i) RunFrame(debugger, m);
  SetWatch(debugger.Stops, AddrSCX);  // one more at every V-blank
  const DebugResult result = ReverseContinue(debugger, m);
  EXPECT_EQ(result.Reason, StopReason::Watch);
  EXPECT_EQ(result.WatchBefore, 2);
  EXPECT_EQ(result.WatchAfter, 3);
  EXPECT_EQ(m.PC, 0x0046);  // after the LDH (SCX),A of the handler
  EXPECT_EQ(ReadMem(m, AddrSCX), 3);
}

// "Which instruction wrote SCX last", asked two ways: decoded from the instruction about to run,
// and seen as the byte changing, which names the instruction just run. Both land before the
// handler's LDH (SCX),A, as often as it ran, newest first.
TEST(SearchBack, FindsTheInstructionThatWroteAnAddress) {
  const auto writesScx = [](const SearchView& view) {
    const Machine& s = view.State;
    return !view.OutsideChange && ReadMem(s, s.PC) == 0xE0 && ReadMem(s, (s.PC + 1) & 0xFFFF) == (AddrSCX & 0xFF);
  };
  std::optional<int32_t> previous;
  const auto changedScx = [&previous](const SearchView& view) {
    const int32_t now = ReadMem(view.State, AddrSCX);
    const bool changed = view.Follows && previous && *previous != now;
    previous = now;
    return changed ? SearchAnswer::PreviousPoint : SearchAnswer::No;
  };
  for (const bool decoded : {true, false}) {
    SCOPED_TRACE(decoded ? "decoded" : "by the byte");
    Machine m = tandra::testing::ScrollingMachine();
    Timeline timeline;
    timeline.Start(m);
    std::vector<uint64_t> writes;
    uint64_t point = 0;
    Machine forward = m;
    for (int frame = 0; frame < 5; ++frame) {
      RunCpuObserved(forward, false, [&](const Machine& state) {
        if (ReadMem(state, state.PC) == 0xE0 && ReadMem(state, state.PC + 1) == 0x43) writes.push_back(point);
        ++point;
      });
      timeline.Run(m, false);
    }
    ASSERT_EQ(writes.size(), 5u);
    for (size_t i = writes.size(); i-- > 0;) {
      const bool found = decoded ? timeline.SearchBack(m, writesScx) : timeline.SearchBack(m, changedScx);
      ASSERT_TRUE(found) << i;
      EXPECT_EQ(timeline.InstructionsBefore(m, timeline.Position()), writes[i]) << i;
      EXPECT_EQ(m.PC, 0x0044);
    }
    const Machine here = m;
    EXPECT_FALSE(decoded ? timeline.SearchBack(m, writesScx) : timeline.SearchBack(m, changedScx));
    EXPECT_TRUE(m == here);
  }
}

// A stretch between keyframes hundreds of frames long is searched in blocks, newest first: a
// write just before a block's start is found from just after it, however the search is asked.
TEST(SearchBack, FindsAWriteAcrossTheBlocksOfALongStretch) {
  const auto writesScx = [](const SearchView& view) {
    const Machine& s = view.State;
    return ReadMem(s, s.PC) == 0xE0 && ReadMem(s, (s.PC + 1) & 0xFFFF) == (AddrSCX & 0xFF);
  };
  TimelineLimits limits;
  limits.KeyframeFrames = 1000;  // one stretch from the start
  Machine m = tandra::testing::ScrollingMachine();
  Timeline timeline(limits);
  timeline.Start(m);
  Machine forward = m;
  std::vector<uint64_t> writes;
  uint64_t point = 0;
  for (int frame = 0; frame < 300; ++frame) {
    RunCpuObserved(forward, false, [&](const Machine& state) {
      if (writesScx({state, {}, false, false, false})) writes.push_back(point);
      ++point;
    });
    timeline.Run(m, false);
  }
  ASSERT_EQ(timeline.KeyframesKept(), 1u);
  ASSERT_EQ(writes.size(), 300u);
  for (size_t k : {size_t{299}, size_t{240}, size_t{239}, size_t{120}, size_t{119}, size_t{1}, size_t{0}}) {
    ASSERT_TRUE(timeline.GoTo(m, timeline.PointAt(m, writes[k] + 1))) << k;
    ASSERT_TRUE(timeline.SearchBack(m, writesScx)) << k;
    EXPECT_EQ(timeline.InstructionsBefore(m, timeline.Position()), writes[k]) << k;
    EXPECT_EQ(m.PC, 0x0044);
  }
  ASSERT_TRUE(timeline.GoTo(m, timeline.End()));
  ASSERT_TRUE(timeline.SearchBack(m, writesScx));
  EXPECT_EQ(timeline.InstructionsBefore(m, timeline.Position()), writes.back());
}

// A search in slices of one keyframe stretch (or one block of a long stretch) each lands exactly
// where the whole search lands, with the same answer, and leaves the machine alone until then,
// whatever other search ran between its slices; a slice after the recording moved on gives the
// search up, the machine still untouched.
TEST(SearchBackInSlices, FindsWhatTheWholeSearchFinds) {
  struct Case {
    const char* what;
    std::vector<int32_t> breakpoints;
    std::optional<int32_t> watch;
    std::optional<int32_t> lastWriteTo;  // a Last Write rather than a reverse continue
    bool found;
    int leastSlices;  // far back, many stretches are searched first
    int32_t breakAddressFrom4To6 = -1;
  };
  const Case cases[] = {
      {"a breakpoint in the V-blank handler", {0x0040}, {}, {}, true, 1},
      {"a watch on SCY, which the held buttons move", {}, AddrSCY, {}, true, 1},
      {"the machine's breakpoint, set from frame 4 to 6 only", {}, {}, {}, true, 5, 0x0109},
      {"last write to SCX", {}, {}, AddrSCX, true, 1},
      {"last write to a byte never written", {}, {}, 0xC123, false, 10},
      {"a breakpoint never reached", {0x0200}, {}, {}, false, 10},
  };
  // Many short stretches, each searched whole; and one long stretch, searched in blocks of 120
  // frame calls (two or three here), a block a slice.
  const struct {
    const char* what;
    int32_t keyframeFrames;
    int frames;
    int mostSlices;  // to reach the far back
  } layouts[] = {{"many stretches", 2, 40, 1000}, {"one stretch in blocks", 1000, 300, 2}};
  for (const auto& layout : layouts) {
    for (const Case& k : cases) {
      SCOPED_TRACE(layout.what);
      SCOPED_TRACE(k.what);
      TimelineLimits limits;
      limits.KeyframeFrames = layout.keyframeFrames;
      limits.KeyframeWork = 0;
      const Session session{tandra::testing::ScrollingMachine, layout.frames, k.breakAddressFrom4To6};
      Debugger debugger;
      debugger.Recorded = Timeline(limits);
      debugger.Recording = true;
      Machine m = session.Start();
      debugger.Recorded.Start(m);
      session.Play(m, [&](bool singleStep) { singleStep ? (void)StepInto(debugger, m) : (void)RunFrame(debugger, m); });
      Timeline& timeline = debugger.Recorded;
      ASSERT_TRUE(layout.keyframeFrames > 2 ? timeline.KeyframesKept() == 1 : timeline.KeyframesKept() > 10);
      for (int32_t address : k.breakpoints) AddBreakpoint(debugger.Stops, address);
      if (k.watch) SetWatch(debugger.Stops, *k.watch);
      // From the end, and from a point in the past, which a search takes as its start.
      for (const uint64_t from : {timeline.InstructionsKept(m), timeline.InstructionsKept(m) * 2 / 3}) {
        SCOPED_TRACE(from);
        ASSERT_TRUE(timeline.GoTo(m, timeline.PointAt(m, from)));
        const Machine start = m;
        DebugResult whole;
        std::optional<LastWrite> wholeWrite;
        if (k.lastWriteTo) {
          wholeWrite = GoToLastWrite(timeline, m, *k.lastWriteTo);
          EXPECT_EQ(wholeWrite.has_value(), k.found);
        } else {
          whole = ReverseContinue(debugger, m);
          EXPECT_EQ(whole.Reason != StopReason::NoEarlierHit, k.found);
        }
        const TimelinePoint wholeAt = timeline.Position();
        const StateKey wholeState = StateHash(m);

        ASSERT_TRUE(timeline.GoTo(m, timeline.PointAt(m, from)));
        ASSERT_TRUE(m == start);
        std::optional<ReverseContinueSearch> reverse;
        std::optional<LastWriteSearch> write;
        if (k.lastWriteTo) {
          write.emplace(timeline, *k.lastWriteTo);
        } else {
          reverse.emplace(debugger, m);
        }
        const auto slice = [&] {
          return write ? write->Continue(timeline, m, std::chrono::steady_clock::duration::zero())
                       : reverse->Continue(debugger, m, std::chrono::steady_clock::duration::zero());
        };
        int slices = 1;
        SearchProgress progress;
        while ((progress = slice()) == SearchProgress::NotYet) {
          ++slices;
          ASSERT_TRUE(m == start) << "moved before the search was done, slice " << slices;
          ASSERT_LT(slices, 1000);
          // Another search between two slices takes the timeline's blocks for its own.
          if (layout.keyframeFrames > 2) {
            ASSERT_FALSE(timeline.SearchBack(m, [](const SearchView&) { return false; }));
          }
        }
        EXPECT_GE(slices, std::min(k.leastSlices, layout.mostSlices));
        EXPECT_EQ(progress, k.found ? SearchProgress::Found : SearchProgress::NotFound);
        EXPECT_EQ(timeline.Position(), wholeAt);
        EXPECT_EQ(StateHash(m), wholeState);
        if (write) {
          ASSERT_EQ(write->Result().has_value(), wholeWrite.has_value());
          if (wholeWrite) {
            EXPECT_EQ(write->Result()->At, wholeWrite->At);
            EXPECT_EQ(write->Result()->By, wholeWrite->By);
          }
        } else {
          EXPECT_EQ(reverse->Result().Reason, whole.Reason);
          EXPECT_EQ(reverse->Result().PC, whole.PC);
          EXPECT_EQ(reverse->Result().StopId, whole.StopId);
          EXPECT_EQ(reverse->Result().WatchBefore, whole.WatchBefore);
          EXPECT_EQ(reverse->Result().WatchAfter, whole.WatchAfter);
        }
      }
    }
  }
}

TEST(SearchBackInSlices, IsGivenUpWhenTheRecordingMovesOn) {
  TimelineLimits limits;
  limits.KeyframeFrames = 2;
  limits.KeyframeWork = 0;
  Debugger debugger;
  debugger.Recorded = Timeline(limits);
  debugger.Recording = true;
  Machine m = tandra::testing::ScrollingMachine();
  debugger.Recorded.Start(m);
  for (int i = 0; i < 30; ++i) RunFrame(debugger, m);
  AddBreakpoint(debugger.Stops, 0x0200);  // never reached
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"a frame run at the end", [&] { RunFrame(debugger, m); }},
      {"a step back", [&] { ASSERT_TRUE(debugger.Recorded.StepBack(m)); }},
      {"a start over", [&] { debugger.Recorded.Start(m); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    ReverseContinueSearch search(debugger, m);
    ASSERT_EQ(search.Continue(debugger, m, std::chrono::steady_clock::duration::zero()), SearchProgress::NotYet);
    c.change();
    const Machine here = m;
    EXPECT_EQ(search.Continue(debugger, m, std::chrono::steady_clock::duration::zero()), SearchProgress::Abandoned);
    EXPECT_TRUE(m == here);
    EXPECT_EQ(search.Continue(debugger, m, std::chrono::steady_clock::duration::zero()), SearchProgress::Abandoned);
    EXPECT_TRUE(m == here);
    for (int i = 0; i < 5; ++i) RunFrame(debugger, m);
  }
}

}  // namespace
}  // namespace tandra::debug
