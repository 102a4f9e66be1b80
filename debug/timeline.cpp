/*
 * Records a machine's run as a list of calls (frames, partial frames, steps and changes made from
 * outside) with the inputs of each, and takes the machine to a recorded point by restoring an
 * earlier state and running the calls again. A point is a call and a number of instructions into
 * it. States to start from are the keyframes, the older ones packed as differences, and a small
 * cache of call starts. While the machine stands in the past, present_ holds the state of the end;
 * recording a change there first drops the calls that lie after the position. A frame's
 * instruction count stays negative until it is needed, and is then learned by running the frame on
 * a scratch machine.
 */
#include "debug/timeline.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace tandra::debug {

// --- Starting ------------------------------------------------------------------------------------

void Timeline::Clear() {
  started_ = false;
  romData_ = nullptr;
  romEntries_ = 0;
  calls_.clear();
  frames_ = 0;
  steps_ = 0;
  stepsSinceKeyframe_ = 0;
  work_ = 0;
  keyframes_.clear();
  firstWhole_ = 0;
  lastPackedValid_ = false;
  cache_.clear();
  atEnd_ = true;
  position_ = {};
  endStateValid_ = false;
  dropped_ = 0;
  // The revision counts on instead of starting over, so that one taken before the clear lies below
  // startRevision_ and CallStartsKeptSince answers 0 for it.
  startRevision_ = ++revision_;
  drops_.clear();
}

// How many call starts, counted from call 0, still have the state they had at the revision: the
// least that any later drop kept, or UINT64_MAX when nothing was dropped since. With a drop at
// revision 5 keeping 4 starts and one at 7 keeping 10, asking from 4 gives 4 and from 5 gives 10.
// The drops are in ascending order of revision, so the walk from the back may end early.
uint64_t Timeline::CallStartsKeptSince(uint64_t revision) const {
  if (revision < startRevision_) return 0;
  uint64_t kept = UINT64_MAX;
  for (auto drop = drops_.rbegin(); drop != drops_.rend() && drop->Revision > revision; ++drop) {
    kept = std::min(kept, drop->KeptStarts);
  }
  return kept;
}

// The keyframe taken here stands before call 0. Every rebuild relies on it, since
// KeyframeAtOrBefore must find one for whatever call it is given.
void Timeline::Start(const Machine& m) {
  Clear();
  started_ = true;
  romData_ = m.RomBanks.data();
  romEntries_ = m.RomBanks.size();
  TakeKeyframe(m, true, false);
  endFields_ = m;
  files::CopyState(m, endState_);
  endStateValid_ = true;
}

// Tells a cartridge by where its ROM buffer lies and its size, without comparing bytes; a buffer
// that was reallocated counts as another cartridge.
bool Timeline::BelongsTo(const Machine& m) const {
  return m.RomBanks.data() == romData_ && m.RomBanks.size() == romEntries_;
}

Machine& Timeline::Scratch() {
  if (!scratch_) scratch_ = std::make_unique<Machine>();
  return *scratch_;
}

// Clearing alone would keep the storage, so the vector is also asked to give it back. The raised
// owner count differs from a number taken from it before.
void Timeline::EndSearch(BackSearch& search) {
  search.Done = true;
  ++searchBlocksOwner_;
  searchBlocks_.clear();
  searchBlocks_.shrink_to_fit();
}

// --- Recording at the end ----------------------------------------------------------------------

void Timeline::EndRecordedStep(const Machine& m, int32_t instructions) {
  if (instructions == 0) return;  // stopped before it ran: nothing happened
  calls_.push_back({CallKind::Step, instructions, InputsOf(m)});
  endFields_ = m;
  ++steps_;
  work_ += static_cast<uint64_t>(instructions);
  ++stepsSinceKeyframe_;
  // This copy is what NoticeChangesAtEnd later compares the RAM with, so it has to be taken after
  // each recorded step.
  files::CopyState(m, endState_);
  endStateValid_ = true;
}

