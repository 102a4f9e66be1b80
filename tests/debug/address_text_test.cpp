#include "debug/address_text.h"

#include <gtest/gtest.h>

#include "debug/break_address.h"

namespace tandra::debug {
namespace {

TEST(ParseAddress, TakesNumbersInEveryCommonFormAndLabels) {
  SymbolTable symbols;
  ParseSymbols("00:0150 Start\n00:c000 wVar\n01:4000 FFh\n", symbols);
  struct Case { const char* text; std::optional<int32_t> address; } cases[] = {
      {"336", 0x150},     {"+336", 0x150},   {"0x150", 0x150},  {"0X1a2B", 0x1A2B}, {"$150", 0x150},
      {"$ffff", 0xFFFF},  {"150h", 0x150},   {"0FFH", 0xFF},    {" \t$150 ", 0x150}, {"Start", 0x150},
      {" wVar\t", 0xC000}, {"FFh", 0x4000},  // a label: the h form starts with a digit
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

TEST(LooksLikeLabel, StartsWithALetterUnderscoreOrDot) {
  for (const char* yes : {"Start", "_main", ".loop", "a1$"}) EXPECT_TRUE(LooksLikeLabel(yes)) << yes;
  for (const char* no : {"", "1abc", "$150", "-1", "two words", "+3"}) EXPECT_FALSE(LooksLikeLabel(no)) << no;
}

}  // namespace
}  // namespace tandra::debug
