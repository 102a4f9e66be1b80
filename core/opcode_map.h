#pragma once
// Every opcode's instruction, laid out as the opcode map. The dispatch tables and the frame loop
// are both built from this one list.

#include <tuple>

#include "core/opcode_table.h"

namespace tandra {

// ---- single instructions -----------------------------------------------------------------------

struct StoreSPAtAddress : MayMovePC {  // LD (nn),SP
  static constexpr InstructionFacts Facts{.OperandBytes = 2, .Place = DataPlace::AtOperandWord,
                                          .Stores = DataStored::StackPointer};
  static int32_t Step(Machine& m, int32_t pc) {
    const int32_t a = WordAt(m, pc);
    WriteMem(m, a, m.SP % 256);
    WriteMem(m, a + 1, m.SP / 256);
    return Wrap16(pc + 2);
  }
};

// Each no-op keeps an empty Run of its own rather than Nop's: a shared one moves the hot handlers
// in memory, which slows the busy frame.

// STOP: one byte long and does nothing here.
struct Stop : LeavesPC {
  static void Run(Machine&) {}
};
// DAA: not implemented; there is no half-carry to adjust by.
struct Daa : LeavesPC {
  static void Run(Machine&) {}
};
// 0xE8: not implemented; its operand byte runs as an opcode.
struct AddSPOffsetIgnored : LeavesPC {
  static void Run(Machine&) {}
};
// 0xF8: likewise.
struct LoadHLSPOffsetIgnored : LeavesPC {
  static void Run(Machine&) {}
};
// Opcodes without an instruction do nothing.
struct Undefined : LeavesPC {
  static void Run(Machine&) {}
};

struct Cpl : LeavesPC {
  static void Run(Machine& m) { m.A = 255 - m.A; }
};
struct Scf : LeavesPC {
  static void Run(Machine& m) { m.FlagC = true; }
};
struct Ccf : LeavesPC {  // Clears the carry on this machine; it does not flip it.
  static void Run(Machine& m) { m.FlagC = false; }
};

// HALT waits by stepping back onto itself; with IME set it takes a pending request itself.
struct Halt : MayRepeatOnItself {
  static constexpr InstructionFacts Facts{.Flow = ControlFlow::Halts, .Interrupts = InterruptTaking::WithIME};
  static int32_t Step(Machine& m, int32_t pc) {
    if (!m.IME) return pc;
    const int32_t pending = PendingInterrupts(m);
    if (pending == 0) return Wrap16(pc - 1);
    return TakeInterrupt(m, pc, pending);
  }
};

struct Di : LeavesPC {
  static void Run(Machine& m) { m.IME = false; }
};

// EI takes a pending request at once, before the next instruction.
struct Ei : MayMovePC {
  static constexpr InstructionFacts Facts{.Interrupts = InterruptTaking::Always};
  static int32_t Step(Machine& m, int32_t pc) {
    m.IME = true;
    const int32_t pending = PendingInterrupts(m);
    return pending != 0 ? TakeInterrupt(m, pc, pending) : pc;
  }
};

struct Reti : MayMovePC {
  static constexpr InstructionFacts Facts{.Flow = ControlFlow::Returns, .Place = DataPlace::Stack, .Reads = true};
  static int32_t Step(Machine& m, int32_t) {
    const int32_t pc = PopWord(m);
    m.IME = true;
    return pc;
  }
};

struct JumpHL : MayRepeatOnItself {
  static constexpr InstructionFacts Facts{.Flow = ControlFlow::Jumps};
  static int32_t Step(Machine& m, int32_t) { return RegHL(m); }
};
struct LoadSPFromHL : LeavesPC {
  static constexpr InstructionFacts Facts{.LoadsSP = SPLoad::HL};
  static void Run(Machine& m) { m.SP = RegHL(m); }
};

// A call to 0xFFB6, where games keep their sprite DMA routine, is done as the DMA itself.
struct CallOrSpriteDma : MayMovePC {
  static constexpr int32_t SpriteDmaRoutine = 0xFFB6;
  static constexpr InstructionFacts Facts{.OperandBytes = 2, .Flow = ControlFlow::Calls, .Place = DataPlace::Stack,
                                          .Stores = DataStored::ReturnAddress};
  static int32_t Step(Machine& m, int32_t pc) {
    const int32_t target = WordAt(m, pc);
    const int32_t next = Wrap16(pc + 2);
    if (target == SpriteDmaRoutine) {
      WriteMem(m, AddrDMA, 0xC0);
      return next;
    }
    PushWord(m, next);
    return target;
  }
};

struct StoreHigh : MayMovePC {
  static constexpr InstructionFacts Facts{.OperandBytes = 1, .Place = DataPlace::AtHighOperand,
                                          .Stores = DataStored::Register};
  static int32_t Step(Machine& m, int32_t pc) {
    WriteHighMem(m, ReadCode(m, pc), m.A);
    return Wrap16(pc + 1);
  }
};
struct LoadHigh : MayMovePC {
  static constexpr InstructionFacts Facts{.OperandBytes = 1, .Place = DataPlace::AtHighOperand, .Reads = true};
  static int32_t Step(Machine& m, int32_t pc) {
    m.A = ReadHighMem(m, ReadCode(m, pc));
    return Wrap16(pc + 1);
  }
};
struct StoreHighC : LeavesPC {
  static constexpr InstructionFacts Facts{.Place = DataPlace::AtHighC, .Stores = DataStored::Register};
  static void Run(Machine& m) { WriteHighMem(m, m.C, m.A); }
};
struct LoadHighC : LeavesPC {
  static constexpr InstructionFacts Facts{.Place = DataPlace::AtHighC, .Reads = true};
  static void Run(Machine& m) { m.A = ReadHighMem(m, m.C); }
};
struct StoreAAbsolute : MayMovePC {
  static constexpr InstructionFacts Facts{.OperandBytes = 2, .Place = DataPlace::AtOperandWord,
                                          .Stores = DataStored::Register};
  static int32_t Step(Machine& m, int32_t pc) {
    WriteMem(m, WordAt(m, pc), m.A);
    return Wrap16(pc + 2);
  }
};
struct LoadAAbsolute : MayMovePC {
  static constexpr InstructionFacts Facts{.OperandBytes = 2, .Place = DataPlace::AtOperandWord, .Reads = true};
  static int32_t Step(Machine& m, int32_t pc) {
    m.A = ReadMem(m, WordAt(m, pc));
    return Wrap16(pc + 2);
  }
};

// Fetches the second byte, which picks the CB instruction; it is the opcode seen afterwards. Its
// facts are those of the CB instruction (CbFacts).
struct PrefixCB : MayMovePC {
  static constexpr InstructionFacts Facts{.OperandBytes = 1};
  static int32_t Step(Machine& m, int32_t pc) {
    const uint8_t code = ReadCode(m, pc);
    m.Opcode = code;
    CbTable[code](m);
    return Wrap16(pc + 1);
  }
};

namespace layout {

constexpr int B = OpB, C = OpC, D = OpD, E = OpE, H = OpH, L = OpL, M = OpAtHL, A = OpA;

// The dispatch table and the PC flags are both read off one list, so they cannot disagree.
template <class... Instructions>
struct InstructionMap {
  template <int Opcode>
  using At = std::tuple_element_t<Opcode, std::tuple<Instructions...>>;
  static_assert(sizeof...(Instructions) == 256, "one instruction per opcode");
  static constexpr std::array<Handler, 256> Handlers{&RunInstruction<Instructions>...};
  static constexpr std::array<bool, 256> LeavesPCAlone{Instructions::LeavesPCAlone...};
  static constexpr std::array<OnItself, 256> LandingOnItself{Instructions::LandingOnItself...};
};

// Laid out as the opcode map, one row of sixteen per line pair.
using OpcodeMap = InstructionMap<
    // 0x00
    Nop, LdPairImmediate<PairBC>, StoreAAt<PairBC>, IncPair<PairBC>, Inc<B>, Dec<B>, LdImmediate<B>, RotateA<RotateLeftCircular>,
    StoreSPAtAddress, AddHL<PairBC>, LoadAFrom<PairBC>, DecPair<PairBC>, Inc<C>, Dec<C>, LdImmediate<C>, RotateA<RotateRightCircular>,
    // 0x10
    Stop, LdPairImmediate<PairDE>, StoreAAt<PairDE>, IncPair<PairDE>, Inc<D>, Dec<D>, LdImmediate<D>, RotateA<RotateLeftThroughCarry>,
    JumpRelative<Always>, AddHL<PairDE>, LoadAFrom<PairDE>, DecPair<PairDE>, Inc<E>, Dec<E>, LdImmediate<E>, RotateA<RotateRightThroughCarry>,
    // 0x20: ADD HL,HL sets Z on this machine
    JumpRelative<IfNZ>, LdPairImmediate<PairHL>, StoreAAtHLThenStep<+1>, IncPair<PairHL>, Inc<H>, Dec<H>, LdImmediate<H>, Daa,
    JumpRelative<IfZ>, AddHLSettingZ<PairHL>, LoadAFromHLThenStep<+1>, DecPair<PairHL>, Inc<L>, Dec<L>, LdImmediate<L>, Cpl,
    // 0x30: ADD HL,SP sets Z on this machine; CCF clears the carry
    JumpRelative<IfNC>, LdPairImmediate<PairSP>, StoreAAtHLThenStep<-1>, IncPair<PairSP>, Inc<M>, Dec<M>, LdImmediate<M>, Scf,
    JumpRelative<IfC>, AddHLSettingZ<PairSP>, LoadAFromHLThenStep<-1>, DecPair<PairSP>, Inc<A>, Dec<A>, LdImmediate<A>, Ccf,
    // 0x40
    Ld<B, B>, Ld<B, C>, Ld<B, D>, Ld<B, E>, Ld<B, H>, Ld<B, L>, Ld<B, M>, Ld<B, A>,
    Ld<C, B>, Ld<C, C>, Ld<C, D>, Ld<C, E>, Ld<C, H>, Ld<C, L>, Ld<C, M>, Ld<C, A>,
    // 0x50
    Ld<D, B>, Ld<D, C>, Ld<D, D>, Ld<D, E>, Ld<D, H>, Ld<D, L>, Ld<D, M>, Ld<D, A>,
    Ld<E, B>, Ld<E, C>, Ld<E, D>, Ld<E, E>, Ld<E, H>, Ld<E, L>, Ld<E, M>, Ld<E, A>,
    // 0x60
    Ld<H, B>, Ld<H, C>, Ld<H, D>, Ld<H, E>, Ld<H, H>, Ld<H, L>, Ld<H, M>, Ld<H, A>,
    Ld<L, B>, Ld<L, C>, Ld<L, D>, Ld<L, E>, Ld<L, H>, Ld<L, L>, Ld<L, M>, Ld<L, A>,
    // 0x70: HALT stands where LD (HL),(HL) would
    Ld<M, B>, Ld<M, C>, Ld<M, D>, Ld<M, E>, Ld<M, H>, Ld<M, L>, Halt, Ld<M, A>,
    Ld<A, B>, Ld<A, C>, Ld<A, D>, Ld<A, E>, Ld<A, H>, Ld<A, L>, Ld<A, M>, Ld<A, A>,
    // 0x80
    Alu<AluAdd, B>, Alu<AluAdd, C>, Alu<AluAdd, D>, Alu<AluAdd, E>, Alu<AluAdd, H>, Alu<AluAdd, L>, Alu<AluAdd, M>, Alu<AluAdd, A>,
    Alu<AluAdc, B>, Alu<AluAdc, C>, Alu<AluAdc, D>, Alu<AluAdc, E>, Alu<AluAdc, H>, Alu<AluAdc, L>, Alu<AluAdc, M>, Alu<AluAdc, A>,
    // 0x90
    Alu<AluSub, B>, Alu<AluSub, C>, Alu<AluSub, D>, Alu<AluSub, E>, Alu<AluSub, H>, Alu<AluSub, L>, Alu<AluSub, M>, Alu<AluSub, A>,
    Alu<AluSbc, B>, Alu<AluSbc, C>, Alu<AluSbc, D>, Alu<AluSbc, E>, Alu<AluSbc, H>, Alu<AluSbc, L>, Alu<AluSbc, M>, Alu<AluSbc, A>,
    // 0xA0
    Alu<AluAnd, B>, Alu<AluAnd, C>, Alu<AluAnd, D>, Alu<AluAnd, E>, Alu<AluAnd, H>, Alu<AluAnd, L>, Alu<AluAnd, M>, Alu<AluAnd, A>,
    Alu<AluXor, B>, Alu<AluXor, C>, Alu<AluXor, D>, Alu<AluXor, E>, Alu<AluXor, H>, Alu<AluXor, L>, Alu<AluXor, M>, Alu<AluXor, A>,
    // 0xB0
    Alu<AluOr, B>, Alu<AluOr, C>, Alu<AluOr, D>, Alu<AluOr, E>, Alu<AluOr, H>, Alu<AluOr, L>, Alu<AluOr, M>, Alu<AluOr, A>,
    Alu<AluCp, B>, Alu<AluCp, C>, Alu<AluCp, D>, Alu<AluCp, E>, Alu<AluCp, H>, Alu<AluCp, L>, Alu<AluCp, M>, Alu<AluCp, A>,
    // 0xC0: an unconditional CALL to 0xFFB6 runs the sprite DMA instead
    Return<IfNZ>, Pop<PairBC>, Jump<IfNZ>, Jump<Always>, Call<IfNZ>, Push<PairBC>, AluImmediate<AluAdd>, Restart<0x00>,
    Return<IfZ>, Return<Always>, Jump<IfZ>, PrefixCB, Call<IfZ>, CallOrSpriteDma, AluImmediate<AluAdc>, Restart<0x08>,
    // 0xD0
    Return<IfNC>, Pop<PairDE>, Jump<IfNC>, Undefined, Call<IfNC>, Push<PairDE>, AluImmediate<AluSub>, Restart<0x10>,
    Return<IfC>, Reti, Jump<IfC>, Undefined, Call<IfC>, Undefined, AluImmediate<AluSbc>, Restart<0x18>,
    // 0xE0: 0xE8 does nothing here
    StoreHigh, Pop<PairHL>, StoreHighC, Undefined, Undefined, Push<PairHL>, AluImmediate<AluAnd>, Restart<0x20>,
    AddSPOffsetIgnored, JumpHL, StoreAAbsolute, Undefined, Undefined, Undefined, AluImmediate<AluXor>, Restart<0x28>,
    // 0xF0: 0xF8 does nothing here
    LoadHigh, Pop<PairAF>, LoadHighC, Di, Undefined, Push<PairAF>, AluImmediate<AluOr>, Restart<0x30>,
    LoadHLSPOffsetIgnored, LoadSPFromHL, LoadAAbsolute, Ei, Undefined, Undefined, AluImmediate<AluCp>, Restart<0x38>>;


}  // namespace layout

using layout::OpcodeMap;

}  // namespace tandra