// RAM that differs from the recorded end was written by something no recorded call would repeat,
// so it is entered as a change. Without a valid end state only the caller's word on the fields
// counts.
void Timeline::NoticeChangesAtEnd(Machine& m, bool fieldsChanged) {
  const bool changed =
      fieldsChanged || (endStateValid_ && !std::equal(m.Ram.begin(), m.Ram.end(), endState_.Ram.begin(), endState_.Ram.end()));
  if (changed) AppendChange(m);
}

// A change cannot be run again, so its result is kept whole in a keyframe. The call is pushed
// first so that the keyframe stands before the next one: a change that is call 7 has its result in
// the keyframe before call 8, where ReplayWhole looks for it. It is marked kept, or ageing could
// remove the only record of the change.
void Timeline::AppendChange(const Machine& m) {
  calls_.push_back({CallKind::Change, 1, InputsOf(m)});
  TakeKeyframe(m, true, false);
  endFields_ = m;
  files::CopyState(m, endState_);
  endStateValid_ = true;
}

void Timeline::RecordChange(Machine& m) {
  dropped_ = 0;
  if (!started_ || !BelongsTo(m)) {
    Start(m);
    return;
  }
  // The calls after a past position started from a state the change replaces, so they go before it
  // is appended.
  if (!atEnd_) DropAfterPosition(m);
  AppendChange(m);
}

// --- The past ----------------------------------------------------------------------------------

bool Timeline::StillPlaced(const Machine& m) const { return files::SameStateButInput(placed_, m); }

// Remembers what the timeline left in the machine. StillPlaced compares everything but the inputs,
// which is why these are held apart, and DropAfterPosition takes the remembered state as the new
// end.
void Timeline::Placed(const Machine& m) {
  files::CopyState(m, placed_);
  placedInputs_ = InputsOf(m);
}

// No recorded call starts at the end, so the inputs are the user's or those the machine had when
// it left the end.
void Timeline::ArriveAtEnd(Machine& m, bool userInputs, const CallInputs& user) {
  atEnd_ = true;
  SetInputs(m, userInputs ? user : InputsOf(present_.Fields));
}

// At or past the last call the machine is at the end and its inputs are left alone. The inputs go
// in before the frame loop begins, as they do when the call is replayed.
void Timeline::EnterCall(Machine& m, uint64_t call) {
  if (call >= calls_.size()) {
    atEnd_ = true;
    return;
  }
  position_ = {call, 0};
  SetInputs(m, calls_.Inputs(call));
  if (IsFrameCall(call)) BeginFrameCall(m);
}

// The first point of a frame call is after the frame loop began its first line (the STAT mode
// bits cleared), as its observer first sees it; the loop does that again when the call is run
// from there, which changes nothing the second time.
void Timeline::BeginFrameCall(Machine& m) {
  // An observer that answers true at its first call stops the loop before any instruction has run.
  RunCpuObserved(m, false, [](const Machine&) { return true; });
}

// Calls without instructions have no points and are passed over: after the last instruction of
// call 3, with call 4 a partial frame of 0, comes {5, 0}. A whole frame has at least one
// instruction, so it is taken without learning its count.
TimelinePoint Timeline::NextPoint(Machine& m, TimelinePoint point) {
  if (point.Instruction + 1 < CountKnownOrLearned(m, point.Call)) return {point.Call, point.Instruction + 1};
  for (uint64_t call = point.Call + 1; call < calls_.size(); ++call) {
    if (calls_.Kind(call) == CallKind::Frame || calls_.Instructions(call) > 0) return {call, 0};
  }
  return End();
}

// Within a line of a frame call the next point is the state after one instruction, which is
// what the observed loop does between two of its observer's calls; a line end, a call end or a
// call of another kind is rebuilt.
void Timeline::AdvanceOnePoint(Machine& m) {
  const TimelinePoint next = NextPoint(m, position_);
  if (next == End()) {
    // The end state: the present one, but for inputs, which the caller sets.
    files::RestoreState(m, present_);
    atEnd_ = true;
    return;
  }
  const TimelineCall call = calls_[position_.Call];
  // A multiple of InstructionsPerLine is the first instruction of a line. The frame loop has work
  // to do before it that a lone ExecuteInstruction would leave out.
  if (next.Call == position_.Call && IsFrameCall(call.What) && next.Instruction % InstructionsPerLine != 0) {
    ExecuteInstruction(m);
  } else if (next.Call == position_.Call + 1 && next.Instruction == 0 && call.What == CallKind::Step) {
    RunCpu(m, true);
    EnterCall(m, next.Call);
  } else {
    // Also reached when calls without instructions lie between the two points, as the next call is
    // then not the one directly after.
    Rebuild(m, next);
  }
  position_ = next;
}

