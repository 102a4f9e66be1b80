#include "debug/history.h"

namespace tandra::debug {

// The memory figure in history.h counts records at this size.
static_assert(sizeof(CallRecord) <= 32, "a call record grew: update the memory figure");

namespace {

void ApplyInput(const CallRecord& call, Machine& m) {
  m.JoyDirections = call.JoyDirections;
  m.JoyButtons = call.JoyButtons;
  m.BreakAddress = call.BreakAddress;
}

// Runs a recorded call again from its starting state up to (not including) instruction stopAt.
// Stopping by count reproduces however the call ended: a frame end or the breakpoint end the
// loop on their own after the last instruction, a stop by an observer came before instruction
// stopAt.
void RunAgain(Machine& m, const CallRecord& call, int32_t stopAt) {
  if (!call.Frame) {
    if (stopAt > 0) RunCpu(m, true);
    return;
  }
  int32_t seen = 0;
  RunCpuObserved(m, false, [&](const Machine&) { return seen++ == stopAt; });
}

}  // namespace

void History::Clear() {
  calls_.clear();
  firstCall_ = 0;
  frames_ = 0;
  instructions_ = 0;
  snapshotBytes_ = 0;
  stepsSinceSnapshot_ = 0;
  romData_ = nullptr;
  romEntries_ = 0;
  atEnd_ = true;
  position_ = {};
  lastStepEndValid_ = false;
  snapshotNext_ = false;
}

void History::FollowCartridge(const Machine& m) {
  if (m.RomBanks.data() == romData_ && m.RomBanks.size() == romEntries_) return;
  Clear();
  romData_ = m.RomBanks.data();
  romEntries_ = m.RomBanks.size();
}

void History::BeginCall(Machine& m, bool singleStep) {
  FollowCartridge(m);
  if (!atEnd_) DropAfterPosition();

  CallRecord call;
  call.Frame = !singleStep;
  call.JoyDirections = m.JoyDirections;
  call.JoyButtons = m.JoyButtons;
  call.BreakAddress = m.BreakAddress;
  // A step can start from the previous call's end only if nothing but the input changed since.
  const bool snapshot = !singleStep || calls_.empty() || snapshotNext_ || !lastStepEndValid_ ||
                        stepsSinceSnapshot_ >= limits_.StepsPerSnapshot ||
                        !SameStateButInput(lastStepEnd_, m);
  if (snapshot) {
    call.Start = std::make_unique<MachineSnapshot>();
    TakeSnapshot(m, *call.Start);
    snapshotBytes_ += SnapshotBytes(*call.Start);
    stepsSinceSnapshot_ = 0;
  } else {
    ++stepsSinceSnapshot_;
  }
  if (call.Frame) ++frames_;
  calls_.push_back(std::move(call));
  snapshotNext_ = false;
}

void History::EndCall(const Machine& m, int32_t instructions) {
  calls_.back().Instructions = instructions;
  instructions_ += static_cast<uint64_t>(instructions);
  lastStepEndValid_ = !calls_.back().Frame;
  if (lastStepEndValid_) TakeSnapshot(m, lastStepEnd_);
  DropOldest();
}

// A change is a record of one "instruction" that starts from the state before it. Nothing can
// rebuild the change itself, so the next call keeps a snapshot and no move runs through it.
void History::RecordChange(MachineSnapshot before, const Machine& m) {
  FollowCartridge(m);
  if (!atEnd_) DropAfterPosition();
  CallRecord change;
  change.Instructions = 1;
  change.JoyDirections = before.Fields.JoyDirections;
  change.JoyButtons = before.Fields.JoyButtons;
  change.BreakAddress = before.Fields.BreakAddress;
  change.Start = std::make_unique<MachineSnapshot>(std::move(before));
  snapshotBytes_ += SnapshotBytes(*change.Start);
  calls_.push_back(std::move(change));
  instructions_ += 1;
  lastStepEndValid_ = false;
  snapshotNext_ = true;
  DropOldest();
}

void History::EndCallFromThePast(Machine& m, int32_t instructions) {
  TakeSnapshot(m, pastEnd_);
  const HistoryPoint from = position_;
  const HistoryPoint to = PointAt(InstructionsBefore(from) + static_cast<uint64_t>(instructions));
  // The state recorded that many instructions on, as a move there rebuilds it.
  Restore(m, to);
  const bool same = SameStateButInput(pastEnd_, m);
  if (same) {
    position_ = to;
    atEnd_ = to == End();
    RestoreSnapshot(pastEnd_, m);  // the inputs held now stay
    return;
  }
  // The future goes and the call is recorded from the state it began with.
  const uint64_t kept = InstructionsBefore(from);
  dropped_ = instructions_ - kept;
  RestoreSnapshot(pastStart_, m);
  BeginCall(m, pastSingleStep_);
  RestoreSnapshot(pastEnd_, m);
  EndCall(m, instructions);
}

// The calls after the current point go; the call the point stands in keeps the instructions
// before it. The machine is at the point, which the next call keeps as its snapshot.
void History::DropAfterPosition() {
  const HistoryPoint point = position_;
  while (!calls_.empty() && End().Call > point.Call + (point.Instruction > 0 ? 1 : 0)) {
    CallRecord& last = calls_.back();
    if (last.Start) snapshotBytes_ -= SnapshotBytes(*last.Start);
    if (last.Frame) --frames_;
    instructions_ -= static_cast<uint64_t>(last.Instructions);
    calls_.pop_back();
  }
  if (point.Instruction > 0) {
    CallRecord& cut = calls_.back();
    instructions_ -= static_cast<uint64_t>(cut.Instructions - point.Instruction);
    cut.Instructions = point.Instruction;
  }
  atEnd_ = true;
  lastStepEndValid_ = false;
  snapshotNext_ = true;
}

// Whole runs of calls that start with a snapshot go from the front, so that the oldest call left
// always has one to be rebuilt from.
void History::DropOldest() {
  while (true) {
    size_t length = 1;
    while (length < calls_.size() && !calls_[length].Start) ++length;
    if (length >= calls_.size()) return;  // the newest run stays
    size_t frames = 0;
    for (size_t i = 0; i < length; ++i) frames += calls_[i].Frame ? 1 : 0;
    const bool enoughFramesLeft = frames_ - frames >= limits_.FrameCalls;
    const bool tooManySteps = calls_.size() - frames_ > limits_.StepCalls;
    const bool tooLarge = snapshotBytes_ > limits_.SnapshotBytes;
    if (!enoughFramesLeft && !tooManySteps && !tooLarge) return;
    for (size_t i = 0; i < length; ++i) {
      CallRecord& first = calls_.front();
      if (first.Start) snapshotBytes_ -= SnapshotBytes(*first.Start);
      instructions_ -= static_cast<uint64_t>(first.Instructions);
      calls_.pop_front();
    }
    frames_ -= frames;
    firstCall_ += length;
  }
}

HistoryPoint History::Oldest() const {
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (calls_[i].Instructions > 0) return {firstCall_ + i, 0};
  }
  return End();
}

