/*
 * Turns single instructions into changes of the recorded chain of calls. Control alternates:
 * DecodeStackEffect reads the machine before an instruction runs, and UpdateCallStack is then
 * given that effect along with the machine after it. Slots fall strictly from the oldest frame to
 * the newest, which Push maintains and the dropping code relies on. RecoverFromMemory builds a
 * chain in the same order from memory alone, while CheckFrame compares one frame with the machine.
 */
#include "debug/call_stack.h"

#include <algorithm>

#include "core/memory_bus.h"
#include "debug/opcode_facts.h"

namespace tandra::debug {

namespace {

// Low byte first. Each address wraps on its own, so a word at 0xFFFF takes its high byte from
// 0x0000.
int32_t WordAt(const Machine& m, int32_t address) {
  return ReadMem(m, address & 0xFFFF) + 256 * ReadMem(m, (address + 1) & 0xFFFF);
}

}  // namespace

void CallStack::Push(const CallFrame& frame) {
  DropAtOrBelow(frame.Slot);
  // A full array gives up its oldest frame, so the newest ones stay exact.
  if (Depth == Capacity) {
    std::copy(Frames.begin() + 1, Frames.end(), Frames.begin());
    --Depth;
    ++Lost;
  }
  Frames[static_cast<size_t>(Depth++)] = frame;
}

// Looking at the newest end is enough because slots fall along the chain: with slots 0xDFFE,
// 0xDFFC and 0xDFFA, dropping at 0xDFFC leaves only the first.
void CallStack::DropAtOrBelow(int32_t slot) {
  while (Depth > 0 && Newest().Slot <= slot) --Depth;
}

// Dropped frames stay in the array past Depth, so only the live part is compared.
bool CallStack::operator==(const CallStack& other) const {
  return Depth == other.Depth && Lost == other.Lost &&
         std::equal(Frames.begin(), Frames.begin() + Depth, other.Frames.begin());
}

StackEffect DecodeStackEffect(const Machine& m) {
  StackEffect effect;
  const int32_t pc = m.PC & 0xFFFF;
  const int32_t sp = m.SP & 0xFFFF;
  const OpcodeFacts& facts = FactsOf(ReadMem(m, pc));
  effect.SpBefore = static_cast<uint16_t>(sp);
  int32_t after = sp;
  switch (facts.Flow) {
    case ControlFlow::Calls: {
      const int32_t target = WordAt(m, pc + 1);
      // An unconditional call to the sprite DMA routine is done as the DMA itself, and pushes nothing.
      const bool dma = facts.Departs == Departure::CallSpriteDma && target == SpriteDmaRoutine;
      if (!dma && Taken(facts, m)) {
        effect.Does = StackEffect::Enters;
        effect.Kind = FrameKind::Call;
        effect.Called = static_cast<uint16_t>(target);
        effect.Return = static_cast<uint16_t>((pc + facts.Length) & 0xFFFF);
        after = sp - 2;
      }
      break;
    }
    case ControlFlow::Restarts:
      effect.Does = StackEffect::Enters;
      effect.Kind = FrameKind::Restart;
      effect.Called = facts.Vector;
      effect.Return = static_cast<uint16_t>((pc + facts.Length) & 0xFFFF);
      after = sp - 2;
      break;
    case ControlFlow::Returns:
      if (Taken(facts, m)) {
        effect.Does = StackEffect::Returns;
        after = sp + 2;
      }
      break;
    default:
      // PUSH, POP and the loads of SP; ADD SP,e does nothing on this machine.
      if (facts.Place == DataPlace::Stack) after = facts.Reads ? sp + 2 : sp - 2;
      switch (facts.LoadsSP) {
        case SPLoad::OperandWord: after = WordAt(m, pc + 1); break;
        case SPLoad::HL: after = m.H * 256 + m.L; break;
        case SPLoad::Increment: after = sp + 1; break;
        case SPLoad::Decrement: after = sp - 1; break;
        case SPLoad::None: break;
      }
      break;
  }
  // Wraps as SP does: a push with SP at 0x0000 gives -2, stored as 0xFFFE.
  effect.SpAfter = static_cast<uint16_t>(after & 0xFFFF);
  return effect;
}

void UpdateCallStack(CallStack& stack, const StackEffect& effect, const Machine& after) {
  if (effect.Does == StackEffect::Enters) {
    stack.Push({effect.Kind, false, effect.Called, effect.Return, effect.SpAfter});
  } else if (effect.Does == StackEffect::Returns) {
    stack.DropAtOrBelow(effect.SpBefore);
  }
  const int32_t sp = after.SP & 0xFFFF;
  // Both tests are needed, since a plain jump to a vector leaves SP where the effect put it. The
  // instruction's own effect has been applied by now, so the interrupt's frame lands above a frame
  // just entered.
  if (IsInterruptVector(after.PC) && sp == ((effect.SpAfter - 2) & 0xFFFF)) {
    stack.Push({FrameKind::Interrupt, false, static_cast<uint16_t>(after.PC), static_cast<uint16_t>(WordAt(after, sp)),
                static_cast<uint16_t>(sp)});
  }
}

FrameCheck CheckFrame(const CallFrame& frame, const Machine& m) {
  // Tested first, because popped bytes often still hold the old return address and would pass for
  // a match.
  if (frame.Slot < (m.SP & 0xFFFF)) return FrameCheck::BelowSp;
  return WordAt(m, frame.Slot) == frame.Return ? FrameCheck::Matches : FrameCheck::Overwritten;
}

void RecoverFromMemory(CallStack& stack, const Machine& m, int32_t words) {
  stack.Clear();
  std::array<CallFrame, CallStack::Capacity> found;
  int32_t count = 0;
  for (int32_t i = 0, slot = m.SP & 0xFFFF; i < words && slot <= 0xFFFE && count < CallStack::Capacity; ++i, slot += 2) {
    const int32_t word = WordAt(m, slot);
    CallFrame frame{FrameKind::Call, true, 0, static_cast<uint16_t>(word), static_cast<uint16_t>(slot)};
    // A CALL takes three bytes, so for the word 0x0153 the opcode is looked for at 0x0150 and its
    // target at 0x0151. The lower bound keeps the address from going negative.
    if (word >= 3 && FactsOf(ReadMem(m, word - 3)).Flow == ControlFlow::Calls) {
      frame.Called = static_cast<uint16_t>(WordAt(m, word - 2));
    } else if (word >= 1 && FactsOf(ReadMem(m, word - 1)).Flow == ControlFlow::Restarts) {
      frame.Kind = FrameKind::Restart;
      frame.Called = FactsOf(ReadMem(m, word - 1)).Vector;
    } else {
      continue;
    }
    found[static_cast<size_t>(count++)] = frame;
  }
  // Found newest first, from SP up; the chain holds the oldest first.
  for (int32_t i = count; i-- > 0;) stack.Frames[static_cast<size_t>(stack.Depth++)] = found[static_cast<size_t>(i)];
}

}  // namespace tandra::debug
