#pragma once
// The call stack: the chain of CALL, RST and interrupt entries the program is in, each with the
// address it called, its return address and the stack slot that address was pushed to, kept by
// watching the program run one instruction at a time.
//
// How it is kept. Before an instruction, DecodeStackEffect reads what it will do to the stack
// (a taken CALL or RST pushes a frame, a taken RET, RET cc or RETI pops one, PUSH, POP, LD SP and
// INC/DEC SP move SP); after it, UpdateCallStack applies that to the chain, and an interrupt
// entry shows as PC on a vector (0x40..0x60) with SP two below where the instruction left it.
//  - A push to a slot makes every frame at or below that slot stale: its return address has been
//    written over, so it is let go.
//  - A return pops the frames at or below the slot it reads: the frame whose address it took,
//    and any the program left behind by hand below it. A return through an address the program
//    pushed itself (PUSH HL; RET) pops no frame.
//  - Anything else (POP, LD SP, INC SP) drops nothing: a stack the program rewrites by hand keeps
//    its recorded chain, and CheckFrame tells where it no longer matches SP or the stack's bytes.
// The record is a fixed array and the procedures allocate nothing, so that they may run before
// every instruction.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/machine.h"

namespace tandra::debug {

enum class FrameKind : uint8_t { Call, Restart, Interrupt };

struct CallFrame {
  FrameKind Kind = FrameKind::Call;
  // Read back from the stack's bytes rather than seen entered (see RecoverFromMemory).
  bool Unverified = false;
  uint16_t Called = 0;  // the routine called, or the vector
  uint16_t Return = 0;  // the return address pushed
  uint16_t Slot = 0;    // where it was pushed: SP after the push
  bool operator==(const CallFrame&) const = default;
};

struct CallStack {
  static constexpr int32_t Capacity = 256;
  std::array<CallFrame, Capacity> Frames{};  // the oldest first
  int32_t Depth = 0;
  // Frames let go at the bottom when a deeper chain had no room for them.
  uint64_t Lost = 0;

  const CallFrame& Newest(int32_t k = 0) const { return Frames[static_cast<size_t>(Depth - 1 - k)]; }
  void Push(const CallFrame& frame);
  // Lets go of every frame whose slot is at or below the address.
  void DropAtOrBelow(int32_t slot);
  void Clear() { *this = CallStack{}; }
  bool operator==(const CallStack& other) const;
};

// What the instruction at PC will do to the stack, read from the state before it.
struct StackEffect {
  enum What : uint8_t { Nothing, Enters, Returns };
  What Does = Nothing;
  FrameKind Kind = FrameKind::Call;  // Enters
  uint16_t Called = 0;               // Enters
  uint16_t Return = 0;               // Enters
  uint16_t SpBefore = 0;
  uint16_t SpAfter = 0;  // SP once the instruction has run, before any interrupt it lets in
};

StackEffect DecodeStackEffect(const Machine& before);

// Applies the instruction's effect, and an interrupt entry that came after it, seen in the
// state after them.
void UpdateCallStack(CallStack& stack, const StackEffect& effect, const Machine& after);

// Whether the address is one of the interrupt vectors: 0x40, 0x48, 0x50, 0x58, 0x60.
constexpr bool IsInterruptVector(int32_t address) { return address >= 0x40 && address <= 0x60 && address % 8 == 0; }

// How a recorded frame stands against the machine now.
enum class FrameCheck : uint8_t {
  Matches,      // its return address is at its slot, at or above SP
  BelowSp,      // SP has moved above its slot (popped or moved by hand)
  Overwritten,  // its slot holds another address
};
FrameCheck CheckFrame(const CallFrame& frame, const Machine& m);

// The frames the stack's bytes suggest, from SP upward over at most words words, for a stretch
// the chain was not kept over: a word is taken for a return address when the bytes before it are
// a CALL (to its address) or an RST. Every one is marked Unverified; interrupt entries, whose
// return address can be any, are not found.
void RecoverFromMemory(CallStack& stack, const Machine& m, int32_t words = 64);

// Follows a run state by state, as an observer that sees the state before every instruction.
struct CallStackTracker {
  CallStack Stack;
  StackEffect Last;
  bool HasLast = false;

  void See(const Machine& state) {
    if (HasLast) UpdateCallStack(Stack, Last, state);
    Last = DecodeStackEffect(state);
    HasLast = true;
  }
  // The next state comes from a change made from outside, not from an instruction.
  void Forget() { HasLast = false; }
};

}  // namespace tandra::debug
