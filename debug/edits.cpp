/*
 * Applies edits made by hand to the machine's memory and registers, and converts between numbers
 * and hex text. EditMemory and EditRegister check their arguments first and return an Error with
 * the machine untouched, then hand the change as a lambda to Recorded, which applies it and adds
 * it to the timeline where needed. MaximumOf gives both the limit EditRegister enforces and the
 * range its message names.
 */
#include "debug/edits.h"

#include <cstdio>

#include "core/memory_bus.h"
#include "files/machine_state.h"

namespace tandra::debug {

namespace {

// Runs the change, and with recording on keeps the state before it as a point of the history
// when it changed anything, so that an edit to the value already there adds no empty step.
template <class Change>
void Recorded(Debugger& debugger, Machine& m, Change change) {
  if (!debugger.Recording) {
    change();
    return;
  }
  // Must be taken before the change runs, since it is compared with the live machine afterwards.
  const files::MachineState before = files::StateOf(m);
  change();
  if (!files::SameStateButInput(before, m)) debugger.Recorded.RecordChange(m);
}

std::string Range(int32_t maximum) {
  // The width follows the maximum: 0xFFFF gives "0000-FFFF", 0xFF gives "00-FF" and 1 gives "0-1".
  const int digits = maximum > 0xFF ? 4 : maximum > 1 ? 2 : 1;
  return HexText(0, digits) + "-" + HexText(maximum, digits);
}

}  // namespace

std::string HexText(int32_t value, int digits) {
  char text[16];
  // Widened to 64 bits so that negating the lowest int32_t cannot overflow. A negative value is
  // shown as sign and magnitude: -1 with two digits is "-01".
  const int64_t wide = value;
  std::snprintf(text, sizeof text, "%s%0*llX", wide < 0 ? "-" : "", digits,
                static_cast<unsigned long long>(wide < 0 ? -wide : wide));
  return text;
}

std::string_view NameOf(RegisterName r) {
  switch (r) {
    case RegisterName::A: return "A";
    case RegisterName::B: return "B";
    case RegisterName::C: return "C";
    case RegisterName::D: return "D";
    case RegisterName::E: return "E";
    case RegisterName::H: return "H";
    case RegisterName::L: return "L";
    case RegisterName::SP: return "SP";
    case RegisterName::PC: return "PC";
    case RegisterName::FlagZ: return "Z flag";
    case RegisterName::FlagC: return "C flag";
    case RegisterName::IME: return "IME";
  }
  return "";
}

int32_t MaximumOf(RegisterName r) {
  switch (r) {
    case RegisterName::SP:
    case RegisterName::PC: return 0xFFFF;
    case RegisterName::FlagZ:
    case RegisterName::FlagC:
    case RegisterName::IME: return 1;
    // The eight-bit registers end up here, so a wider or narrower register added to the enum needs
    // its own case.
    default: return 0xFF;
  }
}

int32_t ValueOf(const Machine& m, RegisterName r) {
  switch (r) {
    case RegisterName::A: return m.A;
    case RegisterName::B: return m.B;
    case RegisterName::C: return m.C;
    case RegisterName::D: return m.D;
    case RegisterName::E: return m.E;
    case RegisterName::H: return m.H;
    case RegisterName::L: return m.L;
    case RegisterName::SP: return m.SP;
    case RegisterName::PC: return m.PC;
    // Flags read as 0 or 1, matching the maximum of 1 that MaximumOf gives them.
    case RegisterName::FlagZ: return m.FlagZ ? 1 : 0;
    case RegisterName::FlagC: return m.FlagC ? 1 : 0;
    case RegisterName::IME: return m.IME ? 1 : 0;
  }
  return 0;
}

Result<void> EditMemory(Debugger& debugger, Machine& m, int32_t address, int32_t value) {
  if (address < 0 || address > 0xFFFF) return Error{"Not an address (0000-FFFF): " + HexText(address, 4)};
  // Refused before WriteMem is reached, so an edit in this range never becomes a bus write.
  if (address < 0x8000) return Error{"ROM cannot be edited: " + HexText(address, 4)};
  if (value < 0 || value > 0xFF) return Error{"Not a byte (00-FF): " + HexText(value, 2)};
  Recorded(debugger, m, [&] { WriteMem(m, address, value); });
  return {};
}

Result<void> EditRegister(Debugger& debugger, Machine& m, RegisterName r, int32_t value) {
  const int32_t maximum = MaximumOf(r);
  // The only range check: the assignments below store the value unmasked.
  if (value < 0 || value > maximum) {
    return Error{std::string(NameOf(r)) + " takes " + Range(maximum) + ", not " + HexText(value, 1)};
  }
  Recorded(debugger, m, [&] {
    switch (r) {
      case RegisterName::A: m.A = value; break;
      case RegisterName::B: m.B = value; break;
      case RegisterName::C: m.C = value; break;
      case RegisterName::D: m.D = value; break;
      case RegisterName::E: m.E = value; break;
      case RegisterName::H: m.H = value; break;
      case RegisterName::L: m.L = value; break;
      case RegisterName::SP: m.SP = value; break;
      case RegisterName::PC: m.PC = value; break;
      case RegisterName::FlagZ: m.FlagZ = value != 0; break;
      case RegisterName::FlagC: m.FlagC = value != 0; break;
      case RegisterName::IME: m.IME = value != 0; break;
    }
  });
  return {};
}

std::optional<int32_t> ParseHexValue(std::string_view text, int32_t maximum) {
  // Empty text is no value rather than zero. Only hex digits are accepted, so a sign, a space or a
  // "$" makes the whole text fail.
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
    // Checked after each digit, so text of any length cannot overflow value, while leading zeros
    // do no harm. With a maximum of 0xFF, "1FF" goes 1, 31, 511 and is refused at the last digit.
    if (value > maximum) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

}  // namespace tandra::debug
