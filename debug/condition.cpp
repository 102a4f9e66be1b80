/*
 * Compiles a condition's text into postfix steps and runs them against a machine. Parser descends
 * from the loosest operators to single values, emitting operands before the operator that joins
 * them, so the steps come out in the order Evaluate needs. Emit tracks how many values the steps
 * will hold at once, and Evaluate relies on that limit for its fixed array. A failure leaves its
 * message in error_ and travels up as false through the reading methods. Evaluate needs at least
 * one step; Holds answers for an empty program.
 */
#include "debug/condition.h"

#include <cctype>

#include "core/memory_bus.h"

namespace tandra::debug {

namespace {

using Op = Condition::Op;

// The cast matters: the character functions are undefined for negative values, which a plain char
// may have.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@'; }
// '$' may continue a name but not start one, so "$1F" is read as a number.
bool IsNamePart(char c) { return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$'; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string_view TrimmedSpace(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// 'text', quoted for a message.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(text);
  quoted += '\'';
  return quoted;
}

// Only the first text is raised to upper case, so the second must already be in capitals.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

// A register or flag by name, in either case.
bool MachineName(std::string_view name, Condition::Step& step) {
  // The numbers in the Register rows must agree with the cases in Evaluate, where A is the
  // default.
  static constexpr struct {
    const char* Name;
    Op What;
    int Value;
  } Names[] = {
      {"B", Op::Register, 0}, {"C", Op::Register, 1}, {"D", Op::Register, 2}, {"E", Op::Register, 3},
      {"H", Op::Register, 4}, {"L", Op::Register, 5}, {"A", Op::Register, 7},
      {"BC", Op::BC, 0},      {"DE", Op::DE, 0},      {"HL", Op::HL, 0},      {"SP", Op::SP, 0},
      {"PC", Op::PC, 0},      {"Z", Op::FlagZ, 0},    {"ZF", Op::FlagZ, 0},   {"CF", Op::FlagC, 0},
      {"IME", Op::IME, 0},
  };
  for (const auto& known : Names) {
    if (SameLetters(name, known.Name)) {
      step = {known.What, known.Value};
      return true;
    }
  }
  return false;
}

// The binary operators by level, loosest first.
struct Binary {
  std::string_view Text;
  Op What;
};
constexpr Binary OrLevel[] = {{"||", Op::Or}};
constexpr Binary AndLevel[] = {{"&&", Op::And}};
// Longer operators come before their own prefixes: with "<" ahead of "<=", the text "A <= 3" would
// match "<" and then fail at "=".
constexpr Binary CompareLevel[] = {{"==", Op::Equal}, {"!=", Op::NotEqual}, {"<=", Op::LessOrEqual},
                                   {">=", Op::GreaterOrEqual}, {"<", Op::Less}, {">", Op::Greater}};
// These bind tighter than comparisons, unlike in C, so "A & 1 == 1" means (A & 1) == 1. Sharing
// one level, they run left to right: "1 | 2 & 2" is (1 | 2) & 2, which gives 2.
constexpr Binary BitLevel[] = {{"&", Op::BitAnd}, {"|", Op::BitOr}};
constexpr Binary SumLevel[] = {{"+", Op::Add}, {"-", Op::Subtract}};

class Parser {
 public:
  Parser(std::string_view text, const SymbolTable& symbols) : text_(text), symbols_(symbols) {}

  Result<Condition> Parse() {
    SkipBlanks();
    if (pos_ == text_.size()) return Condition{};
    if (!Level(0)) return Error{error_};
    SkipBlanks();
    // Level stops without failing at the first character it cannot use, so leftover text is caught
    // here. "A = 3" gets its own message, being an easy slip for "==".
    if (At("=") && !At("==")) return Error{"Condition: '=' " + After() + " is not an operator; '==' compares"};
    if (pos_ != text_.size()) return Error{Unexpected()};
    return std::move(out_);
  }

 private:
  // Must match the cases in Operator: the level after the last one goes to Unary.
  static constexpr int Levels = 5;

  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // Near the end substr gives a shorter piece, which compares unequal, so no length check is
  // needed.
  bool At(std::string_view op) const { return text_.substr(pos_, op.size()) == op; }

  // What was read so far, for the messages.
  std::string After() const {
    const std::string_view read = TrimmedSpace(text_.substr(0, pos_));
    return read.empty() ? std::string("at the start") : "after " + Quoted(read);
  }
  bool Fail(std::string message) {
    error_ = "Condition: " + std::move(message);
    return false;
  }
  std::string Unexpected() const {
    // The whole word, or the whole run of operator characters.
    const auto operatorPart = [](char c) { return std::string_view("=!<>&|+-").find(c) != std::string_view::npos; };
    // Needs a character at pos_; both callers have ruled out the end of the text. A character of
    // neither sort is quoted alone.
    size_t end = pos_ + 1;
    if (IsNamePart(text_[pos_])) {
      while (end < text_.size() && IsNamePart(text_[end])) ++end;
    } else if (operatorPart(text_[pos_])) {
      while (end < text_.size() && operatorPart(text_[end])) ++end;
    }
    return "Condition: unexpected " + Quoted(text_.substr(pos_, end - pos_)) + " " + After();
  }

