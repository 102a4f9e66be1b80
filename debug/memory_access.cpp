#include "debug/memory_access.h"


#include "core/memory_bus.h"
#include "debug/opcode_facts.h"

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
    case OpB: return m.B;
    case OpC: return m.C;
    case OpD: return m.D;
    case OpE: return m.E;
    case OpH: return m.H;
    case OpL: return m.L;
    default: return m.A;
  }
}

int32_t PairValue(const Machine& m, int pair) {
  switch (pair) {
    case PairBC: return RegBC(m);
    case PairDE: return RegDE(m);
    case PairHL: return RegHL(m);
    default: return m.A * 256 + FlagsByte(m);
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

// The opcodes that write in some state: a store, a push, HALT and EI (the interrupt they take),
// and the CB prefix (its (HL) group).
constexpr bool Writes(const OpcodeFacts& facts) {
  return facts.Stores != DataStored::Nothing || facts.Interrupts != InterruptTaking::Never || facts.Prefix;
}

}  // namespace

// A game waiting in HALT runs it thousands of times a frame: it writes only when it takes an interrupt.
bool MayWrite(const Machine& m) {
  const OpcodeFacts& facts = FactsOf(ReadMem(m, m.PC));
  if (!Writes(facts)) return false;
  if (facts.Interrupts != InterruptTaking::Never) return (ReadMem(m, AddrIE) & ReadMem(m, AddrIF) & 0x1F) != 0;
  return true;
}

MemoryAccesses PredictAccesses(const Machine& m) {
  Accesses a(m);
  const int32_t pc = m.PC & 0xFFFF;
  const OpcodeFacts& facts = FactsOf(ReadMem(m, pc));
  // The operand bytes are read only by the instructions that have them.
  const auto operand = [&m, pc] { return static_cast<int32_t>(ReadMem(m, pc + 1)); };
  const auto word = [&m, pc] { return ReadMem(m, pc + 1) + 256 * ReadMem(m, pc + 2); };
  const int32_t next = pc + facts.Length;  // what a call, a restart and an interrupt push

  if (facts.Prefix) {
    const int32_t code = operand();
    const OpcodeFacts& cb = CbFactsOf(code);
    const int32_t hl = RegHL(m);
    if (cb.Reads) a.Read(hl);
    if (cb.Stores != DataStored::Nothing) a.Write(hl, CbResult(m, code, ReadMem(m, hl)));
    return a.Out;
  }
  // EI sets IME before it looks; HALT looks only with IME set.
  if (facts.Interrupts == InterruptTaking::Always || (facts.Interrupts == InterruptTaking::WithIME && m.IME)) {
    a.Interrupt(next);
  }
  // Most instructions touch no data: they are told by branches alone.
  if (facts.Place == DataPlace::None || !Taken(facts, m)) return a.Out;

  int32_t address = 0;
  switch (facts.Place) {
    case DataPlace::None: return a.Out;
    case DataPlace::Stack:
      if (facts.Reads) {
        a.Pop();
      } else if (facts.Departs == Departure::CallSpriteDma && word() == SpriteDmaRoutine) {
        a.Write(AddrDMA, 0xC0);
      } else {
        a.Push(facts.Stores == DataStored::Pair ? PairValue(m, facts.Pair) : next);
      }
      return a.Out;
    case DataPlace::AtHL: address = RegHL(m); break;
    case DataPlace::AtBC: address = RegBC(m); break;
    case DataPlace::AtDE: address = RegDE(m); break;
    case DataPlace::AtOperandWord: address = word(); break;
    case DataPlace::AtHighOperand: address = 0xFF00 + operand(); break;
    case DataPlace::AtHighC: address = 0xFF00 + m.C; break;
  }
  if (facts.Reads) a.Read(address);
  switch (facts.Stores) {
    case DataStored::Register: a.Write(address, Register(m, facts.Register)); break;
    case DataStored::OperandByte: a.Write(address, operand()); break;
    case DataStored::Incremented: {
      const int32_t v = ReadMem(m, address);
      a.Write(address, v == 255 ? 0 : v + 1);
      break;
    }
    case DataStored::Decremented: {
      const int32_t v = ReadMem(m, address);
      a.Write(address, v == 0 ? 255 : v - 1);
      break;
    }
    case DataStored::StackPointer:
      a.Write(address, m.SP & 0xFF);
      a.Write(address + 1, (m.SP >> 8) & 0xFF);
      break;
    default: break;
  }
  return a.Out;
}

}  // namespace tandra::debug
