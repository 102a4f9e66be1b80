// The conditions of breakpoints and watches: what each valid text evaluates to on a known
// machine, and the message for each text that is not one.

#include "debug/condition.h"

#include <gtest/gtest.h>

#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

// A = 0x12, B = 0x34, C = 0x56, D = 0x78, E = 0x9A, H = 0xC0, L = 0x10, SP = 0xFFF0, PC = 0x0150,
// Z set, carry clear, IME set; 0xC010 holds 0x42, LY (0xFF44) 0x90.
Machine Known() {
  Machine m = tandra::testing::MachineWithCode({}, 0x150);
  m.A = 0x12;
  m.B = 0x34;
  m.C = 0x56;
  m.D = 0x78;
  m.E = 0x9A;
  m.H = 0xC0;
  m.L = 0x10;
  m.SP = 0xFFF0;
  m.FlagZ = true;
  m.FlagC = false;
  m.IME = true;
  m.Ram[0xC010 - 0x8000] = 0x42;
  m.Ram[AddrLY - 0x8000] = 0x90;
  return m;
}

TEST(Condition, ValidTextsAndTheirValues) {
  struct Row {
    const char* Text;
    int64_t Value;
  } rows[] = {
      {"A", 0x12}, {"b", 0x34}, {"C", 0x56}, {"D", 0x78}, {"E", 0x9A}, {"H", 0xC0}, {"L", 0x10},
      {"BC", 0x3456}, {"de", 0x789A}, {"HL", 0xC010}, {"SP", 0xFFF0}, {"PC", 0x150},
      {"Z", 1}, {"ZF", 1}, {"CF", 0}, {"IME", 1}, {"!CF", 1}, {"!Z", 0}, {"!!A", 1},
      {"42", 42}, {"$2A", 42}, {"0x2a", 42}, {"0X2A", 42}, {"$FFFFFFFF", 0xFFFFFFFFll}, {"-1", -1}, {"- -3", 3},
      {"A == $12", 1}, {"A == 0x13", 0}, {"A != 18", 0}, {"A < B", 1}, {"A > B", 0}, {"A <= 18", 1}, {"A >= 19", 0},
      {"[HL]", 0x42}, {"[$C010]", 0x42}, {"[HL] == $42", 1}, {"[$FF44] > 100", 1}, {"[HL + 1 - 1]", 0x42},
      {"[$1C010]", 0x42},  // an address is taken modulo 0x10000, as the bus does
      {"[[PC] + $C000]", 0},  // the byte at PC is a NOP
      {"wCounter", 0xC010}, {"[wCounter] == $42", 1}, {"PC == Start", 1}, {"PC == Start + 1", 0},
      {"A + B", 0x46}, {"A - B", 0x12 - 0x34}, {"B & $F0", 0x30}, {"B | 1", 0x35}, {"A + 1 & $F", 3},
      {"A + 1 & $F == 3", 1},  // & and | bind tighter than comparisons
      {"A == 1 || B == $34", 1}, {"A == 1 && B == $34", 0}, {"Z && !CF && IME", 1},
      {"A == 1 || B == 2 || C == $56", 1}, {"1 || 0 && 0", 1}, {"(1 || 0) && 0", 0},
      {"hl", 0xC010},  // a register's name comes before a label of that name
      {"  A==18  ", 1}, {"(((((A)))))", 0x12}, {"A<B==1", 1}, {"-A + 1", -0x11},
      {"$FFFFFFFF + $FFFFFFFF", 0x1FFFFFFFEll},
  };
  SymbolTable symbols;
  ParseSymbols("00:c010 wCounter\n00:0150 Start\n00:0151 hl\n", symbols);
  const Machine m = Known();
  for (const Row& row : rows) {
    const Result<Condition> condition = CompileCondition(row.Text, symbols);
    ASSERT_TRUE(condition.Ok()) << row.Text << ": " << condition.Failure().Message;
    EXPECT_EQ(Evaluate(condition.Value(), m), row.Value) << row.Text;
    EXPECT_EQ(Holds(condition.Value(), m), row.Value != 0) << row.Text;
  }
}

