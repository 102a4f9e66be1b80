// What the debugger's commands do to the machine: steps, stops and the watch.

#include "debug/debugger.h"

#include <gtest/gtest.h>

#include <functional>

#include "debug/stop_report.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

using tandra::testing::MachineWithCode;
using tandra::testing::Poke;
using tandra::testing::StateHash;

int32_t Io(const Machine& m, int32_t address) { return ReadMem(m, address); }

// A routine at 0x300 that waits for LY 144 and returns: single steps would never see it end,
// since they do no line-end work.
void PokeWaitForLine144(Machine& m) {
  Poke(m, 0x300, {0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA, 0xC9});  // LDH A,(LY); CP 144; JR NZ,-6; RET
}

TEST(StepOver, RunsACallThroughLineEndsToTheNextInstruction) {
  Machine m = MachineWithCode({0xCD, 0x00, 0x03, 0x04});  // CALL 0x300; INC B
  PokeWaitForLine144(m);
  Debugger debugger;
  const DebugResult result = StepOver(debugger, m);
  EXPECT_EQ(result.Reason, StopReason::Stepped);
  EXPECT_EQ(m.PC, 0x103);
  EXPECT_EQ(m.SP, 0xFFFE);
  EXPECT_EQ(Io(m, AddrLY), 144);
  EXPECT_EQ(m.B, 0);  // stopped before the next instruction
  EXPECT_EQ(result.FrameCalls, 1);
}

// PC comes back to the instruction after the call three times, but only the last time with the
// stack as it was: the routine jumps back into the call it was called from.
TEST(StepOver, WaitsForTheStackToo) {
  Machine m = MachineWithCode({0xCD, 0x00, 0x03, 0xC9});  // 0x100 CALL 0x300; 0x103 RET
  Poke(m, 0x300, {0x05, 0xC2, 0x00, 0x01, 0xC9});         // DEC B; JP NZ,0x100; RET
  m.B = 3;
  Debugger debugger;
  EXPECT_EQ(StepOver(debugger, m).Reason, StopReason::Stepped);
  EXPECT_EQ(m.PC, 0x103);
  EXPECT_EQ(m.SP, 0xFFFE);
  EXPECT_EQ(m.B, 0);
}

TEST(StepOver, TakesRestartsHaltsAndCallsThatDoNotCall) {
  struct Case { const char* what; std::vector<int32_t> code; bool ime; int32_t next; } cases[] = {
      {"RST 08", {0xCF}, false, 0x101},
      {"CALL NZ not taken", {0xC4, 0x00, 0x03}, false, 0x103},  // Z is set after reset
      {"CALL to the sprite DMA", {0xCD, 0xB6, 0xFF}, false, 0x103},
      {"HALT waiting for V-blank", {0x76}, true, 0x101},
  };
  for (const auto& k : cases) {
    Machine m = MachineWithCode(k.code);
    Poke(m, 0x08, {0x3C, 0xC9});        // INC A; RET
    Poke(m, 0x40, {0xD9});              // RETI
    m.Ram[AddrLCDC - 0x8000] = 0x91;
    m.Ram[AddrIE - 0x8000] = 1;
    m.IME = k.ime;
    Debugger debugger;
    EXPECT_EQ(StepOver(debugger, m).Reason, StopReason::Stepped) << k.what;
    EXPECT_EQ(m.PC, k.next) << k.what;
    EXPECT_EQ(m.SP, 0xFFFE) << k.what;
  }
}

// On anything but a call, step over is step into: exactly the S key's single step.
TEST(StepOver, IsAStepIntoOnOtherInstructions) {
  for (std::vector<int32_t> code : {std::vector<int32_t>{0x3C}, {0xC3, 0x00, 0x02}, {0x18, 0xFE}, {0xC9}}) {
    Machine m = MachineWithCode(code);
    m.Ram[AddrLY - 0x8000] = 55;
    Machine expected = m;
    RunCpu(expected, true);
    Debugger debugger;
    const DebugResult result = StepOver(debugger, m);
    EXPECT_EQ(result.Reason, StopReason::Stepped);
    EXPECT_EQ(result.FrameCalls, 0);
    EXPECT_EQ(StateHash(m), StateHash(expected)) << code[0];
  }
}

