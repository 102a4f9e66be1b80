#include "debug/call_stack.h"

#include <algorithm>

#include "core/memory_bus.h"
#include "debug/memory_access.h"

namespace tandra::debug {

namespace {

int32_t WordAt(const Machine& m, int32_t address) {
  return ReadMem(m, address & 0xFFFF) + 256 * ReadMem(m, (address + 1) & 0xFFFF);
}

bool IsCallOpcode(int32_t opcode) { return opcode == 0xCD || (opcode & 0xE7) == 0xC4; }
bool IsRestartOpcode(int32_t opcode) { return (opcode & 0xC7) == 0xC7; }

}  // namespace

void CallStack::Push(const CallFrame& frame) {
  DropAtOrBelow(frame.Slot);
  if (Depth == Capacity) {
    std::copy(Frames.begin() + 1, Frames.end(), Frames.begin());
    --Depth;
    ++Lost;
  }
  Frames[static_cast<size_t>(Depth++)] = frame;
}

void CallStack::DropAtOrBelow(int32_t slot) {
  while (Depth > 0 && Newest().Slot <= slot) --Depth;
}

bool CallStack::operator==(const CallStack& other) const {
  return Depth == other.Depth && Lost == other.Lost &&
         std::equal(Frames.begin(), Frames.begin() + Depth, other.Frames.begin());
}

StackEffect DecodeStackEffect(const Machine& m) {
  StackEffect effect;
  const int32_t pc = m.PC & 0xFFFF;
  const int32_t sp = m.SP & 0xFFFF;
  const int32_t opcode = ReadMem(m, pc);
  effect.SpBefore = static_cast<uint16_t>(sp);
  int32_t after = sp;
  if (IsCallOpcode(opcode)) {
    const int32_t target = WordAt(m, pc + 1);
    // An unconditional call to 0xFFB6 is done as the sprite DMA itself, and pushes nothing.
    const bool taken = opcode == 0xCD ? target != 0xFFB6 : ConditionHolds(m, opcode);
    if (taken) {
      effect.Does = StackEffect::Enters;
      effect.Kind = FrameKind::Call;
      effect.Called = static_cast<uint16_t>(target);
      effect.Return = static_cast<uint16_t>((pc + 3) & 0xFFFF);
      after = sp - 2;
    }
  } else if (IsRestartOpcode(opcode)) {
    effect.Does = StackEffect::Enters;
    effect.Kind = FrameKind::Restart;
    effect.Called = static_cast<uint16_t>(opcode & 0x38);
    effect.Return = static_cast<uint16_t>((pc + 1) & 0xFFFF);
    after = sp - 2;
  } else if (opcode == 0xC9 || opcode == 0xD9 || ((opcode & 0xE7) == 0xC0 && ConditionHolds(m, opcode))) {
    effect.Does = StackEffect::Returns;
    after = sp + 2;
  } else {
    switch (opcode) {
      case 0xC5: case 0xD5: case 0xE5: case 0xF5: after = sp - 2; break;  // PUSH
      case 0xC1: case 0xD1: case 0xE1: case 0xF1: after = sp + 2; break;  // POP
      case 0x31: after = WordAt(m, pc + 1); break;                        // LD SP,nn
      case 0xF9: after = m.H * 256 + m.L; break;                          // LD SP,HL
      case 0x33: after = sp + 1; break;                                   // INC SP
      case 0x3B: after = sp - 1; break;                                   // DEC SP
      default: break;  // 0xE8 (ADD SP,e) does nothing on this machine
    }
  }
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
  if (IsInterruptVector(after.PC) && sp == ((effect.SpAfter - 2) & 0xFFFF)) {
    stack.Push({FrameKind::Interrupt, false, static_cast<uint16_t>(after.PC), static_cast<uint16_t>(WordAt(after, sp)),
                static_cast<uint16_t>(sp)});
  }
}

FrameCheck CheckFrame(const CallFrame& frame, const Machine& m) {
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
    if (word >= 3 && IsCallOpcode(ReadMem(m, word - 3))) {
      frame.Called = static_cast<uint16_t>(WordAt(m, word - 2));
    } else if (word >= 1 && IsRestartOpcode(ReadMem(m, word - 1))) {
      frame.Kind = FrameKind::Restart;
      frame.Called = static_cast<uint16_t>(ReadMem(m, word - 1) & 0x38);
    } else {
      continue;
    }
    found[static_cast<size_t>(count++)] = frame;
  }
  // Found newest first, from SP up; the chain holds the oldest first.
  for (int32_t i = count; i-- > 0;) stack.Frames[static_cast<size_t>(stack.Depth++)] = found[static_cast<size_t>(i)];
}

}  // namespace tandra::debug
