#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/cartridge.h"
#include "tests/core/core_fixture.h"

namespace tandra::testing {
namespace {

namespace fs = std::filesystem;

class CartridgeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tandra-cart-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file of the given length whose byte n is (n * 7 + n / 16384) & 0xFF.
  std::string Write(const std::string& name, size_t length, const std::string& title = "") {
    std::vector<char> bytes(length);
    for (size_t n = 0; n < length; ++n) bytes[n] = static_cast<char>((n * 7 + n / 16384) & 0xFF);
    for (size_t i = 0; i < title.size() && 0x134 + i < length; ++i) bytes[0x134 + i] = title[i];
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(length));
    return path;
  }

  static int32_t Expected(size_t n) { return static_cast<int32_t>((n * 7 + n / 16384) & 0xFF); }

  fs::path dir_;
};

TEST(LastBankForLength, RoundsHalvesToEven) {
  struct Case { std::uintmax_t length; int32_t last; } cases[] = {
      {0, 0}, {1, 0}, {8192, 0}, {8193, 1}, {16384, 1}, {32768, 2}, {40960, 2}, {57344, 4}, {24576, 2}, {8u << 20, 512},
  };
  for (const auto& k : cases) EXPECT_EQ(LastBankForLength(k.length), k.last) << k.length;
}

TEST_F(CartridgeFiles, ThirtyTwoKilobytesGiveTwoBanksAndASpare) {
  Machine m;
  m.Ram[5] = 42;
  m.FlagC = true;
  std::string path = Write("game.gb", 32768);
  LoadResult r = LoadCartridge(m, path);
  ASSERT_TRUE(r.Ok) << r.Message;
  ASSERT_EQ(m.RomBankCount, 3);
  for (size_t n = 0; n < 32768; ++n) {
    ASSERT_EQ(m.RomBanks[(n / 16384) * BankStride + n % 16384], Expected(n)) << n;
  }
  for (int32_t k = 0; k < BankStride; ++k) ASSERT_EQ(m.RomBanks[2 * BankStride + k], 0);
  EXPECT_EQ(m.PC, 0x0100);
  EXPECT_EQ(m.SP, 0xFFFE);
  EXPECT_EQ(m.RomBank, 1);
  EXPECT_EQ(m.Ram[5], 42);
  EXPECT_TRUE(m.FlagC);
  EXPECT_EQ(ReadMem(m, 0x4000), Expected(16384));
}

TEST_F(CartridgeFiles, PartialBanks) {
  Machine m;
  ASSERT_TRUE(LoadCartridge(m, Write("a.gb", 40960)).Ok);  // 2.5 banks
  EXPECT_EQ(m.RomBankCount, 3);
  EXPECT_EQ(m.RomBanks[2 * BankStride + 8191], Expected(40959));
  EXPECT_EQ(m.RomBanks[2 * BankStride + 8192], 0);

  ASSERT_TRUE(LoadCartridge(m, Write("b.gb", 57344)).Ok);  // 3.5 banks
  EXPECT_EQ(m.RomBankCount, 5);
  EXPECT_EQ(m.RomBanks[3 * BankStride + 8191], Expected(57343));
  for (int32_t k = 0; k < BankStride; ++k) ASSERT_EQ(m.RomBanks[4 * BankStride + k], 0);

  ASSERT_TRUE(LoadCartridge(m, Write("one.gb", 1)).Ok);
  EXPECT_EQ(m.RomBankCount, 1);
  EXPECT_EQ(ReadMem(m, 0x0000), Expected(0));
  EXPECT_EQ(ReadMem(m, 0x0001), 0);

  ASSERT_TRUE(LoadCartridge(m, Write("short.gb", 0x133)).Ok);  // the title area is missing
  EXPECT_EQ(ReadMem(m, 0x0132), Expected(0x132));
  EXPECT_EQ(ReadMem(m, 0x0134), 0);
  EXPECT_EQ(m.PC, 0x0100);
}

TEST_F(CartridgeFiles, PatchesOnlyTheExactTitle) {
  Machine m;
  ASSERT_TRUE(LoadCartridge(m, Write("t.gb", 32768, "TETRIS")).Ok);
  EXPECT_EQ(ReadMem(m, 0x02F0), 0x76);
  EXPECT_EQ(ReadMem(m, 0x0A98), 0xC9);
  ASSERT_TRUE(LoadCartridge(m, Write("l.gb", 32768, "tetris")).Ok);
  EXPECT_EQ(ReadMem(m, 0x02F0), Expected(0x02F0));
  EXPECT_EQ(ReadMem(m, 0x0A98), Expected(0x0A98));
  ASSERT_TRUE(LoadCartridge(m, Write("s.gb", 0x136, "TETRIS")).Ok);  // title cut short
  EXPECT_EQ(ReadMem(m, 0x02F0), 0);
}

TEST_F(CartridgeFiles, FailuresNameTheFileAndKeepTheMachine) {
  Machine m;
  ASSERT_TRUE(LoadCartridge(m, Write("good.gb", 32768)).Ok);
  m.PC = 0x1234;
  m.RomBank = 2;
  m.A = 0x77;
  Machine before = m;

  fs::create_directory(dir_ / "folder.gb");
  std::string big = (dir_ / "big.gb").string();
  std::ofstream(big).close();
  fs::resize_file(big, MaxCartridgeBytes + 1);
  struct Case { std::string path, reason; } cases[] = {
      {(dir_ / "missing.gb").string(), "does not exist"},
      {(dir_ / "folder.gb").string(), "folder"},
      {big, "larger than the largest cartridge"},
      {"/dev/null", "not an ordinary file"},
      {Write("empty.gb", 0), "the file is empty."},
  };
  for (const auto& k : cases) {
    LoadResult r = LoadCartridge(m, k.path);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Message.find(k.path), std::string::npos) << r.Message;
    EXPECT_NE(r.Message.find(k.reason), std::string::npos) << r.Message;
    EXPECT_EQ(m.RomBanks, before.RomBanks);
    EXPECT_EQ(m.RomBankCount, before.RomBankCount);
    EXPECT_EQ(m.PC, 0x1234);
    EXPECT_EQ(m.RomBank, 2);
    EXPECT_EQ(m.A, 0x77);
  }

  // A file that exists but cannot be read. Root reads past permissions, so there use a file of
  // the kernel whose reads fail.
  std::string unreadable = Write("locked.gb", 32768);
  fs::permissions(unreadable, fs::perms::none);
  if (::geteuid() == 0) unreadable = "/proc/self/mem";
  LoadResult r = LoadCartridge(m, unreadable);
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Message.find(unreadable), std::string::npos) << r.Message;
  EXPECT_EQ(m.RomBanks, before.RomBanks);
  EXPECT_EQ(m.PC, 0x1234);

  fs::resize_file(big, MaxCartridgeBytes);  // exactly 8 MiB is a cartridge
  ASSERT_TRUE(LoadCartridge(m, big).Ok);
  EXPECT_EQ(m.RomBankCount, 513);
}

}  // namespace
}  // namespace tandra::testing