// Makes the position the new end. The counts are learned before anything is cut, as the number
// dropped is summed from them. From {5, 30}, with frames 5 and 6 of 100 instructions and a step 7
// of 1, 201 - 30 = 171 are dropped, call 5 becomes a partial frame of 30, and calls 6 and 7 go.
void Timeline::DropAfterPosition(Machine& m) {
  const TimelinePoint point = position_;
  LearnCounts(m, point.Call, calls_.size());
  uint64_t dropped = 0;
  for (uint64_t call = point.Call; call < calls_.size(); ++call) dropped += static_cast<uint64_t>(calls_.Instructions(call));
  dropped -= static_cast<uint64_t>(point.Instruction);

  // A frame call the point stands in keeps the instructions before it, none at its first point:
  // the frame loop had begun its line there.
  const bool cut = point.Call < calls_.size() && IsFrameCall(point.Call);
  const uint64_t keep = cut ? point.Call + 1 : point.Call;
  for (uint64_t call = keep; call < calls_.size(); ++call) {
    if (IsFrameCall(call)) --frames_;
    if (calls_.Kind(call) == CallKind::Step) --steps_;
  }
  calls_.Truncate(keep);
  if (cut) {
    calls_.SetKind(point.Call, CallKind::PartialFrame);
    calls_.SetInstructions(point.Call, point.Instruction);
  }
  // A keyframe before the point's own call stays, since the start of that call is unchanged. The
  // one before call 0 therefore always remains, and back() below has something to give.
  while (!keyframes_.empty() && keyframes_.back().Call > point.Call) {
    if (keyframes_.back().Whole) spareImages_.push_back(std::move(keyframes_.back().Whole));
    // The keyframe about to go is a packed one, and lastPacked_ holds the image of the newest of
    // those. It no longer fits what will be the newest, and RefreshLastPacked has to rebuild it
    // before the next packing.
    if (keyframes_.size() <= firstWhole_) lastPackedValid_ = false;
    keyframes_.pop_back();
  }
  firstWhole_ = std::min(firstWhole_, keyframes_.size());
  std::erase_if(cache_, [&](const CachedStart& start) { return start.Call > point.Call; });
  // The work since the last keyframe left is that of the calls kept after it, a whole frame call
  // taken at the most a frame runs: learned counts would make it depend on what was looked at,
  // and the calls alone decide where keyframes go.
  stepsSinceKeyframe_ = 0;
  int32_t framesSinceKeyframe = 0;
  work_ = keyframes_.back().Work;
  for (uint64_t call = keyframes_.back().Call; call < calls_.size(); ++call) {
    const CallKind kind = calls_.Kind(call);
    stepsSinceKeyframe_ += kind == CallKind::Step ? 1 : 0;
    framesSinceKeyframe += IsFrameCall(kind) ? 1 : 0;
    if (kind == CallKind::Frame) work_ += static_cast<uint64_t>(LinesPerFrame * InstructionsPerLine);
    if (kind == CallKind::PartialFrame || kind == CallKind::Step) work_ += static_cast<uint64_t>(calls_.Instructions(call));
    if (IsFrameCall(kind)) work_ += static_cast<uint64_t>(limits_.FrameCallWork);
  }
  // With KeyframeFrames at 60 and 25 frame calls kept since the last keyframe, the next one is due
  // in 35.
  framesUntilKeyframe_ = std::max(0, limits_.KeyframeFrames - framesSinceKeyframe);

  // The point is the end now; the machine stood there, as the timeline placed it.
  atEnd_ = true;
  // Taken from placed_ and not from m, which may already carry the change about to be recorded.
  endFields_ = placed_.Fields;
  endState_ = placed_;
  endStateValid_ = true;
  dropped_ += dropped;
  // The state at the start of the point's call is the same; the calls after it are new.
  drops_.push_back({++revision_, point.Call + 1});
}

