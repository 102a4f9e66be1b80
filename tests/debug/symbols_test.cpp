#include "debug/symbols.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "debug/debugger.h"

namespace tandra::debug {
namespace {

SymbolTable Parsed(std::string_view text) {
  SymbolTable table;
  ParseSymbols(text, table);
  return table;
}

TEST(Symbols, ReadsBankAddressAndLabelAndPassesOverTheRest) {
  const SymbolTable table = Parsed(
      "; File created by the linker\r\n"
      "[labels]\r\n"
      "00:0150 Start\r\n"
      "  01:4abc   Banked.loop  ; a comment after the label\n"
      "\n"
      "00:ff80 hFlag\n"
      "0:C000 wShortBank\n"
      "00:0150\n"                   // no label
      "00-0160 Dash\n"              // not bank:address
      "00:10000 TooFar\n"           // past the address space
      "zz:0100 NotHex\n"
      "00:0170 Two Words\n"
      "00:0180 ;Commented\n");
  struct Case { const char* name; int32_t bank, address; } cases[] = {
      {"Start", 0, 0x0150}, {"Banked.loop", 1, 0x4ABC}, {"hFlag", 0, 0xFF80}, {"wShortBank", 0, 0xC000}};
  ASSERT_EQ(table.Size(), std::size(cases));
  for (const auto& k : cases) {
    const std::optional<Symbol> symbol = FindSymbol(table, k.name);
    ASSERT_TRUE(symbol) << k.name;
    EXPECT_EQ(symbol->Name, k.name);
    EXPECT_EQ(symbol->Bank, k.bank) << k.name;
    EXPECT_EQ(symbol->Address, k.address) << k.name;
  }
  EXPECT_FALSE(FindSymbol(table, "start"));  // case counts
}

// The CPU sees bank 0 below 0x4000, the mapped bank at 0x4000-0x7FFF and one RAM above.
TEST(Symbols, LabelsShowOnlyWhereTheirBankIsMapped) {
  const SymbolTable table = Parsed(
      "00:0150 Start\n01:0150 WrongBankZero\n01:4000 One\n02:4000 Two\n00:c000 wVar\n03:c001 wOtherBank\n"
      "00:0150 Again\n");
  struct Case { int32_t address, bank; const char* label; } cases[] = {
      {0x0150, 1, "Start"}, {0x0150, 7, "Start"}, {0x4000, 1, "One"}, {0x4000, 2, "Two"},
      {0x4000, 3, nullptr}, {0xC000, 5, "wVar"}, {0xC001, 1, "wOtherBank"}, {0x0151, 1, nullptr},
      {0x10150, 1, "Start"},  // addresses are taken as the CPU's sixteen bits
  };
  for (const auto& k : cases) {
    EXPECT_EQ(LabelAt(table, k.address, k.bank), k.label ? k.label : "")
        << std::hex << k.address << " bank " << k.bank;
  }
  EXPECT_EQ(FindSymbol(table, "Again")->Address, 0x0150);  // named, though not shown at 0x0150
}

// Enough labels that the lookups' slots fill and their probes run past one another, and names
// that differ in one byte only: each is found by its name and at its place, the first one
// wherever two share a place.
TEST(Symbols, EveryOneOfManyLabelsIsFound) {
  std::string text;
  constexpr int Count = 70000;
  for (int i = 0; i < Count; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "%02x:%04x L%05d\n", i % 4, (i * 7) % 0x10000, i);
    text += line;
  }
  const SymbolTable table = Parsed(text);
  ASSERT_EQ(table.Size(), size_t(Count));
  for (int i = 0; i < Count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "L%05d", i);
    const std::optional<Symbol> symbol = FindSymbol(table, name);
    ASSERT_TRUE(symbol) << name;
    ASSERT_EQ(symbol->Address, (i * 7) % 0x10000) << name;
    ASSERT_EQ(symbol->Bank, i % 4) << name;
  }
  // Where two share a place the first is shown, found here by looking through them in order.
  for (int32_t address : {0x0000, 0x0150, 0x3FFD, 0x4000, 0x4003, 0x5C6F, 0x7FFF, 0x8000, 0xC005, 0xFFFF}) {
    for (int32_t bank = 0; bank < 4; ++bank) {
      std::string expected;
      for (int i = 0; i < Count && expected.empty(); ++i) {
        const bool banked = address >= 0x4000 && address < 0x8000;
        const bool seen = address >= 0x8000 || i % 4 == (banked ? bank : 0);
        if ((i * 7) % 0x10000 == address && seen) {
          char name[16];
          std::snprintf(name, sizeof name, "L%05d", i);
          expected = name;
        }
      }
      EXPECT_EQ(LabelAt(table, address, bank), expected) << std::hex << address << " bank " << bank;
    }
  }
  EXPECT_FALSE(FindSymbol(table, "L70000"));
}

