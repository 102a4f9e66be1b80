// Reading cartridge files: what is read is what the core loads, and every file that cannot be a
// cartridge is refused with a message naming it, leaving the machine as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/cartridge.h"
#include "core/memory_bus.h"
#include "files/cartridge_file.h"

namespace tandra::files {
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
  std::string Write(const std::string& name, size_t length) {
    std::vector<char> bytes(length);
    for (size_t n = 0; n < length; ++n) bytes[n] = static_cast<char>(Expected(n));
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(length));
    return path;
  }

  static uint8_t Expected(size_t n) { return static_cast<uint8_t>((n * 7 + n / 16384) & 0xFF); }

  fs::path dir_;
};

TEST_F(CartridgeFiles, LoadsTheFileAsItsBytes) {
  const std::string path = Write("game.gb", 40960);
  const Result<std::vector<uint8_t>> bytes = ReadCartridgeFile(path);
  ASSERT_TRUE(bytes.Ok()) << bytes.Failure().Message;
  ASSERT_EQ(bytes->size(), 40960u);
  for (size_t n = 0; n < bytes->size(); ++n) ASSERT_EQ(bytes.Value()[n], Expected(n)) << n;

  Machine fromFile, fromBytes;
  fromFile.Ram[5] = fromBytes.Ram[5] = 42;
  const Result<void> loaded = LoadCartridgeFile(fromFile, path);
  ASSERT_TRUE(loaded.Ok()) << loaded.Failure().Message;
  ASSERT_TRUE(LoadCartridge(fromBytes, bytes.Value()).Ok());
  EXPECT_EQ(fromFile.RomBanks, fromBytes.RomBanks);
  EXPECT_EQ(fromFile.RomBankCount, 3);
  EXPECT_EQ(fromFile.PC, 0x0100);
  EXPECT_EQ(fromFile.RomBank, 1);
  EXPECT_EQ(fromFile.Ram[5], 42);
}

TEST_F(CartridgeFiles, FailuresNameTheFileAndKeepTheMachine) {
  Machine m;
  ASSERT_TRUE(LoadCartridgeFile(m, Write("good.gb", 32768)).Ok());
  m.PC = 0x1234;
  m.RomBank = 2;
  m.A = 0x77;
  Machine before = m;

  fs::create_directory(dir_ / "folder.gb");
  std::string big = (dir_ / "big.gb").string();
  std::ofstream(big).close();
  fs::resize_file(big, MaxCartridgeBytes + 1);
  const std::string empty = Write("empty.gb", 0);
  const std::string missing = (dir_ / "missing.gb").string();
  const std::string folder = (dir_ / "folder.gb").string();
  const std::string loop = (dir_ / "loop.gb").string();
  fs::create_symlink("loop.gb", loop);
  const std::string tooLong = (dir_ / (std::string(300, 'x') + ".gb")).string();
  const std::string underAFile = empty + "/inside.gb";
  struct Case { std::string path, message; } cases[] = {
      {missing, "Cannot load \"" + missing + "\": the file does not exist."},
      {loop, "Cannot load \"" + loop + "\": its path goes round a loop of symbolic links."},
      {tooLong, "Cannot load \"" + tooLong + "\": its path is longer than the system allows."},
      {underAFile, "Cannot load \"" + underAFile + "\": a part of its path that should be a folder is a file."},
      {folder, "Cannot load \"" + folder + "\": it is a folder, not a cartridge file."},
      {big, "Cannot load \"" + big + "\": it is 8388609 bytes long, larger than the largest cartridge (8 MiB)."},
      {"/dev/null", "Cannot load \"/dev/null\": it is not an ordinary file."},
      {empty, "Cannot load \"" + empty + "\": the file is empty."},
  };
  for (const auto& k : cases) {
    const Result<void> r = LoadCartridgeFile(m, k.path);
    ASSERT_FALSE(r.Ok()) << k.path;
    EXPECT_EQ(r.Failure().Message, k.message);
    // The whole machine as it was: the cartridge, PC 0x1234, bank 2, A 0x77 and the rest.
    EXPECT_TRUE(m == before) << k.path;
  }

  // A file that exists but cannot be read. Root reads past permissions, so there use a file of
  // the kernel whose reads fail.
  std::string unreadable = Write("locked.gb", 32768);
  fs::permissions(unreadable, fs::perms::none);
  if (::geteuid() == 0) unreadable = "/proc/self/mem";
  const Result<void> r = LoadCartridgeFile(m, unreadable);
  ASSERT_FALSE(r.Ok());
  EXPECT_NE(r.Failure().Message.find(unreadable), std::string::npos) << r.Failure().Message;
  EXPECT_EQ(m.RomBanks, before.RomBanks);
  EXPECT_EQ(m.PC, 0x1234);

  fs::resize_file(big, MaxCartridgeBytes);  // exactly 8 MiB is a cartridge
  ASSERT_TRUE(LoadCartridgeFile(m, big).Ok());
  EXPECT_EQ(m.RomBankCount, 513);
}

}  // namespace
}  // namespace tandra::files
