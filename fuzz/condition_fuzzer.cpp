// Feeds arbitrary text to the condition reader of breakpoints and watches; a condition read is
// evaluated on a machine whose registers and memory the input's first bytes fill, so that the
// postfix program's stack is held to the depth the reader allows.

#include <cstdint>
#include <memory>
#include <string_view>

#include "debug/condition.h"

using namespace tandra;
using namespace tandra::debug;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const SymbolTable symbols = [] {
    SymbolTable table;
    ParseSymbols("00:0150 Start\n00:c010 wCounter\n00:0151 hl\n01:4000 Banked\n", table);
    return table;
  }();
  static const auto machine = std::make_unique<Machine>();
  Machine& m = *machine;
  uint8_t fill[8] = {};
  for (size_t i = 0; i < sizeof fill && i < size; ++i) fill[i] = data[i];
  m.A = fill[0];
  m.B = fill[1];
  m.C = fill[2];
  m.H = 0xC0;
  m.L = fill[3];
  m.SP = 0xC000 | fill[4] << 4;
  m.PC = fill[5] << 8 | fill[6];
  m.FlagZ = (fill[7] & 1) != 0;
  m.FlagC = (fill[7] & 2) != 0;

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Result<Condition> condition = CompileCondition(text, symbols);
  if (!condition) {
    if (condition.Failure().Message.rfind("Condition: ", 0) != 0) __builtin_trap();
    return 0;
  }
  // The program leaves one value on its stack, never more than MostDepth at once.
  int depth = 0;
  for (const Condition::Step& step : condition.Value().Code) {
    switch (step.What) {
      case Condition::Op::Number: case Condition::Op::Register: case Condition::Op::BC: case Condition::Op::DE:
      case Condition::Op::HL: case Condition::Op::SP: case Condition::Op::PC: case Condition::Op::FlagZ:
      case Condition::Op::FlagC: case Condition::Op::IME:
        ++depth;
        break;
      case Condition::Op::Memory: case Condition::Op::Not: case Condition::Op::Negate:
        if (depth < 1) __builtin_trap();
        break;
      default:
        if (depth < 2) __builtin_trap();
        --depth;
        break;
    }
    if (depth > Condition::MostDepth) __builtin_trap();
  }
  if (!condition.Value().Code.empty() && depth != 1) __builtin_trap();
  (void)Holds(condition.Value(), m);
  return 0;
}