// --- Keyframes -----------------------------------------------------------------------------------

void Timeline::TakeKeyframe(const Machine& m, bool kept, bool forSteps) {
  stepsSinceKeyframe_ = 0;
  framesUntilKeyframe_ = limits_.KeyframeFrames;
  const uint64_t call = calls_.size();
  // A whole keyframe before the same call is written over. A packed one has no image to write
  // into, so a second is added behind it, and KeyframeAtOrBefore finds the later of the two.
  if (keyframes_.empty() || keyframes_.back().Call != call || !keyframes_.back().Whole) {
    Keyframe keyframe;
    keyframe.Call = call;
    keyframe.Frame = frames_;
    if (spareImages_.empty()) {
      keyframe.Whole = std::make_unique_for_overwrite<RamImage>();
    } else {
      keyframe.Whole = std::move(spareImages_.back());
      spareImages_.pop_back();
    }
    keyframes_.push_back(std::move(keyframe));
  }
  // A keyframe before the same call holds the same state, but for inputs set since.
  Keyframe& keyframe = keyframes_.back();
  // The marks only add up: refreshing a kept keyframe must not make it one that ageing may remove.
  keyframe.Kept = keyframe.Kept || kept;
  keyframe.ForSteps = keyframe.ForSteps || forSteps;
  keyframe.Work = work_;
  keyframe.Fields = m;
  CopyRam(m, *keyframe.Whole);
}

std::vector<uint64_t> Timeline::KeyframeCalls() const {
  std::vector<uint64_t> calls;
  calls.reserve(keyframes_.size());
  for (const Keyframe& keyframe : keyframes_) calls.push_back(keyframe.Call);
  return calls;
}

// Keyframes below firstWhole_ are packed and those from it on are whole, so this takes the whole
// ones from the oldest and stops at the first that is still recent. One that is neither kept, for
// steps, nor far enough from the packed one before it, in both frames and work, is removed.
void Timeline::AgeKeyframes() {
  while (firstWhole_ < keyframes_.size()) {
    Keyframe& keyframe = keyframes_[firstWhole_];
    if (frames_ - keyframe.Frame < limits_.RecentFrames) return;
    const Keyframe* older = firstWhole_ > 0 ? &keyframes_[firstWhole_ - 1] : nullptr;
    const bool spaced = !older || (keyframe.Frame >= older->Frame + static_cast<uint64_t>(limits_.OldKeyframeFrames) &&
                                   keyframe.Work - older->Work >= limits_.OldKeyframeWork);
    if (keyframe.Kept || keyframe.ForSteps || spaced) {
      Pack(keyframe);
      // Only after Pack, which reads firstWhole_ as the index of the keyframe it packs.
      ++firstWhole_;
    } else {
      spareImages_.push_back(std::move(keyframe.Whole));
      // The next whole keyframe moves into this index, so firstWhole_ stays as it is.
      keyframes_.erase(keyframes_.begin() + static_cast<ptrdiff_t>(firstWhole_));
    }
  }
  // A few images wait for the next keyframes; more would only hold memory.
  constexpr size_t SpareImages = 4;
  if (spareImages_.size() > SpareImages) spareImages_.resize(SpareImages);
}

// Packs the oldest whole keyframe (at firstWhole_) after the newest packed one.
void Timeline::Pack(Keyframe& keyframe) {
  RefreshLastPacked();
  size_t chain = 0;
  // Counts the differences since the last base, which bounds how many packings a restore must go
  // through. With PackedPerBase at 4, a base is followed by three differences: the next keyframe
  // finds a chain of 3, and 3 + 1 reaches 4, so it is a base again.
  for (size_t i = firstWhole_; i-- > 0 && !keyframes_[i].Base;) ++chain;
  keyframe.Base = firstWhole_ == 0 || chain + 1 >= static_cast<size_t>(limits_.PackedPerBase);
  if (keyframe.Base) {
    PackRam(*keyframe.Whole, packing_);
  } else {
    PackRam(*keyframe.Whole, *lastPacked_, packing_);
  }
  keyframe.Packed.assign(packing_.begin(), packing_.end());
  // Its image becomes the reference for the next.
  std::swap(lastPacked_, keyframe.Whole);
  lastPackedValid_ = true;
  // After the swap this is the former reference, or null the first time. Moving it out leaves
  // Whole empty, which marks the keyframe as packed for RestoreKeyframe.
  if (keyframe.Whole) spareImages_.push_back(std::move(keyframe.Whole));
}

