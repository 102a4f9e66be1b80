// The demo cartridge image: a proper header, and sources that keep to what this machine runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadImage() {
  std::ifstream file(TANDRA_DEMO_CARTRIDGE, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(DemoCartridge, HasAHeaderWithTitleChecksumsAndNoLogo) {
  std::vector<uint8_t> rom = ReadImage();
  ASSERT_EQ(rom.size(), 32768u) << TANDRA_DEMO_CARTRIDGE;

  // Entry: NOP; JP to code past the header.
  EXPECT_EQ(rom[0x100], 0x00);
  EXPECT_EQ(rom[0x101], 0xC3);
  int target = rom[0x102] + 256 * rom[0x103];
  EXPECT_GE(target, 0x150);
  EXPECT_LT(target, 0x4000);

  for (int a = 0x104; a < 0x134; ++a) EXPECT_EQ(rom[a], 0) << "logo byte at " << std::hex << a;

  std::string title(rom.begin() + 0x134, rom.begin() + 0x144);
  EXPECT_EQ(title, std::string("TANDRA DEMO\0\0\0\0\0", 16));
  EXPECT_EQ(rom[0x147], 0x00) << "cartridge type: ROM only";
  EXPECT_EQ(rom[0x148], 0x00) << "ROM size: 32 KiB";

  uint8_t header = 0;
  for (int a = 0x134; a <= 0x14C; ++a) header = static_cast<uint8_t>(header - rom[a] - 1);
  EXPECT_EQ(rom[0x14D], header);

  uint16_t global = 0;
  for (size_t a = 0; a < rom.size(); ++a) {
    if (a != 0x14E && a != 0x14F) global = static_cast<uint16_t>(global + rom[a]);
  }
  EXPECT_EQ(rom[0x14E] * 256 + rom[0x14F], global);
}

// The mnemonic of a source line, lower case, or "" for a line without an instruction.
std::string Mnemonic(std::string line, std::string& operands) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ';' && !quoted && (i == 0 || line[i - 1] != '\'')) {
      line.resize(i);
      break;
    }
  }
  std::istringstream words(line);
  std::string word;
  words >> word;
  if (!word.empty() && word.back() == ':') word.clear(), words >> word;  // a label first
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::getline(words, operands);
  operands.erase(std::remove(operands.begin(), operands.end(), ' '), operands.end());
  for (char& c : operands) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

TEST(DemoCartridge, SourcesUseOnlyInstructionsThisMachineRunsAsWritten) {
  // DAA, STOP and the SP-offset forms (0xE8, 0xF8) do nothing here, CCF clears the carry, and
  // the CB rotates of registers come in another order than on the hardware.
  const std::set<std::string> forbidden = {"daa", "stop", "ccf", "rlc", "rrc", "rl", "rr", "ldhl"};
  int files = 0, instructions = 0;
  for (const auto& entry : fs::directory_iterator(TANDRA_DEMO_SOURCES)) {
    if (entry.path().extension() != ".s") continue;
    ++files;
    std::ifstream file(entry.path());
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
      std::string operands;
      std::string mnemonic = Mnemonic(line, operands);
      if (mnemonic.empty() || mnemonic[0] == '.') continue;
      ++instructions;
      std::string where = entry.path().filename().string() + ":" + std::to_string(number) + ": " + line;
      EXPECT_EQ(forbidden.count(mnemonic), 0u) << where;
      EXPECT_FALSE(mnemonic == "add" && operands.rfind("sp,", 0) == 0) << where;
      EXPECT_FALSE(mnemonic == "ld" && operands.find("sp+") != std::string::npos) << where;
    }
  }
  EXPECT_GT(files, 5);
  EXPECT_GT(instructions, 200);
}

}  // namespace
