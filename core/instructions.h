#pragma once
// The opcode handlers. Families are templates over the opcode's bit fields; the opcode table
// instantiates one instruction per opcode. Each handler starts with PC past the opcode byte.

#include "core/alu.h"
#include "core/instruction_facts.h"
#include "core/interrupts.h"
#include "core/operand_access.h"
#include "core/operands.h"

namespace tandra {

using Handler = void (*)(Machine&);

// The frame loop's form of an instruction: pc is the address past the opcode byte and the result
// is PC afterwards. Inside the frame loop m.PC is brought up to date only where something reads
// it, so an instruction written as a Step takes PC from pc, never from m.PC. Instructions that
// fetch operands or jump are written as a Step; the others as Run, on m.PC.
using Stepper = int32_t (*)(Machine&, int32_t pc);

// What an instruction that leaves PC on its own address did besides, which tells the frame loop
// how the rest of the line can be done at once.
enum class OnItself : uint8_t {
  Acts,          // anything else: every further instruction runs
  Waits,         // nothing: the rest of the line can be counted as run
  PushesReturn,  // one push of the same return address each time
};

// An instruction is a struct with a static Run and one of these bases. The frame loop keeps
// PC in a register across the ones that leave it alone, so every instruction has to choose.
// Each also states its Facts (instruction_facts.h); those of an instruction that leaves PC alone
// and touches no memory go without saying.
struct LeavesPC {
  static constexpr bool LeavesPCAlone = true;
  static constexpr OnItself LandingOnItself = OnItself::Acts;
  static constexpr InstructionFacts Facts{};
};
struct MayMovePC {  // fetches an operand, jumps, calls, returns, or takes an interrupt
  static constexpr bool LeavesPCAlone = false;
  static constexpr OnItself LandingOnItself = OnItself::Acts;
};
// A jump, or HALT, that leaves PC on its own address has changed nothing else, so it would do
// the same again until a line end acts: the frame loop may count the rest of the line as run.
// (HALT taking a request at a vector that is its own address pushed; the loop checks for that.)
struct MayRepeatOnItself {
  static constexpr bool LeavesPCAlone = false;
  static constexpr OnItself LandingOnItself = OnItself::Waits;
};
// A restart standing on its own vector pushes the same return address each time it runs.
struct MayPushOnItself {
  static constexpr bool LeavesPCAlone = false;
  static constexpr OnItself LandingOnItself = OnItself::PushesReturn;
};

struct Nop : LeavesPC {
  static void Run(Machine&) {}
};

// ---- 8-bit loads, increments and decrements --------------------------------------------------

template <int Dst, int Src>
struct Ld : LeavesPC {
  static constexpr InstructionFacts Facts = OperandFacts(Src, Dst, DataStored::Register);
  static void Run(Machine& m) { SetOperand<Dst>(m, GetOperand<Src>(m)); }
};

template <int R>
struct LdImmediate : MayMovePC {
  static constexpr InstructionFacts Facts = OperandFacts(NoOperand, R, DataStored::OperandByte, 1);
  static int32_t Step(Machine& m, int32_t pc) {
    SetOperand<R>(m, ReadCode(m, pc));
    return Wrap16(pc + 1);
  }
};

template <int R>
struct Inc : LeavesPC {
  static constexpr InstructionFacts Facts = OperandFacts(R, R, DataStored::Incremented);
  static void Run(Machine& m) { SetOperand<R>(m, Inc8(m, GetOperand<R>(m))); }
};

template <int R>
struct Dec : LeavesPC {
  static constexpr InstructionFacts Facts = OperandFacts(R, R, DataStored::Decremented);
  static void Run(Machine& m) { SetOperand<R>(m, Dec8(m, GetOperand<R>(m))); }
};

// ---- loads of A through a pair -----------------------------------------------------------------

template <int P>
struct StoreAAt : LeavesPC {
  static constexpr InstructionFacts Facts{.Place = PlaceOfPair(P), .Stores = DataStored::Register};
  static void Run(Machine& m) { WriteMem(m, GetPair<P>(m), m.A); }
};

template <int P>
struct LoadAFrom : LeavesPC {
  static constexpr InstructionFacts Facts{.Place = PlaceOfPair(P), .Reads = true};
  static void Run(Machine& m) { m.A = ReadMem(m, GetPair<P>(m)); }
};

// LD (HL+),A / LD (HL-),A and LD A,(HL+) / LD A,(HL-): the access uses HL before it moves.
template <int Step>
struct StoreAAtHLThenStep : LeavesPC {
  static constexpr InstructionFacts Facts{.Place = DataPlace::AtHL, .Stores = DataStored::Register};
  static void Run(Machine& m) {
    WriteMem(m, RegHL(m), m.A);
    SetPair<PairHL>(m, (RegHL(m) + Step) & 0xFFFF);
  }
};

template <int Step>
struct LoadAFromHLThenStep : LeavesPC {
  static constexpr InstructionFacts Facts{.Place = DataPlace::AtHL, .Reads = true};
  static void Run(Machine& m) {
    m.A = ReadMem(m, RegHL(m));
    SetPair<PairHL>(m, (RegHL(m) + Step) & 0xFFFF);
  }
};

// ---- 16-bit loads and arithmetic ---------------------------------------------------------------

template <int P>
struct LdPairImmediate : MayMovePC {
  static constexpr InstructionFacts Facts{.OperandBytes = 2,
                                          .LoadsSP = P == PairSP ? SPLoad::OperandWord : SPLoad::None};
  static int32_t Step(Machine& m, int32_t pc) {
    SetPair<P>(m, WordAt(m, pc));
    return Wrap16(pc + 2);
  }
};

template <int P>
struct IncPair : LeavesPC {
  static constexpr InstructionFacts Facts{.LoadsSP = P == PairSP ? SPLoad::Increment : SPLoad::None};
  static void Run(Machine& m) { SetPair<P>(m, (GetPair<P>(m) + 1) & 0xFFFF); }
};

template <int P>
struct DecPair : LeavesPC {
  static constexpr InstructionFacts Facts{.LoadsSP = P == PairSP ? SPLoad::Decrement : SPLoad::None};
  static void Run(Machine& m) { SetPair<P>(m, (GetPair<P>(m) - 1) & 0xFFFF); }
};

// C from the carry out of bit 15; Z left alone.
template <int P>
struct AddHL : LeavesPC {
  static constexpr InstructionFacts Facts{.Pair = P};
  static void Run(Machine& m) {
    int32_t s = RegHL(m) + GetPair<P>(m);
    m.FlagC = s > 0xFFFF;
    if (m.FlagC) s -= 0x10000;
    SetPair<PairHL>(m, s);
  }
};

// ADD HL,HL and ADD HL,SP also take Z from the 16-bit result on this machine.
template <int P>
struct AddHLSettingZ : LeavesPC {
  static constexpr InstructionFacts Facts{.Pair = P};
  static void Run(Machine& m) {
    AddHL<P>::Run(m);
    m.FlagZ = RegHL(m) == 0;
  }
};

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
struct Alu : LeavesPC {
  static constexpr InstructionFacts Facts = OperandFacts(Src, NoOperand, DataStored::Nothing);
  static void Run(Machine& m) { ApplyToA<Op>(m, GetOperand<Src>(m)); }
};

template <int Op>
struct AluImmediate : MayMovePC {
  static constexpr InstructionFacts Facts{.OperandBytes = 1};
  static int32_t Step(Machine& m, int32_t pc) {
    ApplyToA<Op>(m, ReadCode(m, pc));
    return Wrap16(pc + 1);
  }
};

// ---- rotates of A: FlagZ always ends false -----------------------------------------------------

template <int32_t (*Rotate)(Machine&, int32_t)>
struct RotateA : LeavesPC {
  static void Run(Machine& m) {
    m.A = Rotate(m, m.A);
    m.FlagZ = false;
  }
};

// ---- jumps, calls, returns and restarts --------------------------------------------------------

// The offset byte is read only when the jump is taken; otherwise it is skipped unread.
template <int Cond>
struct JumpRelative : MayRepeatOnItself {
  static constexpr InstructionFacts Facts{.OperandBytes = 1, .Flow = ControlFlow::Jumps, .When = Condition(Cond)};
  static int32_t Step(Machine& m, int32_t pc) {
    if (!ConditionHolds<Cond>(m)) return Wrap16(pc + 1);
    int32_t e = ReadCode(m, pc);
    int32_t offset = e < 128 ? e : e - 256;
    return Wrap16(pc + 1 + offset);
  }
};

template <int Cond>
struct Jump : MayRepeatOnItself {
  static constexpr InstructionFacts Facts{.OperandBytes = 2, .Flow = ControlFlow::Jumps, .When = Condition(Cond)};
  static int32_t Step(Machine& m, int32_t pc) {
    return ConditionHolds<Cond>(m) ? WordAt(m, pc) : Wrap16(pc + 2);
  }
};

template <int Cond>
struct Call : MayMovePC {
  static constexpr InstructionFacts Facts{.OperandBytes = 2, .Flow = ControlFlow::Calls, .When = Condition(Cond),
                                          .Place = DataPlace::Stack, .Stores = DataStored::ReturnAddress};
  static int32_t Step(Machine& m, int32_t pc) {
    const int32_t next = Wrap16(pc + 2);
    if (!ConditionHolds<Cond>(m)) return next;
    const int32_t target = WordAt(m, pc);
    PushWord(m, next);
    return target;
  }
};

template <int Cond>
struct Return : MayMovePC {
  static constexpr InstructionFacts Facts{.Flow = ControlFlow::Returns, .When = Condition(Cond),
                                          .Place = DataPlace::Stack, .Reads = true};
  static int32_t Step(Machine& m, int32_t pc) { return ConditionHolds<Cond>(m) ? PopWord(m) : pc; }
};

template <int Vector>
struct Restart : MayPushOnItself {
  static constexpr InstructionFacts Facts{.Flow = ControlFlow::Restarts, .Vector = Vector, .Place = DataPlace::Stack,
                                          .Stores = DataStored::ReturnAddress};
  static int32_t Step(Machine& m, int32_t pc) {
    PushWord(m, pc);
    return Vector;
  }
};

// ---- stack -------------------------------------------------------------------------------------

template <int P>
struct Push : LeavesPC {
  static constexpr InstructionFacts Facts{.Place = DataPlace::Stack, .Stores = DataStored::Pair, .Pair = P};
  static void Run(Machine& m) { PushWord(m, GetPair<P>(m)); }
};

template <int P>
struct Pop : LeavesPC {
  static constexpr InstructionFacts Facts{.Place = DataPlace::Stack, .Reads = true, .Pair = P};
  static void Run(Machine& m) { SetPair<P>(m, PopWord(m)); }
};

// ---- the two forms of every instruction --------------------------------------------------------

template <class I>
concept WrittenAsStep = requires(Machine& m) { I::Step(m, 0); };

// An instruction run on m.PC, as a single step and the tests run it.
template <class I>
void RunInstruction(Machine& m) {
  if constexpr (WrittenAsStep<I>) {
    m.PC = I::Step(m, m.PC);
  } else {
    I::Run(m);
  }
}

// What the plain frame loop's form (StepInstructionMarked) returns besides PC (bits 0-15), in bits
// 16-17, for an instruction that can do the same again from where it landed: that it landed on its
// own address, or one byte back (the DEC of a DEC r / JR NZ delay loop). The loop then needs one
// comparison after each instruction to see either.
constexpr int32_t LandedOnItself = 0x10000;
constexpr int32_t LandedOneByteBack = 0x20000;

// target, marked as above for the instruction whose opcode is at pc - 1.
inline int32_t MarkLanding(int32_t pc, int32_t target) {
  const uint32_t back = static_cast<uint32_t>(pc - 1 - target) & 0xFFFF;
  return back <= 1 ? target + (LandedOnItself << back) : target;
}

// An instruction run on pc, as the frame loop runs it. One written as Run that may move PC reads
// it from m.PC, so pc is stored first.
template <class I>
int32_t StepInstruction(Machine& m, int32_t pc) {
  if constexpr (WrittenAsStep<I>) {
    return I::Step(m, pc);
  } else if constexpr (I::LeavesPCAlone) {
    I::Run(m);
    return pc;
  } else {
    m.PC = pc;
    I::Run(m);
    return m.PC;
  }
}

// The same with PC marked as the plain frame loop wants it: only the instructions that can do the
// same again from where they landed pay for the test.
template <class I>
int32_t StepInstructionMarked(Machine& m, int32_t pc) {
  if constexpr (I::LandingOnItself != OnItself::Acts) {
    static_assert(WrittenAsStep<I>, "an instruction that can land on itself is written as a Step");
    return MarkLanding(pc, I::Step(m, pc));
  } else {
    return StepInstruction<I>(m, pc);
  }
}

}  // namespace tandra
