#include "core/frame_loop_observed.h"
#include "tests/core/core_fixture.h"

namespace tandra::testing {
namespace {

int32_t Io(const Machine& m, int32_t address) { return ReadMem(m, address); }
void SetIo(Machine& m, int32_t address, int32_t value) { m.Ram[address - 0x8000] = value; }

// Code of NOPs from 0x0100: PC tells how many instructions ran.
struct FrameLoop : ::testing::Test {
  Machine m = MachineWithCode({});
  CallRecorder host;
  int32_t InstructionsRun() const { return m.PC - 0x100; }
};

TEST_F(FrameLoop, AFullFrameRuns155LinesOf56Instructions) {
  SetIo(m, AddrLCDC, 0x91);
  SetIo(m, AddrDIV, 100);
  SetIo(m, AddrSTAT, 0x03);
  host.Run(m, false);
  EXPECT_EQ(InstructionsRun(), 8680);
  EXPECT_EQ(Io(m, AddrLY), 0);
  EXPECT_EQ(Io(m, AddrDIV), (100 - 155 + 256) % 256);
  EXPECT_EQ(Io(m, AddrSTAT) & 3, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"draw"}));
}

TEST_F(FrameLoop, LinesCountFromTheLYFoundAtEntry) {
  struct Case { int32_t ly; int32_t lines; } cases[] = {{150, 5}, {154, 1}, {155, 1}, {200, 1}, {143, 12}};
  for (const auto& k : cases) {
    m.PC = 0x100;
    SetIo(m, AddrLY, k.ly);
    host.Run(m, false);
    EXPECT_EQ(InstructionsRun(), 56 * k.lines) << "LY " << k.ly;
    EXPECT_EQ(Io(m, AddrLY), 0);
  }
}

TEST_F(FrameLoop, AGameWritingLYEndsTheFrameAtThatLine) {
  Poke(m, 0x100, {0x3E, 200, 0xE0, 0x44});  // LD A,200; LDH (LY),A
  SetIo(m, AddrLY, 20);
  host.Run(m, false);
  EXPECT_EQ(m.PC, 0x100 + 4 + 54);
  EXPECT_EQ(Io(m, AddrLY), 0);
}

// Writing 0 to LY on every line would keep the frame from ever ending; the call stops after
// sixteen frames' worth of lines and finishes as a frame does.
TEST_F(FrameLoop, AGameHoldingLYAwayFromZeroCannotHangTheFrame) {
  Poke(m, 0x100, {0xAF, 0xE0, 0x44, 0x18, 0xFB});  // XOR A; LDH (LY),A; JR back
  SetIo(m, AddrLCDC, 0x91);
  host.Run(m, false);
  EXPECT_EQ(Io(m, AddrLY), 1);
  EXPECT_EQ(Io(m, AddrDIV), (256 - (16 * 155) % 256) % 256);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"draw"}));
}

TEST_F(FrameLoop, DividerCountsDownAndWraps) {
  struct Case { int32_t before, after; } cases[] = {{0, 255}, {1, 0}, {200, 199}};
  for (const auto& k : cases) {
    SetIo(m, AddrLY, 154);
    SetIo(m, AddrDIV, k.before);
    host.Run(m, false);
    EXPECT_EQ(Io(m, AddrDIV), k.after);
  }
}

TEST_F(FrameLoop, CoincidenceSetsStatAndRequestsOnlyWhenEnabled) {
  struct Case { int32_t stat, lcdc, ie; bool request; } cases[] = {
      {0x40, 0x91, 0x02, true}, {0x00, 0x91, 0x02, false}, {0x40, 0x80, 0x02, false},
      {0x40, 0x91, 0x01, false}, {0x40, 0x81, 0x02, true},
  };
  for (const auto& k : cases) {
    SetIo(m, AddrLY, 154);
    SetIo(m, AddrLYC, 0);
    SetIo(m, AddrSTAT, k.stat);
    SetIo(m, AddrLCDC, k.lcdc);
    SetIo(m, AddrIE, k.ie);
    SetIo(m, AddrIF, 0);
    host.Run(m, false);
    EXPECT_EQ(Io(m, AddrSTAT), k.stat | 4);
    EXPECT_EQ(Io(m, AddrIF), k.request ? 2 : 0) << "stat " << k.stat << " lcdc " << k.lcdc;
  }
  SetIo(m, AddrLYC, 200);  // never matches: bit 2 cleared at every line end
  SetIo(m, AddrSTAT, 0x44);
  host.Run(m, false);
  EXPECT_EQ(Io(m, AddrSTAT), 0x40);
}