// Banks are any number a file gives: labels whose banks differ only in high bits, and banks at
// the ends of the range, are each found at their place, and indexing them takes work that grows
// with their number (a table of slots chosen by the low bits of the bank took work that grew with
// its square).
TEST(Symbols, AnyBanksAreIndexedInWorkThatGrowsWithTheirNumber) {
  std::string text;
  constexpr int Count = 50000;
  for (int i = 0; i < Count; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "%x:4000 L%d\n", i << 5, i);
    text += line;
  }
  const int32_t edges[] = {0, 1, 0xFFFF, 0x10000, 0x10001, 0x7FFFFFFF};
  for (int32_t bank : edges) {
    char line[128];
    std::snprintf(line, sizeof line, "%x:7fff E%x\n%x:4001 F%x\n%x:4001 Second%x\n", bank, bank, bank, bank, bank, bank);
    text += line;
  }
  const SymbolTable table = Parsed(text);
  ASSERT_EQ(table.Size(), size_t(Count) + 3 * std::size(edges));
  EXPECT_LE(table.IndexSteps, 32u * table.Size());
  for (int i = 0; i < Count; i += 7) {
    ASSERT_EQ(LabelAt(table, 0x4000, i << 5), "L" + std::to_string(i)) << i;
    ASSERT_EQ(LabelAt(table, 0x4000, (i << 5) + 1), "") << i;
    ASSERT_EQ(LabelAt(table, 0x4002, i << 5), "") << i;
  }
  for (int32_t bank : edges) {
    char name[2][24];
    std::snprintf(name[0], sizeof name[0], "E%x", bank);
    std::snprintf(name[1], sizeof name[1], "F%x", bank);
    EXPECT_EQ(LabelAt(table, 0x7FFF, bank), name[0]) << bank;
    EXPECT_EQ(LabelAt(table, 0x4001, bank), name[1]) << bank;  // the first of the place
    EXPECT_EQ(LabelAt(table, 0x4002, bank), "") << bank;
    EXPECT_EQ(FindSymbol(table, name[0])->Bank, bank);
  }
  EXPECT_EQ(LabelAt(table, 0x7FFF, 2), "");
  EXPECT_EQ(LabelAt(table, 0x7FFF, 0x7FFFFFFE), "");
}

// Names made to share one value of the standard library's string hash (its blocks chosen in
// pairs whose differences cancel, whatever the seed) are indexed in work that grows with their
// number: the names' slots are chosen by a hash keyed afresh for each run.
TEST(Symbols, NamesMadeToCollideAreIndexedInWorkThatGrowsWithTheirNumber) {
  // The standard hash as libstdc++ computes it: each 8-byte block b goes in as
  // Mix(b * Multiplier) * Multiplier, the state then xored with it and multiplied.
  constexpr uint64_t Multiplier = 0xc6a4a7935bd1e995u;
  uint64_t inverse = Multiplier;  // Newton's iteration for the inverse modulo 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - Multiplier * inverse;
  const auto mix = [](uint64_t v) { return v ^ (v >> 47); };  // its own inverse
  const auto block = [&](uint64_t b) { return mix(b * Multiplier) * Multiplier; };
  const auto unblock = [&](uint64_t d) { return mix(d * inverse) * inverse; };
  const auto goodBytes = [](uint64_t b) {
    for (int i = 0; i < 8; ++i) {
      const char c = static_cast<char>(b >> (8 * i));
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == 0) return false;
    }
    return true;
  };
  // Pairs of 16-byte parts: one part or the other leaves the hash the same, the top bit of the
  // state flipped by the first block and flipped back by the second.
  constexpr int Pairs = 12;
  std::string parts[Pairs][2];
  uint64_t candidate = 0x4141414141414141u;
  const auto nextBlockPair = [&](uint64_t& a, uint64_t& b) {
    do {
      a = ++candidate;
      b = unblock(block(a) ^ (uint64_t(1) << 63));
    } while (!goodBytes(a) || !goodBytes(b));
  };
  for (auto& pair : parts) {
    uint64_t first[2], second[2];
    nextBlockPair(first[0], first[1]);
    nextBlockPair(second[0], second[1]);
    for (int side = 0; side < 2; ++side) {
      char bytes[16];
      std::memcpy(bytes, &first[side], 8);
      std::memcpy(bytes + 8, &second[side], 8);
      pair[side].assign(bytes, 16);
    }
  }
  std::string text;
  std::vector<std::string> names;
  for (uint32_t choice = 0; choice < (1u << Pairs); ++choice) {
    std::string name;
    for (int i = 0; i < Pairs; ++i) name += parts[i][choice >> i & 1];
    text += "00:0150 " + name + "\n";
    names.push_back(std::move(name));
  }
  const std::hash<std::string_view> standard;
  if (standard(names.front()) != standard(names.back())) GTEST_SKIP() << "another standard library's hash";

  const SymbolTable table = Parsed(text);
  ASSERT_EQ(table.Size(), names.size());
  EXPECT_LE(table.IndexSteps, 16u * table.Size());
  for (size_t i = 0; i < names.size(); i += 97) {
    const std::optional<Symbol> found = FindSymbol(table, names[i]);
    ASSERT_TRUE(found) << i;
    EXPECT_EQ(found->Name.data(), table[i].Name.data()) << i;
  }
}