// Step out stops after the return that takes the routine's own return address: not at the POP
// that brings SP up, nor at the RETI of an interrupt taken meanwhile.
TEST(StepOut, StopsAfterTheCurrentFunctionsReturn) {
  Machine m = MachineWithCode({0xCD, 0x00, 0x03, 0x04});  // CALL 0x300; INC B
  Poke(m, 0x300, {0xC5, 0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA, 0xC1, 0xC9});  // PUSH BC; wait LY 144; POP BC; RET
  Poke(m, 0x40, {0xD9});  // RETI
  m.Ram[AddrLCDC - 0x8000] = 0x91;
  m.Ram[AddrIE - 0x8000] = 1;
  RunCpu(m, true);  // into the routine
  RunCpu(m, true);  // past its PUSH
  ASSERT_EQ(m.SP, 0xFFFA);
  Debugger debugger;
  EXPECT_EQ(StepOut(debugger, m).Reason, StopReason::Stepped);
  EXPECT_EQ(m.PC, 0x103);
  EXPECT_EQ(m.SP, 0xFFFE);
}

// A step out that does not return runs slice after slice, one frame call each, with no limit,
// until cancelled; one that returns after hundreds of frames is done at the slice it returns in.
TEST(StepOut, RunsInSlicesWithNoFrameLimit) {
  struct Case { const char* what; int32_t loops; int slices; StopReason last; } cases[] = {
      {"never returns", 0, 1000, StopReason::Running},
      {"returns after about 700 frames", 24, 0, StopReason::Stepped},
  };
  for (const auto& k : cases) {
    Machine m = MachineWithCode({0xCD, 0x00, 0x03, 0x18, 0xFE});  // CALL 0x300; JR -2
    // LD D,loops; outer: LD BC,0; inner: DEC BC; LD A,B; OR C; JR NZ inner; DEC D; JR NZ outer; RET
    Poke(m, 0x300, {0x16, k.loops, 0x01, 0x00, 0x00, 0x0B, 0x78, 0xB1, 0x20, 0xFB, 0x15, 0x20, 0xF5, 0xC9});
    if (k.loops == 0) Poke(m, 0x300, {0x18, 0xFE});  // JR -2
    RunCpu(m, true);  // into the routine
    Debugger debugger;
    DebugResult result = StepOut(debugger, m);
    int slices = 1;
    while (result.Reason == StopReason::Running && (k.slices == 0 || slices < k.slices)) {
      result = RunFrame(debugger, m);
      ++slices;
    }
    EXPECT_EQ(result.Reason, k.last) << k.what;
    EXPECT_EQ(result.FrameCalls, slices) << k.what;
    if (k.last == StopReason::Running) {
      EXPECT_TRUE(debugger.Pending.has_value()) << k.what;
      EXPECT_EQ(DescribeStop(result, debugger, m), "Running, 1000 frames so far (Pause stops)");
      Cancel(debugger);
      EXPECT_EQ(RunFrame(debugger, m).Reason, StopReason::FrameEnded) << k.what;
    } else {
      EXPECT_GT(slices, 600) << k.what;
      EXPECT_EQ(m.PC, 0x103) << k.what;
      EXPECT_FALSE(debugger.Pending.has_value()) << k.what;
    }
  }
}

// A step into counts no time, so on a HALT or a read of the registers only line ends change it
// says so; on other instructions it says where it stopped and nothing more.
// A command ended before its goal (the power switched off) is named with where the machine stands.
TEST(EndedGoal, NamesTheCommandAndThePlace) {
  Machine m = MachineWithCode({0x18, 0xFE});  // JR -2 at 0x100
  Debugger debugger;
  ParseSymbols("00:0100 Spin\n00:0150 Start\n", debugger.Symbols);
  struct Case { Goal::Kind kind; int32_t address; const char* words; } cases[] = {
      {Goal::ReachAddress, 0x150, "Stopped running to 0150 (Start) at 0100 (Spin)"},
      {Goal::ReachAddress, 0x160, "Stopped running to 0160 at 0100 (Spin)"},
      {Goal::ReturnOver, 0x102, "Stopped the step over at 0100 (Spin)"},
      {Goal::ReturnOut, 0, "Stopped the step out at 0100 (Spin)"},
  };
  for (const auto& k : cases) {
    Goal goal{k.kind};
    goal.Address = k.address;
    EXPECT_EQ(DescribeEndedGoal(goal, debugger, m), k.words);
  }
}

TEST(StepInto, SaysTimeStandsStillOnAHaltOrAPoll) {
  const std::string stopped = "Stopped at ";
  const std::string note = "; LY, DIV and STAT stand still under Step Into (Run, Step Out or Run To Line lets time pass)";
  struct Case { const char* what; std::vector<int32_t> code; int32_t hl; bool note; } cases[] = {
      {"HALT", {0x76}, 0, true},
      {"LDH A,(LY)", {0xF0, 0x44}, 0, true},
      {"LD A,(DIV)", {0xFA, 0x04, 0xFF}, 0, true},
      {"CP (HL) on STAT", {0xBE}, 0xFF41, true},
      {"LDH A,(0x80)", {0xF0, 0x80}, 0, false},
      {"CP (HL) elsewhere", {0xBE}, 0xC000, false},
      {"INC A", {0x3C}, 0xFF44, false},
  };
  for (const auto& k : cases) {
    Machine m = MachineWithCode(k.code);
    m.H = k.hl >> 8;
    m.L = k.hl & 0xFF;
    Debugger debugger;
    const DebugResult result = StepInto(debugger, m);
    const std::string words = DescribeStop(result, debugger, m);
    EXPECT_EQ(words.rfind(stopped, 0), 0u) << k.what;
    EXPECT_EQ(words.size() > note.size() && words.compare(words.size() - note.size(), note.size(), note) == 0, k.note)
        << k.what << ": " << words;
  }
}