TEST(Condition, EmptyTextIsNoConditionAndAlwaysHolds) {
  for (const char* text : {"", "   ", "\t"}) {
    const Result<Condition> condition = CompileCondition(text, {});
    ASSERT_TRUE(condition.Ok()) << text;
    EXPECT_TRUE(condition.Value().Code.empty());
    EXPECT_TRUE(Holds(condition.Value(), Known()));
  }
}

TEST(Condition, InvalidTextsAndTheirMessages) {
  struct Row {
    const char* Text;
    const char* Message;
  } rows[] = {
      {"(A + 1", "Condition: expected ')' after '(A + 1'"},
      {"[HL", "Condition: expected ']' after '[HL'"},
      {"[HL)", "Condition: expected ']' after '[HL'"},
      {"A ==", "Condition: expected a value after 'A =='"},
      {"== 3", "Condition: unexpected '==' at the start"},
      {"A == 3 &&", "Condition: expected a value after 'A == 3 &&'"},
      {"A = 3", "Condition: '=' after 'A' is not an operator; '==' compares"},
      {"A == 3)", "Condition: unexpected ')' after 'A == 3'"},
      {"A B", "Condition: unexpected 'B' after 'A'"},
      {"A * 2", "Condition: unexpected '*' after 'A'"},
      {"wCount", "Condition: 'wCount' is not a register, flag or label"},
      {"$", "Condition: '$' is not a number (decimal, $hex or 0xhex)"},
      {"0x", "Condition: '0x' is not a number (decimal, $hex or 0xhex)"},
      {"12ab", "Condition: '12ab' is not a number (decimal, $hex or 0xhex)"},
      {"$1FFFFFFFF", "Condition: '$1FFFFFFFF' is too large (at most $FFFFFFFF)"},
      {"()", "Condition: unexpected ')' after '('"},
      {"#", "Condition: unexpected '#' at the start"},
      {"1+(2+(3+(4+(5+(6+(7+(8+(9+(10+(11+(12+(13+(14+(15+(16+17))))))))))))))))",
       "Condition: too deeply nested (at most 16 values at once)"},
  };
  SymbolTable symbols;
  ParseSymbols("00:c010 wCounter\n", symbols);
  for (const Row& row : rows) {
    const Result<Condition> condition = CompileCondition(row.Text, symbols);
    ASSERT_FALSE(condition.Ok()) << row.Text;
    EXPECT_EQ(condition.Failure().Message, row.Message) << row.Text;
  }
}

// Nesting is read by calls inside calls, so it is bounded: past the bound a text gets a message
// instead of running the reader out of stack, however long it is.
TEST(Condition, NestingIsBounded) {
  const auto repeated = [](std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
  };
  const int most = Condition::MostNesting;
  const std::string tooDeep = "Condition: too deeply nested (at most " + std::to_string(most) +
                              " parentheses, brackets, '!' and '-' inside one another)";
  struct Row {
    std::string Text;
    bool Good;
  } rows[] = {
      {repeated("(", most) + "A" + repeated(")", most), true},
      {repeated("!", most) + "A", true},
      {repeated("(-", most / 2) + "A" + repeated(")", most / 2), true},
      {repeated("[", most) + "A" + repeated("]", most), true},
      {repeated("(", most + 1) + "A" + repeated(")", most + 1), false},
      {repeated("!", most + 1) + "A", false},
      {repeated("-", most + 1) + "A", false},
      {repeated("([!", most / 3 + 1) + "A", false},
      {repeated("(", 20000) + "1" + repeated(")", 20000), false},
      {repeated("(", 20000), false},
      {repeated("!", 300000) + "1", false},
      {repeated("[", 300000), false},
  };
  for (const Row& row : rows) {
    const Result<Condition> condition = CompileCondition(row.Text, {});
    EXPECT_EQ(condition.Ok(), row.Good) << row.Text.substr(0, 80);
    if (row.Good) continue;
    EXPECT_EQ(condition.Failure().Message, tooDeep) << row.Text.substr(0, 80);
  }
  // A value's worth of nesting leaves it as it was.
  const Result<Condition> deepest = CompileCondition(repeated("(", most) + "A" + repeated(")", most), {});
  ASSERT_TRUE(deepest.Ok());
  EXPECT_EQ(Evaluate(deepest.Value(), Known()), 0x12);
}

}  // namespace
}  // namespace tandra::debug
