#pragma once
// The debugger's own stops, any number of them in one list beside the machine's one BreakAddress
// (which the Shift+B box sets, and which keeps its own behaviour and speed): breakpoints, and
// watches on an address or a range that fire on a read, a write, either, or a change of value.
//
// Every stop may be switched off, may carry a condition (condition.h) that must hold for a hit
// to count, and a hit count: it stops at that hit and at every one after it (none or 1: every
// hit). Hits count only while the stop is on and its condition holds; editing a stop starts its
// count again.
//
// A breakpoint and a read, write or access watch stop before the instruction at the breakpoint,
// or the one that would make the access (memory_access.h): the condition sees the machine before
// it. A change watch stops after the instruction (or line end) that changed a byte of its range.

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "debug/condition.h"
#include "debug/symbols.h"

namespace tandra::debug {

enum class StopKind : uint8_t {
  Breakpoint,
  ReadWatch,    // a read of the range
  WriteWatch,   // a write into the range
  AccessWatch,  // either
  ChangeWatch,  // a byte of the range changes
};

// What the user gives for a stop: the words of a session file's line or of the stop's dialog.
struct StopSettings {
  StopKind Kind = StopKind::Breakpoint;
  // An address or a label; a watch also takes a range, "FIRST..LAST", both ends included.
  std::string Place;
  std::string ConditionText;  // empty for none
  int32_t HitTarget = 0;      // 0 for none
  bool Enabled = true;
};

struct Stop {
  uint32_t Id = 0;  // given by the set when added; kept by an edit
  StopSettings Settings;    // with Place written as a session file keeps it: "$0150", "Loop", "$C000..$C0FF"
  int32_t First = 0, Last = 0;  // 0..0xFFFF; the same for a breakpoint
  Condition When;
  int64_t Hits = 0;
  std::vector<uint8_t> Seen;  // a change watch: its range as last seen
};

struct StopSet {
  std::vector<Stop> List;  // in the order added
  uint32_t NextId = 1;
  uint32_t WatchBoxId = 0;  // the change watch the watch box set, while it is in the list; or 0
  // Derived from the stops that are on, for the tests before each instruction.
  std::bitset<0x10000> Marked;  // addresses with a breakpoint
  std::bitset<0x10000> ReadWatched, WriteWatched;
  int Breakpoints = 0, AccessWatches = 0, ChangeWatches = 0;
  std::vector<size_t> Accesses;  // where the read, write and access watches are in List
  // The change watches, as a run looks at them after every instruction; a run points Seen and
  // Owner at the stop before it starts.
  struct Change {
    size_t Index = 0;  // in List
    int32_t First = 0, Last = 0;
    const uint8_t* Seen = nullptr;
    Stop* Owner = nullptr;
  };
  std::vector<Change> Changes;
  // The stops gone over keeping the derived tables, counted so that a test can hold the work of
  // adding many stops to one look at each.
  uint64_t StopsLookedAt = 0;
};

// "Breakpoint", "Read watch", ... as the list shows the kind.
const char* KindName(StopKind kind);

// Reads a place and compiles a condition against the labels. A failure names the field:
// "Address: ...", "Condition: ...", "Hit count: ...".
Result<Stop> MakeStop(const StopSettings& settings, const SymbolTable& symbols);

// Adds the stop at the end of the list; gives its id.
uint32_t AddStop(StopSet& stops, Stop stop);
// Puts the stop in the place of the one with the id, which it keeps; its hits start again.
bool ReplaceStop(StopSet& stops, uint32_t id, Stop stop);
bool RemoveStop(StopSet& stops, uint32_t id);
bool EnableStop(StopSet& stops, uint32_t id, bool enabled);
const Stop* FindStop(const StopSet& stops, uint32_t id);
void ClearStops(StopSet& stops);

// A plain breakpoint, as a click in the listing's margin sets one. False, changing nothing, for
// an address outside 0..0xFFFF or one that has a breakpoint (on or off) already.
bool AddBreakpoint(StopSet& stops, int32_t address);
// Removes every breakpoint at the address; false when there was none.
bool RemoveBreakpoint(StopSet& stops, int32_t address);
// The addresses with a breakpoint that is on, ascending, each once.
std::vector<int32_t> BreakpointAddresses(const StopSet& stops);

// The watch box's watch: a change watch on one byte, put in place of the one the box set before.
// False, changing nothing, for an address outside 0..0xFFFF.
bool SetWatch(StopSet& stops, int32_t address);
void ClearWatch(StopSet& stops);
// The address of the watch box's watch, while it is in the list.
std::optional<int32_t> BoxWatch(const StopSet& stops);

// Whether a run has to look at every instruction: some stop is on. Without, frames run on the
// plain frame loop.
inline bool AnyStops(const StopSet& stops) {
  return stops.Breakpoints + stops.AccessWatches + stops.ChangeWatches > 0;
}

}  // namespace tandra::debug
