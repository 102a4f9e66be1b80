// The list's stops against a plain forward run that records every access the machine makes
// (recorded_accesses.h): a breakpoint, or a read, write or access watch, must stop the debugger's
// run before the very instruction at which the forward run sees the stop's Nth hit (its place or
// access matching and its condition holding), with the whole machine as it was then; a change
// watch after the instruction or line end that changed its range. The conditions are worked out
// here by hand, not by the condition compiler.
//
// The forward run runs frames as the frame loop does, every instruction one by one, and looks at
// every place between two instructions but the first of the run, which a run never stops at.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/line_end.h"
#include "debug/debugger.h"
#include "debug/stop_report.h"
#include "files/cartridge_file.h"
#include "tests/debug/debug_fixture.h"
#include "tests/core/reference_frame_loop.h"
#include "tests/debug/recorded_accesses.h"

namespace tandra::testing {
namespace {

using debug::AccessKind;
using debug::StopKind;

// Frames as the frame loop runs them, every instruction through visit(m, index), which runs it
// (or returns false, running nothing, to end the run there). The machine's breakpoint is off.
template <class Visit>
void ForwardRun(Machine& m, int frames, Visit&& visit) {
  int64_t index = 0;
  for (int frame = 0; frame < frames; ++frame) {
    for (int lines = 0; lines < MaxLinesPerCall; ++lines) {
      WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFC);
      for (int i = 0; i < InstructionsPerLine; ++i) {
        if (!visit(m, index++)) return;
      }
      EndLine(m);
      if (ReadMem(m, AddrLY) == 0) break;
    }
  }
}

struct Case {
  const char* What;
  std::function<Machine()> Make;
  StopKind Kind;
  int32_t First, Last;
  std::string Condition;                       // for the debugger
  std::function<bool(const Machine&)> Holds;   // the same, worked out here; null for none
  int32_t HitTarget;
  int Frames;                                  // how far both runs go
  bool MustStop;                               // the case is built to reach its stop
};

bool Matches(const Case& k, const RecordedInstruction& run, int32_t pc) {
  if (k.Kind == StopKind::Breakpoint) return pc == k.First;
  for (const Access& access : run.Data) {
    const bool kind = k.Kind == StopKind::AccessWatch ||
                      (access.Kind == AccessKind::Read ? k.Kind == StopKind::ReadWatch : k.Kind == StopKind::WriteWatch);
    if (kind && access.Address >= k.First && access.Address <= k.Last) return true;
  }
  return false;
}

// The index of the instruction before which the stop fires in the forward run.
std::optional<int64_t> ForwardStop(const Case& k) {
  auto m = std::make_unique<Machine>(k.Make());
  std::optional<int64_t> found;
  int hits = 0;
  std::vector<uint8_t> seen;
  auto range = [&](const Machine& now) {
    std::vector<uint8_t> bytes;
    for (int32_t a = k.First; a <= k.Last; ++a) bytes.push_back(ReadMem(now, a));
    return bytes;
  };
  ForwardRun(*m, k.Frames, [&](Machine& now, int64_t index) {
    const bool holds = !k.Holds || k.Holds(now);
    const int32_t pc = now.PC;
    if (k.Kind == StopKind::ChangeWatch) {
      // Here: what the instruction before (and a line end) changed.
      std::vector<uint8_t> bytes = range(now);
      if (index > 0 && bytes != seen && holds && ++hits >= std::max(1, k.HitTarget)) {
        found = index;
        return false;
      }
      seen = std::move(bytes);
      ExecuteInstruction(now);
      return true;
    }
    const RecordedInstruction run = RunRecorded(now);
    if (index > 0 && Matches(k, run, pc) && holds && ++hits >= std::max(1, k.HitTarget)) {
      found = index;
      return false;
    }
    return true;
  });
  return found;
}

// The machine before the instruction of that index.
std::unique_ptr<Machine> ForwardTo(const Case& k, int64_t stop) {
  auto m = std::make_unique<Machine>(k.Make());
  ForwardRun(*m, k.Frames, [&](Machine& now, int64_t index) {
    if (index == stop) return false;
    ExecuteInstruction(now);
    return true;
  });
  return m;
}

Machine Demo() {
  Machine m;
#ifdef TANDRA_DEMO_CARTRIDGE
  EXPECT_TRUE(files::LoadCartridgeFile(m, TANDRA_DEMO_CARTRIDGE).Ok());
#endif
  m.BreakAddress = -1;
  return m;
}

Machine Scrolling() { return ScrollingMachine(); }
// Three instructions a round, each changing the machine, so that each frame call starts at
// another one of them: INC A; LD ($C000),A; JR -6.
Machine Counting() { return MachineWithCode({0x3C, 0xEA, 0x00, 0xC0, 0x18, 0xFA}); }
Machine RandomCode() { return RandomMachine(3); }

std::vector<Case> Cases() {
  const auto a = [](int32_t value) { return [value](const Machine& m) { return m.A == value; }; };
  return {
      {"write SCX", Scrolling, StopKind::WriteWatch, AddrSCX, AddrSCX, "", nullptr, 0, 10, true},
      {"write SCX, 5th hit", Scrolling, StopKind::WriteWatch, AddrSCX, AddrSCX, "", nullptr, 5, 10, true},
      {"read SCX when A is 0", Scrolling, StopKind::ReadWatch, AddrSCX, AddrSCX, "A == 0", a(0), 0, 10, true},
      {"write SCX when A is 3", Scrolling, StopKind::WriteWatch, AddrSCX, AddrSCX, "A == 3", a(3), 0, 10, true},
      {"the stack read back by RETI", Scrolling, StopKind::ReadWatch, 0xFFFC, 0xFFFD, "", nullptr, 0, 10, true},
      {"the stack written by PUSH AF", Scrolling, StopKind::WriteWatch, 0xFFF0, 0xFFFB, "", nullptr, 0, 10, true},
      {"any access to P1, 3rd hit", Scrolling, StopKind::AccessWatch, AddrP1, AddrP1, "", nullptr, 3, 10, true},
      {"read P1, after its write", Scrolling, StopKind::ReadWatch, AddrP1, AddrP1, "", nullptr, 0, 10, true},
      {"write high RAM, before its read", Scrolling, StopKind::WriteWatch, 0xFF80, 0xFF80, "", nullptr, 0, 10, true},
      // A waiting HALT reads IE and IF at every instruction, the first of every frame call among them.
      {"IF read by HALT, 20000th", Scrolling, StopKind::ReadWatch, AddrIF, AddrIF, "", nullptr, 20000, 10, true},
      {"breakpoint on HALT, 20000th", Scrolling, StopKind::Breakpoint, 0x109, 0x109, "", nullptr, 20000, 10, true},
      {"a write 10000th, past frame ends", Counting, StopKind::WriteWatch, 0xC000, 0xC000, "", nullptr, 10000, 10, true},
      {"breakpoint 10000th, past frame ends", Counting, StopKind::Breakpoint, 0x104, 0x104, "", nullptr, 10000, 10, true},
      {"a change 7000th", Counting, StopKind::ChangeWatch, 0xC000, 0xC000, "", nullptr, 7000, 10, true},
      {"high RAM read with Z set", Scrolling, StopKind::ReadWatch, 0xFF80, 0xFF80, "Z", [](const Machine& m) { return m.FlagZ; },
       0, 10, true},
      {"breakpoint on the handler when SCX is 3", Scrolling, StopKind::Breakpoint, 0x40, 0x40, "[$FF43] == 3",
       [](const Machine& m) { return ReadMem(m, AddrSCX) == 3; }, 0, 10, true},
      {"breakpoint on the handler, 4th hit", Scrolling, StopKind::Breakpoint, 0x40, 0x40, "", nullptr, 4, 10, true},
      {"change of SCY or SCX, 3rd", Scrolling, StopKind::ChangeWatch, AddrSCY, AddrSCX, "", nullptr, 3, 10, true},
      {"change of LY at a line end", Scrolling, StopKind::ChangeWatch, AddrLY, AddrLY, "", nullptr, 0, 2, true},
      {"a write never made", Scrolling, StopKind::WriteWatch, 0xD000, 0xDFFF, "", nullptr, 0, 5, false},
      {"demo: sprite memory (the DMA)", Demo, StopKind::WriteWatch, 0xFE00, 0xFE9F, "", nullptr, 0, 120, true},
      {"demo: sprite memory, 10th", Demo, StopKind::AccessWatch, 0xFE10, 0xFE10, "", nullptr, 10, 120, true},
      {"demo: work RAM written with carry", Demo, StopKind::WriteWatch, 0xC000, 0xDFFF, "CF && A != 0",
       [](const Machine& m) { return m.FlagC && m.A != 0; }, 0, 120, false},
      {"demo: work RAM read, 200th", Demo, StopKind::ReadWatch, 0xC000, 0xDFFF, "", nullptr, 200, 120, true},
      {"demo: high RAM access past the middle of the screen", Demo, StopKind::AccessWatch, 0xFF80, 0xFFFE, "[$FF44] > 72",
       [](const Machine& m) { return ReadMem(m, AddrLY) > 72; }, 0, 120, true},
      {"random code: work RAM, 10th", RandomCode, StopKind::AccessWatch, 0xC000, 0xDFFF, "", nullptr, 10, 30, true},
      {"random code: a write with HL above C100", RandomCode, StopKind::WriteWatch, 0x8000, 0xFEFF, "HL >= $C100 || B < 8",
       [](const Machine& m) { return RegHL(m) >= 0xC100 || m.B < 8; }, 3, 30, true},
      {"random code: a change of sprite memory", RandomCode, StopKind::ChangeWatch, 0xFE00, 0xFE9F, "", nullptr, 2, 30, false},
  };
}

TEST(Stops, LandOnTheInstructionAForwardRunSeesTheirHitAt) {
  int stopped = 0;
  for (const Case& k : Cases()) {
    const std::optional<int64_t> expected = ForwardStop(k);
    if (k.MustStop) {
      EXPECT_TRUE(expected.has_value()) << k.What << ": the forward run never reaches the stop";
    }

    auto m = std::make_unique<Machine>(k.Make());
    debug::Debugger debugger;
    debug::StopSettings settings;
    settings.Kind = k.Kind;
    settings.Place = std::to_string(k.First) + (k.Last != k.First ? ".." + std::to_string(k.Last) : "");
    settings.ConditionText = k.Condition;
    settings.HitTarget = k.HitTarget;
    Result<debug::Stop> stop = debug::MakeStop(settings, debugger.Symbols);
    ASSERT_TRUE(stop.Ok()) << k.What << ": " << stop.Failure().Message;
    debug::AddStop(debugger.Stops, std::move(stop).Value());
    debug::DebugResult result;
    for (int call = 0; call < k.Frames && result.Reason == debug::StopReason::FrameEnded; ++call) {
      result = debug::RunFrame(debugger, *m);
    }
    if (!expected) {
      EXPECT_EQ(result.Reason, debug::StopReason::FrameEnded) << k.What << ": stopped where the forward run saw no stop: "
                                                              << debug::DescribeStop(result, debugger, *m);
      continue;
    }
    ++stopped;
    const debug::StopReason reason = k.Kind == StopKind::Breakpoint  ? debug::StopReason::ListedBreakpoint
                                     : k.Kind == StopKind::ChangeWatch ? debug::StopReason::Watch
                                                                       : debug::StopReason::AccessWatch;
    EXPECT_EQ(result.Reason, reason) << k.What;
    const std::unique_ptr<Machine> want = ForwardTo(k, *expected);
    EXPECT_EQ(MachineDifference(*m, *want), "") << k.What << ": the forward run stops before instruction " << *expected
                                                << " at PC " << want->PC << "; " << debug::DescribeStop(result, debugger, *m);
    EXPECT_EQ(result.Hits, std::max(1, k.HitTarget)) << k.What;
    if (k.Kind != StopKind::Breakpoint) {
      EXPECT_GE(result.WatchAddress, k.First) << k.What;
      EXPECT_LE(result.WatchAddress, k.Last) << k.What;
    }
  }
  EXPECT_GE(stopped, 15);
}

// The words of an access watch's stop name the byte, the access, the instruction and where it is.
TEST(Stops, AccessWatchWordsNameTheInstruction) {
  struct Row {
    std::vector<int32_t> Code;
    StopKind Kind;
    std::string Place, Condition;
    int32_t HitTarget;
    std::string Words;
  } rows[] = {
      {{0x21, 0x12, 0xC0, 0x3E, 0x07, 0x77}, StopKind::WriteWatch, "$C012", "", 0,
       "Watch C012 (counter) written by LD (HL),A at 0105"},
      {{0x21, 0x12, 0xC0, 0x7E}, StopKind::ReadWatch, "counter", "", 0, "Watch C012 (counter) read by LD A,(HL) at 0103"},
      {{0x3E, 0xC1, 0xE0, 0x46}, StopKind::WriteWatch, "$FE00..$FE9F", "", 0,
       "Watch FE00 written by LDH ($46),A at 0102 (the sprite DMA it starts)"},
      {{0x3E, 0x01, 0x3C, 0xEA, 0x12, 0xC0, 0x18, 0xFA}, StopKind::AccessWatch, "$C010..$C01F", "A >= 3", 0,
       "Watch C012 (counter) written by LD (counter),A at 0103, when A >= 3"},
      {{0x3E, 0x01, 0x3C, 0xEA, 0x12, 0xC0, 0x18, 0xFA}, StopKind::WriteWatch, "counter", "", 4,
       "Watch C012 (counter) written by LD (counter),A at 0103, hit 4"},
      {{0x00, 0x18, 0xFD}, StopKind::Breakpoint, "$0101", "", 3, "Breakpoint at 0101, hit 3"},
  };
  for (const Row& row : rows) {
    Machine m = MachineWithCode(row.Code);
    debug::Debugger debugger;
    debug::ParseSymbols("00:c012 counter\n", debugger.Symbols);
    debug::StopSettings settings;
    settings.Kind = row.Kind;
    settings.Place = row.Place;
    settings.ConditionText = row.Condition;
    settings.HitTarget = row.HitTarget;
    Result<debug::Stop> stop = debug::MakeStop(settings, debugger.Symbols);
    ASSERT_TRUE(stop.Ok()) << row.Words;
    debug::AddStop(debugger.Stops, std::move(stop).Value());
    const debug::DebugResult result = debug::RunFrame(debugger, m);
    EXPECT_EQ(debug::DescribeStop(result, debugger, m), row.Words);
  }
}

}  // namespace
}  // namespace tandra::testing
