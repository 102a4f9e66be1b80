#include "debug/memory_access.h"

#include <cstddef>

#include "core/memory_bus.h"

namespace tandra::debug {

namespace {

constexpr int32_t OamStart = 0xFE00;
constexpr int32_t DmaLength = 160;

struct Accesses {
  explicit Accesses(const Machine& m) : M(m) {}
  const Machine& M;
  MemoryAccesses Out;  // default-initialized: only the items added are written

  void Add(int32_t address, int32_t length, AccessKind kind) {
    Out.Items[Out.Count++] = {address & 0xFFFF, length, kind};
  }
  void Read(int32_t address) { Add(address, 1, AccessKind::Read); }
  // The value matters only at the DMA register, whose write copies the page it names.
  void Write(int32_t address, int32_t value) {
    Add(address, 1, AccessKind::Write);
    if ((address & 0xFFFF) != AddrDMA) return;
    const int32_t source = (value & 0xFF) << 8;
    if (source == OamStart) return;
    Add(source, DmaLength, AccessKind::Read);
    Add(OamStart, DmaLength, AccessKind::Write);
  }
  // SP moves down by two, then the low byte goes to SP and the high byte above it.
  void Push(int32_t value) {
    const int32_t sp = (M.SP - 2) & 0xFFFF;
    Write(sp, value & 0xFF);
    Write(sp + 1, (value >> 8) & 0xFF);
  }
  void Pop() {
    Read(M.SP);
    Read(M.SP + 1);
  }
  // HALT with IME set and EI look at IE and IF, and take the lowest request pending.
  void Interrupt(int32_t returnAddress) {
    Read(AddrIE);
    Read(AddrIF);
    if ((ReadMem(M, AddrIE) & ReadMem(M, AddrIF) & 0x1F) != 0) Push(returnAddress);
  }
};

int32_t Register(const Machine& m, int operand) {
  switch (operand) {
    case 0: return m.B;
    case 1: return m.C;
    case 2: return m.D;
    case 3: return m.E;
    case 4: return m.H;
    case 5: return m.L;
    default: return m.A;
  }
}

// What a CB instruction below 0x40 or from 0x80 on stores back at (HL), in this machine's order
// of the shift group (through the carry first, circular second).
int32_t CbResult(const Machine& m, int32_t code, int32_t v) {
  const int field = (code >> 3) & 7;
  const int32_t carry = m.FlagC ? 1 : 0;
  if (code >= 0xC0) return v | (1 << field);
  if (code >= 0x80) return v & ~(1 << field) & 0xFF;
  switch (field) {
    case 0: return ((v << 1) | carry) & 0xFF;
    case 1: return (v >> 1) | (carry << 7);
    case 2: return ((v << 1) | (v >> 7)) & 0xFF;
    case 3: return (v >> 1) | ((v & 1) << 7);
    case 4: return (v << 1) & 0xFF;
    case 5: return (v >> 1) | (v & 0x80);
    case 6: return ((v & 0x0F) << 4) | (v >> 4);
    default: return v >> 1;
  }
}

// The opcodes of PredictAccesses that write: LD (HL),r, the stores through BC, DE, HL and nn,
// INC and DEC (HL), HALT and EI (the interrupt they take), PUSH, CALL, RST, LDH and LD (C) stores,
// and the CB prefix (its (HL) group).
constexpr std::array<bool, 256> WritingOpcodes = [] {
  std::array<bool, 256> table{};
  for (int32_t opcode = 0x70; opcode <= 0x77; ++opcode) table[static_cast<size_t>(opcode)] = opcode != 0x76;
  for (int32_t opcode : {0x02, 0x12, 0x22, 0x32, 0x08, 0x34, 0x35, 0x36, 0x76, 0xFB, 0xC5, 0xD5, 0xE5, 0xF5, 0xC4,
                         0xCC, 0xD4, 0xDC, 0xCD, 0xC7, 0xCF, 0xD7, 0xDF, 0xE7, 0xEF, 0xF7, 0xFF, 0xE0, 0xE2, 0xEA,
                         0xCB}) {
    table[static_cast<size_t>(opcode)] = true;
  }
  return table;
}();

}  // namespace

// A game waiting in HALT runs it thousands of times a frame: it writes only when it takes an interrupt.
bool MayWrite(const Machine& m) {
  const int32_t opcode = ReadMem(m, m.PC);
  if (!WritingOpcodes[static_cast<size_t>(opcode)]) return false;
  if (opcode == 0x76 || opcode == 0xFB) return (ReadMem(m, AddrIE) & ReadMem(m, AddrIF) & 0x1F) != 0;
  return true;
}

MemoryAccesses PredictAccesses(const Machine& m) {
  Accesses a(m);
  const int32_t pc = m.PC & 0xFFFF;
  const int32_t opcode = ReadMem(m, pc);
  // The operand bytes are read only by the instructions that have them.
  const auto operand = [&m, pc] { return static_cast<int32_t>(ReadMem(m, pc + 1)); };
  const auto word = [&m, pc] { return ReadMem(m, pc + 1) + 256 * ReadMem(m, pc + 2); };
  const int32_t hl = RegHL(m);
  const int32_t next = pc + 1;  // past the opcode: what RST, EI and HALT push

  // LD r,r' with (HL) on either side, and the ALU group on (HL).
  if (opcode >= 0x40 && opcode < 0xC0 && opcode != 0x76) {
    if ((opcode & 7) == 6) a.Read(hl);
    if (opcode < 0x80 && ((opcode >> 3) & 7) == 6) a.Write(hl, Register(m, opcode & 7));
    return a.Out;
  }
  switch (opcode) {
    case 0x02: a.Write(RegBC(m), m.A); break;                 // LD (BC),A
    case 0x12: a.Write(RegDE(m), m.A); break;                 // LD (DE),A
    case 0x22: case 0x32: a.Write(hl, m.A); break;            // LD (HL+),A / LD (HL-),A
    case 0x0A: a.Read(RegBC(m)); break;                       // LD A,(BC)
    case 0x1A: a.Read(RegDE(m)); break;                       // LD A,(DE)
    case 0x2A: case 0x3A: a.Read(hl); break;                  // LD A,(HL+) / LD A,(HL-)
    case 0x08:                                                // LD (nn),SP
      a.Write(word(), m.SP & 0xFF);
      a.Write(word() + 1, (m.SP >> 8) & 0xFF);
      break;
    case 0x34: {                                              // INC (HL)
      const int32_t v = ReadMem(m, hl);
      a.Read(hl);
      a.Write(hl, v == 255 ? 0 : v + 1);
      break;
    }
    case 0x35: {                                              // DEC (HL)
      const int32_t v = ReadMem(m, hl);
      a.Read(hl);
      a.Write(hl, v == 0 ? 255 : v - 1);
      break;
    }
    case 0x36: a.Write(hl, operand()); break;                  // LD (HL),n
    case 0x76: if (m.IME) a.Interrupt(next); break;           // HALT
    case 0xFB: a.Interrupt(next); break;                      // EI
    case 0xC9: case 0xD9: a.Pop(); break;                     // RET, RETI
    case 0xC0: case 0xC8: case 0xD0: case 0xD8:               // RET cc
      if (ConditionHolds(m, opcode)) a.Pop();
      break;
    case 0xC1: case 0xD1: case 0xE1: case 0xF1: a.Pop(); break;  // POP
    case 0xC5: a.Push(RegBC(m)); break;
    case 0xD5: a.Push(RegDE(m)); break;
    case 0xE5: a.Push(hl); break;
    case 0xF5: a.Push(m.A * 256 + FlagsByte(m)); break;
    case 0xC4: case 0xCC: case 0xD4: case 0xDC:               // CALL cc,nn
      if (ConditionHolds(m, opcode)) a.Push(pc + 3);
      break;
    case 0xCD:                                                // CALL nn; to 0xFFB6, the DMA
      if (word() == 0xFFB6) {
        a.Write(AddrDMA, 0xC0);
      } else {
        a.Push(pc + 3);
      }
      break;
    case 0xC7: case 0xCF: case 0xD7: case 0xDF:               // RST
    case 0xE7: case 0xEF: case 0xF7: case 0xFF:
      a.Push(next);
      break;
    case 0xE0: a.Write(0xFF00 + operand(), m.A); break;       // LDH (n),A
    case 0xF0: a.Read(0xFF00 + operand()); break;             // LDH A,(n)
    case 0xE2: a.Write(0xFF00 + m.C, m.A); break;             // LD (C),A
    case 0xF2: a.Read(0xFF00 + m.C); break;                   // LD A,(C)
    case 0xEA: a.Write(word(), m.A); break;                   // LD (nn),A
    case 0xFA: a.Read(word()); break;                         // LD A,(nn)
    case 0xCB: {
      const int32_t code = operand();
      if ((code & 7) == 6) {
        a.Read(hl);
        // BIT only tests.
        if (code < 0x40 || code >= 0x80) a.Write(hl, CbResult(m, code, ReadMem(m, hl)));
      }
      break;
    }
    default: break;
  }
  return a.Out;
}

}  // namespace tandra::debug
