#pragma once
// Going back in time, exactly. While the debugger runs the machine through Run, the history
// keeps what is needed to rebuild the complete machine state (all of Machine but the cartridge)
// as it was before any instruction of the last HistoryLimits::FrameCalls frame calls and of the
// single steps since.
//
// Layout: one record per call (a frame call or a single step) with the number of instructions it
// ran and the joypad and breakpoint it found. Every frame call, every StepsPerSnapshot-th step and
// every step whose starting state was changed from outside since the previous step (a reset, an
// edited byte) also keeps a snapshot of the state it began with. A call does the same thing from
// the same state, and input only changes between calls, so the state before instruction k of
// call j is rebuilt by restoring the nearest snapshot at or before j and running the calls from
// there again, stopping before instruction k. That costs at most one frame call or
// StepsPerSnapshot single steps.
//
// Positions are HistoryPoints: before instruction Instruction of call Call. The newest state,
// after the last call, is End(). Moving makes the machine's state the one at the new point.
// Running the machine from a point before the end follows the recording when the call ends in
// the state recorded that many instructions later (the machine is deterministic, so it does
// whenever it met the same inputs from the same state): the position moves there and the future
// stays. When anything differs (a joypad change, an edited byte, a reset, a call that cuts a
// line where the recording did not), the calls after the starting point are dropped (the call it
// stands in keeps the instructions before the point) and the new call is recorded after it, so
// that the history is always one line of time.
//
// Memory: snapshots take 32 KiB each and are held to HistoryLimits::SnapshotBytes (48 MiB, one
// more while a call is being added); records take 32 bytes each, at most FrameCalls + StepCalls
// of them (8.0 MiB); four more snapshots hold the newest state, the last step's end and a call
// from the past's two ends (128 KiB). The whole stays under 57 MiB; 300 frame calls take about
// 9.5 MiB. Only a history whose steps
// keep being changed from outside (each then needs a snapshot) reaches the snapshot bound, and
// then keeps fewer than FrameCalls frame calls.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/frame_loop_observed.h"
#include "debug/machine_snapshot.h"

namespace tandra::debug {

struct HistoryLimits {
  size_t FrameCalls = 300;           // ten seconds of play at 30 frames a second
  size_t StepCalls = 1 << 18;
  size_t SnapshotBytes = 48u << 20;
  int32_t StepsPerSnapshot = 1024;
};

struct HistoryPoint {
  uint64_t Call = 0;        // counted from the first call since the history was cleared
  int32_t Instruction = 0;  // before this instruction of the call; 0 is before its first
  auto operator<=>(const HistoryPoint&) const = default;
};

struct CallRecord {
  bool Frame = false;        // a frame call; otherwise a single step
  int32_t Instructions = 0;  // how many it ran
  int32_t JoyDirections = 0, JoyButtons = 0, BreakAddress = 0;  // as the call found them
  std::unique_ptr<MachineSnapshot> Start;  // the state it began with; null: the previous call's end
};

class History {
 public:
  explicit History(HistoryLimits limits = {}) : limits_(limits) {}

  // Forgets everything: after a cartridge load (the history cannot give back a cartridge), or
  // to keep nothing of what came before.
  void Clear();

  // The machine was changed from outside (an edit in the debugger): before holds the state it
  // had, which becomes a point of its own one instruction before the changed state, so that
  // StepBack undoes the change and StepForward redoes it. A change in the past drops the future
  // as a call from there would. The change is not run again: the call after it keeps a snapshot.
  void RecordChange(MachineSnapshot before, const Machine& m);

  // Runs one call of the machine (RunCpuObserved with the observer) and records it, or, from a
  // point before the end, follows the recording or drops the future (see above).
  template <class Observer>
  FrameResult Run(Machine& m, bool singleStep, Observer&& observe);
  FrameResult Run(Machine& m, bool singleStep) { return Run(m, singleStep, NoObserver{}); }

  HistoryPoint Position() const { return atEnd_ ? End() : position_; }
  HistoryPoint End() const { return {firstCall_ + calls_.size(), 0}; }
  // The earliest point that can be gone back to; End() when nothing was recorded.
  HistoryPoint Oldest() const;
  bool AtEnd() const { return atEnd_; }