  // The change is 1 for an operand, 0 for a unary step and -1 for a binary one. "A + 1 == 3" runs
  // through depths 1, 2, 1, 2, 1.
  bool Emit(Op what, int64_t value, int change) {
    out_.Code.push_back({what, value});
    depth_ += change;
    if (depth_ > Condition::MostDepth) return Fail("too deeply nested (at most " + std::to_string(Condition::MostDepth) + " values at once)");
    return true;
  }

  // One binary level: operands of the next level joined by this level's operators, left to right.
  bool Level(int level) {
    // Operands come from the next tighter level and the loop takes further operators of this one,
    // which makes them group to the left: "8 - 3 - 2" is emitted as 8 3 - 2 - and gives 3.
    if (level == Levels) return Unary();
    if (!Level(level + 1)) return false;
    for (;;) {
      SkipBlanks();
      const Binary* found = Operator(level);
      if (!found) return true;
      pos_ += found->Text.size();
      if (!Level(level + 1)) return false;
      if (!Emit(found->What, 0, -1)) return false;
    }
  }

  // Leaves pos_ alone; Level moves past what is found. Null ends the level and is no error: for "A
  // && B" the sum, bit and comparison levels each return null after A, and the "&&" level then
  // takes the operator.
  const Binary* Operator(int level) const {
    auto find = [this](const auto& ops) -> const Binary* {
      for (const Binary& op : ops) {
        if (!At(op.Text)) continue;
        // "&" and "|" are not the first half of "&&" and "||".
        if (op.Text.size() == 1 && (op.Text == "&" || op.Text == "|") && At(std::string(2, op.Text[0]))) return nullptr;
        return &op;
      }
      return nullptr;
    };
    switch (level) {
      case 0: return find(OrLevel);
      case 1: return find(AndLevel);
      case 2: return find(CompareLevel);
      case 3: return find(BitLevel);
      default: return find(SumLevel);
    }
  }

  // Each level inside another is read by a call inside another's.
  bool Nested(bool (Parser::*read)()) {
    // Measures depth, not number, since the count goes down again on the way out: "(A) + (B)"
    // never passes 1, while 65 '!' in a row fail.
    if (nesting_ == Condition::MostNesting) {
      return Fail("too deeply nested (at most " + std::to_string(Condition::MostNesting) +
                  " parentheses, brackets, '!' and '-' inside one another)");
    }
    ++nesting_;
    const bool good = (this->*read)();
    --nesting_;
    return good;
  }

  bool Unary() {
    SkipBlanks();
    if (At("!") && !At("!=")) {
      ++pos_;
      // The operand is read by Unary itself, so signs can be stacked as in "!-A", and "-A + 1"
      // negates A alone.
      return Nested(&Parser::Unary) && Emit(Op::Not, 0, 0);
    }
    if (At("-")) {
      ++pos_;
      return Nested(&Parser::Unary) && Emit(Op::Negate, 0, 0);
    }
    return Primary();
  }

  // Gives Nested a reader without arguments for what stands between brackets.
  bool Whole() { return Level(0); }

  bool Primary() {
    SkipBlanks();
    if (pos_ == text_.size()) return Fail("expected a value " + After());
    const char c = text_[pos_];
    if (c == '(' || c == '[') {
      const char close = c == '(' ? ')' : ']';
      ++pos_;
      if (!Nested(&Parser::Whole)) return false;
      SkipBlanks();
      if (pos_ == text_.size() || text_[pos_] != close) return Fail(std::string("expected '") + close + "' " + After());
      ++pos_;
      // Parentheses emit nothing, as the order of the steps already holds their grouping. Brackets
      // add a step that replaces the address by its byte.
      return c == '(' || Emit(Op::Memory, 0, 0);
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') return Number();
    if (IsNameStart(c)) return Name();
    // Fail puts the prefix on again, so the one from Unexpected is cut off first.
    return Fail(Unexpected().substr(std::string_view("Condition: ").size()));
  }

  bool Number() {
    const size_t start = pos_;
    // Takes letters along too, so that "12ab" is refused as one word instead of being read as 12
    // with something left over.
    size_t end = pos_;
    while (end < text_.size() && (IsNamePart(text_[end]))) ++end;
    const std::string_view word = text_.substr(start, end - start);
    std::string_view digits = word;
    int base = 10;
    if (digits.front() == '$') {
      digits.remove_prefix(1);
      base = 16;
    } else if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      digits.remove_prefix(2);
      base = 16;
    }
    uint64_t value = 0;
    // A lone "$" or "0x" has no digits left and is refused.
    bool good = !digits.empty();
    for (char d : digits) {
      if (base == 16 ? !IsHexDigit(d) : !std::isdigit(static_cast<unsigned char>(d))) good = false;
      if (!good) break;
      const int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::toupper(static_cast<unsigned char>(d)) - 'A' + 10;
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
      // Checked after every digit, so the value is at most 0xFFFFFFFF before the next
      // multiplication and cannot overflow 64 bits.
      if (value > 0xFFFFFFFFu) return Fail(Quoted(word) + " is too large (at most $FFFFFFFF)");
    }
    if (!good) return Fail(Quoted(word) + " is not a number (decimal, $hex or 0xhex)");
    pos_ = end;
    return Emit(Op::Number, static_cast<int64_t>(value), 1);
  }