bool History::IsPosition(HistoryPoint point) const {
  if (point == End()) return true;
  if (point.Call < firstCall_ || point.Call >= End().Call) return false;
  return point.Instruction >= 0 && point.Instruction < Record(point.Call).Instructions;
}

void History::Restore(Machine& m, HistoryPoint point) const {
  if (point == End()) {
    RestoreSnapshot(present_, m);
    return;
  }
  uint64_t from = point.Call;
  while (!Record(from).Start) --from;
  RestoreSnapshot(*Record(from).Start, m);
  for (uint64_t call = from; call < point.Call; ++call) {
    ApplyInput(Record(call), m);
    RunAgain(m, Record(call), Record(call).Instructions);
  }
  ApplyInput(Record(point.Call), m);
  RunAgain(m, Record(point.Call), point.Instruction);
}

bool History::GoTo(Machine& m, HistoryPoint point) {
  if (!IsPosition(point)) return false;
  if (point == Position()) return true;
  if (atEnd_) TakeSnapshot(m, present_);
  Restore(m, point);
  atEnd_ = point == End();
  position_ = point;
  return true;
}

bool History::StepBack(Machine& m) {
  HistoryPoint point = Position();
  if (point.Instruction > 0) return GoTo(m, {point.Call, point.Instruction - 1});
  for (uint64_t call = point.Call; call-- > firstCall_;) {
    const int32_t count = Record(call).Instructions;
    if (count > 0) return GoTo(m, {call, count - 1});
  }
  return false;
}

bool History::StepForward(Machine& m) {
  if (atEnd_) return false;
  const HistoryPoint point = position_;
  if (point.Instruction + 1 < Record(point.Call).Instructions) return GoTo(m, {point.Call, point.Instruction + 1});
  for (uint64_t call = point.Call + 1; call < End().Call; ++call) {
    if (Record(call).Instructions > 0) return GoTo(m, {call, 0});
  }
  return GoTo(m, End());
}

bool History::FrameBack(Machine& m) {
  const HistoryPoint point = Position();
  if (point.Instruction > 0 && Record(point.Call).Frame) return GoTo(m, {point.Call, 0});
  for (uint64_t call = point.Call; call-- > firstCall_;) {
    if (Record(call).Frame && Record(call).Instructions > 0) return GoTo(m, {call, 0});
  }
  return false;
}

bool History::FrameForward(Machine& m) {
  if (atEnd_) return false;
  for (uint64_t call = position_.Call + 1; call < End().Call; ++call) {
    if (Record(call).Frame && Record(call).Instructions > 0) return GoTo(m, {call, 0});
  }
  return GoTo(m, End());
}

bool History::MoveBack(Machine& m, uint64_t instructions) {
  const uint64_t here = InstructionsBefore(Position());
  if (instructions > here) return false;
  return GoTo(m, PointAt(here - instructions));
}

HistoryPoint History::PointAt(uint64_t index) const {
  for (uint64_t call = firstCall_; call < End().Call; ++call) {
    const auto count = static_cast<uint64_t>(Record(call).Instructions);
    if (index < count) return {call, static_cast<int32_t>(index)};
    index -= count;
  }
  return End();
}

uint64_t History::InstructionsBefore(HistoryPoint point) const {
  uint64_t count = 0;
  for (uint64_t call = firstCall_; call < point.Call && call < End().Call; ++call) {
    count += static_cast<uint64_t>(Record(call).Instructions);
  }
  return count + static_cast<uint64_t>(point.Instruction);
}

size_t History::MemoryBytes() const {
  return sizeof *this + snapshotBytes_ + calls_.size() * sizeof(CallRecord) + SnapshotBytes(present_) +
         SnapshotBytes(lastStepEnd_) + SnapshotBytes(pastStart_) + SnapshotBytes(pastEnd_) -
         4 * sizeof(MachineSnapshot);
}

}  // namespace tandra::debug
