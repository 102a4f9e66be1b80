// The call stack: the chain kept instruction by instruction, how it stands against a stack the
// program rewrites by hand, and the chain wherever the timeline stands.

#include "debug/call_stack.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/frame_loop_observed.h"
#include "debug/call_stack_history.h"
#include "debug/nearest_label.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {

// Found by the test's messages through the frame's namespace.
std::ostream& operator<<(std::ostream& out, const CallFrame& f) {
  return out << "{kind " << static_cast<int>(f.Kind) << (f.Unverified ? " unverified" : "") << std::hex << " called "
             << f.Called << " return " << f.Return << " slot " << f.Slot << std::dec << "}";
}

namespace {

using tandra::testing::MachineWithCode;
using tandra::testing::Poke;

std::vector<CallFrame> FramesOf(const CallStack& stack) {
  return {stack.Frames.begin(), stack.Frames.begin() + stack.Depth};
}

CallFrame Entered(FrameKind kind, int32_t called, int32_t ret, int32_t slot) {
  return {kind, false, static_cast<uint16_t>(called), static_cast<uint16_t>(ret), static_cast<uint16_t>(slot)};
}

// Runs single steps with a tracker watching, as the observed loop shows it the states.
CallStack Track(Machine& m, int steps) {
  CallStackTracker tracker;
  for (int i = 0; i < steps; ++i) RunCpuObserved(m, true, [&](const Machine& state) { tracker.See(state); });
  tracker.See(m);
  return tracker.Stack;
}

constexpr auto C = FrameKind::Call;
constexpr auto R = FrameKind::Restart;
constexpr auto I = FrameKind::Interrupt;
constexpr auto Ok = FrameCheck::Matches;

// After a reset Z is set and C is clear; SP is 0xFFFE.
TEST(CallStack, FollowsEntriesAndReturns) {
  struct Case {
    const char* what;
    std::vector<int32_t> code;                               // at 0x100
    std::vector<std::pair<int32_t, std::vector<int32_t>>> more;  // other code
    int steps;
    std::vector<CallFrame> chain;  // the oldest first
    std::vector<FrameCheck> checks;
  } cases[] = {
      {"CALL nn", {0xCD, 0x00, 0x03}, {}, 1, {Entered(C, 0x300, 0x103, 0xFFFC)}, {Ok}},
      {"CALL NZ not taken", {0xC4, 0x00, 0x03}, {}, 1, {}, {}},
      {"CALL Z taken", {0xCC, 0x00, 0x03}, {}, 1, {Entered(C, 0x300, 0x103, 0xFFFC)}, {Ok}},
      {"CALL C not taken", {0xDC, 0x00, 0x03}, {}, 1, {}, {}},
      {"CALL NC taken", {0xD4, 0x00, 0x03}, {}, 1, {Entered(C, 0x300, 0x103, 0xFFFC)}, {Ok}},
      {"CALL to the sprite DMA pushes nothing", {0xCD, 0xB6, 0xFF}, {}, 1, {}, {}},
      {"RST 38", {0xFF}, {}, 1, {Entered(R, 0x38, 0x101, 0xFFFC)}, {Ok}},
      {"CALL, RET", {0xCD, 0x00, 0x03}, {{0x300, {0xC9}}}, 2, {}, {}},
      {"RET NZ not taken", {0xCD, 0x00, 0x03}, {{0x300, {0xC0}}}, 2, {Entered(C, 0x300, 0x103, 0xFFFC)}, {Ok}},
      {"RET Z taken", {0xCD, 0x00, 0x03}, {{0x300, {0xC8}}}, 2, {}, {}},
      {"RETI", {0xCD, 0x00, 0x03}, {{0x300, {0xD9}}}, 2, {}, {}},
      {"CALL, CALL, RST",
       {0xCD, 0x00, 0x03},
       {{0x300, {0xCD, 0x00, 0x04}}, {0x400, {0xCF}}},
       3,
       {Entered(C, 0x300, 0x103, 0xFFFC), Entered(C, 0x400, 0x303, 0xFFFA), Entered(R, 0x08, 0x401, 0xFFF8)},
       {Ok, Ok, Ok}},
      {"a RET pops one frame of three",
       {0xCD, 0x00, 0x03},
       {{0x300, {0xCD, 0x00, 0x04}}, {0x400, {0xCF}}, {0x08, {0xC9}}},
       4,
       {Entered(C, 0x300, 0x103, 0xFFFC), Entered(C, 0x400, 0x303, 0xFFFA)},
       {Ok, Ok}},
      // LD A,1; LDH (IE),A; LDH (IF),A; then EI or HALT takes the request before the next instruction.
      {"EI lets a pending interrupt in", {0x3E, 0x01, 0xE0, 0xFF, 0xE0, 0x0F, 0xFB}, {}, 4,
       {Entered(I, 0x40, 0x107, 0xFFFC)}, {Ok}},
      {"HALT takes a pending interrupt", {0x3E, 0x01, 0xE0, 0xFF, 0xE0, 0x0F, 0x76}, {}, 4,
       {Entered(I, 0x40, 0x107, 0xFFFC)}, {Ok}},
      {"an interrupt, RETI", {0x3E, 0x01, 0xE0, 0xFF, 0xE0, 0x0F, 0xFB}, {{0x40, {0xD9}}}, 5, {}, {}},
      // LD HL,0x500; PUSH HL; RET: a jump through the stack, which leaves the caller's frame.
      {"PUSH, RET pops no frame", {0xCD, 0x00, 0x03}, {{0x300, {0x21, 0x00, 0x05, 0xE5, 0xC9}}}, 4,
       {Entered(C, 0x300, 0x103, 0xFFFC)}, {Ok}},
      {"the routine pops its return address", {0xCD, 0x00, 0x03}, {{0x300, {0xE1}}}, 2,
       {Entered(C, 0x300, 0x103, 0xFFFC)}, {FrameCheck::BelowSp}},
      {"LD SP,nn above the frame", {0xCD, 0x00, 0x03}, {{0x300, {0x31, 0xFE, 0xFF}}}, 2,
       {Entered(C, 0x300, 0x103, 0xFFFC)}, {FrameCheck::BelowSp}},
      {"INC SP twice", {0xCD, 0x00, 0x03}, {{0x300, {0x33, 0x33}}}, 3,
       {Entered(C, 0x300, 0x103, 0xFFFC)}, {FrameCheck::BelowSp}},
      {"a call after LD SP above writes over the frame",
       {0xCD, 0x00, 0x03},
       {{0x300, {0x31, 0xFE, 0xFF, 0xCD, 0x00, 0x04}}},
       3,
       {Entered(C, 0x400, 0x306, 0xFFFC)},
       {Ok}},
      // LD HL,0xFFFC; LD (HL),0x12
      {"the return address written over", {0xCD, 0x00, 0x03}, {{0x300, {0x21, 0xFC, 0xFF, 0x36, 0x12}}}, 3,
       {Entered(C, 0x300, 0x103, 0xFFFC)}, {FrameCheck::Overwritten}},
      // LD HL,0xD000; LD SP,HL; CALL 0x400: a second stack below the first.
      {"LD SP,HL to a stack below",
       {0xCD, 0x00, 0x03},
       {{0x300, {0x21, 0x00, 0xD0, 0xF9, 0xCD, 0x00, 0x04}}},
       4,
       {Entered(C, 0x300, 0x103, 0xFFFC), Entered(C, 0x400, 0x307, 0xCFFE)},
       {Ok, Ok}},
      {"ADD SP,e does nothing here", {0xCD, 0x00, 0x03}, {{0x300, {0xE8, 0x00}}}, 2,
       {Entered(C, 0x300, 0x103, 0xFFFC)}, {Ok}},
      // The inner routine drops its own frame by hand and returns for the outer one.
      {"a RET past a frame left behind",
       {0xCD, 0x00, 0x03},
       {{0x300, {0xCD, 0x00, 0x04}}, {0x400, {0xE1, 0xC9}}},
       4,
       {},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Machine m = MachineWithCode(k.code);
    for (const auto& [at, bytes] : k.more) Poke(m, at, bytes);
    const CallStack stack = Track(m, k.steps);
    EXPECT_EQ(FramesOf(stack), k.chain);
    std::vector<FrameCheck> checks;
    for (const CallFrame& frame : FramesOf(stack)) checks.push_back(CheckFrame(frame, m));
    EXPECT_EQ(checks, k.checks);
  }
}

// A V-blank entry at a line end, out of a HALT, and its RETI, on the frame loop.
TEST(CallStack, SeesLineEndInterruptsOnTheFrameLoop) {
  Machine m = tandra::testing::ScrollingMachine();
  CallStackTracker tracker;
  bool entered = false, left = false;
  for (int frame = 0; frame < 3 && !left; ++frame) {
    RunCpuObserved(m, false, [&](const Machine& state) {
      tracker.See(state);
      if (state.PC == 0x40 && !entered) {
        entered = true;
        EXPECT_EQ(FramesOf(tracker.Stack), std::vector<CallFrame>{Entered(I, 0x40, 0x10A, 0xFFFC)});
      }
      if (entered && !left && state.PC == 0x10A) {
        left = true;
        EXPECT_EQ(tracker.Stack.Depth, 0);
      }
    });
  }
  EXPECT_TRUE(entered);
  EXPECT_TRUE(left);
}

TEST(CallStack, DeepChainsKeepTheNewestFrames) {
  // LD SP,0xD000; then CALL 0x103 forever: a chain deeper than the record holds.
  Machine m = MachineWithCode({0x31, 0x00, 0xD0, 0xCD, 0x03, 0x01});
  const int calls = CallStack::Capacity + 10;
  const CallStack stack = Track(m, calls + 1);
  EXPECT_EQ(stack.Depth, CallStack::Capacity);
  EXPECT_EQ(stack.Lost, 10u);
  EXPECT_EQ(stack.Newest().Slot, 0xD000 - 2 * calls);
  EXPECT_EQ(stack.Frames[0].Slot, 0xD000 - 2 * 11);
}

TEST(CallStack, RecoversCallsAndRestartsFromTheStacksBytes) {
  Machine m = MachineWithCode({0xCD, 0x00, 0x03});
  Poke(m, 0x300, {0xC5, 0xCD, 0x00, 0x04});  // PUSH BC (not a return address); CALL 0x400
  Poke(m, 0x400, {0xCF});                    // RST 08
  const CallStack seen = Track(m, 4);
  CallStack recovered;
  RecoverFromMemory(recovered, m);
  std::vector<CallFrame> expected = FramesOf(seen);
  ASSERT_EQ(expected.size(), 3u);
  for (CallFrame& frame : expected) frame.Unverified = true;
  EXPECT_EQ(FramesOf(recovered), expected);
}

TEST(NearestLabel, NamesTheRoutineAnAddressIsIn) {
  SymbolTable symbols;
  ParseSymbols("00:0300 Outer\n00:0310 Inner\n01:4000 Banked\n00:C000 Variables\n", symbols);
  EXPECT_EQ(LabelWithOffset(symbols, 0x300, 1), "Outer");
  EXPECT_EQ(LabelWithOffset(symbols, 0x30F, 1), "Outer+F");
  EXPECT_EQ(LabelWithOffset(symbols, 0x313, 1), "Inner+3");
  EXPECT_EQ(LabelWithOffset(symbols, 0x2FF, 1), "");
  EXPECT_EQ(LabelWithOffset(symbols, 0x4010, 1), "Banked+10");
  EXPECT_EQ(LabelWithOffset(symbols, 0x4010, 2), "");  // another bank is mapped
  EXPECT_EQ(LabelWithOffset(symbols, 0x310 + MostLabelOffset + 1, 1), "");
  EXPECT_EQ(LabelWithOffset(symbols, 0x8000, 1), "");  // the bank-0 labels do not reach past their area
}

// --- The chain wherever the timeline stands --------------------------------------------------

// A main routine called from the start, which calls a routine that calls another, waits for
// V-blank in HALT, and whose V-blank handler calls a routine of its own.
Machine NestingMachine() {
  Machine m = MachineWithCode({
      0x3E, 0x91, 0xE0, 0x40,  // 0x100 LD A,0x91; LDH (LCDC),A
      0x3E, 0x01, 0xE0, 0xFF,  //       LD A,1; LDH (IE),A
      0xFB,                    //       EI
      0xCD, 0x00, 0x03,        // 0x109 CALL Main
  });
  Poke(m, 0x300, {
      0xCD, 0x00, 0x04,  // 0x300 Main: CALL Work
      0x76,              // 0x303 HALT
      0x18, 0xFA,        //       JR Main
  });
  Poke(m, 0x400, {
      0x06, 0x20,        // 0x400 Work: LD B,0x20
      0xCD, 0x00, 0x05,  // 0x402 CALL Leaf
      0x05,              //       DEC B
      0x20, 0xFA,        //       JR NZ,0x402
      0xC9,              //       RET
  });
  Poke(m, 0x500, {0x0C, 0xC9});        // Leaf: INC C; RET
  Poke(m, 0x40, {
      0xF5,              // 0x40 PUSH AF
      0xCD, 0x00, 0x05,  //      CALL Leaf
      0xAF, 0xE0, 0x0F,  //      XOR A; LDH (IF),A
      0xF1, 0xD9,        //      POP AF; RETI
  });
  return m;
}

// The chain at every point numbered as the timeline counts them, on the observed loop from the start.
std::vector<std::vector<CallFrame>> ReferenceChains(Machine m, int frames) {
  std::vector<std::vector<CallFrame>> chains;
  CallStackTracker tracker;
  for (int i = 0; i < frames; ++i) {
    RunCpuObserved(m, false, [&](const Machine& state) {
      tracker.See(state);
      chains.push_back(FramesOf(tracker.Stack));
    });
  }
  return chains;
}

TEST(CallStackHistory, GivesTheChainFollowedFromTheStartAtEveryPointGoneTo) {
  const Machine start = NestingMachine();
  constexpr int Frames = 8;
  const auto reference = ReferenceChains(start, Frames);
  Machine m = start;
  Timeline timeline;
  timeline.Start(m);
  for (int i = 0; i < Frames; ++i) timeline.Run(m, false);  // the plain loop, as the program records
  ASSERT_EQ(timeline.InstructionsKept(m), reference.size());

  CallStackHistory history;
  std::mt19937 random(20);
  std::vector<uint64_t> indexes = {reference.size() - 1, 0, 5, reference.size() / 2};
  for (int i = 0; i < 40; ++i) indexes.push_back(random() % reference.size());
  // Most points are Main's HALT; some where Work calls Leaf, and where the handler does.
  for (uint64_t i = 0; i < reference.size(); ++i) {
    const auto& chain = reference[i];
    if (chain.size() == 3 && random() % 40 == 0) indexes.push_back(i);
    if (chain.size() >= 2 && chain[1].Kind == FrameKind::Interrupt && random() % 2 == 0) indexes.push_back(i);
  }
  // A step back at a time, as the window's Shift+F7 goes.
  for (uint64_t i = 0; i < 30; ++i) indexes.push_back(reference.size() / 3 - i);
  size_t deep = 0, interrupted = 0;
  for (uint64_t index : indexes) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(timeline.GoTo(m, timeline.PointAt(m, index)));
    const CallChain& chain = history.At(timeline, m);
    EXPECT_FALSE(chain.RecordedSince.has_value());
    EXPECT_TRUE(chain.Recorded);
    EXPECT_EQ(FramesOf(chain.Stack), reference[index]);
    deep += chain.Stack.Depth == 3 ? 1 : 0;
    interrupted += chain.Stack.Depth >= 2 && chain.Stack.Frames[1].Kind == FrameKind::Interrupt ? 1 : 0;
  }
  EXPECT_GT(deep, 2u);
  EXPECT_GT(interrupted, 2u);
  EXPECT_LT(history.KnownStarts(), static_cast<size_t>(Frames) + 2);
}

TEST(CallStackHistory, FollowsARunForwardFromTheChainKnownBefore) {
  const Machine start = NestingMachine();
  Machine m = start;
  Timeline timeline;
  timeline.Start(m);
  CallStackHistory history;
  const auto reference = ReferenceChains(start, 6);
  for (int i = 0; i < 5; ++i) {
    timeline.Run(m, false);
    const CallChain& chain = history.At(timeline, m);
    EXPECT_FALSE(chain.RecordedSince.has_value());
    EXPECT_EQ(FramesOf(chain.Stack), reference[timeline.InstructionsKept(m)]) << "after frame " << i;
  }
}

// A long stretch never followed: the chain at the end is the stack's bytes at the current call's
// start, marked as such, then followed.
TEST(CallStackHistory, SaysWhereTheChainWasFollowedFromWhenTheStartIsTooFar) {
  Machine m = NestingMachine();
  Timeline timeline;
  timeline.Start(m);
  for (uint64_t i = 0; i < CallStackHistory::MostCallsPlayed + 20; ++i) timeline.Run(m, false);
  CallStackHistory history;
  const CallChain& chain = history.At(timeline, m);
  ASSERT_TRUE(chain.RecordedSince.has_value());
  EXPECT_EQ(*chain.RecordedSince, timeline.Position().Call);
  // At a frame's start the program waits in Main's HALT: Main's frame is read from the stack.
  ASSERT_EQ(chain.Stack.Depth, 1);
  EXPECT_TRUE(chain.Stack.Frames[0].Unverified);
  EXPECT_EQ(chain.Stack.Frames[0].Called, 0x300);
  EXPECT_EQ(chain.Stack.Frames[0].Return, 0x10C);
  const uint64_t since = *chain.RecordedSince;
  // Followed on from there: the frame read from the stack stays marked, the frames entered
  // since are seen (a step back into the V-blank handler's call of Leaf).
  timeline.Run(m, false);
  const CallChain& later = history.At(timeline, m);
  ASSERT_TRUE(later.RecordedSince.has_value());
  EXPECT_EQ(*later.RecordedSince, since);
  ASSERT_EQ(later.Stack.Depth, 1);
  EXPECT_TRUE(later.Stack.Frames[0].Unverified);
  // Back from the end: Main's loop calls Work and Leaf, after the V-blank handler has called Leaf.
  bool sawWork = false, sawHandler = false;
  while (!sawHandler && timeline.StepBack(m)) {
    const CallChain& back = history.At(timeline, m);
    if (back.Stack.Depth != 3) continue;
    EXPECT_TRUE(back.Stack.Frames[0].Unverified);
    if (back.Stack.Frames[1].Kind == FrameKind::Interrupt) {
      sawHandler = true;
      EXPECT_EQ(back.Stack.Frames[1], Entered(I, 0x40, 0x304, 0xFFFA));
      EXPECT_EQ(back.Stack.Frames[2], Entered(C, 0x500, 0x44, 0xFFF6));
    } else {
      sawWork = true;
      EXPECT_EQ(back.Stack.Frames[1], Entered(C, 0x400, 0x303, 0xFFFA));
      EXPECT_EQ(back.Stack.Frames[2], Entered(C, 0x500, 0x405, 0xFFF8));
    }
  }
  EXPECT_TRUE(sawWork);
  EXPECT_TRUE(sawHandler);
}

// The recorded future dropped (a change made in the past): the chains kept for it go, and the
// chain is that of the new history.
TEST(CallStackHistory, ForgetsTheChainsOfAFutureDropped) {
  Machine m = NestingMachine();
  Timeline timeline;
  timeline.Start(m);
  for (int i = 0; i < 6; ++i) timeline.Run(m, false);
  CallStackHistory history;
  (void)history.At(timeline, m);
  // Back into frame 2, where the program is in Work and Leaf, and SP edited from outside.
  const uint64_t index = timeline.InstructionsKept(m) / 3;
  ASSERT_TRUE(timeline.GoTo(m, timeline.PointAt(m, index)));
  const CallChain& before = history.At(timeline, m);
  const uint64_t revision = timeline.Revision();
  const uint64_t call = timeline.Position().Call;
  m.B = 0x55;
  timeline.RecordChange(m);
  EXPECT_NE(timeline.Revision(), revision);
  EXPECT_EQ(timeline.CallStartsKeptSince(revision), call + 1);
  const CallStack kept = before.Stack;
  // An edit that moves neither PC nor SP keeps the chain.
  EXPECT_EQ(FramesOf(history.At(timeline, m).Stack), FramesOf(kept));
  for (int i = 0; i < 3; ++i) timeline.Run(m, false);
  CallStackHistory fresh;
  EXPECT_EQ(FramesOf(history.At(timeline, m).Stack), FramesOf(fresh.At(timeline, m).Stack));
  EXPECT_FALSE(fresh.At(timeline, m).RecordedSince.has_value());
}

// SP moved from outside: the stack's bytes are all there is to go by from there.
TEST(CallStackHistory, TakesTheStacksBytesAfterAnOutsideChangeOfSp) {
  Machine m = NestingMachine();
  Timeline timeline;
  timeline.Start(m);
  for (int i = 0; i < 2; ++i) timeline.Run(m, false);
  m.SP = (m.SP + 2) & 0xFFFF;  // Main's frame popped by hand
  timeline.RecordChange(m);
  CallStackHistory history;
  const CallChain& chain = history.At(timeline, m);
  ASSERT_TRUE(chain.RecordedSince.has_value());
  EXPECT_EQ(chain.Stack.Depth, 0);
  // A reset: in no call, followed from there as from the start.
  ResetCpu(m);
  timeline.RecordChange(m);
  const CallChain& reset = history.At(timeline, m);
  EXPECT_FALSE(reset.RecordedSince.has_value());
  EXPECT_EQ(reset.Stack.Depth, 0);
}

TEST(CallStackHistory, WithoutARecordingReadsTheStack) {
  Machine m = NestingMachine();
  RunCpu(m, false);
  Timeline timeline;  // never started
  CallStackHistory history;
  const CallChain& chain = history.At(timeline, m);
  EXPECT_FALSE(chain.Recorded);
  ASSERT_EQ(chain.Stack.Depth, 1);
  EXPECT_TRUE(chain.Stack.Frames[0].Unverified);
}

}  // namespace
}  // namespace tandra::debug
