#pragma once
// The templates of Timeline that run the machine: recording a call at the end, and playing the
// recording on from an earlier point. Reached through timeline.h.

#include <algorithm>
#include <type_traits>

#include "debug/timeline.h"

namespace tandra::debug {

namespace timeline_detail {

template <class Observer>
constexpr bool Observes = !std::is_same_v<std::remove_cvref_t<Observer>, NoObserver>;

// Shows the observer a state; true when it ends the call there.
template <class Observer>
bool Ask(Observer& observe, const Machine& state) {
  if constexpr (ObserverMayStop<Observer>) {
    return observe(state);
  } else {
    observe(state);
    return false;
  }
}

// RunCpuObserved, counting the instructions the observer let run.
template <class Observer>
FrameResult RunCounted(Machine& m, bool singleStep, Observer& observe, int32_t& count) {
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
}

}  // namespace timeline_detail

// Before and after every call recorded at the end: the common way for a frame call costs a few
// comparisons and a byte.
inline void Timeline::NoticeChangesAtEnd(Machine& m) {
  // Every field but the inputs (the joypad and BreakAddress), group by group.
  const bool fieldsChanged = !(static_cast<const tandra::Registers&>(m) == endFields_) || m.Opcode != endFields_.Opcode ||
                             !(static_cast<const tandra::BankFields&>(m) == endFields_);
  if (fieldsChanged || endStateValid_) NoticeChangesAtEnd(m, fieldsChanged);
}

inline void Timeline::BeginRecordedCall(const Machine& m, bool singleStep) {
  if (singleStep) {
    if (stepsSinceKeyframe_ >= limits_.StepsPerKeyframe) TakeKeyframe(m, false, true);
    return;
  }
  if (framesUntilKeyframe_ > 0) --framesUntilKeyframe_;
  if (framesUntilKeyframe_ == 0 && work_ - keyframes_.back().Work >= limits_.KeyframeWork) TakeKeyframe(m, false, false);
}

inline void Timeline::EndRecordedCall(const Machine& m, CallKind what, int32_t instructions, int32_t ran) {
  if (what == CallKind::Step) {
    EndRecordedStep(m, instructions);
    return;
  }
  calls_.push_back({what, instructions, InputsOf(m)});
  endFields_ = m;
  ++frames_;
  work_ += static_cast<uint64_t>(ran) + static_cast<uint64_t>(limits_.FrameCallWork);
  endStateValid_ = false;
  if (firstWhole_ < keyframes_.size() && frames_ - keyframes_[firstWhole_].Frame >= limits_.RecentFrames) AgeKeyframes();
}

template <class Observer>
FrameResult Timeline::Run(Machine& m, bool singleStep, Observer&& observe) {
  dropped_ = 0;
  if (!started_ || !BelongsTo(m)) Start(m);
  if (!atEnd_) {
    if (StillPlaced(m)) return Playback(m, singleStep, observe);
    // Changed from outside where it stood: the change is a point of its own, the future goes.
    RecordChange(m);
  }
  NoticeChangesAtEnd(m);
  return Record(m, singleStep, observe);
}

template <class Observer>
FrameResult Timeline::Record(Machine& m, bool singleStep, Observer& observe) {
  BeginRecordedCall(m, singleStep);
  if constexpr (!timeline_detail::Observes<Observer>) {
    // The plain frame loop, at its full speed; a frame call's count is learned when needed.
    const FrameResult result = RunCpu(m, singleStep);
    const int32_t ran = singleStep ? 1 : std::max(0, LinesPerFrame * InstructionsPerLine - result.Waited);
    EndRecordedCall(m, singleStep ? CallKind::Step : CallKind::Frame, singleStep ? 1 : -1, ran);
    return result;
  } else {
    int32_t count = 0;
    const FrameResult result = timeline_detail::RunCounted(m, singleStep, observe, count);
    const CallKind what = singleStep                             ? CallKind::Step
                          : result.Stop == FrameStop::Debugger ? CallKind::PartialFrame
                                                               : CallKind::Frame;
    EndRecordedCall(m, what, count, count);
    return result;
  }
}

template <class Observer>
FrameResult Timeline::DivergeAndRecord(Machine& m, bool singleStep, Observer& observe, const CallInputs& user) {
  Placed(m);
  DropAfterPosition(m);
  SetInputs(m, user);
  return Record(m, singleStep, observe);
}

// From an earlier point: the machine stands where the timeline put it, with the recorded inputs
// of that point unless the user set others, which take effect at the next call start.
template <class Observer>
FrameResult Timeline::Playback(Machine& m, bool singleStep, Observer& observe) {
  constexpr bool observes = timeline_detail::Observes<Observer>;
  const CallInputs user = InputsOf(m);
  bool userInputs = user != placedInputs_;
  SetInputs(m, placedInputs_);

  if (singleStep) {
    if (position_.Instruction == 0 && userInputs) {
      if (user != calls_.Inputs(position_.Call)) return DivergeAndRecord(m, true, observe, user);
      userInputs = false;
    }
    if (timeline_detail::Ask(observe, m)) {
      if (userInputs) SetInputs(m, user);
      return {FrameStop::Debugger, m.PC, false};
    }
    AdvanceOnePoint(m);
    if (atEnd_) {
      ArriveAtEnd(m, userInputs, user);
    } else {
      Placed(m);
      if (userInputs) SetInputs(m, user);
    }
    return {FrameStop::Stepped, m.PC, false};
  }

  // A frame: the recorded calls on, until one that was a whole frame call has ended.
  FrameResult result{FrameStop::FrameEnded, m.PC, false};
  bool frameEnded = false;
  while (true) {
    if (atEnd_) {
      ArriveAtEnd(m, userInputs, user);
      return frameEnded ? result : Record(m, false, observe);
    }
    if (frameEnded) break;
    const uint64_t index = position_.Call;
    const int32_t from = position_.Instruction;
    const TimelineCall call = calls_[index];
    if (from == 0 && userInputs) {
      if (user != call.Inputs) return DivergeAndRecord(m, false, observe, user);
      userInputs = false;
    }
    if (call.What == CallKind::Change || call.What == CallKind::Step) {
      if (timeline_detail::Ask(observe, m)) {
        Placed(m);
        if (userInputs) SetInputs(m, user);
        return {FrameStop::Debugger, m.PC, LcdIsOn(m)};
      }
      ReplayWhole(m, index);
      EnterCall(m, index + 1);
      continue;
    }
    if (from > 0) RestoreCallStart(m, index);
    if constexpr (!observes) {
      const FrameResult whole = ReplayWhole(m, index);
      if (call.What == CallKind::Frame) {
        result = whole;
        frameEnded = true;
      }
    } else {
      // Played on the observed loop from the call's start; the observer sees from the point on.
      int32_t at = 0;
      bool stopped = false;
      const int32_t recordedStop = call.What == CallKind::PartialFrame ? call.Instructions : -1;
      const FrameResult played = RunCpuObserved(m, false, [&](const Machine& state) {
        if (at == recordedStop) return true;
        if (at >= from && timeline_detail::Ask(observe, state)) {
          stopped = true;
          return true;
        }
        ++at;
        return false;
      });
      if (stopped) {
        position_ = {index, at};
        Placed(m);
        if (userInputs) SetInputs(m, user);
        return played;
      }
      if (call.What == CallKind::Frame) {
        calls_.SetInstructions(index, at);
        result = played;
        frameEnded = true;
      }
    }
    EnterCall(m, index + 1);
  }
  Placed(m);
  if (userInputs) SetInputs(m, user);
  return result;
}

}  // namespace tandra::debug
