#pragma once
// The condition of a breakpoint or watch: a small expression over the machine, read once when it
// is entered and compiled into a short postfix program that costs a few steps to evaluate.
//
// Values: numbers (decimal, hex as "$1F" or "0x1F"); the registers A B C D E H L and the pairs
// BC DE HL SP PC; the flags Z (also ZF), CF and IME as 0 or 1 (C is the register, so the carry
// flag is CF); [x] for the byte at address x; labels of the cartridge's .sym file, which stand
// for their address ("PC == Loop", "[wCount] > 3"). Names of registers and flags may be written
// in either case and come before labels of the same name.
// Operators, loosest first: || ; && ; == != < > <= >= ; & | ; + - ; unary ! and -; with
// parentheses. Arithmetic is on 64-bit integers; comparisons and ! give 0 or 1; the condition
// holds when its value is not 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "core/result.h"
#include "debug/symbols.h"

namespace tandra::debug {

struct Condition {
  enum class Op : uint8_t {
    Number, Register, BC, DE, HL, SP, PC, FlagZ, FlagC, IME, Memory,
    Not, Negate, Add, Subtract, BitAnd, BitOr,
    Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual, And, Or,
  };
  struct Step {
    Op What = Op::Number;
    int64_t Value = 0;  // Number: the number; Register: 0-7 as the operand field (6 unused)
  };
  static constexpr int MostDepth = 16;  // values held at once while evaluating
  // Parentheses, brackets, '!' and '-' inside one another: far more than a condition typed by
  // hand has, and few enough that reading one takes little of the stack.
  static constexpr int MostNesting = 64;
  std::vector<Step> Code;               // postfix; empty: no condition, which always holds
};

// Reads the text; empty (or blank) text is no condition. A failure's message starts with
// "Condition: " and says what was expected where ("Condition: expected ')' after '(A + 1'").
Result<Condition> CompileCondition(std::string_view text, const SymbolTable& symbols);

int64_t Evaluate(const Condition& condition, const Machine& m);
inline bool Holds(const Condition& condition, const Machine& m) {
  return condition.Code.empty() || Evaluate(condition, m) != 0;
}

}  // namespace tandra::debug
