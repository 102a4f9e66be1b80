#include "debug/stop_set.h"

#include <algorithm>

namespace tandra::debug {

bool AddBreakpoint(StopSet& stops, int32_t address) {
  if (address < 0 || address > 0xFFFF || stops.Marked[address]) return false;
  stops.Marked[address] = true;
  stops.Breakpoints.insert(std::lower_bound(stops.Breakpoints.begin(), stops.Breakpoints.end(), address), address);
  return true;
}

bool RemoveBreakpoint(StopSet& stops, int32_t address) {
  if (address < 0 || address > 0xFFFF || !stops.Marked[address]) return false;
  stops.Marked[address] = false;
  stops.Breakpoints.erase(std::lower_bound(stops.Breakpoints.begin(), stops.Breakpoints.end(), address));
  return true;
}

void ClearBreakpoints(StopSet& stops) {
  stops.Breakpoints.clear();
  stops.Marked.reset();
}

bool SetWatch(StopSet& stops, int32_t address) {
  if (address < 0 || address > 0xFFFF) return false;
  stops.Watch = address;
  return true;
}

void ClearWatch(StopSet& stops) { stops.Watch.reset(); }

}  // namespace tandra::debug