TEST(RunTo, StopsBeforeTheInstructionAtTheAddressNotAtTheOneItStartsOn) {
  Machine m = MachineWithCode({0x3C, 0x18, 0xFD});  // 0x100 INC A; JR 0x100
  Debugger debugger;
  const DebugResult result = RunTo(debugger, m, 0x100);
  EXPECT_EQ(result.Reason, StopReason::Stepped);
  EXPECT_EQ(m.PC, 0x100);
  EXPECT_EQ(m.A, 2);
}

TEST(Breakpoints, SeveralStopARunAndRunningOnPassesTheOneStoppedAt) {
  Machine m = MachineWithCode({});  // NOPs
  Debugger debugger;
  EXPECT_TRUE(AddBreakpoint(debugger.Stops, 0x180));
  EXPECT_TRUE(AddBreakpoint(debugger.Stops, 0x120));
  EXPECT_FALSE(AddBreakpoint(debugger.Stops, 0x120));
  EXPECT_FALSE(AddBreakpoint(debugger.Stops, 0x10000));
  EXPECT_EQ(BreakpointAddresses(debugger.Stops), (std::vector<int32_t>{0x120, 0x180}));
  m.Ram[AddrLCDC - 0x8000] = 0x91;
  for (int32_t expected : {0x120, 0x180}) {
    const DebugResult result = RunFrame(debugger, m);
    EXPECT_EQ(result.Reason, StopReason::ListedBreakpoint);
    EXPECT_EQ(m.PC, expected);
    EXPECT_TRUE(result.LcdOn);
  }
  EXPECT_EQ(RunFrame(debugger, m).Reason, StopReason::FrameEnded);
  // The machine's own breakpoint keeps its report.
  m.PC = 0x100;
  m.BreakAddress = 0x110;
  const DebugResult own = RunFrame(debugger, m);
  EXPECT_EQ(own.Reason, StopReason::Breakpoint);
  EXPECT_EQ(DescribeStop(own, debugger, m), "Break at: 110");
  EXPECT_TRUE(RemoveBreakpoint(debugger.Stops, 0x120));
  EXPECT_FALSE(RemoveBreakpoint(debugger.Stops, 0x120));
  EXPECT_EQ(BreakpointAddresses(debugger.Stops), std::vector<int32_t>{0x180});
}

// A frame that ends with PC on a breakpoint stops there, as the machine's own breakpoint does.
TEST(Breakpoints, AreLookedAtWhereAFrameEnds) {
  Machine m = MachineWithCode({});
  Debugger debugger;
  AddBreakpoint(debugger.Stops, 0x100 + 8680);
  const DebugResult result = RunFrame(debugger, m);
  EXPECT_EQ(result.Reason, StopReason::ListedBreakpoint);
  EXPECT_EQ(Io(m, AddrLY), 0);
  EXPECT_EQ(RunFrame(debugger, m).Reason, StopReason::FrameEnded);
  EXPECT_EQ(m.PC, 0x100 + 2 * 8680);
}

TEST(Watch, StopsAfterTheInstructionThatChangesTheByte) {
  Machine m = MachineWithCode({0x3E, 0x05, 0xEA, 0x00, 0xC0, 0x3C, 0xEA, 0x00, 0xC0, 0xEA, 0x00, 0xC0, 0x18, 0xFE});
  //                           LD A,5     LD (C000),A        INC A LD (C000),A        LD (C000),A again  JR self
  Debugger debugger;
  ParseSymbols("00:c000 wCounter\n", debugger.Symbols);
  SetWatch(debugger.Stops, 0xC000);
  DebugResult result = RunFrame(debugger, m);
  EXPECT_EQ(result.Reason, StopReason::Watch);
  EXPECT_EQ(m.PC, 0x105);
  EXPECT_EQ(result.WatchBefore, 0);
  EXPECT_EQ(result.WatchAfter, 5);
  EXPECT_EQ(DescribeStop(result, debugger, m), "Watched byte C000 (wCounter) changed from 00 to 05; PC at 0105");
  result = RunFrame(debugger, m);
  EXPECT_EQ(m.PC, 0x109);
  EXPECT_EQ(result.WatchAfter, 6);
  EXPECT_EQ(RunFrame(debugger, m).Reason, StopReason::FrameEnded);  // the same value written again
}

