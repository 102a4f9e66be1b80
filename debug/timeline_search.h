#pragma once
// Searching the timeline backward: Timeline::SearchBack and SearchBackFor. Reached through timeline.h.
//
// The search goes back keyframe stretch by keyframe stretch, newest first. In each it runs the
// recorded calls again from the keyframe, on a machine of the timeline's own with the cartridge
// lent, and shows the predicate the state before every instruction, in time order, up to and
// including the first point of the stretch after it (or the current point): every point is so
// shown once with the point before it just shown. The most recent point the predicate picks
// that lies before the current point is the answer; the machine is then moved there as a step
// back moves it. SearchBackFor does the same in slices, so that a window stays responsive: it
// stops after a stretch, or after a block of a long stretch, once its time is up, and goes on
// from there at the next call.
//
// A predicate takes a SearchView and answers with a bool (true: this point) or a SearchAnswer.
//  - "A breakpoint fires here": PC is the address at this point: ThisPoint.
//  - "The watched byte changed": the byte differs from its value at the point before (Follows):
//    ThisPoint, where a run forward would stop; PreviousPoint, for the instruction that ran
//    between them (or the line-end work, which LineWorkBefore tells).
//  - "This instruction writes address X": decoded from the state before the instruction,
//    ThisPoint; or seen as the byte changing, PreviousPoint as above.

#include <algorithm>
#include <chrono>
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
  BackSearch search;
  return SearchBackFor(m, search, predicate, std::chrono::steady_clock::duration::max()) == SearchProgress::Found;
}

template <class Predicate>
SearchProgress Timeline::SearchBackFor(Machine& m, BackSearch& search, Predicate& predicate,
                                       std::chrono::steady_clock::duration budget) {
  if (search.Done) return SearchProgress::NotFound;
  if (!search.Begun) {
    if (!started_ || !BelongsTo(m)) {
      search.Done = true;
      return SearchProgress::NotFound;
    }
    search.Begun = true;
    search.Limit = Position();
    search.StopAt = search.Limit;
    search.Keyframe = KeyframeAtOrBefore(search.Limit.Call);
    search.KeyframeCall = keyframes_[search.Keyframe].Call;
    search.Revision = revision_;
  } else if (!started_ || !BelongsTo(m) || revision_ != search.Revision || Position() != search.Limit ||
             search.Keyframe >= keyframes_.size() || keyframes_[search.Keyframe].Call != search.KeyframeCall) {
    // The recording moved on or was changed since the last slice: what is left to search is no
    // longer the same, so the search ends where it is, the machine untouched.
    EndSearch(search);
    return SearchProgress::Abandoned;
  }
  const auto begun = std::chrono::steady_clock::now();
  std::optional<TimelinePoint> found;
  {
    CartridgeLoan loan(m, Scratch());
    while (true) {
      // A long stretch's blocks are searched one a turn; another search may have used the
      // blocks since, which are then taken again, the same.
      if (search.Blocks == 0 || search.BlocksOwner != searchBlocksOwner_) {
        const size_t blocks = PrepareStretch(search.Keyframe, search.StopAt);
        if (search.Blocks == 0) search.NextBlock = blocks;
        search.Blocks = blocks;
        search.BlocksOwner = searchBlocksOwner_;
      }
      bool stretchDone = true;
      if (search.Blocks == 1) {
        found = ScanFrom(keyframes_[search.Keyframe].Call, search.StopAt, search.Limit, predicate);
      } else {
        found = SearchBlock(--search.NextBlock, search.Blocks, search.StopAt, search.Limit, predicate);
        stretchDone = search.NextBlock == 0;
      }
      if (found || (stretchDone && search.Keyframe == 0)) {
        search.Done = true;
        break;
      }
      if (stretchDone) {
        search.StopAt = {keyframes_[search.Keyframe].Call, 0};
        --search.Keyframe;
        search.KeyframeCall = keyframes_[search.Keyframe].Call;
        search.Blocks = 0;
      }
      if (std::chrono::steady_clock::now() - begun >= budget) break;
    }
  }
  if (!search.Done) return SearchProgress::NotYet;
  EndSearch(search);
  return found && GoTo(m, *found) ? SearchProgress::Found : SearchProgress::NotFound;
}

