// Disassembling backward: the instructions before an address are a decode that lands on it.

#include "debug/preceding_instructions.h"

#include <gtest/gtest.h>

#include <random>

#include "core/memory_bus.h"
#include "debug/disassembler.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

using tandra::testing::MachineWithCode;
using tandra::testing::Poke;

TEST(PrecedingInstructions, KeepTheDecodeThatLandsOnTheAddress) {
  struct Case {
    const char* what;
    std::vector<int32_t> bytes;  // at 0x01F0, after NOPs
    const char* labels;
    int32_t address;
    std::vector<int32_t> expected;
  } cases[] = {
      // The byte before is 0xC3, a JP that would swallow the address: LD A,$C3 is what lands.
      {"an operand that reads as an opcode", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3E, 0xC3, 0x3C},
       "", 0x0202, {0x01FE, 0x01FF, 0x0200}},
      {"a three-byte instruction before", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFA, 0x3C, 0x3C},
       "", 0x0201, {0x01FC, 0x01FD, 0x01FE}},
      // The same bytes with a label on the INC A: no instruction may run across it.
      {"the address right after a label", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFA, 0x3C, 0x3C},
       "00:0200 Start\n", 0x0201, {0x0200}},
      {"the address on a label", {}, "00:0200 Start\n", 0x0200, {0x01FD, 0x01FE, 0x01FF}},
      // A table before the code: no decode from its label lands on the code's label; the one
      // from the byte after it does, and runs into the code.
      {"data before code", {0xCD, 0x11, 0x22, 0xCD, 0x3E, 0x01, 0x3C}, "00:01F0 Table\n00:01F4 Code\n", 0x01F6,
       {0x01F1, 0x01F4}},
      {"nothing lands", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01, 0x01, 0x01}, "00:01F0 Table\n", 0x01FD, {}},
  };
  for (const Case& k : cases) {
    Machine m = MachineWithCode({}, 0x0100);
    Poke(m, 0x01F0, k.bytes);
    SymbolTable symbols;
    ParseSymbols(k.labels, symbols);
    EXPECT_EQ(PrecedingInstructions(m, symbols, k.address, 3), k.expected) << k.what;
    EXPECT_EQ(ListingStart(m, symbols, k.address, 3), k.expected.empty() ? k.address : k.expected.front()) << k.what;
  }
}

TEST(PrecedingInstructions, StopAtTheBottomOfTheSpace) {
  const Machine m = MachineWithCode({}, 0x0100);
  const SymbolTable none;
  EXPECT_EQ(PrecedingInstructions(m, none, 0x0002, 4), (std::vector<int32_t>{0x0000, 0x0001}));
  EXPECT_TRUE(PrecedingInstructions(m, none, 0x0000, 4).empty());
  EXPECT_TRUE(PrecedingInstructions(m, none, 0x0100, 0).empty());
}

// Over random bytes, whatever is chosen runs into the address, instruction after instruction.
TEST(PrecedingInstructions, AlwaysRunIntoTheAddress) {
  const SymbolTable none;
  for (uint32_t seed : {1u, 2u}) {
    const Machine m = tandra::testing::RandomMachine(seed);
    std::mt19937 random(seed);
    int full = 0;
    for (int i = 0; i < 2000; ++i) {
      const int32_t address = static_cast<int32_t>(random() % 0x10000);
      const std::vector<int32_t> before = PrecedingInstructions(m, none, address, 5);
      ASSERT_LE(before.size(), 5u);
      full += before.size() == 5 ? 1 : 0;
      for (size_t k = 0; k < before.size(); ++k) {
        const int32_t next = k + 1 < before.size() ? before[k + 1] : address;
        ASSERT_EQ(before[k] + Disassemble(m, before[k], none).Length, next) << address;
      }
    }
    // Random bytes are not code: a decode from far back lands on about four addresses of five.
    EXPECT_GT(full, 1500);
  }
}

TEST(PrecedingInstructions, LengthsAreTheDisassemblers) {
  const SymbolTable none;
  for (int32_t op = 0; op < 256; ++op) {
    const Machine m = MachineWithCode({op}, 0x0200);
    EXPECT_EQ(InstructionLength(op), Disassemble(m, 0x0200, none).Length) << op;
  }
}

}  // namespace
}  // namespace tandra::debug