// Another thread may abandon a reading: with the flag set, the reading ends with a failure that
// says so, however few lines the file has; left clear, the flag changes nothing.
TEST(Symbols, AReadingCanBeAbandoned) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tandra-symbols-cancel-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "01:" + std::to_string(4000 + i % 4000) + " L" + std::to_string(i) + "\n";
  struct Case { const char* file; std::string text; } cases[] = {
      {"many.sym", many}, {"one.sym", "00:0150 Start\n"}, {"none.sym", "; no labels\n"}};
  const std::atomic<bool> clear{false}, set{true};
  for (const Case& k : cases) {
    const std::string path = (dir / k.file).string();
    std::ofstream(path) << k.text;
    const Result<SymbolTable> read = LoadSymbols(path, &clear);
    ASSERT_TRUE(read.Ok()) << k.file;
    EXPECT_EQ(read.Value().Size(), Parsed(k.text).Size()) << k.file;
    const Result<SymbolTable> abandoned = LoadSymbols(path, &set);
    ASSERT_FALSE(abandoned.Ok()) << k.file;
    EXPECT_EQ(abandoned.Failure().Message, "reading the labels was abandoned") << k.file;
  }
  // Beside a cartridge, too.
  const Result<SymbolTable> beside = LabelsBeside((dir / "many.gb").string(), &set);
  ASSERT_FALSE(beside.Ok());
  EXPECT_EQ(beside.Failure().Message, "reading the labels was abandoned");
  fs::remove_all(dir);
}

TEST(Symbols, TheFileBesideACartridge) {
  struct Case { const char* cartridge; const char* symbols; } cases[] = {
      {"game.gb", "game.sym"}, {"dir/GAME.GB", "dir/GAME.sym"}, {"a.b/game", "a.b/game.sym"},
      {"/x/.hidden", "/x/.hidden.sym"}, {"two.dots.gb", "two.dots.sym"},
  };
  for (const auto& k : cases) EXPECT_EQ(SymbolPathFor(k.cartridge), k.symbols) << k.cartridge;
}

TEST(Symbols, LoadingNamesTheFileThatCannotBeRead) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tandra-symbols-" + std::to_string(::getpid()));
  fs::create_directories(dir / "folder.sym");
  std::ofstream(dir / "good.sym") << "00:0150 Start\n";
  const Result<SymbolTable> good = LoadSymbols((dir / "good.sym").string());
  ASSERT_TRUE(good.Ok()) << good.Failure().Message;
  EXPECT_TRUE(FindSymbol(good.Value(), "Start"));
  struct Case { std::string path, message; } cases[] = {
      {(dir / "missing.sym").string(), "cannot read the symbol file '" + (dir / "missing.sym").string() + "' (No such file"},
      {(dir / "folder.sym").string(), "the symbol file '" + (dir / "folder.sym").string() + "' is a folder"},
      {"/dev/null", "the symbol file '/dev/null' is not an ordinary file"},
  };
  for (const auto& k : cases) {
    const Result<SymbolTable> loaded = LoadSymbols(k.path);
    ASSERT_FALSE(loaded.Ok()) << k.path;
    EXPECT_EQ(loaded.Failure().Message.rfind(k.message, 0), 0u) << loaded.Failure().Message;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tandra::debug
