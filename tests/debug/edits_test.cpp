// Edits from the debugger: each value within its range, ROM refused, the bus's own rules for the
// write, and every edit a point the history can step back to.

#include "debug/edits.h"

#include <gtest/gtest.h>

#include "core/memory_bus.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

using tandra::testing::MachineWithCode;
using tandra::testing::StateHash;

// Refused edits are also checked for what they leave behind: the machine has to equal the copy
// taken before, and the history has to be empty. The borders are tried from both sides: 0x7FFF is
// refused as ROM and 0x8000 is written, 0xFFFF is written and 0x10000 is no address.
TEST(EditMemory, WritesInRangeAndRefusesTheRestChangingNothing) {
  struct Case {
    // Wider than a byte or an address, so that -1, 0x100 and 0x10000 can be passed in. The
    // messages print hex with the sign before the padded digits: -1 is -01 as a byte and -0001 as
    // an address.
    int32_t address, value;
    const char* failure;  // nullptr: written
  } cases[] = {
      {0xC012, 0x3C, nullptr},
      {0x8000, 0x00, nullptr},   // the first byte of video memory
      {0xFFFF, 0xFF, nullptr},   // IE, the last
      {0xC012, 0x100, "Not a byte (00-FF): 100"},
      {0xC012, -1, "Not a byte (00-FF): -01"},
      {0x0150, 0x3C, "ROM cannot be edited: 0150"},
      {0x2000, 0x02, "ROM cannot be edited: 2000"},  // would select bank 2
      {0x7FFF, 0x00, "ROM cannot be edited: 7FFF"},
      {0x10000, 0x00, "Not an address (0000-FFFF): 10000"},
      {-1, 0x00, "Not an address (0000-FFFF): -0001"},
  };
  for (const Case& k : cases) {
    Machine m = MachineWithCode({0x00});
    Debugger debugger;
    // Without recording, the check that a refused edit leaves no history would pass whatever
    // EditMemory did.
    debugger.Recording = true;
    const Machine before = m;
    const Result<void> edited = EditMemory(debugger, m, k.address, k.value);
    if (k.failure == nullptr) {
      ASSERT_TRUE(edited.Ok()) << edited.Failure().Message;
      EXPECT_EQ(ReadMem(m, k.address), k.value);
    } else {
      ASSERT_FALSE(edited.Ok()) << k.failure;
      EXPECT_EQ(edited.Failure().Message, k.failure);
      EXPECT_TRUE(m == before) << k.failure;
      EXPECT_EQ(debugger.Recorded.InstructionsKept(m), 0u) << k.failure;
    }
  }
}

// The edit is the program's own write: the joypad register latches the keys, the DMA register
// copies a page to the sprite table and is not stored itself.
TEST(EditMemory, GoesThroughTheBusRules) {
  Machine m = MachineWithCode({0x00});
  Debugger debugger;
  // Has to be set before the edit, because the write to the register is what latches the keys.
  m.JoyButtons = JoyA;
  ASSERT_TRUE(EditMemory(debugger, m, AddrP1, 0x10).Ok());
  // A held key reads as 0, hence the complement of JoyA. A plain store would give back the 0x10
  // just written.
  EXPECT_EQ(ReadMem(m, AddrP1), ~JoyA & 0xEF);

  // Ram begins at address 0x8000, so 0xC100 is index 0x4100. The values run from 1 to 160: each
  // one tells its place, and none is 0, so a byte left at zero cannot pass for a copied one.
  for (int32_t i = 0; i < 160; ++i) m.Ram[0xC100 - 0x8000 + i] = static_cast<uint8_t>(i + 1);
  ASSERT_TRUE(EditMemory(debugger, m, AddrDMA, 0xC1).Ok());
  for (int32_t i = 0; i < 160; ++i) EXPECT_EQ(ReadMem(m, 0xFE00 + i), i + 1) << i;
  EXPECT_EQ(ReadMem(m, AddrDMA), 0);
}

