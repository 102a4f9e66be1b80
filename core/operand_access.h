#pragma once
// The three-bit operand field: 0-7 name B, C, D, E, H, L, (HL), A. This is the only place where
// operand 6 means the byte at HL.

#include "core/memory_bus.h"

namespace tandra {

enum Operand : int { OpB = 0, OpC, OpD, OpE, OpH, OpL, OpAtHL, OpA };

template <int R>
MachineByte& Register(Machine& m) {
  static_assert(R != OpAtHL, "(HL) is memory, not a register");
  if constexpr (R == OpB) return m.B;
  if constexpr (R == OpC) return m.C;
  if constexpr (R == OpD) return m.D;
  if constexpr (R == OpE) return m.E;
  if constexpr (R == OpH) return m.H;
  if constexpr (R == OpL) return m.L;
  if constexpr (R == OpA) return m.A;
}

template <int R>
int32_t GetOperand(Machine& m) {
  if constexpr (R == OpAtHL) {
    return ReadMem(m, RegHL(m));
  } else {
    return Register<R>(m);
  }
}

template <int R>
void SetOperand(Machine& m, int32_t value) {
  if constexpr (R == OpAtHL) {
    WriteMem(m, RegHL(m), value);
  } else {
    Register<R>(m) = value;
  }
}

// The pair field of the 16-bit group: 0 BC, 1 DE, 2 HL, 3 SP; for PUSH and POP, 3 is AF.
// Pair values are 0..0xFFFF, so the halves are the upper and lower eight bits.
enum Pair : int { PairBC = 0, PairDE, PairHL, PairSP, PairAF };

template <int P>
int32_t GetPair(const Machine& m) {
  if constexpr (P == PairBC) return RegBC(m);
  if constexpr (P == PairDE) return RegDE(m);
  if constexpr (P == PairHL) return RegHL(m);
  if constexpr (P == PairSP) return m.SP;
  if constexpr (P == PairAF) return m.A * 256 + FlagsByte(m);
}

template <int P>
void SetPair(Machine& m, int32_t value) {
  if constexpr (P == PairBC) {
    m.B = value >> 8;
    m.C = value & 0xFF;
  } else if constexpr (P == PairDE) {
    m.D = value >> 8;
    m.E = value & 0xFF;
  } else if constexpr (P == PairHL) {
    m.H = value >> 8;
    m.L = value & 0xFF;
  } else if constexpr (P == PairSP) {
    m.SP = value;
  } else if constexpr (P == PairAF) {
    m.A = value >> 8;
    SetFlagsFromByte(m, value & 0xFF);
  }
}

enum Condition : int { Always, IfNZ, IfZ, IfNC, IfC };

template <int Cond>
bool ConditionHolds(const Machine& m) {
  if constexpr (Cond == Always) return true;
  if constexpr (Cond == IfNZ) return !m.FlagZ;
  if constexpr (Cond == IfZ) return m.FlagZ;
  if constexpr (Cond == IfNC) return !m.FlagC;
  if constexpr (Cond == IfC) return m.FlagC;
}

}  // namespace tandra
