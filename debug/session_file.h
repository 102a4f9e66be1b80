#pragma once
// A cartridge's debugging session, kept beside it as NAME.tandra-debug (for NAME.gb): its
// breakpoints and watches and the memory view's address. Plain text, one item a line:
//
//   # comment
//   break on $0150
//   break off MainLoop hits 10 if A == 3 && [wCount] > 2
//   write on $C000..$C0FF
//   read on wCount if PC != ReadInput
//   access on $FF46
//   change on $FF40
//   memory $C000
//
// A stop is KIND STATE PLACE [hits N] [if CONDITION]: KIND one of break, read, write, access
// (read or write) and change; STATE on or off; PLACE an address ($hex, 0xhex or decimal), a
// label, or for a watch a range FIRST..LAST; hits N stops at the Nth hit and after; the condition
// runs to the end of the line (condition.h). Labels are kept as labels, so that a stop follows its
// label when the program is built again. Blank lines and lines starting with '#' are passed over.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "debug/stop_set.h"
#include "debug/symbols.h"

namespace tandra::debug {

struct Session {
  std::vector<Stop> Stops;          // in the order of the file
  std::string MemoryAddress;        // as written; empty when the file keeps none
  std::vector<std::string> Problems;  // one for each line passed over: "line 3: ..."
};

// "game.gb" gives "game.tandra-debug".
std::string SessionPathFor(const std::string& cartridgePath);

// Reads the text line by line against the labels. A line that cannot be read (an unknown word,
// an address or label that is not there, a condition with a mistake) is passed over and said why.
Session ParseSession(std::string_view text, const SymbolTable& symbols);

// The text of a session file for the stops (with the places and conditions as they were given,
// on or off, hit counts but not the hits so far) and the memory view's address (none when empty).
std::string FormatSession(const StopSet& stops, std::string_view memoryAddress);

// The session beside the cartridge: an empty one when there is no file, a failure when there is
// one that cannot be read. Each problem names the file: "game.tandra-debug line 3: ...".
Result<Session> LoadSessionBeside(const std::string& cartridgePath, const SymbolTable& symbols);
// The same for a session file at path.
Result<Session> LoadSessionFile(const std::string& path, const SymbolTable& symbols);

// Writes the session beside the cartridge through a temporary that then takes the file's name,
// so that the file is never half written. With no stop and no address, and no file there
// before, nothing is written.
Result<void> SaveSessionBeside(const std::string& cartridgePath, const StopSet& stops, std::string_view memoryAddress);
// The same for a session file at path.
Result<void> SaveSessionFile(const std::string& path, const StopSet& stops, std::string_view memoryAddress);

}  // namespace tandra::debug