TEST(EditRegister, TakesEachRegisterWithinItsRange) {
  struct Case {
    RegisterName r;
    int32_t value;
    // The refused number is in hex without padding, so -1 prints as -1 here, not as -01 like a
    // memory value.
    const char* failure;
  } cases[] = {
      {RegisterName::A, 0xFF, nullptr},
      {RegisterName::A, 0x100, "A takes 00-FF, not 100"},
      {RegisterName::L, 0x00, nullptr},
      {RegisterName::H, -1, "H takes 00-FF, not -1"},
      {RegisterName::SP, 0xFFFF, nullptr},
      {RegisterName::SP, 0x10000, "SP takes 0000-FFFF, not 10000"},
      {RegisterName::PC, 0x0150, nullptr},
      {RegisterName::PC, -1, "PC takes 0000-FFFF, not -1"},
      {RegisterName::FlagZ, 1, nullptr},
      {RegisterName::FlagC, 2, "C flag takes 0-1, not 2"},
      {RegisterName::IME, 1, nullptr},
      {RegisterName::IME, 0, nullptr},
  };
  for (const Case& k : cases) {
    Machine m = MachineWithCode({0x00});
    // Starts as true so that setting IME to 0 is a real change and not a match with the initial
    // state.
    m.IME = true;
    Debugger debugger;
    const Machine before = m;
    const Result<void> edited = EditRegister(debugger, m, k.r, k.value);
    if (k.failure == nullptr) {
      ASSERT_TRUE(edited.Ok()) << edited.Failure().Message;
      EXPECT_EQ(ValueOf(m, k.r), k.value) << NameOf(k.r);
    } else {
      ASSERT_FALSE(edited.Ok()) << k.failure;
      EXPECT_EQ(edited.Failure().Message, k.failure);
      EXPECT_TRUE(m == before) << k.failure;
    }
  }
}

TEST(ParseHexValue, TakesHexDigitsUpToTheMaximum) {
  struct Case {
    const char* text;
    int32_t maximum;
    int32_t value;  // -1: refused
  } cases[] = {
      {"3C", 0xFF, 0x3C},  {"3c", 0xFF, 0x3C},     {"0", 0xFF, 0},           {"00FF", 0xFF, 0xFF},
      {"100", 0xFF, -1},   {"", 0xFF, -1},         {"G1", 0xFF, -1},         {" 3C", 0xFF, -1},
      {"$3C", 0xFF, -1},   {"-1", 0xFF, -1},       {"0x3C", 0xFF, -1},       {"FFFF", 0xFFFF, 0xFFFF},
      {"10000", 0xFFFF, -1}, {"1", 1, 1},          {"2", 1, -1},             {"FFFFFFFFFFFF", 0xFFFF, -1},
  };
  for (const Case& k : cases) {
    const std::optional<int32_t> value = ParseHexValue(k.text, k.maximum);
    // -1 can stand for a refusal because no parsed value is negative: the minus sign is refused,
    // as are a space, $ and 0x. Twelve F digits have to be refused as well, not wrap round into
    // the range.
    EXPECT_EQ(value.value_or(-1), k.value) << '"' << k.text << '"';
  }
}

// A machine stepped through the debugger with recording on.
struct Stepping {
  Debugger debugger;
  Machine m = tandra::testing::ScrollingMachine();
  // Recording is on before the first step, so the steps ahead of an edit can be gone back to as
  // well.
  Stepping() { debugger.Recording = true; }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) (void)StepInto(debugger, m);
  }
};

// An edit is one point in the history, just as an instruction is. The order here is three steps,
// the memory edit, the register edit and two steps; going back takes them off from the end.
TEST(EditHistory, StepBackUndoesAnEditAndStepForwardRedoesIt) {
  Stepping s;
  s.Steps(3);
  const auto beforeEdit = StateHash(s.m);
  const int32_t oldB = s.m.B;
  ASSERT_TRUE(EditMemory(s.debugger, s.m, 0xC012, 0x3C).Ok());
  ASSERT_TRUE(EditRegister(s.debugger, s.m, RegisterName::B, 0x42).Ok());
  const auto afterEdits = StateHash(s.m);
  s.Steps(2);
  const auto end = StateHash(s.m);

  for (int i = 0; i < 2; ++i) ASSERT_TRUE(s.debugger.Recorded.StepBack(s.m));
  EXPECT_EQ(StateHash(s.m), afterEdits);
  ASSERT_TRUE(s.debugger.Recorded.StepBack(s.m));
  EXPECT_EQ(s.m.B, oldB);  // the register edit is undone first
  EXPECT_EQ(ReadMem(s.m, 0xC012), 0x3C);
  ASSERT_TRUE(s.debugger.Recorded.StepBack(s.m));
  EXPECT_EQ(StateHash(s.m), beforeEdit);
  EXPECT_EQ(ReadMem(s.m, 0xC012), 0);
  ASSERT_TRUE(s.debugger.Recorded.StepBack(s.m));  // and on into the steps before

  // One step and the two edits, which leads to the state after the edits; the two steps that
  // follow reach the end.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.debugger.Recorded.StepForward(s.m));
  EXPECT_EQ(StateHash(s.m), afterEdits);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(s.debugger.Recorded.StepForward(s.m));
  EXPECT_EQ(StateHash(s.m), end);
  EXPECT_TRUE(s.debugger.Recorded.AtEnd());
}