TEST_F(FrameLoop, LcdOffMeansLcdcAtMost128) {
  SetIo(m, AddrIE, 1);
  SetIo(m, AddrLCDC, 0x80);
  host.Run(m, false);
  EXPECT_EQ(Io(m, AddrIF), 0);
  EXPECT_TRUE(host.calls.empty());
  SetIo(m, AddrLCDC, 0x81);
  m.IME = false;
  host.Run(m, false);
  EXPECT_EQ(Io(m, AddrIF), 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"draw"}));
}

TEST_F(FrameLoop, VBlankEntryPushesPCAndJumpsTo0x40) {
  Poke(m, 0x40, {0xF0, 0x41});  // LDH A,(STAT): the handler's first instruction sees mode 0
  SetIo(m, AddrLY, 143);
  SetIo(m, AddrLCDC, 0x91);
  SetIo(m, AddrIE, 0x01);
  m.BreakAddress = 0x42;
  host.Run(m, false);
  EXPECT_EQ(m.PC, 0x42);
  EXPECT_EQ(Io(m, AddrLY), 144);
  EXPECT_EQ(m.A, 0x00);
  EXPECT_EQ(Io(m, AddrSTAT) & 3, 0);
  EXPECT_EQ(Io(m, AddrIF), 1);
  EXPECT_TRUE(m.IME);
  EXPECT_EQ(m.SP, 0xFFFC);
  EXPECT_EQ(Io(m, 0xFFFC) + 256 * Io(m, 0xFFFD), 0x100 + 56);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"break 66", "stop", "draw"}));
}

TEST_F(FrameLoop, VBlankWithoutIMERequestsButDoesNotEnter) {
  SetIo(m, AddrLY, 143);
  SetIo(m, AddrLCDC, 0x91);
  SetIo(m, AddrIE, 0x01);
  m.IME = false;
  host.Run(m, false);
  EXPECT_EQ(Io(m, AddrIF), 1);
  EXPECT_EQ(m.SP, 0xFFFE);
  EXPECT_EQ(InstructionsRun(), 12 * 56);
}

TEST_F(FrameLoop, VBlankOverAWaitingHaltReturnsPastIt) {
  Poke(m, 0x100, {0x76});
  Poke(m, 0x40, {0xC3, 0x00, 0x02});  // the handler jumps to NOPs at 0x200
  SetIo(m, AddrLY, 143);
  SetIo(m, AddrLCDC, 0x91);
  SetIo(m, AddrIE, 0x01);
  m.BreakAddress = 0x40;  // the entry itself is not followed by the breakpoint test
  host.Run(m, false);
  EXPECT_EQ(Io(m, 0xFFFC) + 256 * Io(m, 0xFFFD), 0x101);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"draw"}));
  EXPECT_EQ(m.PC, 0x200 + 11 * 56 - 1);  // 11 lines after the entry line
}

TEST_F(FrameLoop, BreakpointInsideALineCutsTheLine) {
  SetIo(m, AddrLY, 10);
  SetIo(m, AddrDIV, 50);
  SetIo(m, AddrLCDC, 0x91);
  SetIo(m, AddrSTAT, 0x07);
  m.BreakAddress = 0x100 + 20;
  host.Run(m, false);
  EXPECT_EQ(InstructionsRun(), 20);
  EXPECT_EQ(Io(m, AddrLY), 10);
  EXPECT_EQ(Io(m, AddrDIV), 50);
  EXPECT_EQ(Io(m, AddrSTAT), 0x04);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"break 276", "stop", "draw"}));
  EXPECT_EQ(host.lyAtDraw, std::vector<int32_t>{10});

  // Resuming starts a new line at the same LY, with the breakpoint instruction first.
  host.calls.clear();
  Poke(m, 0x100 + 20, {0x18, 0xFE});  // JR -2: PC returns to the breakpoint after every instruction
  host.Run(m, false);
  EXPECT_EQ(m.PC, 0x100 + 20);
  EXPECT_EQ(Io(m, AddrLY), 10);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"break 276", "stop", "draw"}));
}

TEST_F(FrameLoop, BreakpointAtZeroCatchesARestartToZero) {
  Poke(m, 0x100, {0xC7});  // RST 0x00
  m.BreakAddress = 0;
  host.Run(m, false);
  EXPECT_EQ(m.PC, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"break 0", "stop"}));
}

TEST_F(FrameLoop, SingleStepRunsOneInstructionAndNothingElse) {
  Poke(m, 0x100, {0xCB, 0x37, 0x76});
  SetIo(m, AddrLY, 143);
  SetIo(m, AddrDIV, 9);
  SetIo(m, AddrLCDC, 0x91);
  m.BreakAddress = 0x102;
  host.Run(m, true);
  EXPECT_EQ(m.PC, 0x102);
  EXPECT_EQ(Io(m, AddrLY), 143);
  EXPECT_EQ(Io(m, AddrDIV), 9);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"stop"}));
  host.Run(m, true);  // a waiting HALT stays put
  host.Run(m, true);
  EXPECT_EQ(m.PC, 0x102);
}

