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
// The file is the user's as much as the program's: a save keeps its comments and the lines it
// could not read (a label gone in a rebuild, a word of a later version) as they are.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "debug/stop_set.h"
#include "debug/symbols.h"

namespace tandra::debug {

// Where a stop or the memory address was read from, so that a save rewrites that line alone.
struct SessionLine {
  std::string Text;         // the line as in the file, without its end
  size_t SameBefore = 0;    // the lines of the same text before it in the file
  std::string Written;      // a stop's: its line as FormatStopLine writes the stop as read
  uint32_t Id = 0;          // a stop's: its id in the set it was added to (AddSessionStops), or 0
};

struct Session {
  std::vector<Stop> Stops;          // in the order of the file
  std::string MemoryAddress;        // as written; empty when the file keeps none
  std::vector<std::string> Problems;  // one for each line passed over: "line 3: ..."
  // Where the stops and the address came from, for a save to change only those lines: one for
  // each stop read (Stops may have been moved out), and the memory line that was read, if any.
  std::vector<SessionLine> StopLines;
  std::optional<SessionLine> MemoryLine;
};

// "game.gb" gives "game.tandra-debug".
std::string SessionPathFor(const std::string& cartridgePath);

// Reads the text line by line against the labels. A line that cannot be read (an unknown word,
// an address or label that is not there, a condition with a mistake) is passed over and said why.
Session ParseSession(std::string_view text, const SymbolTable& symbols);

// Moves the session's stops into the set, in the order of the file, and notes the id each got
// there so that a save finds its line again.
void AddSessionStops(StopSet& stops, Session& session);

// The line of a stop: the place and condition as they were given, on or off, the hit count but
// not the hits so far.
std::string FormatStopLine(const Stop& stop);

// The text of a new session file for the stops and the memory view's address (none when empty).
std::string FormatSession(const StopSet& stops, std::string_view memoryAddress);

// The file's text, fileText, with what the debugger changed since the session was read or last
// saved: the line of a stop that is gone is taken out, that of a stop edited is written anew in
// its place, new stops go after the last stop line, and the memory line is changed or added
// (with the address cleared, every memory line is taken out). Every other line (comments, blank
// lines, lines that could not be read, words of a later version) stays as it is, where it is; so
// does the line of a stop the debugger did not change, whatever its spacing or its way of writing
// the place. A line that is no longer in the file (someone edited the file meanwhile) gets its
// stop written after the others. An empty file gets the header comment first. The lines come
// with where the stops and the address now stand.
struct MergedSession {
  std::string Text;
  std::vector<SessionLine> StopLines;
  std::optional<SessionLine> MemoryLine;
};
MergedSession MergeSession(std::string_view fileText, const Session& session, const StopSet& stops,
                           std::string_view memoryAddress);

// The session beside the cartridge: an empty one when there is no file, a failure when there is
// one that cannot be read. Each problem names the file: "game.tandra-debug line 3: ...".
Result<Session> LoadSessionBeside(const std::string& cartridgePath, const SymbolTable& symbols);
// The same for a session file at path.
Result<Session> LoadSessionFile(const std::string& path, const SymbolTable& symbols);

// Merges the debugger's changes into the session file as it is now (MergeSession) and writes it
// beside the cartridge through a temporary that then takes the file's name, so that the file is
// never half written. When the text would be the file's own, nothing is written, and with
// nothing to keep and no file there before, none is made. Once the file holds the stops and the
// address, the session's lines say where, for the next save.
Result<void> SaveSessionBeside(const std::string& cartridgePath, Session& session, const StopSet& stops,
                               std::string_view memoryAddress);
// The same for a session file at path.
Result<void> SaveSessionFile(const std::string& path, Session& session, const StopSet& stops,
                             std::string_view memoryAddress);

}  // namespace tandra::debug
