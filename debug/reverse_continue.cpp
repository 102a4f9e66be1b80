#include <optional>

#include "debug/debugger.h"

namespace tandra::debug {

namespace {

// Whether a stop of the StopSet fires at a point of a backward search: a listed breakpoint at PC,
// or the watched byte changed since the point before (watched holds the byte as the point before
// had it, and takes this point's). The one place reverse continue reads the StopSet.
std::optional<StopReason> StopSetFires(const StopSet& stops, const SearchView& view, std::optional<int32_t>& watched) {
  std::optional<StopReason> reason;
  if (stops.Marked[view.State.PC & 0xFFFF]) reason = StopReason::ListedBreakpoint;
  if (stops.Watch) {
    const int32_t now = ReadMem(view.State, *stops.Watch);
    if (!reason && view.Follows && watched && *watched != now) reason = StopReason::Watch;
    watched = now;
  }
  return reason;
}

}  // namespace

DebugResult ReverseContinue(Debugger& debugger, Machine& m) {
  Cancel(debugger);
  Timeline& timeline = debugger.Recorded;
  if (!debugger.Recording || !timeline.Started()) return {StopReason::OldestPoint, m.PC};
  const TimelinePoint from = timeline.Position();
  struct Fired {
    StopReason Reason;
    int32_t WatchBefore = 0, WatchAfter = 0;
  };
  std::optional<Fired> fired;  // at the latest point before the start that the search was shown
  std::optional<int32_t> watched;
  const bool found = timeline.SearchBack(m, [&](const SearchView& view) {
    const std::optional<int32_t> before = watched;
    std::optional<StopReason> reason = StopSetFires(debugger.Stops, view, watched);
    if (!reason && view.State.PC == view.State.BreakAddress) reason = StopReason::Breakpoint;
    if (!reason) return false;
    if (view.At < from) fired = Fired{*reason, before.value_or(0), watched.value_or(0)};
    return true;
  });
  if (!found) {
    (void)timeline.GoTo(m, timeline.Oldest());
    return {StopReason::OldestPoint, m.PC};
  }
  DebugResult result{fired->Reason, m.PC};
  if (fired->Reason == StopReason::Watch) {
    result.WatchBefore = fired->WatchBefore;
    result.WatchAfter = fired->WatchAfter;
  }
  return result;
}

}  // namespace tandra::debug
