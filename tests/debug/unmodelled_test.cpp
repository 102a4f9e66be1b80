// The detector of what this machine does not model: each kind noted once, at the first address
// it runs at, and nothing for a program that keeps to what the machine does.

#include "debug/unmodelled.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frame_loop_observed.h"
#include "debug/debugger.h"
#include "tests/core/core_fixture.h"

namespace tandra::debug {
namespace {

using tandra::testing::MachineWithCode;

std::vector<std::string> Texts(const UnmodelledDetector& detector) {
  std::vector<std::string> texts;
  for (const UnmodelledFinding& finding : detector) texts.push_back(UnmodelledText(finding));
  return texts;
}

// Single steps through the code at 0x100, the detector looking before each.
std::vector<std::string> Warnings(const std::vector<int32_t>& code, int steps = 12) {
  Machine m = MachineWithCode(code);
  UnmodelledDetector detector;
  for (int i = 0; i < steps; ++i) RunCpuObserved(m, true, [&](const Machine& state) { detector.Look(state); });
  return Texts(detector);
}

struct Case {
  const char* Name;
  std::vector<int32_t> Code;
  std::vector<std::string> Expected;
};

const std::string N = "Not modelled here: ";

TEST(Unmodelled, EachKindIsNotedOnceAtItsFirstAddress) {
  const Case cases[] = {
      {"DAA", {0x00, 0x27, 0x27}, {N + "DAA at 0101 (this machine keeps only the Z and C flags)"}},
      {"PUSH AF", {0xF5, 0xF5}, {N + "PUSH AF at 0100 (F holds only Z, as bit 3, and C, as bit 0: never H or N)"}},
      {"POP AF", {0x00, 0xF1, 0xF1}, {N + "POP AF at 0101 (only bit 3 of F is kept, as Z, and bit 0, as C)"}},
      {"ADD SP,e", {0xE8, 0x00, 0xE8, 0x00},
       {N + "ADD SP,e at 0100 (it does nothing, and its operand byte runs as an opcode)"}},
      {"LD HL,SP+e", {0x00, 0xF8, 0x00, 0xF8, 0x00},
       {N + "LD HL,SP+e at 0101 (it does nothing, and its operand byte runs as an opcode)"}},
      {"STOP", {0x10, 0x10}, {N + "STOP at 0100 (it does nothing and is one byte long)"}},
      // With the carry set, clearing it is what CCF does on the real CPU too.
      {"CCF with the carry clear", {0x37, 0x3F, 0x3F, 0x3F},
       {N + "CCF at 0102 (it clears the carry instead of flipping it)"}},
      // XOR A sets Z; ADD HL,HL with HL 0 keeps it, as the real CPU does; with HL 1 it clears it.
      {"ADD HL,HL changing Z", {0xAF, 0x21, 0x00, 0x00, 0x29, 0x21, 0x01, 0x00, 0x29, 0x29},
       {N + "ADD HL,HL at 0108 (it sets Z from the result instead of leaving it)"}},
      {"ADD HL,SP changing Z", {0xAF, 0x39, 0x39}, {N + "ADD HL,SP at 0101 (it sets Z from the result instead of leaving it)"}},
      // SWAP A of 0 with Z set, and of 1 with Z clear, leaves what the real CPU sets; a carry set
      // is not cleared.
      {"SWAP leaving the carry", {0xAF, 0xCB, 0x37, 0x3C, 0xCB, 0x37, 0x37, 0xCB, 0x37, 0xCB, 0x37},
       {N + "SWAP at 0107 (it leaves Z and C as they were)"}},
      {"SWAP (HL) leaving Z", {0x21, 0x00, 0xC0, 0xAF, 0x3C, 0xCB, 0x36}, {N + "SWAP at 0105 (it leaves Z and C as they were)"}},
      {"undefined opcodes", {0x00, 0xD3, 0xFD},
       {N + "undefined opcode D3 at 0101 (it does nothing; the real CPU locks up)"}},
      {"CALL FFB6", {0x00, 0xCD, 0xB6, 0xFF, 0xCD, 0xB6, 0xFF},
       {N + "CALL FFB6 at 0101 (it runs the sprite DMA copy instead of calling)"}},
      {"sound written", {0x3E, 0x80, 0xE0, 0x26, 0xE0, 0x26},
       {N + "sound register FF26 written at 0102 (it is plain memory here)"}},
      {"sound read through (HL)", {0x21, 0x24, 0xFF, 0x7E, 0x77},
       {N + "sound register FF24 read at 0103 (it is plain memory here)"}},
      {"serial", {0xE0, 0x02, 0xF0, 0x01}, {N + "serial register FF02 written at 0100 (it is plain memory here)"}},
      {"serial through (DE)", {0x11, 0x01, 0xFF, 0x12}, {N + "serial register FF01 written at 0103 (it is plain memory here)"}},
      {"sound read through (BC)", {0x01, 0x3F, 0xFF, 0x0A}, {N + "sound register FF3F read at 0103 (it is plain memory here)"}},
      {"sound read by LD A,(nn)", {0xFA, 0x30, 0xFF}, {N + "sound register FF30 read at 0100 (it is plain memory here)"}},
      {"timer", {0x00, 0xF0, 0x05}, {N + "timer register FF05 read at 0101 (it is plain memory here)"}},
      {"timer through C", {0x0E, 0x07, 0xE2}, {N + "timer register FF07 written at 0102 (it is plain memory here)"}},
      {"DIV", {0xF0, 0x04},
       {N + "DIV register FF04 read at 0100 (it counts down once a line; a write is kept as written)"}},
      {"palette written", {0xF0, 0x47, 0xE0, 0x48},
       {N + "palette register FF48 written at 0102 (the renderer does not use it)"}},
      {"window written", {0xE0, 0x4B}, {N + "window position register FF4B written at 0100 (the renderer does not use it)"}},
      {"a stack pushed into the sound registers", {0x31, 0x22, 0xFF, 0xC5},
       {N + "sound register FF20 written at 0103 (it is plain memory here)"}},
      // What the machine does as the real one: the modelled registers, a palette read back, CCF
      // with the carry set, the rest of the CB page.
      {"nothing unmodelled",
       {0xF0, 0x40, 0xE0, 0x42, 0xF0, 0x44, 0xE0, 0x46, 0xF0, 0x47, 0x37, 0x3F, 0xCB, 0x47, 0xCB, 0x00, 0x09, 0x19},
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Warnings(c.Code), c.Expected) << c.Name;
}

TEST(Unmodelled, KindsAreListedInTheOrderFirstSeen) {
  EXPECT_EQ(Warnings({0xE0, 0x26, 0x27, 0xE0, 0x10, 0xF5, 0x27, 0xE0, 0x06}),
            (std::vector<std::string>{N + "sound register FF26 written at 0100 (it is plain memory here)",
                                      N + "DAA at 0102 (this machine keeps only the Z and C flags)",
                                      N + "PUSH AF at 0105 (F holds only Z, as bit 3, and C, as bit 0: never H or N)",
                                      N + "timer register FF06 written at 0107 (it is plain memory here)"}));
}

TEST(Unmodelled, EveryKindIsNotedAtMostOnceAndClearForgetsThem) {
  Machine m = MachineWithCode({0x27});
  UnmodelledDetector detector;
  EXPECT_EQ(detector.Look(m), 1);
  EXPECT_TRUE(detector.Noted(Unmodelled::Daa));
  EXPECT_EQ(detector.Look(m), 0);
  EXPECT_EQ(detector.Count(), 1);
  detector.Clear();
  EXPECT_FALSE(detector.Noted(Unmodelled::Daa));
  EXPECT_EQ(detector.Look(m), 1);
}

// A cartridge that keeps to the machine: the LCD on, V-blank interrupts, a handler that scrolls
// and reads the joypad, a main loop in HALT. A hundred frames note nothing.
TEST(Unmodelled, ACartridgeThatKeepsToTheMachineGivesNone) {
  Machine m = MachineWithCode({
      0x3E, 0x91, 0xE0, 0x40,  // 0x100 LD A,0x91; LDH (LCDC),A
      0x3E, 0x01, 0xE0, 0xFF,  //       LD A,1; LDH (IE),A
      0xFB,                    //       EI
      0x76,                    // 0x109 HALT
      0xF0, 0x80, 0xE0, 0x42,  //       LDH A,(0x80); LDH (SCY),A
      0x18, 0xF9,              //       JR 0x109
  });
  tandra::testing::Poke(m, 0x40, {
      0xC5,                    // 0x40 PUSH BC
      0xF0, 0x43, 0x3C,        //      LDH A,(SCX); INC A
      0xE0, 0x43,              //      LDH (SCX),A
      0x3E, 0x10, 0xE0, 0x00,  //      LD A,0x10; LDH (P1),A
      0xF0, 0x00, 0xE0, 0x80,  //      LDH A,(P1); LDH (0x80),A
      0xC1, 0xD9,              //      POP BC; RETI
  });
  UnmodelledDetector detector;
  int64_t looked = 0;
  for (int frame = 0; frame < 100; ++frame) {
    RunCpuObserved(m, false, [&](const Machine& state) {
      detector.Look(state);
      ++looked;
    });
  }
  EXPECT_GT(looked, 1000);
  EXPECT_EQ(Texts(detector), std::vector<std::string>{});
}

// The debugger looks at what it steps and at what it runs while a command is pending or stops are
// set, not at frames on the plain loop; each kind is told once, until a cartridge is loaded.
TEST(Unmodelled, TheDebuggerTellsEachKindOnceAsItLooks) {
  Machine m = MachineWithCode({0x27, 0xF5, 0x27, 0x10, 0x18, 0xFA});  // DAA; PUSH AF; DAA; STOP; JR 0x100
  Debugger debugger;
  const std::string daa = N + "DAA at 0100 (this machine keeps only the Z and C flags)";
  const std::string push = N + "PUSH AF at 0101 (F holds only Z, as bit 3, and C, as bit 0: never H or N)";
  const std::string stop = N + "STOP at 0103 (it does nothing and is one byte long)";
  const struct {
    const char* Name;
    DebugResult (*Command)(Debugger&, Machine&);
    std::string News;
  } commands[] = {
      {"step onto DAA", StepInto, daa},
      {"step onto PUSH AF", StepInto, push},
      {"step onto DAA again", StepInto, ""},
      {"a plain frame", RunFrame, ""},
      {"a run to an address never reached", [](Debugger& d, Machine& state) { return RunTo(d, state, 0x4000); }, stop},
      {"its next slice", RunFrame, ""},
  };
  for (const auto& c : commands) {
    c.Command(debugger, m);
    EXPECT_EQ(TakeUnmodelledNews(debugger), c.News) << c.Name;
  }
  Cancel(debugger);
  ASSERT_TRUE(CartridgeLoaded(debugger, "/nonexistent/cartridge.gb").Ok());
  m.PC = 0x100;
  StepInto(debugger, m);
  StepInto(debugger, m);
  EXPECT_EQ(TakeUnmodelledNews(debugger), daa + "\n" + push);
}

}  // namespace
}  // namespace tandra::debug
