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

// The debugger window's boxes read hex, as every address the debugger shows is; decimal only
// after "#"; a bank as a .sym file writes it.
TEST(ParseBoxAddress, ReadsHexDecimalAfterAHashBanksAndLabels) {
  SymbolTable symbols;
  ParseSymbols("00:0150 Start\n00:c000 wVar\n02:4100 Far\n00:0300 Face\n00:0310 C0DE\n00:0320 #12\n", symbols);
  constexpr int32_t Mapped = BoxAddress::NoBank;
  struct Case { const char* text; std::optional<BoxAddress> address; } cases[] = {
      {"0150", BoxAddress{0x150}},       {"9000", BoxAddress{0x9000}},     {"ff40", BoxAddress{0xFF40}},
      {"FFF0", BoxAddress{0xFFF0}},      {"0", BoxAddress{0}},             {"FFFF", BoxAddress{0xFFFF}},
      {"$0150", BoxAddress{0x150}},      {"0x150", BoxAddress{0x150}},     {"150h", BoxAddress{0x150}},
      {"#336", BoxAddress{0x150}},       {"#65535", BoxAddress{0xFFFF}},   {" \t0150 ", BoxAddress{0x150}},
      {"02:4000", BoxAddress{0x4000, 2}}, {"2:7fff", BoxAddress{0x7FFF, 2}}, {"00:4000", BoxAddress{0x4000, 1}},
      {"00:C000", BoxAddress{0xC000, Mapped}}, {"01:0150", BoxAddress{0x150, Mapped}},
      {"FF:4000", BoxAddress{0x4000, 0xFF}},
      {"Start", BoxAddress{0x150}},      {"Far", BoxAddress{0x4100, 2}},   {"wVar", BoxAddress{0xC000}},
      {"Face", BoxAddress{0x300}},       // letters alone: the label where there is one
      {"face", BoxAddress{0xFACE}},      {"Add", BoxAddress{0xADD}},       // and hex where there is none
      {"C0DE", BoxAddress{0xC0DE}},      {"#12", BoxAddress{12}},          // a number comes first
      {"10000", {}},  {"$10000", {}},  {"#65536", {}},  {"100:4000", {}},  {"02:10000", {}},  {"02:", {}},
      {":4000", {}},  {"-1", {}},      {"+336", {}},    {"#", {}},         {"#1a", {}},       {"#-1", {}},
      {"$", {}},      {"0x", {}},      {"0x-5", {}},    {"12z", {}},       {"Stop", {}},      {"", {}},
  };
  for (const auto& k : cases) EXPECT_EQ(ParseBoxAddress(k.text, symbols), k.address) << "'" << k.text << "'";
}

// The memory view's text goes to the session file and back meaning the same address.
TEST(BoxAddressText, GoesToTheSessionFileAndBackAsTheSameAddress) {
  SymbolTable symbols;
  ParseSymbols("00:0150 Start\n00:0310 C0DE\n02:4100 Far\n", symbols);
  struct Case { const char* box; const char* session; } toSession[] = {
      {"0150", "$0150"}, {"C000", "$C000"}, {"$C000", "$C000"}, {"0x150", "0x150"}, {"150h", "150h"},
      {"#336", "$0150"}, {"Start", "Start"}, {"C0DE", "$C0DE"}, {"02:4000", "$4000"}, {"Far", "$4100"},
      {"0", "0"},        {"nothing", ""},
  };
  for (const auto& k : toSession) EXPECT_EQ(SessionTextFromBox(k.box, symbols), k.session) << k.box;
  struct Back { const char* session; const char* box; } toBox[] = {
      {"$0150", "$0150"}, {"336", "$0150"}, {"0x150", "0x150"}, {"Start", "Start"}, {"C0DE", "$0310"},
      {"9", "9"},         {"10", "$000A"},  {"nothing", ""},
  };
  for (const auto& k : toBox) EXPECT_EQ(BoxTextFromSession(k.session, symbols), k.box) << k.session;
  for (const auto& k : toSession) {
    const std::string session = SessionTextFromBox(k.box, symbols);
    if (session.empty()) continue;
    EXPECT_EQ(ParseAddress(session, symbols), ParseBoxAddress(k.box, symbols)->Address) << k.box;
    EXPECT_EQ(ParseBoxAddress(BoxTextFromSession(session, symbols), symbols)->Address, ParseAddress(session, symbols))
        << k.box;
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
