// The frame loop against the reference loop that runs every instruction (reference_frame_loop.h):
// whole machines compared after every call, on cartridges that wait in every way the loop
// fast-forwards and in ways it must not.

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "files/cartridge_file.h"
#include "tests/core/generated_cartridges.h"
#include "tests/core/reference_frame_loop.h"

namespace tandra::testing {
namespace {

// Runs the frame loop, the loop with an observer (which runs every instruction) and the
// reference call by call from the same machine, with the same joypad, and stops at the first
// difference. Returns the number of calls that stopped at the breakpoint.
int RunInLockstep(const Machine& start, int frames, uint32_t inputSeed, const std::string& name) {
  auto fast = std::make_unique<Machine>(start);
  auto observed = std::make_unique<Machine>(start);
  auto reference = std::make_unique<Machine>(start);
  std::mt19937 random(inputSeed);
  int breaks = 0;
  for (int frame = 0; frame < frames; ++frame) {
    if (inputSeed != 0 && frame % 23 == 0) {
      const auto directions = static_cast<int32_t>(random() & 15), buttons = static_cast<int32_t>(random() & 15);
      for (Machine* m : {fast.get(), observed.get(), reference.get()}) {
        m->JoyDirections = directions;
        m->JoyButtons = buttons;
      }
    }
    const FrameResult got = RunCpu(*fast, false);
    int32_t seen = 0;
    const FrameResult watched = RunCpuObserved(*observed, false, [&](const Machine&) { ++seen; });
    const FrameResult want = ReferenceRunCpu(*reference, false);
    const std::string difference = MachineDifference(*fast, *reference);
    const std::string observedDifference = MachineDifference(*observed, *reference);
    EXPECT_EQ(difference, "") << name << ", after call " << frame;
    EXPECT_EQ(observedDifference, "") << name << ", observed, after call " << frame;
    EXPECT_EQ(got.Stop, want.Stop) << name << ", call " << frame;
    EXPECT_EQ(watched.Stop, want.Stop) << name << ", observed, call " << frame;
    EXPECT_EQ(got.LcdOn, want.LcdOn) << name << ", call " << frame;
    EXPECT_GT(seen, 0) << name << ", observed, call " << frame;
    if (!difference.empty() || !observedDifference.empty() || got.Stop != want.Stop) return breaks;
    breaks += got.Stop == FrameStop::Breakpoint;
  }
  return breaks;
}

TEST(Lockstep, WholeMachineMatchesTheReferenceAfterEveryFrame) {
  struct Case {
    std::string name;
    std::function<Machine()> make;
  };
  std::vector<Case> cases = {{"waiting", WaitingMachine}};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    cases.push_back({"random code " + std::to_string(seed), [seed] { return RandomMachine(seed); }});
    cases.push_back({"random code with waits " + std::to_string(seed), [seed] { return RandomMachineWithWaits(seed); }});
  }
#ifdef TANDRA_DEMO_CARTRIDGE
  cases.push_back({"demo", [] {
                     Machine m;
                     EXPECT_TRUE(files::LoadCartridgeFile(m, TANDRA_DEMO_CARTRIDGE).Ok());
                     m.BreakAddress = -1;
                     return m;
                   }});
#endif
  for (const Case& k : cases) {
    const Machine start = k.make();
    for (uint32_t inputSeed : {0u, 77u}) RunInLockstep(start, 600, inputSeed, k.name + (inputSeed ? ", input" : ""));
  }
}

// A breakpoint on any instruction of a wait stops both loops at the same instruction.
TEST(Lockstep, BreakpointsInsideTheWaitsStopWhereTheReferenceStops) {
  for (int32_t address : {0x15B, 0x16A, 0x16B, 0x16D, 0x16E, 0x172, 0x173, 0x175, 0x17B, 0x17C, 0x180, 0x181, 0x185, 0x18F, 0x190}) {
    Machine start = WaitingMachine();
    start.BreakAddress = address;
    EXPECT_GT(RunInLockstep(start, 120, 5, "break at " + std::to_string(address)), 0) << address;
  }
}

// Breakpoints in random code, on addresses the code reaches: each stops both loops at the same
// instruction, among them the instruction after a CB one (the loop dispatches those apart).
TEST(Lockstep, BreakpointsInRandomCodeStopWhereTheReferenceStops) {
  int afterCbCases = 0;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const Machine start = RandomMachine(seed);
    // The PC before instruction 3000, and the first one after a CB instruction (random code
    // can fall into a loop without one).
    Machine probe = start;
    int32_t seen = 0, any = -1, afterCb = -1;
    bool cbBefore = false;
    for (int frame = 0; frame < 60 && (any < 0 || afterCb < 0); ++frame) {
      RunCpuObserved(probe, false, [&](const Machine& m) {
        if (++seen == 3000) any = m.PC;
        if (cbBefore && afterCb < 0 && seen > 100) afterCb = m.PC;
        cbBefore = ReadMem(m, m.PC) == 0xCB;
      });
    }
    ASSERT_GE(any, 0) << seed;
    afterCbCases += afterCb >= 0;
    for (int32_t address : {any, afterCb}) {
      if (address < 0) continue;
      Machine m = start;
      m.BreakAddress = address;
      EXPECT_GT(RunInLockstep(m, 60, seed, "random code " + std::to_string(seed) + ", break at " + std::to_string(address)), 0);
    }
  }
  EXPECT_GE(afterCbCases, 4);
}

