/*
 * Loads generated images into a machine and checks the bank count, the bytes in the banks and what
 * address reads then return. The images follow a formula that can be worked out again for any
 * offset, so each test compares loaded bytes without keeping a second copy. Several tests load one
 * cartridge after another into the same machine, which also shows that nothing of the earlier one
 * is left behind.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "tests/core/core_fixture.h"

namespace tandra::testing {
namespace {

// An image of the given length whose byte n is (n * 7 + n / 16384) & 0xFF, with the title
// written over 0x134 on where the image reaches.
std::vector<uint8_t> Image(size_t length, const std::string& title = "") {
  std::vector<uint8_t> bytes(length);
  // The n / 16384 term tells the banks apart: n * 7 repeats every 256 bytes, so without it each
  // bank would hold the same bytes and a wrong bank would go unnoticed.
  for (size_t n = 0; n < length; ++n) bytes[n] = static_cast<uint8_t>((n * 7 + n / 16384) & 0xFF);
  for (size_t i = 0; i < title.size() && 0x134 + i < length; ++i) bytes[0x134 + i] = static_cast<uint8_t>(title[i]);
  return bytes;
}

int32_t Expected(size_t n) { return static_cast<int32_t>((n * 7 + n / 16384) & 0xFF); }

TEST(LastBankForLength, RoundsHalvesToEven) {
  // The length is divided by 16384 and a half goes to the even neighbour: 24576 is 1.5 and gives
  // 2, 40960 is 2.5 and gives 2, 57344 is 3.5 and gives 4. The result is the last bank's number,
  // one less than the bank count.
  struct Case { std::uintmax_t length; int32_t last; } cases[] = {
      {0, 0}, {1, 0}, {8192, 0}, {8193, 1}, {16384, 1}, {32768, 2}, {40960, 2}, {57344, 4}, {24576, 2}, {8u << 20, 512},
  };
  for (const auto& k : cases) EXPECT_EQ(LastBankForLength(k.length), k.last) << k.length;
}

TEST(LoadCartridge, ThirtyTwoKilobytesGiveTwoBanksAndASpare) {
  Machine m;
  m.Ram[5] = 42;
  m.FlagC = true;
  Result<void> r = LoadCartridge(m, Image(32768));
  ASSERT_TRUE(r.Ok()) << r.Failure().Message;
  ASSERT_EQ(m.RomBankCount, 3);
  for (size_t n = 0; n < 32768; ++n) {
    ASSERT_EQ(m.RomBanks[(n / 16384) * BankStride + n % 16384], Expected(n)) << n;
  }
  // Two full banks round to a last bank of 2, so a third bank exists with no image bytes to fill
  // it and must read as zeros.
  for (int32_t k = 0; k < BankStride; ++k) ASSERT_EQ(m.RomBanks[2 * BankStride + k], 0);
  EXPECT_EQ(m.PC, 0x0100);
  EXPECT_EQ(m.SP, 0xFFFE);
  EXPECT_EQ(m.RomBank, 1);
  EXPECT_EQ(m.Ram[5], 42);
  EXPECT_TRUE(m.FlagC);
  EXPECT_EQ(ReadMem(m, 0x4000), Expected(16384));
}

TEST(LoadCartridge, PartialBanks) {
  Machine m;
  ASSERT_TRUE(LoadCartridge(m, Image(40960)).Ok());  // 2.5 banks
  EXPECT_EQ(m.RomBankCount, 3);
  EXPECT_EQ(m.RomBanks[2 * BankStride + 8191], Expected(40959));
  EXPECT_EQ(m.RomBanks[2 * BankStride + 8192], 0);

  ASSERT_TRUE(LoadCartridge(m, Image(57344)).Ok());  // 3.5 banks
  EXPECT_EQ(m.RomBankCount, 5);
  EXPECT_EQ(m.RomBanks[3 * BankStride + 8191], Expected(57343));
  for (int32_t k = 0; k < BankStride; ++k) ASSERT_EQ(m.RomBanks[4 * BankStride + k], 0);

  // One byte still makes a bank. Address 1 held 7 from the cartridge before, so reading 0 shows
  // that the rest of the bank was cleared.
  ASSERT_TRUE(LoadCartridge(m, Image(1)).Ok());
  EXPECT_EQ(m.RomBankCount, 1);
  EXPECT_EQ(ReadMem(m, 0x0000), Expected(0));
  EXPECT_EQ(ReadMem(m, 0x0001), 0);

  ASSERT_TRUE(LoadCartridge(m, Image(0x133)).Ok());  // the title area is missing
  EXPECT_EQ(ReadMem(m, 0x0132), Expected(0x132));
  EXPECT_EQ(ReadMem(m, 0x0134), 0);
  EXPECT_EQ(m.PC, 0x0100);
}

TEST(LoadCartridge, PatchesOnlyTheExactTitle) {
  Machine m;
  ASSERT_TRUE(LoadCartridge(m, Image(32768, "TETRIS")).Ok());
  EXPECT_EQ(ReadMem(m, 0x02F0), 0x76);
  EXPECT_EQ(ReadMem(m, 0x0A98), 0xC9);
  ASSERT_TRUE(LoadCartridge(m, Image(32768, "tetris")).Ok());
  EXPECT_EQ(ReadMem(m, 0x02F0), Expected(0x02F0));
  EXPECT_EQ(ReadMem(m, 0x0A98), Expected(0x0A98));
  // An image of 0x136 bytes has room for just the first two letters of the title, so no patch
  // applies, and 0x02F0 lies past its end.
  ASSERT_TRUE(LoadCartridge(m, Image(0x136, "TETRIS")).Ok());  // title cut short
  EXPECT_EQ(ReadMem(m, 0x02F0), 0);
}

TEST(LoadCartridge, RefusesEmptyAndOversizedImagesAndKeepsTheMachine) {
  Machine m;
  ASSERT_TRUE(LoadCartridge(m, Image(32768)).Ok());
  // Values that a successful load would not leave, such as PC away from 0x0100, so that a refusal
  // which had already reset something would show in the comparison.
  m.PC = 0x1234;
  m.RomBank = 2;
  m.A = 0x77;
  const Machine before = m;

  const std::vector<uint8_t> big = Image(MaxCartridgeBytes + 1);
  struct Case { std::span<const uint8_t> image; std::string message; } cases[] = {
      {{}, "the image is empty"},
      {big, "the image is 8388609 bytes long, larger than the largest cartridge (8 MiB)"},
  };
  for (const auto& k : cases) {
    const Result<void> r = LoadCartridge(m, k.image);
    ASSERT_FALSE(r.Ok()) << k.message;
    EXPECT_EQ(r.Failure().Message, k.message);
    // The whole machine as it was: the cartridge, PC 0x1234, bank 2, A 0x77 and the rest.
    EXPECT_TRUE(m == before) << k.message;
  }

  // Exactly 8 MiB is a cartridge.
  ASSERT_TRUE(LoadCartridge(m, std::span<const uint8_t>(big).first(MaxCartridgeBytes)).Ok());
  // 8 MiB is 512 full banks, numbered 0 to 511, and the spare one makes 513.
  EXPECT_EQ(m.RomBankCount, 513);
}

}  // namespace
}  // namespace tandra::testing