  bool Name() {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
    const std::string_view name = text_.substr(start, pos_ - start);
    Condition::Step step;
    if (MachineName(name, step)) return Emit(step.What, step.Value, 1);
    // The label becomes a plain number here, so a compiled condition keeps this address even if
    // the symbols change later.
    if (const std::optional<Symbol> symbol = FindSymbol(symbols_, name)) return Emit(Op::Number, symbol->Address, 1);
    return Fail(Quoted(name) + " is not a register, flag or label");
  }

  std::string_view text_;
  const SymbolTable& symbols_;
  size_t pos_ = 0;
  int depth_ = 0;
  int nesting_ = 0;
  Condition out_;
  std::string error_;
};

// Sums are done unsigned because signed overflow is undefined; converting back makes the largest
// value plus 1 the smallest.
int64_t Wrapped(uint64_t value) { return static_cast<int64_t>(value); }

}  // namespace

Result<Condition> CompileCondition(std::string_view text, const SymbolTable& symbols) {
  return Parser(text, symbols).Parse();
}

int64_t Evaluate(const Condition& condition, const Machine& m) {
  // Pushes are not checked here: Emit has refused programs that would hold more values.
  int64_t stack[Condition::MostDepth];
  int top = 0;
  for (const Condition::Step& step : condition.Code) {
    switch (step.What) {
      case Op::Number: stack[top++] = step.Value; break;
      case Op::Register:
        switch (step.Value) {
          case 0: stack[top++] = m.B; break;
          case 1: stack[top++] = m.C; break;
          case 2: stack[top++] = m.D; break;
          case 3: stack[top++] = m.E; break;
          case 4: stack[top++] = m.H; break;
          case 5: stack[top++] = m.L; break;
          default: stack[top++] = m.A; break;
        }
        break;
      case Op::BC: stack[top++] = RegBC(m); break;
      case Op::DE: stack[top++] = RegDE(m); break;
      case Op::HL: stack[top++] = RegHL(m); break;
      case Op::SP: stack[top++] = m.SP; break;
      case Op::PC: stack[top++] = m.PC; break;
      case Op::FlagZ: stack[top++] = m.FlagZ; break;
      case Op::FlagC: stack[top++] = m.FlagC; break;
      case Op::IME: stack[top++] = m.IME; break;
      // Only the low 16 bits form the address, so [-1] reads 0xFFFF and [$10000] reads 0x0000.
      case Op::Memory: stack[top - 1] = ReadMem(m, static_cast<int32_t>(stack[top - 1] & 0xFFFF)); break;
      case Op::Not: stack[top - 1] = stack[top - 1] == 0; break;
      case Op::Negate: stack[top - 1] = Wrapped(0 - static_cast<uint64_t>(stack[top - 1])); break;
      default: {
        // The right operand is on top. The left one's place takes the result, so 5 and 3 under
        // Subtract leave 2 and one value fewer.
        const int64_t b = stack[--top];
        int64_t& a = stack[top - 1];
        switch (step.What) {
          case Op::Add: a = Wrapped(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); break;
          case Op::Subtract: a = Wrapped(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); break;
          case Op::BitAnd: a = a & b; break;
          case Op::BitOr: a = a | b; break;
          case Op::Equal: a = a == b; break;
          case Op::NotEqual: a = a != b; break;
          case Op::Less: a = a < b; break;
          case Op::Greater: a = a > b; break;
          case Op::LessOrEqual: a = a <= b; break;
          case Op::GreaterOrEqual: a = a >= b; break;
          // Both sides have been evaluated by now; unlike in C, the right side is not skipped when
          // the left decides.
          case Op::And: a = a != 0 && b != 0; break;
          case Op::Or: a = a != 0 || b != 0; break;
          default: break;
        }
        break;
      }
    }
  }
  return stack[0];
}

}  // namespace tandra::debug