  // Each moves the machine to the new point and returns true, or returns false and leaves the
  // machine alone when there is nowhere to go.
  // One instruction back or forward; calls that ran no instruction are passed over.
  [[nodiscard]] bool StepBack(Machine& m);
  [[nodiscard]] bool StepForward(Machine& m);
  // To the start of the latest frame call that began before the current point; forward, to the
  // start of the next frame call, or to the end when there is none.
  [[nodiscard]] bool FrameBack(Machine& m);
  [[nodiscard]] bool FrameForward(Machine& m);
  // Back by a number of instructions at once, across calls.
  [[nodiscard]] bool MoveBack(Machine& m, uint64_t instructions);
  // To a point between Oldest() and End(); false for any other.
  [[nodiscard]] bool GoTo(Machine& m, HistoryPoint point);

  // Instructions recorded between Oldest() and the point, and the point that many instructions
  // after Oldest() (End() past the last).
  uint64_t InstructionsBefore(HistoryPoint point) const;
  HistoryPoint PointAt(uint64_t index) const;
  uint64_t InstructionsKept() const { return instructions_; }
  size_t FrameCallsKept() const { return frames_; }
  size_t StepCallsKept() const { return calls_.size() - frames_; }
  const std::deque<CallRecord>& Calls() const { return calls_; }
  // Everything the history holds on to, in bytes.
  size_t MemoryBytes() const;
  // Instructions of the recorded future the last call dropped; 0 when it followed the recording
  // or ran at the end.
  uint64_t DroppedByLastCall() const { return dropped_; }

 private:
  void BeginCall(Machine& m, bool singleStep);
  // Starts over when the machine holds another cartridge than the records' (a load nobody told about).
  void FollowCartridge(const Machine& m);
  void EndCall(const Machine& m, int32_t instructions);
  void DropAfterPosition();
  // After a call from the past: follows the recording or records the call in place of the future.
  void EndCallFromThePast(Machine& m, int32_t instructions);
  void DropOldest();
  bool IsPosition(HistoryPoint point) const;
  void Restore(Machine& m, HistoryPoint point) const;
  const CallRecord& Record(uint64_t call) const { return calls_[call - firstCall_]; }

  HistoryLimits limits_;
  std::deque<CallRecord> calls_;
  uint64_t firstCall_ = 0;
  size_t frames_ = 0;
  uint64_t instructions_ = 0;
  size_t snapshotBytes_ = 0;
  int32_t stepsSinceSnapshot_ = 0;

  // The cartridge the records belong to, to notice a load nobody told about.
  const MachineByte* romData_ = nullptr;
  size_t romEntries_ = 0;

  bool atEnd_ = true;
  HistoryPoint position_;
  MachineSnapshot present_;      // the state at the end, kept while the machine is elsewhere
  MachineSnapshot lastStepEnd_;  // the state the last call left, when it was a single step
  bool lastStepEndValid_ = false;
  bool snapshotNext_ = false;    // the next call keeps a snapshot whatever it is
  // A call from the past: the state it began with and the one it ended in.
  MachineSnapshot pastStart_;
  MachineSnapshot pastEnd_;
  bool pastSingleStep_ = false;
  uint64_t dropped_ = 0;
};

template <class Observer>
FrameResult History::Run(Machine& m, bool singleStep, Observer&& observe) {
  const bool fromThePast = !atEnd_ && m.RomBanks.data() == romData_ && m.RomBanks.size() == romEntries_;
  dropped_ = 0;
  if (fromThePast) {
    TakeSnapshot(m, pastStart_);
    pastSingleStep_ = singleStep;
  } else {
    BeginCall(m, singleStep);
  }
  int32_t count = 0;
  const FrameResult result = [&] {
    if constexpr (ObserverMayStop<Observer>) {
      return RunCpuObserved(m, singleStep, [&](const Machine& state) {
        if (observe(state)) return true;
        ++count;
        return false;
      });
    } else {
      return RunCpuObserved(m, singleStep, [&](const Machine& state) {
        observe(state);
        ++count;
      });
    }
  }();
  if (fromThePast) {
    EndCallFromThePast(m, count);
  } else {
    EndCall(m, count);
  }
  return result;
}

}  // namespace tandra::debug