void Timeline::RefreshLastPacked() {
  // With nothing packed there is no reference to rebuild, and Pack then makes a base, which needs
  // none.
  if (lastPackedValid_ || firstWhole_ == 0) return;
  if (!lastPacked_) lastPacked_ = std::make_unique_for_overwrite<RamImage>();
  UnpackChain(firstWhole_ - 1, *lastPacked_);
  lastPackedValid_ = true;
}

// Starts from zeros at the nearest base and applies each packing in order: for index 6 with its
// base at 4, those of 4, 5 and 6. Leaving one out would give wrong bytes, since each difference
// was made against the image before it.
void Timeline::UnpackChain(size_t index, RamImage& image) const {
  size_t base = index;
  while (base > 0 && !keyframes_[base].Base) --base;
  image.fill(0);
  for (size_t i = base; i <= index; ++i) {
    // The timeline packed these itself: a packing that does not fit is a fault of the program.
    if (!UnpackRamInto(keyframes_[i].Packed, image)) std::abort();
  }
}

// The index of the last keyframe whose call is not after the given one: with keyframes before
// calls 0, 40 and 90, calls 40 and 89 both give index 1. It needs a keyframe before call 0, or the
// subtraction would wrap.
size_t Timeline::KeyframeAtOrBefore(uint64_t call) const {
  const auto after = std::upper_bound(keyframes_.begin(), keyframes_.end(), call,
                                      [](uint64_t c, const Keyframe& keyframe) { return c < keyframe.Call; });
  return static_cast<size_t>(after - keyframes_.begin()) - 1;
}

// The fields bring the inputs of the time the keyframe was taken, which may not be those of the
// call to run, so callers set the call's own inputs afterwards.
void Timeline::RestoreKeyframe(Machine& target, size_t index) {
  const Keyframe& keyframe = keyframes_[index];
  static_cast<MachineFields&>(target) = keyframe.Fields;
  const RamImage* image = keyframe.Whole.get();
  if (!image) {
    if (!unpacked_) unpacked_ = std::make_unique_for_overwrite<RamImage>();
    UnpackChain(index, *unpacked_);
    image = unpacked_.get();
  }
  // Copied as plain bytes: in the core builds whose bytes record or check each store, a restore
  // is no store the program made.
  std::memcpy(static_cast<void*>(target.Ram.data()), image->data(), image->size());
}

// --- Rebuilding ----------------------------------------------------------------------------------

FrameResult Timeline::ReplayWhole(Machine& target, uint64_t call) {
  // Expects the target at the start of the call with the call's inputs already set.
  const TimelineCall record = calls_[call];
  switch (record.What) {
    case CallKind::Frame: return RunCpu(target, false);
    case CallKind::PartialFrame: {
      int32_t seen = 0;
      const int32_t stopAt = record.Instructions;
      // The observer is asked before each instruction, so for a partial frame of 3 it answers
      // false at 0, 1 and 2, and true at 3, when three have run.
      return RunCpuObserved(target, false, [&](const Machine&) { return seen++ == stopAt; });
    }
    case CallKind::Step:
      if (record.Instructions > 0) return RunCpu(target, true);
      break;
    // Nothing is run: AppendChange left the result in the keyframe before the next call.
    case CallKind::Change: RestoreKeyframe(target, KeyframeAtOrBefore(call + 1)); break;
  }
  return {FrameStop::Stepped, target.PC, false};
}

