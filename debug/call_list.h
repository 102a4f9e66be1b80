#pragma once
// The timeline's record of its calls, kept small since an hour of play is 108000 of them and one
// is written after every frame: a byte for the kind of each call, in chunks that never move; the
// instruction counts only where the kind does not give them; the inputs only where they differ
// from the call before.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/machine.h"

namespace tandra::debug {

// The recorded calls: the three of a replay, and a change made from outside.
enum class CallKind : uint8_t { Frame, Step, PartialFrame, Change };

// What a call found when it began, beside the state: the joypad and the breakpoint.
struct CallInputs {
  int32_t JoyDirections = 0, JoyButtons = 0, BreakAddress = 0;
  bool operator==(const CallInputs&) const = default;
};
inline CallInputs InputsOf(const MachineFields& m) { return {m.JoyDirections, m.JoyButtons, m.BreakAddress}; }
inline void SetInputs(MachineFields& m, const CallInputs& inputs) {
  m.JoyDirections = inputs.JoyDirections;
  m.JoyButtons = inputs.JoyButtons;
  m.BreakAddress = inputs.BreakAddress;
}

struct TimelineCall {
  CallKind What = CallKind::Frame;
  // The instructions it ran; -1 for a whole frame call whose count is not learned yet. A step
  // runs one, an outside change counts as one.
  int32_t Instructions = 0;
  CallInputs Inputs;
};

class CallList {
 public:
  uint64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  TimelineCall operator[](uint64_t call) const { return {Kind(call), Instructions(call), Inputs(call)}; }
  TimelineCall back() const { return (*this)[size_ - 1]; }

  CallKind Kind(uint64_t call) const { return chunks_[call / ChunkCalls]->Kinds[call % ChunkCalls]; }
  int32_t Instructions(uint64_t call) const;
  const CallInputs& Inputs(uint64_t call) const;

  void SetKind(uint64_t call, CallKind kind) { chunks_[call / ChunkCalls]->Kinds[call % ChunkCalls] = kind; }
  void SetInstructions(uint64_t call, int32_t count);

  // Written after every frame: a kind byte on the common way.
  void push_back(const TimelineCall& call) {
    const uint64_t at = size_;
    if (at % ChunkCalls != 0 && call.Inputs == lastInputs_ && call.Instructions == CountOf(call.What) &&
        !chunks_.back()->Counts) {
      chunks_.back()->Kinds[at % ChunkCalls] = call.What;
      size_ = at + 1;
      return;
    }
    Append(call);
  }
  // Keeps the first count calls.
  void Truncate(uint64_t count);
  void clear() { Truncate(0); }
  size_t MemoryBytes() const;

 private:
  // A page of kinds. The counts are what each kind makes them (a frame call's unknown, -1; one
  // for a step or a change) until one differs: a partial frame's, a frame call's learned; then
  // the chunk gets its table of counts.
  static constexpr uint64_t ChunkCalls = 4096;
  struct Chunk {
    std::array<CallKind, ChunkCalls> Kinds;
    std::unique_ptr<std::array<int32_t, ChunkCalls>> Counts;
  };
  static int32_t CountOf(CallKind kind) { return kind == CallKind::Frame ? -1 : 1; }
  struct InputsFrom {
    uint64_t Call;
    CallInputs Inputs;
  };
  std::vector<std::unique_ptr<Chunk>> chunks_;
  void Append(const TimelineCall& call);

  std::vector<InputsFrom> inputs_;  // ascending by call; the first is at call 0
  CallInputs lastInputs_;           // the last one's, to compare with
  uint64_t size_ = 0;
};

}  // namespace tandra::debug
