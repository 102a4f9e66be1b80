#include "core/frame_loop_observed.h"
#include "tests/core/core_fixture.h"

namespace tandra::testing {
namespace {

Machine MachineWithBanks(int32_t bankCount) {
  Machine m;
  m.RomBankCount = bankCount;
  m.RomBanks.assign(static_cast<size_t>(bankCount) * BankStride, 0);
  for (int32_t b = 0; b < bankCount; ++b) {
    for (int32_t k = 0; k < BankSize; ++k) m.RomBanks[b * BankStride + k] = (b * 16 + k) & 0xFF;
  }
  m.RomBank = 1;
  return m;
}

TEST(ReadMem, FollowsTheMemoryMap) {
  Machine m = MachineWithBanks(3);
  EXPECT_EQ(ReadMem(m, 0x3FFF), (0 + 0x3FFF) & 0xFF);
  EXPECT_EQ(ReadMem(m, 0x4000), 16);           // bank 1, offset 0
  m.RomBank = 2;
  EXPECT_EQ(ReadMem(m, 0x4001), (32 + 1) & 0xFF);
  m.Ram[0] = 7;
  m.Ram[0x7FFF] = 9;
  EXPECT_EQ(ReadMem(m, 0x8000), 7);
  EXPECT_EQ(ReadMem(m, 0xFFFF), 9);
  EXPECT_EQ(ReadMem(m, 0x18000), 7);  // addresses are taken modulo 0x10000
}

TEST(ReadMem, MissingBanksAndMissingCartridge) {
  Machine none;
  EXPECT_EQ(ReadMem(none, 0x0134), 0);
  EXPECT_EQ(ReadMem(none, 0x4000), 0);
  WriteMem(none, 0x2000, 5);
  EXPECT_EQ(ReadMem(none, 0x7FFF), 0);

  Machine m = MachineWithBanks(3);
  m.RomBank = 3;
  EXPECT_EQ(ReadMem(m, 0x4000), 0xFF);
  WriteMem(m, 0x2000, 255);
  EXPECT_EQ(ReadMem(m, 0x7FFF), 0xFF);
  m.RomBank = -5;
  EXPECT_EQ(ReadMem(m, 0x5000), 0xFF);
}

TEST(WriteMem, BankSelect) {
  Machine m = MachineWithBanks(3);
  struct Case { int32_t address, value, bank; } cases[] = {
      {0x2000, 0, 1}, {0x3FFF, 5, 5}, {0x2100, 0x21, 33}, {0x1FFF, 7, 33}, {0x4000, 7, 33}, {0x2000, -3, 1},
  };
  for (const auto& k : cases) {
    WriteMem(m, k.address, k.value);
    EXPECT_EQ(m.RomBank, k.bank) << std::hex << k.address << " <- " << k.value;
  }
}

TEST(WriteMem, CartridgeAreaAndNegativeAddressesAreNotWritten) {
  Machine m = MachineWithBanks(3);
  const auto before = m.RomBanks;
  auto ram = m.Ram;
  WriteMem(m, 0x0150, 0xAB);
  WriteMem(m, 0x5000, 0xAB);
  WriteMem(m, -1, 0xAB);
  WriteMem(m, -0x8000, 0xAB);
  EXPECT_EQ(m.RomBanks, before);
  EXPECT_EQ(m.Ram, ram);
}

TEST(WriteMem, PlainStorageEverywhereAbove0x8000) {
  Machine m = MachineWithBanks(3);
  WriteMem(m, 0xE000, 7);
  EXPECT_EQ(ReadMem(m, 0xC000), 0);  // the echo area is separate storage
  WriteMem(m, 0xFF44, 99);
  EXPECT_EQ(ReadMem(m, 0xFF44), 99);
  WriteMem(m, 0xFEA5, 3);
  EXPECT_EQ(ReadMem(m, 0xFEA5), 3);
  WriteMem(m, 0x1FF44, 98);  // taken modulo 0x10000
  EXPECT_EQ(ReadMem(m, 0xFF44), 98);
}

// Memory holds bytes: a value outside 0..255 handed to the bus is kept as its low byte, and code
// standing on such values runs as those bytes in both frame loops, which index their 256-entry
// dispatch tables with what they fetch. The values are the low bytes of INC A; JR -3, a loop.
TEST(WriteMem, KeepsTheLowByteOfAValueOutsideAByteAndTheLoopsRunIt) {
  const int32_t highBits[] = {0x100, 0x7FFFFF00, -0x100, -0x7FFFFF00};
  for (int32_t high : highBits) {
    Machine m = MachineWithCode({0xC3, 0x00, 0xC0});  // JP 0xC000
    const int32_t code[] = {0x3C, 0x18, 0xFD};
    for (int32_t i = 0; i < 3; ++i) WriteMem(m, 0xC000 + i, high + code[i]);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadMem(m, 0xC000 + i), code[i]) << high;
    Machine observed = m;
    const FrameResult plain = RunCpu(m, false);
    RunCpuObserved(observed, false, NoObserver{});
    EXPECT_EQ(plain.Stop, FrameStop::FrameEnded);
    EXPECT_TRUE(m == observed) << high;
    EXPECT_GE(m.PC, 0xC000);
    EXPECT_LE(m.PC, 0xC002);
  }
}

TEST(JoypadRegister, LatchesTheSelectedHalfAtTheWrite) {
  Machine m = MachineWithBanks(3);
  struct Case { int32_t directions, buttons, written, latched; } cases[] = {
      {1, 0, 0x20, 0xDE}, {0, 9, 0x10, 0xE6}, {1, 9, 0x30, 0xDE}, {1, 9, 0x00, 0xFF},
      {0, 0, 0x20, 0xDF}, {0, 0, 0x10, 0xEF}, {15, 15, 0x10, 0xE0}, {15, 15, 0x20, 0xD0},
  };
  for (const auto& k : cases) {
    m.JoyDirections = k.directions;
    m.JoyButtons = k.buttons;
    WriteMem(m, 0xFF00, k.written);
    EXPECT_EQ(ReadMem(m, 0xFF00), k.latched) << "written " << k.written;
  }
  m.JoyDirections = 1;
  WriteMem(m, 0xFF00, 0x20);
  m.JoyDirections = 0;  // releasing the key shows only after the next write
  EXPECT_EQ(ReadMem(m, 0xFF00), 0xDE);
}

TEST(SpriteDma, CopiesOneHundredSixtyBytesAtOnce) {
  Machine m = MachineWithBanks(3);
  for (int i = 0; i < 0xA0; ++i) m.Ram[0xC000 - 0x8000 + i] = i + 1;
  m.Ram[0xC0A0 - 0x8000] = 0x55;
  WriteMem(m, 0xFF46, 0xC0);
  for (int i = 0; i < 0xA0; ++i) ASSERT_EQ(ReadMem(m, 0xFE00 + i), i + 1);
  EXPECT_EQ(ReadMem(m, 0xFEA0), 0);
  EXPECT_EQ(ReadMem(m, 0xFF46), 0);

  m.RomBank = 2;  // from the switched cartridge bank
  WriteMem(m, 0xFF46, 0x40);
  for (int i = 0; i < 0xA0; ++i) ASSERT_EQ(ReadMem(m, 0xFE00 + i), (32 + i) & 0xFF);
}

// Whatever page the value names (bank 0, the switched bank, a missing bank, RAM, sprite memory
// itself, the top page, values beyond a byte), sprite memory ends up as the bus reads the source.
TEST(SpriteDma, CopiesWhatTheBusReadsFromEveryPage) {
  const int32_t values[] = {0x00, 0x01, 0x3F, 0x40, 0x7F, 0x80, 0xC2, 0xFD, 0xFE, 0xFF, 0x1C2, -2};
  for (const int32_t bank : {1, 2, 7}) {
    for (const int32_t value : values) {
      Machine m = MachineWithBanks(3);
      m.RomBank = static_cast<int16_t>(bank);
      for (int32_t a = 0; a < RamSize; ++a) m.Ram[a] = (a * 7 + 3) & 0xFF;
      int32_t expected[0xA0];
      const int32_t page = (value & 0xFF) * 256;
      for (int i = 0; i < 0xA0; ++i) expected[i] = ReadMem(m, page + i);
      WriteMem(m, 0xFF46, value);
      for (int i = 0; i < 0xA0; ++i) {
        ASSERT_EQ(ReadMem(m, 0xFE00 + i), expected[i]) << "value " << value << " bank " << bank << " byte " << i;
      }
      EXPECT_EQ(ReadMem(m, 0xFEA0), (0x7EA0 * 7 + 3) & 0xFF);
    }
  }
}

}  // namespace
}  // namespace tandra::testing