// Only a frame call can be stopped inside. For the other kinds, 0 is the start and anything above
// it the whole call.
void Timeline::RunCallUpTo(Machine& target, uint64_t call, int32_t stopAt) {
  if (!IsFrameCall(call)) {
    if (stopAt > 0) ReplayWhole(target, call);
    return;
  }
  int32_t seen = 0;
  RunCpuObserved(target, false, [&](const Machine&) { return seen++ == stopAt; });
}

// Starts from the latest state known at or before the call. With a keyframe before call 40 and
// cached starts at 44 and 52, call 50 is reached from 44 by replaying six calls.
void Timeline::RestoreCallStart(Machine& target, uint64_t call) {
  const size_t keyframe = KeyframeAtOrBefore(call);
  CachedStart* cached = nullptr;
  for (CachedStart& start : cache_) {
    if (start.Call <= call && start.Call >= keyframes_[keyframe].Call && (!cached || start.Call > cached->Call)) cached = &start;
  }
  uint64_t from;
  if (cached) {
    files::RestoreState(target, cached->State);
    cached->Used = ++cacheClock_;
    from = cached->Call;
  } else {
    RestoreKeyframe(target, keyframe);
    from = keyframes_[keyframe].Call;
  }
  for (uint64_t c = from; c < call; ++c) {
    SetInputs(target, calls_.Inputs(c));
    ReplayWhole(target, c);
  }
  // The call may be the end, one past the last, for which no inputs are recorded.
  if (call < calls_.size()) SetInputs(target, calls_.Inputs(call));
  // A start that needed no replay is a keyframe or cached already, and would only push another
  // out.
  if (from != call) Cache(call, target);
}

void Timeline::Rebuild(Machine& target, TimelinePoint point) {
  RestoreCallStart(target, point.Call);
  RunCallUpTo(target, point.Call, point.Instruction);
}

// Each call has at most one slot. Once CachedStarts are filled, the start whose last use lies
// furthest back is written over.
void Timeline::Cache(uint64_t call, const Machine& state) {
  CachedStart* slot = nullptr;
  for (CachedStart& start : cache_) {
    if (start.Call == call) slot = &start;
  }
  if (!slot && cache_.size() < limits_.CachedStarts) slot = &cache_.emplace_back();
  if (!slot) {
    slot = &*std::min_element(cache_.begin(), cache_.end(),
                              [](const CachedStart& a, const CachedStart& b) { return a.Used < b.Used; });
  }
  slot->Call = call;
  slot->Used = ++cacheClock_;
  files::CopyState(state, slot->State);
}

// Runs one stretch from the first unknown count to the last, leaving out known ones at either end.
// With counts 5, -1, 7, -1, 3 it replays calls 1 to 3, call 2 only to reach the state that call 3
// starts from. The work is done on the scratch machine, so m stays where it stands.
void Timeline::LearnCounts(Machine& m, uint64_t from, uint64_t to) {
  to = std::min<uint64_t>(to, calls_.size());
  while (from < to && calls_.Instructions(from) >= 0) ++from;
  if (from >= to) return;
  // The trimming ends at the latest at from, whose count is known to be negative here.
  uint64_t last = to;
  while (calls_.Instructions(last - 1) >= 0) --last;
  Machine& scratch = Scratch();
  CartridgeLoan loan(m, scratch);
  RestoreCallStart(scratch, from);
  for (uint64_t call = from; call < last; ++call) {
    if (calls_.Instructions(call) < 0) {
      int32_t count = 0;
      // This observer returns nothing and so never stops the frame; it is called once for each
      // instruction.
      RunCpuObserved(scratch, false, [&](const Machine&) { ++count; });
      calls_.SetInstructions(call, count);
    } else {
      ReplayWhole(scratch, call);
    }
    if (call + 1 < calls_.size()) SetInputs(scratch, calls_.Inputs(call + 1));
  }
}

int32_t Timeline::CountKnownOrLearned(Machine& m, uint64_t call) {
  if (calls_.Instructions(call) < 0) LearnCounts(m, call, call + 1);
  return calls_.Instructions(call);
}

int32_t Timeline::InstructionsOf(Machine& m, uint64_t call) {
  return call < calls_.size() ? CountKnownOrLearned(m, call) : 0;
}

