#pragma once
// Searching the timeline backward: Timeline::SearchBack. Reached through timeline.h.
//
// The search goes back keyframe stretch by keyframe stretch, newest first. In each it runs the
// recorded calls again from the keyframe, on a machine of the timeline's own with the cartridge
// lent, and shows the predicate the state before every instruction, in time order, up to and
// including the first point of the stretch after it (or the current point): every point is so
// shown once with the point before it just shown. The most recent point the predicate picks
// that lies before the current point is the answer; the machine is then moved there as a step
// back moves it.
//
// A predicate takes a SearchView and answers with a bool (true: this point) or a SearchAnswer.
//  - "A breakpoint fires here": PC is the address at this point: ThisPoint.
//  - "The watched byte changed": the byte differs from its value at the point before (Follows):
//    ThisPoint, where a run forward would stop; PreviousPoint, for the instruction that ran
//    between them (or the line-end work, which LineWorkBefore tells).
//  - "This instruction writes address X": decoded from the state before the instruction,
//    ThisPoint; or seen as the byte changing, PreviousPoint as above.

#include <optional>
#include <type_traits>

#include "debug/timeline.h"

namespace tandra::debug {

enum class SearchAnswer : uint8_t {
  No,
  ThisPoint,      // the instruction about to run at this point
  PreviousPoint,  // the instruction at the point shown just before (only when Follows)
};

struct SearchView {
  const Machine& State;  // before the instruction at At (for an outside change: before the change)
  TimelinePoint At;
  bool Follows;         // the predicate was last shown the point just before this one
  bool LineWorkBefore;  // the frame loop's line work (a line end, a new line's STAT) ran since that point
  bool OutsideChange;   // At is an outside change (a reset, an edit, a loaded state), not an instruction
};

namespace timeline_detail {

template <class Predicate>
SearchAnswer AnswerOf(Predicate& predicate, const SearchView& view) {
  if constexpr (std::is_same_v<std::invoke_result_t<Predicate&, const SearchView&>, bool>) {
    return predicate(view) ? SearchAnswer::ThisPoint : SearchAnswer::No;
  } else {
    return predicate(view);
  }
}

}  // namespace timeline_detail

template <class Predicate>
bool Timeline::SearchBack(Machine& m, Predicate&& predicate) {
  if (!started_ || !BelongsTo(m)) return false;
  const TimelinePoint limit = Position();
  std::optional<TimelinePoint> found;
  {
    CartridgeLoan loan(m, Scratch());
    size_t keyframe = KeyframeAtOrBefore(limit.Call);
    TimelinePoint stopAt = limit;
    while (true) {
      found = ScanStretch(keyframe, stopAt, limit, predicate);
      if (found || keyframe == 0) break;
      stopAt = {keyframes_[keyframe].Call, 0};
      --keyframe;
    }
  }
  return found && GoTo(m, *found);
}

template <class Predicate>
std::optional<TimelinePoint> Timeline::ScanStretch(size_t keyframe, TimelinePoint stopAt, TimelinePoint limit,
                                                   Predicate& predicate) {
  Machine& s = *scratch_;
  RestoreKeyframe(s, keyframe);
  std::optional<TimelinePoint> found, last;
  bool follows = false, lineWork = false, done = false;
  const auto show = [&](TimelinePoint at, bool outside) {
    const SearchAnswer answer = timeline_detail::AnswerOf(predicate, SearchView{s, at, follows, lineWork, outside});
    if (answer == SearchAnswer::ThisPoint && at < limit) found = at;
    if (answer == SearchAnswer::PreviousPoint && follows && last) found = last;
    last = at;
    follows = true;
    lineWork = false;
    done = at >= stopAt;
  };
  for (uint64_t index = keyframes_[keyframe].Call; !done; ++index) {
    if (index >= calls_.size()) {
      show(End(), false);
      break;
    }
    const TimelineCall call = calls_[index];
    SetInputs(s, call.Inputs);
    if (call.What == CallKind::Change || call.What == CallKind::Step) {
      if (call.Instructions == 0) continue;
      show({index, 0}, call.What == CallKind::Change);
      if (!done) ReplayWhole(s, index);
      continue;
    }
    int32_t at = 0;
    const int32_t recordedStop = call.What == CallKind::PartialFrame ? call.Instructions : -1;
    lineWork = true;  // a frame call begins a line
    const FrameResult ran = RunCpuObserved(s, false, [&](const Machine&) {
      if (at == recordedStop) return true;
      if (at > 0 && at % InstructionsPerLine == 0) lineWork = true;
      show({index, at}, false);
      if (done) return true;
      ++at;
      return false;
    });
    if (done) break;
    if (call.What == CallKind::Frame) calls_.SetInstructions(index, at);
    lineWork = ran.Stop == FrameStop::FrameEnded;
  }
  return found;
}

}  // namespace tandra::debug