template <class Observer>
bool Timeline::ShowPoints(Machine& m, uint64_t from, Observer&& observe) {
  if (!started_ || !BelongsTo(m)) return false;
  const TimelinePoint limit = Position();
  from = std::min(from, limit.Call);
  auto showAll = [&observe](const SearchView& view) {
    observe(view);
    return SearchAnswer::No;
  };
  CartridgeLoan loan(m, Scratch());
  RestoreCallStart(*scratch_, from);
  ScanFrom(from, limit, limit, showAll);
  return true;
}

// A stretch runs on the observed loop, which runs every instruction, where the plain loop skips
// waits: fast frames may have keyframes a few thousand frames apart. Such a stretch is run on the
// plain loop first, keeping the state at every block of SearchBlockFrames frame calls, and the
// blocks are searched newest first, so that a search looks at little more than it has to. Gives
// the number of blocks: 1 for a stretch searched whole, the timeline's machine then at its
// keyframe.
inline size_t Timeline::PrepareStretch(size_t keyframe, TimelinePoint stopAt) {
  constexpr uint64_t SearchBlockFrames = 120;
  constexpr uint64_t MostSearchBlocks = 64;
  Machine& s = *scratch_;
  ++searchBlocksOwner_;
  RestoreKeyframe(s, keyframe);
  const uint64_t first = keyframes_[keyframe].Call;
  const uint64_t end = std::min<uint64_t>(stopAt.Call, calls_.size());
  uint64_t frames = 0;
  for (uint64_t call = first; call < end; ++call) frames += IsFrameCall(call) ? 1 : 0;
  if (frames <= SearchBlockFrames) return 1;

  const uint64_t blockFrames = std::max(SearchBlockFrames, (frames + MostSearchBlocks - 1) / MostSearchBlocks);
  size_t blocks = 0;
  uint64_t framesInBlock = blockFrames;
  for (uint64_t call = first; call < end; ++call) {
    if (framesInBlock >= blockFrames && IsFrameCall(call)) {
      if (blocks == searchBlocks_.size()) searchBlocks_.emplace_back();
      searchBlocks_[blocks].Call = call;
      files::CopyState(s, searchBlocks_[blocks].State);
      ++blocks;
      framesInBlock = 0;
    }
    SetInputs(s, calls_.Inputs(call));
    ReplayWhole(s, call);
    framesInBlock += IsFrameCall(call) ? 1 : 0;
  }
  // The calls before the first block start, a step or a change, belong to the first block.
  searchBlocks_[0].Call = first;
  RestoreKeyframe(s, keyframe);
  files::CopyState(s, searchBlocks_[0].State);
  // A stretch of more frames than a block always makes two blocks at least, so 1 stays "whole".
  return blocks;
}

template <class Predicate>
std::optional<TimelinePoint> Timeline::SearchBlock(size_t block, size_t blocks, TimelinePoint stopAt,
                                                   TimelinePoint limit, Predicate& predicate) {
  files::RestoreState(*scratch_, searchBlocks_[block].State);
  const TimelinePoint blockStop = block + 1 < blocks ? TimelinePoint{searchBlocks_[block + 1].Call, 0} : stopAt;
  return ScanFrom(searchBlocks_[block].Call, blockStop, limit, predicate);
}

// Shows the predicate every point from the start of call first (the state before it in the
// timeline's machine) up to and including the first point at or after stopAt; the latest point
// before limit it picks.
template <class Predicate>
std::optional<TimelinePoint> Timeline::ScanFrom(uint64_t first, TimelinePoint stopAt, TimelinePoint limit,
                                                Predicate& predicate) {
  Machine& s = *scratch_;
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
  for (uint64_t index = first; !done; ++index) {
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
