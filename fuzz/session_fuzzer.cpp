// Feeds arbitrary text to the debugger's session file reader, then saves it back as the window
// does: unchanged, the merged text must be the file's own to the byte; after a few edits of the
// stops and the memory address (steered by the first byte), the merged text must read back as
// the stops (in any order) and the address the debugger holds, and a second save must change
// nothing.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debug/session_file.h"

using namespace tandra;
using namespace tandra::debug;

namespace {

const SymbolTable& Labels() {
  static const SymbolTable symbols = [] {
    SymbolTable table;
    ParseSymbols("00:0150 Start\n00:0200 MainLoop\n00:c000 wCount\n00:c0ff wEnd\n01:4000 Banked\n00:0150 Again\n",
                 table);
    return table;
  }();
  return symbols;
}

// The stops as lines, sorted: a stop deleted and set again keeps its line in the file, and so its
// place there, while the set has it last.
std::vector<std::string> Lines(const std::vector<Stop>& list) {
  std::vector<std::string> lines;
  for (const Stop& stop : list) lines.push_back(FormatStopLine(stop));
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t control = size > 0 ? data[0] : 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + (size > 0), size - (size > 0));

  Session session = ParseSession(text, Labels());
  if (session.Stops.size() != session.StopLines.size()) __builtin_trap();
  StopSet stops;
  AddSessionStops(stops, session);
  std::string memory = session.MemoryAddress;

  // Nothing changed: the text is the file's own.
  const MergedSession same = MergeSession(text, session, stops, memory);
  if (same.Text != text) __builtin_trap();

  // A few edits, as the window makes them.
  if (!stops.List.empty()) {
    const size_t which = (control >> 4) % stops.List.size();
    const uint32_t id = stops.List[which].Id;
    if (control & 1) EnableStop(stops, id, !stops.List[which].Settings.Enabled);
    if (control & 2) RemoveStop(stops, id);
  }
  if (control & 4) AddBreakpoint(stops, 0x100 + (control >> 3));
  if (control & 8) memory = (control & 0x80) ? "" : "wCount";

  MergedSession merged = MergeSession(text, session, stops, memory);
  const Session again = ParseSession(merged.Text, Labels());
  if (Lines(again.Stops) != Lines(stops.List)) __builtin_trap();
  if (again.MemoryAddress != memory) __builtin_trap();

  // Saved, the session's lines say where the stops stand: saving again changes nothing.
  session.StopLines = std::move(merged.StopLines);
  session.MemoryLine = std::move(merged.MemoryLine);
  session.MemoryAddress = memory;
  if (MergeSession(merged.Text, session, stops, memory).Text != merged.Text) __builtin_trap();
  return 0;
}
