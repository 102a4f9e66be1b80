#include "debug/symbols.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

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
