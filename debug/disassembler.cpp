#include "debug/disassembler.h"

#include <cstdio>

#include "core/memory_bus.h"

namespace tandra::debug {

namespace {

constexpr const char* Registers[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
constexpr const char* Pairs[4] = {"BC", "DE", "HL", "SP"};
constexpr const char* StackPairs[4] = {"BC", "DE", "HL", "AF"};
constexpr const char* Conditions[4] = {"NZ", "Z", "NC", "C"};
constexpr const char* AluOperations[8] = {"ADD A,", "ADC A,", "SUB ", "SBC A,", "AND ", "XOR ", "OR ", "CP "};
// CB 0x00-0x3F in this machine's order: through the carry first, then circular.
constexpr const char* CbShifts[8] = {"RL", "RR", "RLC", "RRC", "SLA", "SRA", "SWAP", "SRL"};

// The handlers of these are empty; what each byte means on the original CPU is the remark.
const char* NoOperationRemark(int32_t opcode) {
  switch (opcode) {
    case 0x10: return "STOP: one byte here, does nothing";
    case 0x27: return "DAA: does nothing here";
    case 0xE8: return "ADD SP,e: does nothing here; its operand byte runs as an opcode";
    case 0xF8: return "LD HL,SP+e: does nothing here; its operand byte runs as an opcode";
    case 0xD3: case 0xDB: case 0xDD: case 0xE3: case 0xE4: case 0xEB:
    case 0xEC: case 0xED: case 0xF4: case 0xFC: case 0xFD:
      return "undefined opcode: does nothing";
    default: return nullptr;
  }
}

std::string Hex(int32_t value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "$%0*X", digits, static_cast<unsigned>(value));
  return text;
}

struct Decoder {
  const Machine& M;
  const SymbolTable& Symbols;
  Disassembly Out;

  int32_t Byte(int offset) const { return Out.Bytes[offset]; }
  int32_t Word() const { return Byte(1) + 256 * Byte(2); }

  // An address operand: its label when one is mapped there, else four hex digits.
  std::string Place(int32_t address) const {
    if (const std::string_view label = LabelAt(Symbols, address, M.RomBank); !label.empty()) return std::string(label);
    return Hex(address, 4);
  }

  void Set(std::string text, int32_t length) {
    Out.Text = std::move(text);
    Out.Length = length;
  }
  void Jump(std::string text, int32_t target, int32_t length) {
    Out.Target = target & 0xFFFF;
    Set(text + Place(Out.Target), length);
  }

  void DecodeCb() {
    const int32_t code = Byte(1);
    const std::string r = Registers[code & 7];
    const int32_t field = (code >> 3) & 7;
    if (code < 0x40) {
      Set(std::string(CbShifts[field]) + " " + r, 2);
      if (field == 6) Out.Remark = "leaves both flags alone here";
    } else {
      static constexpr const char* Kinds[4] = {"", "BIT ", "RES ", "SET "};
      Set(Kinds[code >> 6] + std::to_string(field) + "," + r, 2);
    }
  }

