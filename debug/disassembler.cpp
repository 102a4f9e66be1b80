/*
 * Decodes the bytes at an address into one assembler line for the listing. Disassemble reads three
 * bytes into a Decoder before the length is known, and Decode takes length, flow and departures
 * from the opcode's OpcodeFacts, then picks the text from the opcode's bit fields. Jump targets,
 * memory operands and 16-bit immediates go through the symbol table, so a mapped label replaces
 * the number. DisassembleFrom chains such results by their lengths, and ListingLine lays one out
 * as a row of text.
 */
#include "debug/disassembler.h"

#include <cstdio>

#include "core/cb_instructions.h"
#include "core/memory_bus.h"
#include "debug/opcode_facts.h"

namespace tandra::debug {

namespace {

// Indexed by an opcode's three-bit operand field, so the order is fixed; slot 6 is the byte at HL,
// not a register.
constexpr const char* Registers[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
constexpr const char* Pairs[4] = {"BC", "DE", "HL", "SP"};
// Differs from Pairs only in the last slot: PUSH and POP use AF where the other pair instructions
// use SP.
constexpr const char* StackPairs[4] = {"BC", "DE", "HL", "AF"};
// The empty first entry stands for an unconditional instruction; DecodeFlow tests for it to leave
// out the condition and its comma.
constexpr const char* ConditionNames[5] = {"", "NZ", "Z", "NC", "C"};  // by Condition
// The trailing comma or space belongs to the text, because the operand is appended directly.
constexpr const char* AluOperations[8] = {"ADD A,", "ADC A,", "SUB ", "SBC A,", "AND ", "XOR ", "OR ", "CP "};

// The CB shift group's names, in the order the core runs them (ShiftOperations).
const char* ShiftName(ShiftOperation operation) {
  if (operation == RotateLeftThroughCarry) return "RL";
  if (operation == RotateRightThroughCarry) return "RR";
  if (operation == RotateLeftCircular) return "RLC";
  if (operation == RotateRightCircular) return "RRC";
  if (operation == ShiftLeft) return "SLA";
  if (operation == ShiftRightKeepingBit7) return "SRA";
  if (operation == SwapNibbles) return "SWAP";
  return "SRL";
}

// What an instruction that departs from the original CPU does here; nullptr for one the listing
// says nothing about. The sprite DMA call has its remark where its operand is known.
const char* DepartureRemark(Departure departure) {
  switch (departure) {
    case Departure::Stop: return "STOP: one byte here, does nothing";
    case Departure::Daa: return "DAA: does nothing here";
    case Departure::AddSPOffset: return "ADD SP,e: does nothing here; its operand byte runs as an opcode";
    case Departure::LoadHLSPOffset: return "LD HL,SP+e: does nothing here; its operand byte runs as an opcode";
    case Departure::Undefined: return "undefined opcode: does nothing";
    case Departure::Halt: return "waits only with IME set";
    case Departure::Ccf: return "clears the carry here";
    case Departure::AddHLSetsZ: return "also sets Z from HL here";
    case Departure::Swap: return "leaves both flags alone here";
    default: return nullptr;
  }
}

std::string Hex(int32_t value, int digits) {
  char text[8];
  // digits is a minimum width. The values passed here are at most 0xFFFF, so "$FFFF" and its
  // terminator fit the buffer.
  std::snprintf(text, sizeof text, "$%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// Holds references to the machine and the table, so it must not outlive the call that made it.
// Out.Address and Out.Bytes must be filled before Decode runs.
struct Decoder {
  const Machine& M;
  const SymbolTable& Symbols;
  Disassembly Out;

  int32_t Byte(int offset) const { return Out.Bytes[offset]; }
  // The low byte comes first: C3 50 01 gives 0x50 + 256 * 1 = 0x0150.
  int32_t Word() const { return Byte(1) + 256 * Byte(2); }

  // An address operand: its label when one is mapped there, else four hex digits.
  std::string Place(int32_t address) const {
    // The lookup takes the ROM bank mapped now, so the same address can read differently after a
    // bank switch.
    if (const std::string_view label = LabelAt(Symbols, address, M.RomBank); !label.empty()) return std::string(label);
    return Hex(address, 4);
  }

  // Returns nothing, which lets the decoding functions write "return Set(...)" to store the text
  // and finish in one statement.
  void Set(std::string text) { Out.Text = std::move(text); }

  void Remark(const OpcodeFacts& facts) {
    // The null check is needed: a std::string must not be assigned a null pointer.
    if (const char* remark = DepartureRemark(facts.Departs)) Out.Remark = remark;
  }

  void DecodeCb() {
    const int32_t code = Byte(1);
    const std::string r = Registers[code & 7];
    const int32_t field = (code >> 3) & 7;
    Remark(CbFactsOf(code));
    // Below 0x40 the middle field chooses a shift; above, the top two bits choose the operation
    // and the field is a bit number. For 0x7C the top bits are 1, the field 7 and the register 4,
    // giving "BIT 7,H".
    if (code < 0x40) return Set(std::string(ShiftName(ShiftOperations[field])) + " " + r);
    static constexpr const char* Kinds[4] = {"", "BIT ", "RES ", "SET "};
    Set(Kinds[code >> 6] + std::to_string(field) + "," + r);
  }

  // The jumps, calls, returns, restarts and HALT, named after their flow. A one-byte operand is an
  // offset from the next instruction, a word the address itself.
  void DecodeFlow(int32_t op, const OpcodeFacts& facts) {
    const std::string condition = ConditionNames[facts.When];
    switch (facts.Flow) {
      case ControlFlow::Halts: return Set("HALT");
      case ControlFlow::Returns: return Set(op == 0xD9 ? "RETI" : condition.empty() ? "RET" : "RET " + condition);
      case ControlFlow::Restarts:
        Out.Target = facts.Vector;
        return Set("RST " + Hex(facts.Vector, 2));
      default: break;
    }
    // Where it goes depends on HL at run time, so Target stays -1.
    if (facts.OperandBytes == 0) return Set("JP HL");
    const std::string name = facts.Flow == ControlFlow::Calls ? "CALL " : facts.OperandBytes == 1 ? "JR " : "JP ";
    // The offset byte is signed: 0xFE is 254 - 256 = -2, so a two-byte JR at 0x0150 targets 0x0150
    // + 2 - 2, itself.
    const int32_t offset = Byte(1) < 128 ? Byte(1) : Byte(1) - 256;
    const int32_t target = facts.OperandBytes == 1 ? (Out.Address + facts.Length + offset) & 0xFFFF : Word();
    // Returns before Target is set, as the call does not go to the routine at that address.
    if (facts.Departs == Departure::CallSpriteDma && target == SpriteDmaRoutine) {
      Out.Remark = "runs the sprite DMA from $C000 instead";
      return Set(name + Place(target));
    }
    Out.Target = target;
    Set(name + (condition.empty() ? "" : condition + ",") + Place(target));
  }

  void Decode() {
    const int32_t op = Byte(0);
    // The opcode splits into two, three and three bits. 0x7E gives x = 1, y = 7, z = 6, which
    // reads "LD A,(HL)".
    const int32_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    const OpcodeFacts& facts = FactsOf(op);
    Out.Length = facts.Length;
    // The order of these early exits matters. The prefix hands over to the second byte; then
    // no-ops and flow instructions leave before the field patterns, which they would otherwise
    // match wrongly: HALT, 0x76, would read "LD (HL),(HL)".
    if (facts.Prefix) return DecodeCb();
    Remark(facts);
    if (DoesNothing(facts.Departs)) return Set("NOP");
    if (facts.Flow != ControlFlow::FallsThrough) return DecodeFlow(op, facts);

    if (x == 1) return Set(std::string("LD ") + Registers[y] + "," + Registers[z]);
    if (x == 2) return Set(std::string(AluOperations[y]) + Registers[z]);
    if (x == 0) {
      switch (z) {
        case 0: return Set(op == 0x08 ? "LD (" + Place(Word()) + "),SP" : "NOP");
        // The low bit of y chooses between two instructions and the rest gives the pair: 0x29 has
        // y = 5, so "ADD HL,HL", and 0x31 has y = 6, so a load of SP.
        case 1:
          if (y & 1) return Set(std::string("ADD HL,") + Pairs[y >> 1]);
          // The word may be a count rather than an address; a label there names it all the same,
          // and the listing's bytes still show the number.
          return Set(std::string("LD ") + Pairs[y >> 1] + "," + Place(Word()));
        case 2: {
          static constexpr const char* Places[4] = {"(BC)", "(DE)", "(HL+)", "(HL-)"};
          const std::string place = Places[y >> 1];
          return Set((y & 1) ? "LD A," + place : "LD " + place + ",A");
        }
        case 3: return Set(std::string((y & 1) ? "DEC " : "INC ") + Pairs[y >> 1]);
        case 4: return Set(std::string("INC ") + Registers[y]);
        case 5: return Set(std::string("DEC ") + Registers[y]);
        case 6: return Set(std::string("LD ") + Registers[y] + "," + Hex(Byte(1), 2));
        default: {
          // The blank is DAA's slot, which has already left as a NOP.
          static constexpr const char* Names[8] = {"RLCA", "RRCA", "RLA", "RRA", "", "CPL", "SCF", "CCF"};
          return Set(Names[y]);
        }
      }
    }
    // x == 3, the ones that fall through
    switch (op) {
      case 0xE0: return Set("LDH (" + HighPlace(Byte(1)) + "),A");
      case 0xF0: return Set("LDH A,(" + HighPlace(Byte(1)) + ")");
      case 0xE2: return Set("LDH (C),A");
      case 0xF2: return Set("LDH A,(C)");
      case 0xF9: return Set("LD SP,HL");
      case 0xEA: return Set("LD (" + Place(Word()) + "),A");
      case 0xFA: return Set("LD A,(" + Place(Word()) + ")");
      case 0xF3: return Set("DI");
      case 0xFB: return Set("EI");
      default: break;
    }
    // What remains is POP, PUSH and arithmetic with an immediate byte: 0xFE has y = 7, so "CP "
    // and the byte.
    switch (z) {
      case 1: return Set(std::string("POP ") + StackPairs[y >> 1]);
      case 5: return Set(std::string("PUSH ") + StackPairs[y >> 1]);
      default: return Set(std::string(AluOperations[y]) + Hex(Byte(1), 2));
    }
  }

  // LDH's operand is the low byte of 0xFF00+n; a label there stands for it.
  std::string HighPlace(int32_t n) const {
    if (const std::string_view label = LabelAt(Symbols, 0xFF00 + n, M.RomBank); !label.empty()) return std::string(label);
    // Without a label only the operand byte is shown, "$44" rather than "$FF44".
    return Hex(n, 2);
  }
};

}  // namespace

Disassembly Disassemble(const Machine& m, int32_t address, const SymbolTable& symbols) {
  Decoder decoder{m, symbols, {}};
  decoder.Out.Address = address & 0xFFFF;
  for (int i = 0; i < 3; ++i) decoder.Out.Bytes[i] = ReadMem(m, (decoder.Out.Address + i) & 0xFFFF);
  decoder.Decode();
  // Clears the bytes read beyond the instruction. It must follow Decode, which sets Length.
  for (int i = decoder.Out.Length; i < 3; ++i) decoder.Out.Bytes[i] = 0;
  return decoder.Out;
}

std::vector<Disassembly> DisassembleFrom(const Machine& m, int32_t address, int count,
                                         const SymbolTable& symbols) {
  std::vector<Disassembly> listing;
  // A negative count would turn into a huge size_t, so it reserves nothing; the loop then gives an
  // empty listing.
  listing.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    listing.push_back(Disassemble(m, address, symbols));
    // Each start depends on the length before it, so a listing begun inside an instruction reads
    // operand bytes as opcodes.
    address = (address + listing.back().Length) & 0xFFFF;
  }
  return listing;
}

std::string ListingLine(const Disassembly& instruction) {
  // Three bytes take eight characters with their spaces, plus the terminator.
  char bytes[12] = {};
  int used = 0;
  for (int i = 0; i < instruction.Length; ++i) {
    used += std::snprintf(bytes + used, sizeof bytes - used, i ? " %02X" : "%02X",
                          static_cast<unsigned>(instruction.Bytes[i] & 0xFF));
  }
  char head[32];
  // Padding the bytes to ten columns lines up the instruction texts whatever their length.
  std::snprintf(head, sizeof head, "%04X  %-10s", static_cast<unsigned>(instruction.Address), bytes);
  std::string line = head + instruction.Text;
  if (!instruction.Remark.empty()) line += "  ; " + instruction.Remark;
  return line;
}

}  // namespace tandra::debug