// Frames run after an edit are rebuilt from the state the edit left, never by running it again.
TEST(EditHistory, FramesAfterAnEditComeBackExactly) {
  Stepping s;
  (void)RunFrame(s.debugger, s.m);
  const auto beforeEdit = StateHash(s.m);
  ASSERT_TRUE(EditMemory(s.debugger, s.m, 0xFF43, 0x80).Ok());  // SCX, which the handler counts on
  const auto afterEdit = StateHash(s.m);
  (void)RunFrame(s.debugger, s.m);
  const auto secondFrameEnd = StateHash(s.m);
  (void)RunFrame(s.debugger, s.m);
  ASSERT_TRUE(s.debugger.Recorded.FrameBack(s.m));
  EXPECT_EQ(StateHash(s.m), secondFrameEnd);
  // Stops right after the edit, where the second frame began, and not at the end of the first
  // frame. Undoing the edit takes a StepBack of its own.
  ASSERT_TRUE(s.debugger.Recorded.FrameBack(s.m));
  EXPECT_EQ(StateHash(s.m), afterEdit);
  ASSERT_TRUE(s.debugger.Recorded.FrameForward(s.m));
  EXPECT_EQ(StateHash(s.m), secondFrameEnd);
  ASSERT_TRUE(s.debugger.Recorded.FrameBack(s.m));
  ASSERT_TRUE(s.debugger.Recorded.StepBack(s.m));
  EXPECT_EQ(StateHash(s.m), beforeEdit);
  // Now before the last instruction of the first frame. One StepForward finishes that frame,
  // giving the state before the edit, and the next one redoes the edit.
  ASSERT_TRUE(s.debugger.Recorded.StepBack(s.m));  // into the first frame
  ASSERT_TRUE(s.debugger.Recorded.StepForward(s.m));
  EXPECT_EQ(StateHash(s.m), beforeEdit);
  ASSERT_TRUE(s.debugger.Recorded.StepForward(s.m));
  EXPECT_EQ(StateHash(s.m), afterEdit);
}

TEST(EditHistory, AnEditInThePastDropsTheFuture) {
  Stepping s;
  s.Steps(5);
  // Leaves three steps behind the position and two ahead. The edit drops the two ahead and becomes
  // the newest point itself.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(s.debugger.Recorded.StepBack(s.m));
  const auto there = StateHash(s.m);
  ASSERT_TRUE(EditRegister(s.debugger, s.m, RegisterName::A, 0x99).Ok());
  EXPECT_TRUE(s.debugger.Recorded.AtEnd());
  EXPECT_EQ(s.debugger.Recorded.InstructionsKept(s.m), 4u);  // three steps and the edit
  EXPECT_FALSE(s.debugger.Recorded.StepForward(s.m));
  ASSERT_TRUE(s.debugger.Recorded.StepBack(s.m));
  EXPECT_EQ(StateHash(s.m), there);
}

TEST(EditHistory, AnEditThatChangesNothingOrWithRecordingOffRecordsNothing) {
  Stepping s;
  s.Steps(2);
  // This edit and the next write the value already there. Both succeed, but the count stays at the
  // two steps.
  ASSERT_TRUE(EditRegister(s.debugger, s.m, RegisterName::A, s.m.A).Ok());
  ASSERT_TRUE(EditMemory(s.debugger, s.m, 0xC000, ReadMem(s.m, 0xC000)).Ok());
  EXPECT_EQ(s.debugger.Recorded.InstructionsKept(s.m), 2u);
  s.debugger.Recording = false;
  ASSERT_TRUE(EditMemory(s.debugger, s.m, 0xC000, 0x12).Ok());
  EXPECT_EQ(ReadMem(s.m, 0xC000), 0x12);
  // Switching recording off keeps the history gathered so far; the edit reaches memory without
  // being added to it.
  EXPECT_EQ(s.debugger.Recorded.InstructionsKept(s.m), 2u);
}

}  // namespace
}  // namespace tandra::debug