// An observer that answers true ends the call before that instruction: nothing of it runs, the
// line is not ended, and the caller is told the PC it stopped at.
TEST_F(FrameLoop, AnObserverCanEndTheCallBeforeAnInstruction) {
  Poke(m, 0x100, {0x3C, 0x3C, 0x3C, 0x3C});  // INC A four times
  SetIo(m, AddrLY, 10);
  SetIo(m, AddrLCDC, 0x91);
  SetIo(m, AddrSTAT, 0x02);
  m.A = 0;
  struct Case { int stopBefore; FrameStop stop; int32_t a; } cases[] = {
      {0, FrameStop::Debugger, 0}, {3, FrameStop::Debugger, 3}, {-1, FrameStop::FrameEnded, 4}};
  for (const auto& k : cases) {
    Machine run = m;
    int seen = 0;
    const FrameResult result = RunCpuObserved(run, false, [&](const Machine&) { return seen++ == k.stopBefore; });
    EXPECT_EQ(result.Stop, k.stop) << k.stopBefore;
    EXPECT_EQ(run.A, k.a) << k.stopBefore;
    if (k.stop == FrameStop::Debugger) {
      EXPECT_EQ(result.PC, 0x100 + k.stopBefore);
      EXPECT_EQ(run.PC, 0x100 + k.stopBefore);
      EXPECT_EQ(Io(run, AddrLY), 10);
      EXPECT_EQ(Io(run, AddrSTAT), 0x00);  // the line had started: mode bits cleared
      EXPECT_TRUE(result.LcdOn);
    }
  }
  Machine step = m;
  const FrameResult refused = RunCpuObserved(step, true, [](const Machine&) { return true; });
  EXPECT_EQ(refused.Stop, FrameStop::Debugger);
  EXPECT_EQ(step.A, 0);
  EXPECT_FALSE(refused.LcdOn);
}

// Waited counts the instructions the plain loop counted as run without running them: none on
// code that never waits; the rest of each line spent in a jump onto itself or in HALT, and the
// whole turns of a delay loop that fit the line. The loop with an observer runs them all, waits
// none, and ends with the same machine.
TEST_F(FrameLoop, WaitedCountsTheInstructionsCountedAsRunAtOnce) {
  struct Case {
    const char* what;
    std::vector<int32_t> code;
    int32_t ly;  // the line the call begins at
    int32_t breakAddress;
    int32_t waited;
  } cases[] = {
      {"NOPs, a whole frame", {}, 0, -1, 0},
      {"NOPs up to a breakpoint", {}, 10, 0x100 + 20, 0},
      // Five lines: two NOPs and the jump, which lands on itself once a line.
      {"JR $", {0x00, 0x00, 0x18, 0xFE}, 150, -1, 5 * 56 - 2 - 5},
      {"HALT, IME set and nothing pending", {0xFB, 0x76}, 150, -1, 5 * 56 - 1 - 5},
      // One line: LD B,200, DEC B and JR NZ, which lands one byte back: the 26 turns that fit the
      // line's 53 places left are counted at once, and a DEC B ends the line.
      {"a delay loop", {0x06, 0xC8, 0x05, 0x20, 0xFD, 0x18, 0xFE}, 154, -1, 2 * 26},
  };
  // The plain loop of a compiler without label addresses runs every instruction, as the loop
  // with an observer does.
#if defined(__GNUC__) && !defined(TANDRA_PORTABLE_FRAME_LOOP)
  constexpr bool plainLoopSkipsWaits = true;
#else
  constexpr bool plainLoopSkipsWaits = false;
#endif
  for (const auto& k : cases) {
    Machine plain = MachineWithCode(k.code);
    SetIo(plain, AddrLY, k.ly);
    plain.BreakAddress = k.breakAddress;
    Machine observed = plain;
    EXPECT_EQ(RunCpu(plain, false).Waited, plainLoopSkipsWaits ? k.waited : 0) << k.what;
    EXPECT_EQ(RunCpuObserved(observed, false, NoObserver{}).Waited, 0) << k.what;
    EXPECT_TRUE(plain == observed) << k.what;
  }
  Machine step = MachineWithCode({0x18, 0xFE});
  EXPECT_EQ(RunCpu(step, true).Waited, 0);
}

}  // namespace
}  // namespace tandra::testing
