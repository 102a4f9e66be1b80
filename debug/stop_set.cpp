/*
 * Keeps the debugger's list of stops and, derived from it, the bit tables, index lists and counts
 * that tell which addresses are being watched. MakeStop checks the user's settings and gives a
 * stop not yet in any set; AddStop or ReplaceStop then puts it there. The list is the truth and
 * the tables follow it: adding extends them by one stop, while any other change builds them anew,
 * because Changes and Accesses hold positions in the list that a removal shifts. The machine's
 * plain breakpoints and the single watch of the watch box are stops in the same list, reached by
 * address or by WatchBoxId.
 */
#include "debug/stop_set.h"

#include <algorithm>
#include <cstdio>

#include "debug/address_text.h"

namespace tandra::debug {

namespace {

// One end of a place: its address, and its text as kept: a label by its name, a number as $hex.
Result<std::pair<int32_t, std::string>> ReadEnd(std::string_view text, const SymbolTable& symbols) {
  text = TrimmedBlanks(text);
  // The address is looked up before the form of the text matters; LooksLikeLabel then only picks
  // the error, or whether the name or the number is kept.
  const std::optional<int32_t> address = ParseAddress(text, symbols);
  if (!address) {
    if (LooksLikeLabel(text)) return Error{"Address: there is no label '" + std::string(text) + "'"};
    return Error{"Address: '" + std::string(text) + "' is not an address (0 to $FFFF) or label"};
  }
  if (LooksLikeLabel(text)) return std::pair{*address, std::string(text)};
  // A dollar sign, four digits and the ending zero take six characters. Decimal 336 is kept as
  // "$0150".
  char hex[8];
  std::snprintf(hex, sizeof hex, "$%04X", static_cast<unsigned>(*address));
  return std::pair{*address, std::string(hex)};
}

// Addresses first..last set in one of the tables: a short range address by address, a long one
// a word at a time through a mask of the range.
void MarkRange(std::bitset<0x10000>& table, int32_t first, int32_t last) {
  if (last - first < 0x400) {
    for (int32_t a = first; a <= last; ++a) table[static_cast<size_t>(a)] = true;
    return;
  }
  std::bitset<0x10000> range;
  range.set();
  // For $C000..$C7FF the span is 0x7FF: shifting the full mask right by 0xF800 leaves 0x800 ones
  // at the bottom, and shifting left by 0xC000 puts them on the range.
  range >>= static_cast<size_t>(0xFFFF - (last - first));
  range <<= static_cast<size_t>(first);
  table |= range;
}

// Puts the stop at index of the list into the derived tables, if it is on.
void Include(StopSet& stops, size_t index) {
  // Counted before the test for being on, and not reset by Rebuild, so it grows with every stop
  // examined, on or off.
  ++stops.StopsLookedAt;
  const Stop& stop = stops.List[index];
  if (!stop.Settings.Enabled) return;
  const StopKind kind = stop.Settings.Kind;
  if (kind == StopKind::Breakpoint) {
    stops.Marked[stop.First] = true;
    // Counts stops, not addresses: two breakpoints at one address share a bit in Marked but count
    // as two.
    ++stops.Breakpoints;
  } else if (kind == StopKind::ChangeWatch) {
    ++stops.ChangeWatches;
    stops.Changes.push_back({index, stop.First, stop.Last});
  } else {
    stops.Accesses.push_back(index);
    // Both tests are negative so that an access watch, being neither kind, marks both tables.
    if (kind != StopKind::WriteWatch) MarkRange(stops.ReadWatched, stop.First, stop.Last);
    if (kind != StopKind::ReadWatch) MarkRange(stops.WriteWatched, stop.First, stop.Last);
    ++stops.AccessWatches;
  }
}

// Derived tables from the stops that are on, built anew.
void Rebuild(StopSet& stops) {
  stops.Marked.reset();
  stops.ReadWatched.reset();
  stops.WriteWatched.reset();
  stops.Breakpoints = stops.AccessWatches = stops.ChangeWatches = 0;
  stops.Changes.clear();
  stops.Accesses.clear();
  for (size_t i = 0; i < stops.List.size(); ++i) Include(stops, i);
  // Keeps the rule that a WatchBoxId other than 0 names a stop in the list, whichever way that
  // stop was removed.
  if (!FindStop(stops, stops.WatchBoxId)) stops.WatchBoxId = 0;
}

// A stop at an address with no condition and no hit count.
StopSettings PlainSpec(StopKind kind, int32_t address) {
  StopSettings settings;
  settings.Kind = kind;
  // Written in decimal, since MakeStop takes text; it comes back as $hex in the finished stop.
  settings.Place = std::to_string(address);
  return settings;
}

Stop* Find(StopSet& stops, uint32_t id) {
  for (Stop& stop : stops.List) {
    if (stop.Id == id) return &stop;
  }
  return nullptr;
}

}  // namespace

const char* KindName(StopKind kind) {
  switch (kind) {
    case StopKind::Breakpoint: return "Breakpoint";
    case StopKind::ReadWatch: return "Read watch";
    case StopKind::WriteWatch: return "Write watch";
    case StopKind::AccessWatch: return "Access watch";
    case StopKind::ChangeWatch: return "Change watch";
  }
  return "";
}

// Works on a copy of the settings and returns at the first mistake, so a failed edit leaves the
// set untouched. Place and condition are kept trimmed, and numbers in the place are rewritten as
// $hex: "49152..49407" becomes "$C000..$C0FF".
Result<Stop> MakeStop(const StopSettings& settings, const SymbolTable& symbols) {
  Stop stop;
  stop.Settings = settings;
  const std::string_view place = TrimmedBlanks(settings.Place);
  if (place.empty()) return Error{"Address: none given (an address, a label, or FIRST..LAST for a watch)"};
  // A label may hold "..", so the whole text is tried as one place first.
  Result<std::pair<int32_t, std::string>> first = ReadEnd(place, symbols);
  const size_t dots = place.find("..");
  if (!first && dots != std::string_view::npos) {
    // Reached only when the text is no single place, so a breakpoint on a label with ".." in its
    // name is still accepted.
    if (settings.Kind == StopKind::Breakpoint) return Error{"Address: a breakpoint takes one address, not a range"};
    if (TrimmedBlanks(place.substr(0, dots)).empty() || TrimmedBlanks(place.substr(dots + 2)).empty()) {
      return Error{"Address: a range needs both its ends, FIRST..LAST"};
    }
    first = ReadEnd(place.substr(0, dots), symbols);
    if (!first) return first.Failure();
    Result<std::pair<int32_t, std::string>> last = ReadEnd(place.substr(dots + 2), symbols);
    if (!last) return last.Failure();
    stop.First = first.Value().first;
    stop.Last = last.Value().first;
    stop.Settings.Place = first.Value().second + ".." + last.Value().second;
    // Equal ends pass and make a range of one address. MarkRange relies on the order, since its
    // shift counts are worked out from last minus first.
    if (stop.Last < stop.First) return Error{"Address: the range " + stop.Settings.Place + " ends before it starts"};
  } else {
    if (!first) return first.Failure();
    stop.First = stop.Last = first.Value().first;
    stop.Settings.Place = first.Value().second;
  }
  Result<Condition> when = CompileCondition(settings.ConditionText, symbols);
  if (!when) return when.Failure();
  stop.When = std::move(when).Value();
  stop.Settings.ConditionText = std::string(TrimmedBlanks(settings.ConditionText));
  if (settings.HitTarget < 0) return Error{"Hit count: " + std::to_string(settings.HitTarget) + " is below 0 (0 for none)"};
  return stop;
}

uint32_t AddStop(StopSet& stops, Stop stop) {
  // Ids are handed out in rising order and not given again after a removal, so an id held
  // elsewhere cannot come to mean another stop.
  stop.Id = stops.NextId++;
  stop.Hits = 0;
  stops.List.push_back(std::move(stop));
  // Only the new stop is added to the tables, so that a file of many stops is read in a time
  // that grows with their number and not with its square.
  Include(stops, stops.List.size() - 1);
  return stops.List.back().Id;
}

bool ReplaceStop(StopSet& stops, uint32_t id, Stop stop) {
  Stop* old = Find(stops, id);
  if (!old) return false;
  // The id and the position in the list stay, so whoever holds the id, the watch box included,
  // finds the edited stop; its hits start again from 0.
  stop.Id = id;
  stop.Hits = 0;
  *old = std::move(stop);
  Rebuild(stops);
  return true;
}

bool RemoveStop(StopSet& stops, uint32_t id) {
  const auto gone = std::remove_if(stops.List.begin(), stops.List.end(), [id](const Stop& s) { return s.Id == id; });
  if (gone == stops.List.end()) return false;
  stops.List.erase(gone, stops.List.end());
  Rebuild(stops);
  return true;
}

// Unlike ReplaceStop, this leaves the hits counted so far as they are.
bool EnableStop(StopSet& stops, uint32_t id, bool enabled) {
  Stop* stop = Find(stops, id);
  if (!stop) return false;
  stop->Settings.Enabled = enabled;
  Rebuild(stops);
  return true;
}

// The cast only lets the two lookups share one loop; Find changes nothing, and the result is const
// again. The pointer lasts until the list next grows or shrinks.
const Stop* FindStop(const StopSet& stops, uint32_t id) { return Find(const_cast<StopSet&>(stops), id); }

void ClearStops(StopSet& stops) {
  stops.List.clear();
  Rebuild(stops);
}

// False means nothing was added: the address is out of range, or a breakpoint is already listed
// there, even one that is off or has a condition.
bool AddBreakpoint(StopSet& stops, int32_t address) {
  if (address < 0 || address > 0xFFFF) return false;
  for (const Stop& stop : stops.List) {
    if (stop.Settings.Kind == StopKind::Breakpoint && stop.First == address) return false;
  }
  // An empty symbol table is enough for a numeric address, and the range test above is why the
  // value is taken without a check for failure.
  Result<Stop> stop = MakeStop(PlainSpec(StopKind::Breakpoint, address), {});
  AddStop(stops, std::move(stop).Value());
  return true;
}

// Takes out every breakpoint at the address, on or off, and leaves watches there alone.
bool RemoveBreakpoint(StopSet& stops, int32_t address) {
  const auto gone = std::remove_if(stops.List.begin(), stops.List.end(), [address](const Stop& s) {
    return s.Settings.Kind == StopKind::Breakpoint && s.First == address;
  });
  if (gone == stops.List.end()) return false;
  stops.List.erase(gone, stops.List.end());
  Rebuild(stops);
  return true;
}

// Read from the table rather than the list, so the addresses come in rising order, each once, and
// without breakpoints that are off.
std::vector<int32_t> BreakpointAddresses(const StopSet& stops) {
  std::vector<int32_t> addresses;
  for (int32_t a = 0; a <= 0xFFFF; ++a) {
    if (stops.Marked[a]) addresses.push_back(a);
  }
  return addresses;
}

bool SetWatch(StopSet& stops, int32_t address) {
  if (address < 0 || address > 0xFFFF) return false;
  Result<Stop> watch = MakeStop(PlainSpec(StopKind::ChangeWatch, address), {});
  // The box has one watch: a new address replaces the old stop under the same id, and only the
  // first one adds to the list.
  if (stops.WatchBoxId != 0) {
    ReplaceStop(stops, stops.WatchBoxId, std::move(watch).Value());
  } else {
    stops.WatchBoxId = AddStop(stops, std::move(watch).Value());
  }
  return true;
}

void ClearWatch(StopSet& stops) {
  if (stops.WatchBoxId != 0) RemoveStop(stops, stops.WatchBoxId);
  stops.WatchBoxId = 0;
}

// With no watch in the box the id is 0, which FindStop is expected not to find, and the answer is
// empty.
std::optional<int32_t> BoxWatch(const StopSet& stops) {
  if (const Stop* watch = FindStop(stops, stops.WatchBoxId)) return watch->First;
  return std::nullopt;
}

}  // namespace tandra::debug