// Waits that change state each time round, or that stand on a stop, run instruction by
// instruction: a frame's pushes, pops and writes all happen. Each case runs a few frames with
// the screen off (so no V-blank) unless it says otherwise, and is compared whole.
TEST(Lockstep, WaitsWithSideEffectsOrStopsRunEveryInstruction) {
  struct Case {
    const char* name;
    std::vector<int32_t> code;
    int32_t at;
    std::function<void(Machine&)> setup;
    int32_t spAfterOneFrame;  // -1: not checked
  } cases[] = {
      {"RST 38 onto itself", {0xFF}, 0x38, [](Machine& m) { m.SP = 0xE000; }, (0xE000 - 2 * 8680) & 0xFFFF},
      // The stack sweeps down through every kind of memory in five frames: I/O (LY among it,
      // which moves the frame's end), DMA and the joypad, plain RAM, ignored cartridge space,
      // the bank select, and round past 0.
      {"RST 38 onto itself from the top of memory", {0xFF}, 0x38, [](Machine& m) { m.SP = 0xFFFE; }, -1},
      {"RST 38 onto itself ending the frame in the bank select", {0xFF}, 0x38, [](Machine& m) { m.SP = 0x7000; }, 0x7000 - 2 * 8680},
      {"RST 38 onto itself through the bank select", {0xFF}, 0x38, [](Machine& m) { m.SP = 0x4100; }, -1},
      {"RST 00 onto itself from an odd address", {0xC7}, 0x00, [](Machine& m) { m.SP = 0x2041; }, -1},
      {"CALL onto itself", {0xCD, 0x00, 0x01}, 0x100, [](Machine& m) { m.SP = 0xE000; }, (0xE000 - 2 * 8680) & 0xFFFF},
      {"RET onto itself", {0xC9}, 0x0000, [](Machine& m) { m.SP = 0xC000; }, -1},
      {"RETI onto itself", {0xD9}, 0x0000, [](Machine& m) { m.SP = 0xC000; }, -1},
      {"EI taking a request at its own vector", {0xFB}, 0x40,
       [](Machine& m) {
         m.SP = 0xE000;
         m.Ram[AddrIE - 0x8000] = 1;
         m.Ram[AddrIF - 0x8000] = 1;
       },
       (0xE000 - 2 * 8680) & 0xFFFF},
      {"HALT taking a request at its own vector", {0x76}, 0x40,
       [](Machine& m) {
         m.SP = 0xE000;
         m.IME = true;
         m.Ram[AddrIE - 0x8000] = 1;
         m.Ram[AddrIF - 0x8000] = 1;
       },
       (0xE000 - 2 * 8680) & 0xFFFF},
      {"HALT with IME clear", {0x76}, 0x100, [](Machine&) {}, -1},
      {"DEC (HL) / JR NZ: a write in the loop", {0x21, 0x00, 0xC0, 0x35, 0x20, 0xFD, 0x18, 0xFB}, 0x100, [](Machine&) {}, -1},
      {"JR $ at the breakpoint", {0x00, 0x18, 0xFE}, 0x100, [](Machine& m) { m.BreakAddress = 0x101; }, -1},
      {"JP HL onto itself at the breakpoint", {0x21, 0x03, 0x01, 0xE9}, 0x100, [](Machine& m) { m.BreakAddress = 0x103; }, -1},
      {"HALT waiting at the breakpoint", {0xFB, 0x76}, 0x100, [](Machine& m) { m.BreakAddress = 0x101; }, -1},
      {"delay loop, breakpoint on the DEC", {0x05, 0x20, 0xFD, 0x18, 0xFB}, 0x100, [](Machine& m) { m.BreakAddress = 0x100; }, -1},
      {"delay loop, breakpoint on the JR", {0x05, 0x20, 0xFD, 0x18, 0xFB}, 0x100, [](Machine& m) { m.BreakAddress = 0x101; }, -1},
      // Addresses PC cannot hold never stop anything, not even when they equal what the loop
      // passes around for a jump onto itself or one byte back.
      {"JR $ with a breakpoint of 0x10100", {0x18, 0xFE}, 0x100, [](Machine& m) { m.BreakAddress = 0x10100; }, -1},
      {"delay loop with a breakpoint of 0x20100", {0x05, 0x20, 0xFD, 0x18, 0xFB}, 0x100, [](Machine& m) { m.BreakAddress = 0x20100; }, -1},
      {"JP HL onto itself with a breakpoint of -65277", {0x21, 0x03, 0x01, 0xE9}, 0x100, [](Machine& m) { m.BreakAddress = 0x103 - 0x10000; }, -1},
      {"JR $ with a V-blank request at the line end", {0xFB, 0x18, 0xFE}, 0x100,
       [](Machine& m) {
         m.SP = 0xE000;
         m.Ram[AddrLCDC - 0x8000] = 0x91;
         m.Ram[AddrIE - 0x8000] = 1;
       },
       -1},
      {"HALT with a V-blank request at the line end", {0xFB, 0x76, 0x18, 0xFD}, 0x100,
       [](Machine& m) {
         m.SP = 0xE000;
         m.Ram[AddrLCDC - 0x8000] = 0x91;
         m.Ram[AddrIE - 0x8000] = 1;
       },
       -1},
      {"delay loop with the coincidence request at a line end", {0xFB, 0x06, 0x00, 0x05, 0x20, 0xFD, 0x18, 0xF9}, 0x100,
       [](Machine& m) {
         m.SP = 0xE000;
         m.Ram[AddrLCDC - 0x8000] = 0x91;
         m.Ram[AddrSTAT - 0x8000] = 0x40;
         m.Ram[AddrLYC - 0x8000] = 77;
         m.Ram[AddrIE - 0x8000] = 2;
       },
       -1},
  };
  for (const auto& k : cases) {
    Machine start = MachineWithCode(k.code, k.at);
    start.RomBanks[0x40] = k.at == 0x40 ? k.code[0] : 0xD9;  // a handler that returns at once
    k.setup(start);
    if (k.spAfterOneFrame >= 0) {
      Machine one = start;
      RunCpu(one, false);
      EXPECT_EQ(one.SP, k.spAfterOneFrame) << k.name;
    }
    RunInLockstep(start, 5, 0, k.name);
  }
}

// The debugger and the trace writer see every instruction: with an observer nothing is skipped.
TEST(Lockstep, AnObserverSeesEveryInstructionOfAWait) {
  const std::vector<int32_t> waits[] = {
      {0x18, 0xFE}, {0xFB, 0x76}, {0x06, 0xC8, 0x05, 0x20, 0xFD, 0x18, 0xF9}, {0x21, 0x00, 0x01, 0xE9},
  };
  for (const auto& code : waits) {
    Machine m = MachineWithCode(code);
    int seen = 0;
    RunCpuObserved(m, false, [&](const Machine&) { ++seen; });
    EXPECT_EQ(seen, InstructionsPerLine * LinesPerFrame) << code[0];
  }
}

}  // namespace
}  // namespace tandra::testing