// --- Points and moves --------------------------------------------------------------------------

TimelinePoint Timeline::Oldest() const {
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (calls_.Kind(i) == CallKind::Frame || calls_.Instructions(i) > 0) return {i, 0};
  }
  return End();
}

// The first point of a whole frame is answered without its count, as learning that would mean
// replaying the frame.
bool Timeline::IsPosition(Machine& m, TimelinePoint point) {
  if (point == End()) return true;
  if (point.Call >= calls_.size() || point.Instruction < 0) return false;
  if (point.Instruction == 0 && calls_.Kind(point.Call) == CallKind::Frame) return true;  // at least one
  return point.Instruction < CountKnownOrLearned(m, point.Call);
}

// All checks come before the first change, so a false leaves both the machine and the position
// alone.
bool Timeline::GoTo(Machine& m, TimelinePoint point) {
  if (!started_ || !BelongsTo(m) || !IsPosition(m, point)) return false;
  if (point == Position()) return true;
  // Saved only when leaving the end: from a point in the past, m is not the end state, and copying
  // it would lose the way back.
  if (atEnd_) files::CopyState(m, present_);
  if (point == End()) {
    files::RestoreState(m, present_);
    atEnd_ = true;
    return true;
  }
  Rebuild(m, point);
  position_ = point;
  atEnd_ = false;
  Placed(m);
  return true;
}

// Before the first instruction of a call comes the last one of the nearest earlier call that has
// any: from {4, 0}, with call 3 empty and call 2 of 10 instructions, it goes to {2, 9}.
bool Timeline::StepBack(Machine& m) {
  if (!started_) return false;
  const TimelinePoint point = Position();
  if (point.Instruction > 0) return GoTo(m, {point.Call, point.Instruction - 1});
  for (uint64_t call = point.Call; call-- > 0;) {
    const int32_t count = CountKnownOrLearned(m, call);
    if (count > 0) return GoTo(m, {call, count - 1});
  }
  return false;
}

bool Timeline::StepForward(Machine& m) {
  if (atEnd_ || !BelongsTo(m)) return false;
  // One instruction on from where the timeline left the machine is cheap; anything else rebuilds.
  if (StillPlaced(m) && InputsOf(m) == placedInputs_) {
    // This runs on from m itself, so it is right only while m is still as the timeline left it. An
    // altered machine would leave the recorded path.
    AdvanceOnePoint(m);
    if (!atEnd_) Placed(m);
    return true;
  }
  return GoTo(m, NextPoint(m, position_));
}

// Inside a frame it goes to that frame's start, and from there to the start of the frame before,
// passing over steps, changes and empty partial frames.
bool Timeline::FrameBack(Machine& m) {
  if (!started_) return false;
  const TimelinePoint point = Position();
  if (point.Instruction > 0 && IsFrameCall(point.Call)) return GoTo(m, {point.Call, 0});
  for (uint64_t call = point.Call; call-- > 0;) {
    const TimelineCall record = calls_[call];
    if (record.What == CallKind::Frame || (record.What == CallKind::PartialFrame && record.Instructions > 0)) {
      return GoTo(m, {call, 0});
    }
  }
  return false;
}

// With no later frame to go to, it moves to the end.
bool Timeline::FrameForward(Machine& m) {
  if (atEnd_) return false;
  for (uint64_t call = position_.Call + 1; call < calls_.size(); ++call) {
    const TimelineCall record = calls_[call];
    if (record.What == CallKind::Frame || (record.What == CallKind::PartialFrame && record.Instructions > 0)) {
      return GoTo(m, {call, 0});
    }
  }
  return GoTo(m, End());
}