TEST(Watch, SeesChangesMadeAtLineEnds) {
  Machine m = MachineWithCode({});
  Debugger debugger;
  SetWatch(debugger.Stops, AddrLY);
  const DebugResult result = RunFrame(debugger, m);
  EXPECT_EQ(result.Reason, StopReason::Watch);
  EXPECT_EQ(m.PC, 0x100 + 56);
  EXPECT_EQ(result.WatchAfter, 1);
}

// With no breakpoint beyond the machine's and no watch, a frame is the plain frame loop's.
TEST(RunFrame, WithoutStopsIsThePlainFrameCall) {
  for (bool recording : {false, true}) {
    Machine m = tandra::testing::ScrollingMachine();
    Machine plain = m;
    Debugger debugger;
    debugger.Recording = recording;
    for (int i = 0; i < 3; ++i) {
      const DebugResult result = RunFrame(debugger, m);
      const FrameResult expected = RunCpu(plain, false);
      EXPECT_EQ(result.LcdOn, expected.LcdOn);
      EXPECT_EQ(result.PC, expected.PC);
      EXPECT_EQ(StateHash(m), StateHash(plain));
    }
    EXPECT_EQ(debugger.Recorded.FrameCallsKept(), recording ? 3u : 0u);
  }
}

// What a step over ran is in the timeline: one step back is the state before its last
// instruction, and going to the start of the first frame call is the state before the step.
TEST(Recording, StepsOverAreRecordedAndCanBeGoneBackOver) {
  Machine m = MachineWithCode({0xCD, 0x00, 0x03, 0x04});
  PokeWaitForLine144(m);
  Debugger debugger;
  debugger.Recording = true;
  const auto before = StateHash(m);
  StepOver(debugger, m);
  const auto after = StateHash(m);
  ASSERT_TRUE(debugger.Recorded.StepBack(m));
  EXPECT_EQ(m.PC, 0x306);  // the RET
  ASSERT_TRUE(debugger.Recorded.FrameBack(m));
  EXPECT_EQ(m.PC, 0x100);
  EXPECT_EQ(debugger.Recorded.Position(), debugger.Recorded.Oldest());
  EXPECT_EQ(StateHash(m), before);
  ASSERT_TRUE(debugger.Recorded.FrameForward(m));
  EXPECT_EQ(StateHash(m), after);
}

// Frame Back ten times, then a command: it plays the recording on, and whatever follows,
// Frame Forward still reaches the newest point. The game waits for LY 144, so where its lines
// end matters to it.
TEST(Recording, CommandsFromThePastFollowTheRecording) {
  struct Case {
    const char* what;
    std::function<void(Debugger&, Machine&)> commands;
  } cases[] = {
      {"Step Into, then Run", [](Debugger& d, Machine& m) { StepInto(d, m); RunFrame(d, m); }},
      {"Run To the call, then Step Over it", [](Debugger& d, Machine& m) { RunTo(d, m, 0x107); StepOver(d, m); }},
      {"Run To the routine, then Step Out", [](Debugger& d, Machine& m) { RunTo(d, m, 0x300); StepOut(d, m); }},
      {"a breakpoint, then Run twice", [](Debugger& d, Machine& m) {
         AddBreakpoint(d.Stops, 0x10A);
         RunFrame(d, m);
         RunFrame(d, m);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Machine m = MachineWithCode({0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA,  // 0x100 wait for LY 144
                                 0x04, 0xCD, 0x00, 0x03,              // 0x106 INC B; CALL 0x300
                                 0xF0, 0x44, 0xFE, 0x90, 0x28, 0xFA,  // 0x10A wait while LY is 144
                                 0x18, 0xEE});                        // 0x110 JR 0x100
    Poke(m, 0x300, {0x0C, 0xC9});                                     // INC C; RET
    Debugger debugger;
    debugger.Recording = true;
    debugger.Recorded.Start(m);
    for (int i = 0; i < 12; ++i) RunFrame(debugger, m);
    const auto newest = StateHash(m);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(debugger.Recorded.FrameBack(m));
    k.commands(debugger, m);
    while (debugger.Pending) RunFrame(debugger, m);
    EXPECT_EQ(debugger.Recorded.DroppedByLastCall(), 0u);
    int forward = 0;
    while (debugger.Recorded.FrameForward(m)) ++forward;
    EXPECT_GT(forward, 7);
    EXPECT_EQ(StateHash(m), newest);
  }
}

}  // namespace
}  // namespace tandra::debug
