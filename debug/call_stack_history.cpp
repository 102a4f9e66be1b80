/*
 * Answers which calls the program is in at the timeline's current point by playing recorded calls
 * through a CallStackTracker. At first has Forget drop whatever a new timeline revision made
 * stale, then reuses the last answer if the point is the same. Otherwise it seeds the tracker from
 * the closest usable known chain, plays up to the point and notes chains on the way. The known
 * chains stay sorted with one entry per call, which the binary searches need.
 */
#include "debug/call_stack_history.h"

#include <algorithm>

namespace tandra::debug {

namespace {

// A cartridge just started stands at 0x0100 with the stack empty: in no call.
bool AtCartridgeStart(const Machine& m) { return m.PC == 0x0100 && m.SP == 0xFFFE; }

}  // namespace

void CallStackHistory::Clear() {
  known_.clear();
  // Makes the next Forget take on the timeline's revision even if its number equals the old one.
  anyRevision_ = false;
  chainAt_.reset();
}

// Known chains of calls the timeline recorded again start from other states now.
void CallStackHistory::Forget(const Timeline& timeline) {
  if (anyRevision_ && timeline.Revision() == revision_) return;
  if (anyRevision_) {
    // With 120 returned here, a chain known at call 60 stays, while those at 120 and 180 go.
    const uint64_t kept = timeline.CallStartsKeptSince(revision_);
    std::erase_if(known_, [kept](const Known& known) { return known.Call >= kept; });
  } else {
    known_.clear();
  }
  revision_ = timeline.Revision();
  anyRevision_ = true;
  chainAt_.reset();
}

const CallStackHistory::Known* CallStackHistory::LatestAtOrBefore(uint64_t call) const {
  // Finds the first entry past the call and steps back one, so an entry at the call itself counts.
  const auto after = std::upper_bound(known_.begin(), known_.end(), call,
                                      [](uint64_t c, const Known& known) { return c < known.Call; });
  return after == known_.begin() ? nullptr : &*(after - 1);
}

void CallStackHistory::Note(uint64_t call, const CallStack& stack, std::optional<uint64_t> since) {
  auto at = std::lower_bound(known_.begin(), known_.end(), call,
                             [](const Known& known, uint64_t c) { return known.Call < c; });
  if (at == known_.end() || at->Call != call) at = known_.insert(at, Known{call, {}, 0, {}});
  at->Frames.assign(stack.Frames.begin(), stack.Frames.begin() + stack.Depth);
  at->Lost = stack.Lost;
  at->RecordedSince = since;
  // The one before goes when its neighbours are close enough without it.
  const auto index = static_cast<size_t>(at - known_.begin());
  // With chains at 60 and 100, noting 120 removes 100, since 120 - 60 is within KeptEvery.
  if (index >= 2 && known_[index].Call - known_[index - 2].Call <= KeptEvery) {
    known_.erase(known_.begin() + static_cast<std::ptrdiff_t>(index - 1));
  }
}

const CallChain& CallStackHistory::At(Timeline& timeline, Machine& m) {
  Forget(timeline);
  const TimelinePoint point = timeline.Position();
  if (chainAt_ && *chainAt_ == point) return chain_;

  const Known* known = LatestAtOrBefore(point.Call);
  if (known && point.Call - known->Call > MostCallsPlayed) known = nullptr;
  // Without a usable known chain, point 500 is played from call 0, but point 700 only from its own
  // start.
  const uint64_t start = known ? known->Call : point.Call <= MostCallsPlayed ? 0 : point.Call;
  // Copied: noting may move the known chains.
  Known seed = known ? *known : Known{};

  CallStackTracker tracker;
  std::optional<uint64_t> since;
  bool first = true;
  bool changeNext = false;
  int32_t pcBeforeChange = 0, spBeforeChange = 0;
  uint64_t lastNoted = start;
  const bool played = timeline.ShowPoints(m, start, [&](const SearchView& view) {
    const Machine& state = view.State;
    CallStack& stack = tracker.Stack;
    if (first) {
      first = false;
      if (known) {
        std::copy(seed.Frames.begin(), seed.Frames.end(), stack.Frames.begin());
        stack.Depth = static_cast<int32_t>(seed.Frames.size());
        stack.Lost = seed.Lost;
        since = seed.RecordedSince;
      } else {
        if (start != 0 || !AtCartridgeStart(state)) {
          RecoverFromMemory(stack, state);
          since = view.At.Call;
        }
        Note(view.At.Call, stack, since);
      }
      tracker.Forget();
    } else if (changeNext) {
      // A change from outside that moved the program or its stack: the stack's bytes are all
      // there is to go by.
      changeNext = false;
      if (AtCartridgeStart(state)) {
        // A reset: in no call, as at the start.
        stack.Clear();
        since.reset();
      } else if ((state.PC & 0xFFFF) != pcBeforeChange || (state.SP & 0xFFFF) != spBeforeChange) {
        RecoverFromMemory(stack, state);
        since = view.At.Call;
      }
      // Needed even when PC and SP are unchanged: the effect decoded before the change must not be
      // applied to the state after it.
      tracker.Forget();
    }
    // Applies the previous instruction's effect, so from here the stack describes this state;
    // noting it any earlier would store a chain one instruction behind.
    tracker.See(state);
    if (view.OutsideChange) {
      changeNext = true;
      pcBeforeChange = state.PC & 0xFFFF;
      spBeforeChange = state.SP & 0xFFFF;
    }
    // Only call starts are noted, because a play can begin only there.
    if (view.At.Instruction == 0 && view.At.Call != start &&
        (view.At.Call - lastNoted >= KeptEvery || view.At.Call == point.Call)) {
      Note(view.At.Call, stack, since);
      lastNoted = view.At.Call;
    }
  });

  chain_ = {};
  // If first is still set, no state was shown and the tracker holds nothing to report.
  if (played && !first) {
    chain_.Stack = tracker.Stack;
    chain_.RecordedSince = since;
  } else {
    RecoverFromMemory(chain_.Stack, m);
    chain_.Recorded = false;
  }
  chainAt_ = point;
  return chain_;
}

}  // namespace tandra::debug
