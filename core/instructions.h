#pragma once
// The opcode handlers. Families are templates over the opcode's bit fields; the opcode table
// instantiates one handler per opcode. Each handler starts with PC past the opcode byte.

#include "core/alu.h"
#include "core/interrupts.h"
#include "core/operand_access.h"
#include "core/operands.h"

namespace tandra {

using Handler = void (*)(Machine&);

void ExecuteCB(Machine& m);

inline void Nop(Machine&) {}

// ---- 8-bit loads, increments and decrements --------------------------------------------------

template <int Dst, int Src>
void Ld(Machine& m) {
  SetOperand<Dst>(m, GetOperand<Src>(m));
}

template <int R>
void LdImmediate(Machine& m) {
  int32_t n = FetchByte(m);
  SetOperand<R>(m, n);
}

template <int R>
void Inc(Machine& m) {
  SetOperand<R>(m, Inc8(m, GetOperand<R>(m)));
}

template <int R>
void Dec(Machine& m) {
  SetOperand<R>(m, Dec8(m, GetOperand<R>(m)));
}

// ---- loads of A through a pair -----------------------------------------------------------------

template <int P>
void StoreAAt(Machine& m) {
  WriteMem(m, GetPair<P>(m), m.A);
}

template <int P>
void LoadAFrom(Machine& m) {
  m.A = ReadMem(m, GetPair<P>(m));
}

// LD (HL+),A / LD (HL-),A and LD A,(HL+) / LD A,(HL-): the access uses HL before it moves.
template <int Step>
void StoreAAtHLThenStep(Machine& m) {
  WriteMem(m, RegHL(m), m.A);
  SetPair<PairHL>(m, (RegHL(m) + Step) & 0xFFFF);
}

template <int Step>
void LoadAFromHLThenStep(Machine& m) {
  m.A = ReadMem(m, RegHL(m));
  SetPair<PairHL>(m, (RegHL(m) + Step) & 0xFFFF);
}

// ---- 16-bit loads and arithmetic ---------------------------------------------------------------

template <int P>
void LdPairImmediate(Machine& m) {
  SetPair<P>(m, FetchWord(m));
}

template <int P>
void IncPair(Machine& m) {
  SetPair<P>(m, (GetPair<P>(m) + 1) & 0xFFFF);
}

template <int P>
void DecPair(Machine& m) {
  SetPair<P>(m, (GetPair<P>(m) - 1) & 0xFFFF);
}

// C from the carry out of bit 15; Z left alone.
template <int P>
void AddHL(Machine& m) {
  int32_t s = RegHL(m) + GetPair<P>(m);
  m.FlagC = s > 0xFFFF;
  if (m.FlagC) s -= 0x10000;
  SetPair<PairHL>(m, s);
}

// ADD HL,HL and ADD HL,SP also take Z from the 16-bit result on this machine.
template <int P>
void AddHLSettingZ(Machine& m) {
  AddHL<P>(m);
  m.FlagZ = RegHL(m) == 0;
}

// ---- arithmetic and logic on A -----------------------------------------------------------------

enum AluOperation : int { AluAdd = 0, AluAdc, AluSub, AluSbc, AluAnd, AluXor, AluOr, AluCp };

template <int Op>
void ApplyToA(Machine& m, int32_t v) {
  if constexpr (Op == AluAdd) m.A = Add8(m, m.A, v, 0);
  if constexpr (Op == AluAdc) m.A = Add8(m, m.A, v, CarryBit(m));
  if constexpr (Op == AluSub) m.A = Sub8(m, m.A, v, 0);
  if constexpr (Op == AluSbc) m.A = Sub8(m, m.A, v, CarryBit(m));
  if constexpr (Op == AluAnd) m.A = And8(m, m.A, v);
  if constexpr (Op == AluXor) m.A = Xor8(m, m.A, v);
  if constexpr (Op == AluOr) m.A = Or8(m, m.A, v);
  if constexpr (Op == AluCp) Sub8(m, m.A, v, 0);  // flags only
}

template <int Op, int Src>
void Alu(Machine& m) {
  ApplyToA<Op>(m, GetOperand<Src>(m));
}

template <int Op>
void AluImmediate(Machine& m) {
  ApplyToA<Op>(m, FetchByte(m));
}

// ---- rotates of A: FlagZ always ends false -----------------------------------------------------

template <int32_t (*Rotate)(Machine&, int32_t)>
void RotateA(Machine& m) {
  m.A = Rotate(m, m.A);
  m.FlagZ = false;
}

// ---- jumps, calls, returns and restarts --------------------------------------------------------

// The offset byte is read only when the jump is taken; otherwise it is skipped unread.
template <int Cond>
void JumpRelative(Machine& m) {
  if (ConditionHolds<Cond>(m)) {
    int32_t e = ReadMem(m, m.PC);
    int32_t offset = e < 128 ? e : e - 256;
    m.PC = (m.PC + 1 + offset) & 0xFFFF;
  } else {
    m.PC = (m.PC + 1) & 0xFFFF;
  }
}

template <int Cond>
void Jump(Machine& m) {
  int32_t target = FetchWord(m);
  if (ConditionHolds<Cond>(m)) m.PC = target;
}

template <int Cond>
void Call(Machine& m) {
  int32_t target = FetchWord(m);
  if (ConditionHolds<Cond>(m)) {
    PushWord(m, m.PC);
    m.PC = target;
  }
}

template <int Cond>
void Return(Machine& m) {
  if (ConditionHolds<Cond>(m)) m.PC = PopWord(m);
}

template <int Vector>
void Restart(Machine& m) {
  PushWord(m, m.PC);
  m.PC = Vector;
}

// ---- stack -------------------------------------------------------------------------------------

template <int P>
void Push(Machine& m) {
  PushWord(m, GetPair<P>(m));
}

template <int P>
void Pop(Machine& m) {
  SetPair<P>(m, PopWord(m));
}

}  // namespace tandra
