#include <algorithm>
#include <optional>
#include <vector>

#include "debug/debugger.h"

namespace tandra::debug {

namespace {

// What fired at a point of a backward search, as a forward run would report it.
struct Fired {
  StopReason Reason = StopReason::FrameEnded;
  uint32_t StopId = 0;
  int32_t WatchAddress = 0, WatchBefore = 0, WatchAfter = 0;
  AccessKind Access = AccessKind::Read;
  bool ByDma = false;
};

// The one place reverse continue reads the StopSet: whether a stop that is on fires at a point,
// its condition holding there (hit counts belong to runs forward and are not looked at). A change
// watch fires where a byte of its range differs from the point shown just before; a breakpoint at
// its PC; a read, write or access watch where the instruction at the point would touch its range.
// Change first, then breakpoints, then accesses, as a run reports them.
class StopsGoingBack {
 public:
  explicit StopsGoingBack(const StopSet& stops) : stops_(stops) {
    for (const Stop& stop : stops.List) {
      if (stop.Settings.Kind == StopKind::ChangeWatch && stop.Settings.Enabled) {
        seen_.emplace_back(static_cast<size_t>(stop.Last - stop.First + 1));
      }
    }
  }

  std::optional<Fired> At(const SearchView& view) {
    const Machine& m = view.State;
    std::optional<Fired> fired;
    size_t watch = 0;
    for (const Stop& stop : stops_.List) {
      if (stop.Settings.Kind != StopKind::ChangeWatch || !stop.Settings.Enabled) continue;
      std::vector<uint8_t>& seen = seen_[watch++];
      for (int32_t a = stop.First; a <= stop.Last; ++a) {
        const uint8_t now = ReadMem(m, a);
        uint8_t& before = seen[static_cast<size_t>(a - stop.First)];
        if (!fired && seenValid_ && view.Follows && now != before && Holds(stop.When, m)) {
          fired = Fired{StopReason::Watch, stop.Id, a, before, now};
        }
        before = now;
      }
    }
    seenValid_ = true;
    if (fired) return fired;
    if (stops_.Marked[m.PC & 0xFFFF]) {
      for (const Stop& stop : stops_.List) {
        if (stop.Settings.Kind == StopKind::Breakpoint && stop.Settings.Enabled && stop.First == m.PC && Holds(stop.When, m)) {
          return Fired{StopReason::ListedBreakpoint, stop.Id};
        }
      }
    }
    if (stops_.AccessWatches > 0) {
      const MemoryAccesses accesses = PredictAccesses(m);
      for (size_t index : stops_.Accesses) {
        const Stop& stop = stops_.List[index];
        for (const MemoryAccess& access : accesses) {
          const bool sees = stop.Settings.Kind == StopKind::AccessWatch ||
                            (access.Kind == AccessKind::Read ? stop.Settings.Kind == StopKind::ReadWatch
                                                             : stop.Settings.Kind == StopKind::WriteWatch);
          if (!sees || !Touches(access, stop.First, stop.Last) || !Holds(stop.When, m)) continue;
          Fired f{StopReason::AccessWatch, stop.Id, std::max(access.Address, stop.First)};
          f.Access = access.Kind;
          f.ByDma = access.Length > 1;
          return f;
        }
      }
    }
    return std::nullopt;
  }

 private:
  const StopSet& stops_;
  std::vector<std::vector<uint8_t>> seen_;  // each change watch's range at the point shown last
  bool seenValid_ = false;
};

}  // namespace

// The search's own copy of the stops, since the list may change between slices, and what the
// predicate keeps from point to point.
struct ReverseContinueSearch::State {
  State(const StopSet& set, TimelinePoint start) : stops(set), going(stops), from(start) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Shown every point in time order: whether a stop fires there, the latest before the start kept.
  bool operator()(const SearchView& view) {
    std::optional<Fired> here = going.At(view);
    if (!here && view.State.PC == view.State.BreakAddress) here = Fired{StopReason::Breakpoint};
    if (!here) return false;
    if (view.At < from) fired = here;
    return true;
  }

  StopSet stops;
  StopsGoingBack going;
  TimelinePoint from;
  std::optional<Fired> fired;  // at the latest point before the start that the search was shown
  BackSearch search;
  SearchProgress last = SearchProgress::NotYet;  // once done, what every later Continue gives
  bool recorded = true;
};

ReverseContinueSearch::ReverseContinueSearch(Debugger& debugger, const Machine& m) {
  Cancel(debugger);
  state_ = std::make_unique<State>(debugger.Stops, debugger.Recorded.Position());
  state_->recorded = debugger.Recording && debugger.Recorded.Started();
  result_ = {StopReason::NoEarlierHit, m.PC};
}

ReverseContinueSearch::~ReverseContinueSearch() = default;
ReverseContinueSearch::ReverseContinueSearch(ReverseContinueSearch&&) noexcept = default;
ReverseContinueSearch& ReverseContinueSearch::operator=(ReverseContinueSearch&&) noexcept = default;

const BackSearch& ReverseContinueSearch::Progress() const { return state_->search; }

void ReverseContinueSearch::End(Debugger& debugger) {
  debugger.Recorded.EndSearch(state_->search);
  if (state_->last == SearchProgress::NotYet) state_->last = SearchProgress::Abandoned;
}

SearchProgress ReverseContinueSearch::Continue(Debugger& debugger, Machine& m,
                                               std::chrono::steady_clock::duration budget) {
  Timeline& timeline = debugger.Recorded;
  if (state_->last != SearchProgress::NotYet) return state_->last;
  if (!state_->recorded) {
    result_ = {StopReason::NoEarlierHit, m.PC};
    return state_->last = SearchProgress::NotFound;
  }
  const SearchProgress progress = timeline.SearchBackFor(m, state_->search, *state_, budget);
  state_->last = progress;
  // With nothing found the machine stays where the search began: a search that missed must not
  // cost the user the place.
  if (progress == SearchProgress::NotFound) result_ = {StopReason::NoEarlierHit, m.PC};
  if (progress != SearchProgress::Found) return progress;
  const Fired& fired = *state_->fired;
  DebugResult result{fired.Reason, m.PC};
  result.StopId = fired.StopId;
  // The hits are counted by running forward, not kept for each point: the stop names none.
  result.WatchAddress = fired.WatchAddress;
  result.WatchBefore = fired.WatchBefore;
  result.WatchAfter = fired.WatchAfter;
  result.Access = fired.Access;
  result.ByDma = fired.ByDma;
  result_ = result;
  return progress;
}

DebugResult ReverseContinue(Debugger& debugger, Machine& m) {
  ReverseContinueSearch search(debugger, m);
  (void)search.Continue(debugger, m, std::chrono::steady_clock::duration::max());
  return search.Result();
}

}  // namespace tandra::debug