  void Decode() {
    const int32_t op = Byte(0);
    const int32_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    const int32_t relativeTarget = Out.Address + 2 + (Byte(1) < 128 ? Byte(1) : Byte(1) - 256);

    if (const char* remark = NoOperationRemark(op)) {
      Set("NOP", 1);
      Out.Remark = remark;
      return;
    }
    if (op == 0x76) {
      Set("HALT", 1);
      Out.Remark = "waits only with IME set";
      return;
    }
    if (x == 1) return Set(std::string("LD ") + Registers[y] + "," + Registers[z], 1);
    if (x == 2) return Set(std::string(AluOperations[y]) + Registers[z], 1);
    if (x == 0) {
      switch (z) {
        case 0:
          if (op == 0x00) return Set("NOP", 1);
          if (op == 0x08) return Set("LD (" + Place(Word()) + "),SP", 3);
          if (op == 0x18) return Jump("JR ", relativeTarget, 2);
          return Jump(std::string("JR ") + Conditions[y - 4] + ",", relativeTarget, 2);
        case 1:
          if (y & 1) {
            Set(std::string("ADD HL,") + Pairs[y >> 1], 1);
            if (op == 0x29 || op == 0x39) Out.Remark = "also sets Z from HL here";
            return;
          }
          // The word may be a count rather than an address; a label there names it all the same,
          // and the listing's bytes still show the number.
          return Set(std::string("LD ") + Pairs[y >> 1] + "," + Place(Word()), 3);
        case 2: {
          static constexpr const char* Places[4] = {"(BC)", "(DE)", "(HL+)", "(HL-)"};
          const std::string place = Places[y >> 1];
          return Set((y & 1) ? "LD A," + place : "LD " + place + ",A", 1);
        }
        case 3: return Set(std::string((y & 1) ? "DEC " : "INC ") + Pairs[y >> 1], 1);
        case 4: return Set(std::string("INC ") + Registers[y], 1);
        case 5: return Set(std::string("DEC ") + Registers[y], 1);
        case 6: return Set(std::string("LD ") + Registers[y] + "," + Hex(Byte(1), 2), 2);
        default: {
          static constexpr const char* Names[8] = {"RLCA", "RRCA", "RLA", "RRA", "", "CPL", "SCF", "CCF"};
          Set(Names[y], 1);
          if (op == 0x3F) Out.Remark = "clears the carry here";
          return;
        }
      }
    }
    // x == 3
    switch (op) {
      case 0xC3: return Jump("JP ", Word(), 3);
      case 0xC9: return Set("RET", 1);
      case 0xD9: return Set("RETI", 1);
      case 0xCB: return DecodeCb();
      case 0xCD:
        Jump("CALL ", Word(), 3);
        if (Word() == 0xFFB6) {
          Out.Target = -1;
          Out.Remark = "runs the sprite DMA from $C000 instead";
        }
        return;
      case 0xE0: return Set("LDH (" + HighPlace(Byte(1)) + "),A", 2);
      case 0xF0: return Set("LDH A,(" + HighPlace(Byte(1)) + ")", 2);
      case 0xE2: return Set("LDH (C),A", 1);
      case 0xF2: return Set("LDH A,(C)", 1);
      case 0xE9: return Set("JP HL", 1);
      case 0xF9: return Set("LD SP,HL", 1);
      case 0xEA: return Set("LD (" + Place(Word()) + "),A", 3);
      case 0xFA: return Set("LD A,(" + Place(Word()) + ")", 3);
      case 0xF3: return Set("DI", 1);
      case 0xFB: return Set("EI", 1);
      default: break;
    }
    switch (z) {
      case 0: return Set(std::string("RET ") + Conditions[y], 1);
      case 1: return Set(std::string("POP ") + StackPairs[y >> 1], 1);
      case 2: return Jump(std::string("JP ") + Conditions[y] + ",", Word(), 3);
      case 4: return Jump(std::string("CALL ") + Conditions[y] + ",", Word(), 3);
      case 5: return Set(std::string("PUSH ") + StackPairs[y >> 1], 1);
      case 6: return Set(std::string(AluOperations[y]) + Hex(Byte(1), 2), 2);
      default:
        Out.Target = y * 8;
        return Set("RST " + Hex(y * 8, 2), 1);
    }
  }

  // LDH's operand is the low byte of 0xFF00+n; a label there stands for it.
  std::string HighPlace(int32_t n) const {
    if (const std::string_view label = LabelAt(Symbols, 0xFF00 + n, M.RomBank); !label.empty()) return std::string(label);
    return Hex(n, 2);
  }
};

}  // namespace

Disassembly Disassemble(const Machine& m, int32_t address, const SymbolTable& symbols) {
  Decoder decoder{m, symbols, {}};
  decoder.Out.Address = address & 0xFFFF;
  for (int i = 0; i < 3; ++i) decoder.Out.Bytes[i] = ReadMem(m, (decoder.Out.Address + i) & 0xFFFF);
  decoder.Decode();
  for (int i = decoder.Out.Length; i < 3; ++i) decoder.Out.Bytes[i] = 0;
  return decoder.Out;
}

std::vector<Disassembly> DisassembleFrom(const Machine& m, int32_t address, int count,
                                         const SymbolTable& symbols) {
  std::vector<Disassembly> listing;
  listing.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    listing.push_back(Disassemble(m, address, symbols));
    address = (address + listing.back().Length) & 0xFFFF;
  }
  return listing;
}

std::string ListingLine(const Disassembly& instruction) {
  char bytes[12] = {};
  int used = 0;
  for (int i = 0; i < instruction.Length; ++i) {
    used += std::snprintf(bytes + used, sizeof bytes - used, i ? " %02X" : "%02X",
                          static_cast<unsigned>(instruction.Bytes[i] & 0xFF));
  }
  char head[32];
  std::snprintf(head, sizeof head, "%04X  %-10s", static_cast<unsigned>(instruction.Address), bytes);
  std::string line = head + instruction.Text;
  if (!instruction.Remark.empty()) line += "  ; " + instruction.Remark;
  return line;
}

}  // namespace tandra::debug
