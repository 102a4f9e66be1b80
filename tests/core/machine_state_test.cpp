#include "core/operands.h"
#include "tests/core/core_fixture.h"

namespace tandra::testing {
namespace {

TEST(ResetCpu, SetsStartRegistersAndLeavesEverythingElse) {
  Machine m;
  m.FlagC = true;
  m.RomBank = 3;
  m.Ram[AddrLY - 0x8000] = 77;
  m.BreakAddress = 336;
  ResetCpu(m);
  EXPECT_EQ(m.A, 0x01);
  EXPECT_EQ(m.B, 0x00);
  EXPECT_EQ(m.C, 0x13);
  EXPECT_EQ(m.D, 0x00);
  EXPECT_EQ(m.E, 0xD8);
  EXPECT_EQ(m.H, 0x01);
  EXPECT_EQ(m.L, 0x4D);
  EXPECT_EQ(m.PC, 0x0100);
  EXPECT_EQ(m.SP, 0xFFFE);
  EXPECT_TRUE(m.FlagZ);
  EXPECT_TRUE(m.IME);
  EXPECT_TRUE(m.FlagC);
  EXPECT_EQ(m.RomBank, 3);
  EXPECT_EQ(m.Ram[AddrLY - 0x8000], 77);
  EXPECT_EQ(m.BreakAddress, 336);
  EXPECT_EQ(m.RomBankCount, 0);
}

TEST(FlagsByte, HoldsZeroInBit3AndCarryInBit0) {
  Machine m;
  struct Case { bool z, c; int32_t f; } cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 8}, {true, true, 9}};
  for (const auto& k : cases) {
    m.FlagZ = k.z;
    m.FlagC = k.c;
    EXPECT_EQ(FlagsByte(m), k.f);
  }
  SetFlagsFromByte(m, 0xF0);
  EXPECT_FALSE(m.FlagZ);
  EXPECT_FALSE(m.FlagC);
  SetFlagsFromByte(m, 0x09);
  EXPECT_TRUE(m.FlagZ);
  EXPECT_TRUE(m.FlagC);
}

TEST(Pairs, AreFormedFromTheirHalves) {
  Machine m;
  m.H = 0x12, m.L = 0x34, m.B = 0xFF, m.C = 0xFF;
  EXPECT_EQ(RegHL(m), 0x1234);
  EXPECT_EQ(RegBC(m), 0xFFFF);
}

TEST(Stack, PushWritesLowThenHighAndPopRestores) {
  Machine m = MachineWithCode({});
  m.SP = 0xFFFE;
  PushWord(m, 0x1234);
  EXPECT_EQ(m.SP, 0xFFFC);
  EXPECT_EQ(ReadMem(m, 0xFFFC), 0x34);
  EXPECT_EQ(ReadMem(m, 0xFFFD), 0x12);
  EXPECT_EQ(PopWord(m), 0x1234);
  EXPECT_EQ(m.SP, 0xFFFE);
}

// The order of the two writes shows when the second starts the sprite DMA from the page the first
// wrote into: the copy already holds the low byte.
TEST(Stack, PushWritesTheLowByteBeforeTheHighByte) {
  Machine m = MachineWithCode({});
  m.SP = 0xFF47;  // the push writes 0xFF45 (low) then 0xFF46 (high, the DMA source page)
  PushWord(m, 0xFF99);
  EXPECT_EQ(m.SP, 0xFF45);
  EXPECT_EQ(ReadMem(m, 0xFE45), 0x99);

  m.JoyButtons = JoyA;
  m.SP = 0xFF02;  // low byte 0x10 lands on the joypad register and latches the buttons
  PushWord(m, 0x0010);
  EXPECT_EQ(ReadMem(m, 0xFF00), 0xEE);
  EXPECT_EQ(ReadMem(m, 0xFF01), 0x00);
}

TEST(Stack, PushAndPopWrapAroundTheAddressSpace) {
  Machine m = MachineWithCode({});
  m.SP = 1;
  PushWord(m, 0xABCD);
  EXPECT_EQ(m.SP, 0xFFFF);
  EXPECT_EQ(ReadMem(m, 0xFFFF), 0xCD);  // the high byte went to 0x0000, the cartridge: ignored
  EXPECT_EQ(ReadMem(m, 0x0000), 0x00);

  Poke(m, 0xFFFF, {0x34});
  Poke(m, 0x0000, {0x12});
  m.SP = 0xFFFF;
  EXPECT_EQ(PopWord(m), 0x1234);
  EXPECT_EQ(m.SP, 0x0001);
}

// An operand past 0xFFFF is read from 0x0000 on, and PC wraps with it.
TEST(Fetch, WrapsAtTheEndOfTheAddressSpace) {
  Machine m = MachineWithCode({});
  Poke(m, 0xFFFE, {0x3E, 0x42});  // LD A,0x42 ending at the last byte
  Poke(m, 0x0000, {0x24});
  m.PC = 0xFFFE;
  ExecuteInstruction(m);
  EXPECT_EQ(m.A, 0x42);
  EXPECT_EQ(m.PC, 0);
  Poke(m, 0xFFFE, {0x21, 0x42});  // LD HL,0x2442 with its high byte at 0x0000
  m.PC = 0xFFFE;
  ExecuteInstruction(m);
  EXPECT_EQ(RegHL(m), 0x2442);
  EXPECT_EQ(m.PC, 1);
}

}  // namespace
}  // namespace tandra::testing