// Goes back over whole calls until one holds the target. From {5, 2}, 10 back with call 4 of 3
// instructions and call 3 of 20 leaves 8, then 5, and ends at {3, 15}. When less than that is
// recorded it returns false and the machine does not move.
bool Timeline::MoveBack(Machine& m, uint64_t instructions) {
  if (!started_) return false;
  const TimelinePoint point = Position();
  if (static_cast<uint64_t>(point.Instruction) >= instructions) {
    return GoTo(m, {point.Call, point.Instruction - static_cast<int32_t>(instructions)});
  }
  uint64_t left = instructions - static_cast<uint64_t>(point.Instruction);
  for (uint64_t call = point.Call; call-- > 0;) {
    // The counts of a whole stretch between keyframes are learned in one run.
    if (calls_.Instructions(call) < 0) LearnCounts(m, keyframes_[KeyframeAtOrBefore(call)].Call, call + 1);
    const auto count = static_cast<uint64_t>(calls_.Instructions(call));
    if (count >= left) return GoTo(m, {call, static_cast<int32_t>(count - left)});
    left -= count;
  }
  return false;
}

// The point's number among all recorded instructions; PointAt goes the other way.
uint64_t Timeline::InstructionsBefore(Machine& m, TimelinePoint point) {
  const uint64_t calls = std::min<uint64_t>(point.Call, calls_.size());
  LearnCounts(m, 0, calls);
  uint64_t count = 0;
  for (uint64_t call = 0; call < calls; ++call) count += static_cast<uint64_t>(calls_.Instructions(call));
  return count + static_cast<uint64_t>(point.Instruction);
}

// With calls of 100, 0 and 50 instructions, index 100 gives {2, 0}, as an empty call can hold no
// index, and 150 gives the end.
TimelinePoint Timeline::PointAt(Machine& m, uint64_t index) {
  LearnCounts(m, 0, calls_.size());
  for (uint64_t call = 0; call < calls_.size(); ++call) {
    const auto count = static_cast<uint64_t>(calls_.Instructions(call));
    if (index < count) return {call, static_cast<int32_t>(index)};
    index -= count;
  }
  return End();
}

// Vectors are mostly counted by capacity, as their storage is held whether or not it is filled.
size_t Timeline::MemoryBytes() const {
  size_t bytes = sizeof *this + calls_.MemoryBytes() + keyframes_.capacity() * sizeof(Keyframe);
  for (const Keyframe& keyframe : keyframes_) {
    bytes += keyframe.Packed.capacity() + (keyframe.Whole ? sizeof(RamImage) : 0);
  }
  bytes += (spareImages_.size() + (lastPacked_ ? 1 : 0) + (unpacked_ ? 1 : 0)) * sizeof(RamImage);
  bytes += cache_.capacity() * sizeof(CachedStart) + packing_.capacity();
  if (scratch_) bytes += sizeof(Machine) + scratch_->RomBanks.capacity() * sizeof(MachineByte);
  return bytes;
}

// --- Replays -------------------------------------------------------------------------------------

uint64_t Timeline::ReplayFirstCall() const {
  // A replay can repeat calls but not a change, so it begins after the last one: with a frame, a
  // change and two frames it starts at call 2. When a change is the last call, this is the end and
  // no calls are left to replay.
  for (uint64_t call = calls_.size(); call-- > 0;) {
    if (calls_.Kind(call) == CallKind::Change) return call + 1;
  }
  return 0;
}

// The keyframe found stands exactly before the first call of the replay, being either the one
// AppendChange took or the one from Start, so nothing has to be run. An empty timeline gives a
// default state.
files::MachineState Timeline::ReplayStart() const {
  files::MachineState start;
  if (keyframes_.empty()) return start;
  const size_t index = KeyframeAtOrBefore(ReplayFirstCall());
  const Keyframe& keyframe = keyframes_[index];
  start.Fields = keyframe.Fields;
  if (keyframe.Whole) {
    start.Ram = *keyframe.Whole;
  } else {
    UnpackChain(index, start.Ram);
  }
  return start;
}

// The move brings the other timeline's revision along, so this one's is saved first and counted on
// from. Revisions handed out before then lie below startRevision_, and none of their call starts
// count as kept. The drops moved in carry the other timeline's numbers and are cleared.
void Timeline::Adopt(Timeline&& built) {
  const uint64_t revision = revision_;
  *this = std::move(built);
  revision_ = startRevision_ = revision + 1;
  drops_.clear();
}

}  // namespace tandra::debug
