#include "debug/address_text.h"

#include <gtest/gtest.h>

#include "debug/break_address.h"

namespace tandra::debug {
namespace {

TEST(ParseAddress, TakesNumbersInEveryCommonFormAndLabels) {
  SymbolTable symbols;
  ParseSymbols("00:0150 Start\n00:c000 wVar\n01:4000 FFh\n00:0200 \xC3\x89" "cran\n00:0300 1234\n00:0300 $10\n", symbols);
  struct Case { const char* text; std::optional<int32_t> address; } cases[] = {
      {"336", 0x150},     {"+336", 0x150},   {"0x150", 0x150},  {"0X1a2B", 0x1A2B}, {"$150", 0x150},
      {"$ffff", 0xFFFF},  {"150h", 0x150},   {"0FFH", 0xFF},    {" \t$150 ", 0x150}, {"Start", 0x150},
      {" wVar\t", 0xC000}, {"FFh", 0x4000},  // a label: the h form starts with a digit
      {"\xC3\x89" "cran", 0x200}, {"1234", 1234}, {"$10", 0x10},  // a number comes before a label
      {"start", {}},      {"Stop", {}},      {"", {}},          {"  ", {}},         {"$", {}},
      {"h", {}},          {"0x", {}},        {"-1", {}},        {"65536", {}},      {"$10000", {}},
      {"10000h", {}},     {"$-5", {}},       {"12z", {}},       {"0x+5", {}},       {"$15 0", {}},
  };
  for (const auto& k : cases) EXPECT_EQ(ParseAddress(k.text, symbols), k.address) << "'" << k.text << "'";
}

// The breakpoint box takes decimal and 0x hex; every address in 0..0xFFFF it takes, this reads alike.
TEST(ParseAddress, ReadsWhatTheBreakpointBoxReadsAlike) {
  const SymbolTable none;
  for (const char* text : {"0", "65535", "0xffff", "0x0", " 12 ", "+7", "0x00FF", "\t0X10\t"}) {
    EXPECT_EQ(ParseAddress(text, none), ParseBreakAddress(text)) << text;
  }
}

// Whatever a symbol file can hold as a label, but for what reads as a number.
TEST(LooksLikeLabel, TakesEveryLabelAFileHoldsButNumbers) {
  for (const char* yes : {"Start", "_main", ".loop", "a1$", "\xC3\x89" "cran", "1abc", "12z", "FFh", "a\x1B[0m", "@x"}) {
    SymbolTable table;
    ParseSymbols(std::string("00:0100 ") + yes + "\n", table);
    ASSERT_TRUE(FindSymbol(table, yes)) << yes;  // a label the file holds
    EXPECT_TRUE(LooksLikeLabel(yes)) << yes;
  }
  for (const char* no : {"", "$150", "-1", "two words", "+3", "1234", "0x200", "150h", "65536", "a;b", "tab\t"}) {
    EXPECT_FALSE(LooksLikeLabel(no)) << no;
  }
}

TEST(LabelsReadAsNumbers, NamesEachLabelANumberHidesOnce) {
  SymbolTable table;
  ParseSymbols("00:0100 1234\n00:0101 Start\n00:0102 0x200\n00:0103 $300\n00:0104 150h\n00:0105 FFh\n"
               "00:0106 none\n00:0107 1234\n00:0108 65536\n00:0109 12z\n", table);
  std::vector<std::string> names;
  for (const Symbol& symbol : LabelsReadAsNumbers(table)) names.emplace_back(symbol.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"1234", "0x200", "$300", "150h", "65536"}));
}

}  // namespace
}  // namespace tandra::debug
