// The session file beside a cartridge: what a good file gives, each damaged line reported and
// passed over, labels that are gone, a round trip, and the file written whole or not at all.

#include "debug/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace tandra::debug {
namespace {

namespace fs = std::filesystem;

// The addresses here are what the tests count on: Start is 0x150, MainLoop is 0x200, and
// wCount..wEnd spans 0xC000 to 0xC0FF. Gone and OldLabel, used further down, are left out on
// purpose, so a line naming either cannot be resolved.
SymbolTable Labels() {
  SymbolTable symbols;
  ParseSymbols("00:0150 Start\n00:0200 MainLoop\n00:c000 wCount\n00:c0ff wEnd\n", symbols);
  return symbols;
}

// Copies the file's bytes unchanged, so carriage returns would show up in a comparison. A file
// that cannot be opened gives an empty string, just as an empty file does; a test that must tell
// the two apart has to ask fs::exists.
std::string Text(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A fresh folder for one test, removed with it.
struct Folder {
  fs::path Path;
  Folder() {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string of its own
    // and not a literal.
    std::string pattern = (fs::temp_directory_path() / "tandra-session-XXXXXX").string();
    Path = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    // One test takes write permission away from the folder, and a failed ASSERT there returns
    // before giving it back. Without that permission the files inside could not be removed. The
    // error_code forms keep both calls from throwing out of the destructor.
    fs::permissions(Path, fs::perms::owner_all, ec);
    fs::remove_all(Path, ec);
  }
  // No test creates this file; the path only serves to derive the session file's name.
  std::string Cartridge() const { return (Path / "game.gb").string(); }
  // Spelled out rather than taken from SessionPathFor, so that the tests using the disk check the
  // name independently.
  fs::path Session() const { return Path / "game.tandra-debug"; }
};

// Only the last extension of the file name is replaced: mario.v1.gb keeps its .v1. A dot in a
// folder name does not count, and neither does a leading dot, so .hidden gains the extension
// instead of losing its whole name.
TEST(SessionFile, SitsBesideTheCartridge) {
  EXPECT_EQ(SessionPathFor("games/tetris.gb"), "games/tetris.tandra-debug");
  EXPECT_EQ(SessionPathFor("games/mario.v1.gb"), "games/mario.v1.tandra-debug");
  EXPECT_EQ(SessionPathFor("games.d/noext"), "games.d/noext.tandra-debug");
  EXPECT_EQ(SessionPathFor(".hidden"), ".hidden.tandra-debug");
}

TEST(SessionFile, AGoodFileGivesEveryStopAndTheMemoryAddress) {
  // Besides the plain forms, the text holds a comment, an empty line, leading spaces, a CRLF line
  // end, and addresses in decimal and with 0x.
  const std::string text =
      "# a comment\n"
      "\n"
      "break on $0150\n"
      "break off MainLoop hits 10 if A == 3 && [wCount] > 2\n"
      "  write on wCount..wEnd\r\n"
      "read on 49152 if PC != MainLoop\n"
      "access off 0xFF46 hits 2\n"
      "change on $FF40\n"
      "memory wCount\n";
  const Session session = ParseSession(text, Labels());
  // Comparing with an empty vector, instead of testing for emptiness, makes a failure print the
  // messages themselves.
  EXPECT_EQ(session.Problems, std::vector<std::string>{});
  struct Row {
    StopKind Kind;
    bool Enabled;
    // Place is the text kept for the stop: a label stays a label, while a number comes out as $
    // and four hex digits, so 49152 becomes $C000 and 0xFF46 becomes $FF46.
    std::string Place;
    // First and Last are the resolved addresses, both inclusive and equal for a single address. A
    // HitTarget of 0 means that the line had no hits part.
    int32_t First, Last, HitTarget;
    std::string Condition;
  } rows[] = {
      {StopKind::Breakpoint, true, "$0150", 0x150, 0x150, 0, ""},
      {StopKind::Breakpoint, false, "MainLoop", 0x200, 0x200, 10, "A == 3 && [wCount] > 2"},
      {StopKind::WriteWatch, true, "wCount..wEnd", 0xC000, 0xC0FF, 0, ""},
      {StopKind::ReadWatch, true, "$C000", 0xC000, 0xC000, 0, "PC != MainLoop"},
      {StopKind::AccessWatch, false, "$FF46", 0xFF46, 0xFF46, 2, ""},
      {StopKind::ChangeWatch, true, "$FF40", 0xFF40, 0xFF40, 0, ""},
  };
  // This has to be an ASSERT: the loop indexes session.Stops by row and would run past its end if
  // stops were missing.
  ASSERT_EQ(session.Stops.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Stop& stop = session.Stops[i];
    EXPECT_EQ(stop.Settings.Kind, rows[i].Kind) << i;
    EXPECT_EQ(stop.Settings.Enabled, rows[i].Enabled) << i;
    EXPECT_EQ(stop.Settings.Place, rows[i].Place) << i;
    EXPECT_EQ(stop.First, rows[i].First) << i;
    EXPECT_EQ(stop.Last, rows[i].Last) << i;
    EXPECT_EQ(stop.Settings.HitTarget, rows[i].HitTarget) << i;
    EXPECT_EQ(stop.Settings.ConditionText, rows[i].Condition) << i;
    // The condition's code is empty exactly when its text is, so a stop without a condition can be
    // told from either one.
    EXPECT_EQ(stop.When.Code.empty(), rows[i].Condition.empty()) << i;
  }
  // The memory address stays as it was written, label and all, and is not turned into $C000.
  EXPECT_EQ(session.MemoryAddress, "wCount");
}

// Each damaged line is reported with its number and passed over; the lines around it are read.
TEST(SessionFile, DamagedLinesAreReportedAndPassedOver) {
  // Both strings go far beyond the limit of 64 and must still end in an ordinary problem message.
  // They are named variables because the rows keep only the pointers from c_str(), which need the
  // strings to live as long as the loop.
  const std::string deep = "break on $0150 if " + std::string(20000, '(') + "1" + std::string(20000, ')');
  const std::string nots = "write on $C000 if " + std::string(300000, '!') + "A";
  const char* const tooDeep =
      "Condition: too deeply nested (at most 64 parentheses, brackets, '!' and '-' inside one another)";
  struct Row {
    const char* Line;
    const char* Problem;
  } rows[] = {
      {deep.c_str(), tooDeep},
      {nots.c_str(), tooDeep},
      {"brake on $0150", "unknown word 'brake' (break, read, write, access, change or memory)"},
      {"break $0150", "expected on or off after 'break', not '$0150'"},
      {"break", "expected on or off after 'break'"},
      {"write on", "expected an address after 'write on'"},
      {"break on $10000", "Address: '$10000' is not an address (0 to $FFFF) or label"},
      {"break on Gone", "Address: there is no label 'Gone'"},
      {"write on wCount..Gone", "Address: there is no label 'Gone'"},
      {"break on $0150..$0160", "Address: a breakpoint takes one address, not a range"},
      {"read on $C0FF..$C000", "Address: the range $C0FF..$C000 ends before it starts"},
      {"break on $0150 hits", "hits needs a whole number from 1 up"},
      {"break on $0150 hits 0", "hits needs a whole number from 1 up, not '0'"},
      {"break on $0150 hits x2", "hits needs a whole number from 1 up, not 'x2'"},
      {"break on $0150 when A == 1", "expected 'hits N' or 'if CONDITION' after the address, not 'when'"},
      {"break on $0150 if", "expected a condition after 'if'"},
      {"break on $0150 if (A == 1", "Condition: expected ')' after '(A == 1'"},
      {"break on $0150 if [Gone] == 1", "Condition: 'Gone' is not a register, flag or label"},
      {"memory", "expected an address after 'memory'"},
      {"memory $C000 $D000", "expected nothing after the address, not '$D000'"},
      {"memory Gone", "Address: there is no label 'Gone'"},
  };
  for (const Row& row : rows) {
    // The damaged line sits between two good ones, which fixes its number at 2 and shows that
    // reading goes on after it. Comparing the whole vector also demands exactly one problem per
    // damaged line, with no follow-up messages.
    const Session session = ParseSession(std::string("break on Start\n") + row.Line + "\nwrite on wCount\n", Labels());
    EXPECT_EQ(session.Problems, std::vector<std::string>{std::string("line 2: ") + row.Problem}) << row.Line;
    ASSERT_EQ(session.Stops.size(), 2u) << row.Line;
    EXPECT_EQ(session.Stops[0].First, 0x150);
    EXPECT_EQ(session.Stops[1].First, 0xC000);
  }
}

// Written out and read back, the stops are the same; so is the text.
TEST(SessionFile, RoundTrip) {
  // These lines are already in the form FormatSession writes: single spaces, four-digit addresses,
  // hits before if. Another spelling, such as 336 for $0150, would read the same but fail the text
  // comparison below.
  const std::string text =
      "break on Start\n"
      "break off $0200 hits 3 if A == 3\n"
      "read on wCount..wEnd if [HL] != 0\n"
      "access on $FF46\n"
      "change off $C000..$C00F hits 2\n"
      "memory $D000\n";
  const Session first = ParseSession(text, Labels());
  ASSERT_TRUE(first.Problems.empty());
  StopSet stops;
  for (const Stop& stop : first.Stops) AddStop(stops, stop);
  const std::string written = FormatSession(stops, first.MemoryAddress);
  // FormatSession puts a header comment first, so the comparison starts after the first newline.
  // The header is still part of what is read back next, which shows that it is passed over.
  EXPECT_EQ(written.substr(written.find('\n') + 1), text);
  const Session again = ParseSession(written, Labels());
  ASSERT_EQ(again.Stops.size(), first.Stops.size());
  for (size_t i = 0; i < again.Stops.size(); ++i) {
    EXPECT_EQ(again.Stops[i].Settings.Place, first.Stops[i].Settings.Place);
    EXPECT_EQ(again.Stops[i].Settings.Kind, first.Stops[i].Settings.Kind);
    EXPECT_EQ(again.Stops[i].Settings.Enabled, first.Stops[i].Settings.Enabled);
    EXPECT_EQ(again.Stops[i].Settings.HitTarget, first.Stops[i].Settings.HitTarget);
    EXPECT_EQ(again.Stops[i].Settings.ConditionText, first.Stops[i].Settings.ConditionText);
  }
  EXPECT_EQ(again.MemoryAddress, "$D000");
}

// No file is the normal state of a cartridge that has not been debugged yet and gives an empty
// session. Something that is there but cannot be read has to be a failure, so that it is not
// mistaken for an empty session.
TEST(SessionFile, MissingIsEmptyAndUnreadableIsAFailure) {
  Folder folder;
  Result<Session> none = LoadSessionBeside(folder.Cartridge(), {});
  ASSERT_TRUE(none.Ok()) << none.Failure().Message;
  EXPECT_TRUE(none.Value().Stops.empty());
  EXPECT_TRUE(none.Value().Problems.empty());

  // A folder under the session file's name exists but cannot be read as a file, which works for
  // any user, root included.
  fs::create_directory(folder.Session());
  const Result<Session> folderInstead = LoadSessionBeside(folder.Cartridge(), {});
  ASSERT_FALSE(folderInstead.Ok());
  EXPECT_EQ(folderInstead.Failure().Message, "the session file 'game.tandra-debug' is a folder");
}

TEST(SessionFile, ProblemsNameTheFile) {
  Folder folder;
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is loaded.
  std::ofstream(folder.Session()) << "break on Start\nbreak on Gone\n";
  const Result<Session> session = LoadSessionBeside(folder.Cartridge(), Labels());
  // A damaged line does not make the load fail: the result is Ok, the problem is listed with the
  // file's name before its line number, and the good stop is kept.
  ASSERT_TRUE(session.Ok());
  EXPECT_EQ(session.Value().Problems, std::vector<std::string>{"game.tandra-debug line 2: Address: there is no label 'Gone'"});
  EXPECT_EQ(session.Value().Stops.size(), 1u);
}

// Written whole through a temporary that takes the file's name; nothing is written for nothing;
// a folder that cannot be written leaves the old file as it was.
TEST(SessionFile, SavedWholeOrNotAtAll) {
  Folder folder;
  // The same session goes through each save of this test. It has to know the lines earlier saves
  // wrote, because a stop line it does not know counts as someone else's and would stay after
  // ClearStops.
  Session session;
  StopSet stops;
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), session, stops, "").Ok());
  EXPECT_FALSE(fs::exists(folder.Session()));

  AddBreakpoint(stops, 0x150);
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), session, stops, "$C000").Ok());
  const std::string saved = Text(folder.Session());
  EXPECT_NE(saved.find("break on $0150\nmemory $C000\n"), std::string::npos) << saved;

  // Emptied, the file is rewritten rather than left with the old stops.
  ClearStops(stops);
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), session, stops, "").Ok());
  // The header comment does not contain the word break, so finding it would mean that a stop line
  // was left.
  EXPECT_EQ(Text(folder.Session()).find("break"), std::string::npos);

  AddBreakpoint(stops, 0x200);
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), session, stops, "").Ok());
  const std::string before = Text(folder.Session());
  if (::geteuid() != 0) {  // root writes anywhere
    // Without write permission the folder takes no new entry, so the temporary cannot be created.
    // Read and execute stay, so the old file can still be reached.
    fs::permissions(folder.Path, fs::perms::owner_read | fs::perms::owner_exec);
    // The set must differ from the file here; with nothing to change, the save would not try to
    // write and would succeed.
    AddBreakpoint(stops, 0x300);
    const Result<void> refused = SaveSessionBeside(folder.Cartridge(), session, stops, "");
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Failure().Message, "cannot write the session file 'game.tandra-debug' (Permission denied)");
    fs::permissions(folder.Path, fs::perms::owner_all);
    EXPECT_EQ(Text(folder.Session()), before);
  }
  size_t files = 0;
  // Each entry adds 1 if it is a regular file and 0 if not. The cartridge is never created, so the
  // session file is the only one expected.
  for (const auto& entry : fs::directory_iterator(folder.Path)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

// A session read from a text and its stops added to a set, as the window does.
struct Loaded {
  Session Read;
  StopSet Stops;
  std::string Memory;
  explicit Loaded(std::string_view text) : Read(ParseSession(text, Labels())) {
    // The ids that Id() returns are those by which the set knows the stops, so the stops must be
    // in the set before a test switches, replaces or removes one.
    AddSessionStops(Stops, Read);
    Memory = Read.MemoryAddress;
  }
  uint32_t Id(size_t stop) const { return Read.StopLines.at(stop).Id; }
  // The file text is passed in anew and may differ from the text that was read. Only the merged
  // text is returned; nothing touches the disk.
  std::string Merged(std::string_view file) const { return MergeSession(file, Read, Stops, Memory).Text; }
};

// Builds a stop whose place and condition may use labels. The settings must be valid, since the
// result's value is taken without a check.
Stop WithLabels(StopKind kind, const std::string& place, const std::string& condition = "", int32_t hits = 0) {
  StopSettings settings;
  settings.Kind = kind;
  settings.Place = place;
  settings.ConditionText = condition;
  settings.HitTarget = hits;
  return MakeStop(settings, Labels()).Value();
}

// A save changes the lines of what the debugger changed and no other: comments, lines it could
// not read, words it does not know, spacing and line ends stay as they were, where they were.
TEST(SessionFile, SavingChangesOnlyWhatTheDebuggerChanged) {
  // Only the second line gives a stop, so Id(0) means break on $0150. The others are a comment, a
  // label that does not exist, a condition that cannot be parsed and an unknown word.
  const std::string notes =
      "# my notes\n"
      "break on $0150\n"
      "break on OldLabel hits 3\n"
      "write on $C000 if A === 3\n"
      "watch on $C000\n";
  struct Row {
    const char* Name;
    // File is both the text that is read and the text the changes are merged into; Change acts on
    // the stops and the memory address in between.
    std::string File;
    std::function<void(Loaded&)> Change;
    std::string Expected;
  } rows[] = {
      {"nothing changed", notes, [](Loaded&) {}, notes},
      {"nothing changed, in a file of odd spacing, CRLF and no last line end",
       "  break   on 336  \r\nread on 49152 if A==1\r\nmemory   wCount\r\n# end", [](Loaded&) {},
       "  break   on 336  \r\nread on 49152 if A==1\r\nmemory   wCount\r\n# end"},
      {"switched off and on again", notes,
       [](Loaded& l) {
         EnableStop(l.Stops, l.Id(0), false);
         EnableStop(l.Stops, l.Id(0), true);
       },
       notes},
      {"a stop removed", notes, [](Loaded& l) { RemoveStop(l.Stops, l.Id(0)); },
       "# my notes\nbreak on OldLabel hits 3\nwrite on $C000 if A === 3\nwatch on $C000\n"},
      {"a stop switched off", notes, [](Loaded& l) { EnableStop(l.Stops, l.Id(0), false); },
       "# my notes\nbreak off $0150\nbreak on OldLabel hits 3\nwrite on $C000 if A === 3\nwatch on $C000\n"},
      {"a stop edited", "break  on  Start\n# next\n",
       [](Loaded& l) { ReplaceStop(l.Stops, l.Id(0), WithLabels(StopKind::Breakpoint, "MainLoop", "A == 1", 2)); },
       "break on MainLoop hits 2 if A == 1\n# next\n"},
      {"stops added go after the last stop line, read or not", notes + "# tail\nmemory $C000\n",
       [](Loaded& l) {
         // The write line counts as a stop line although its condition cannot be read, because its
         // first word is known. The watch line does not, so the new stops go between the two, in
         // the order they were added.
         AddBreakpoint(l.Stops, 0x200);
         AddStop(l.Stops, WithLabels(StopKind::ReadWatch, "wCount..wEnd", "", 2));
       },
       "# my notes\nbreak on $0150\nbreak on OldLabel hits 3\nwrite on $C000 if A === 3\nbreak on $0200\n"
       "read on wCount..wEnd hits 2\nwatch on $C000\n# tail\nmemory $C000\n"},
      {"a stop added to a file of comments", "# only notes\n", [](Loaded& l) { AddBreakpoint(l.Stops, 0x200); },
       "# only notes\nbreak on $0200\n"},
      {"a stop deleted and set again as it was", "break on $0150\n# between\nbreak on $0200\n",
       [](Loaded& l) {
         // The line keeps its place because the new stop says the same. Handled as a removal and
         // an addition, it would vanish from the top and come back after break on $0200.
         RemoveStop(l.Stops, l.Id(0));
         AddBreakpoint(l.Stops, 0x150);
       },
       "break on $0150\n# between\nbreak on $0200\n"},
      {"the same line twice, the second removed", "break on $0150\n# a\nbreak on $0150\n# b\n",
       [](Loaded& l) { RemoveStop(l.Stops, l.Id(1)); }, "break on $0150\n# a\n# b\n"},
      {"the memory address changed", "memory $C000\n# x\n", [](Loaded& l) { l.Memory = "wCount"; },
       "memory wCount\n# x\n"},
      {"the memory address cleared", "memory $C000\n# x\n", [](Loaded& l) { l.Memory.clear(); }, "# x\n"},
      {"the memory address cleared where an earlier line gave another", "memory $C000\n# x\nmemory $D000\nmemory Gone\n",
       [](Loaded& l) { l.Memory.clear(); }, "# x\n"},
      {"a memory address set", "break on $0150\n", [](Loaded& l) { l.Memory = "$D000"; },
       "break on $0150\nmemory $D000\n"},
      {"a memory address set beside one that could not be read", "memory Gone\n",
       [](Loaded& l) { l.Memory = "$D000"; }, "memory Gone\nmemory $D000\n"},
      {"lines written in a CRLF file", "break on $0150\r\n# n\r\n",
       [](Loaded& l) {
         // One line is added and one rewritten, and both must take the CRLF ending of the file
         // around them.
         AddBreakpoint(l.Stops, 0x200);
         EnableStop(l.Stops, l.Id(0), false);
       },
       "break off $0150\r\nbreak on $0200\r\n# n\r\n"},
      {"a line added after a last line without its end", "# n\nbreak on $0150",
       [](Loaded& l) { AddBreakpoint(l.Stops, 0x200); }, "# n\nbreak on $0150\nbreak on $0200\n"},
      {"a new file", "", [](Loaded& l) {
         // The header is written only when an empty text gains something to hold; the row after
         // this one expects an empty text to stay empty.
         AddBreakpoint(l.Stops, 0x200);
         l.Memory = "$C000";
       },
       "# Tandra debugger session: KIND on|off PLACE [hits N] [if CONDITION], or memory ADDRESS\n"
       "break on $0200\nmemory $C000\n"},
      {"a new file with nothing in it", "", [](Loaded&) {}, ""},
  };
  for (const Row& row : rows) {
    // Each row gets its own session and set, so no change carries over to the next.
    Loaded loaded(row.File);
    row.Change(loaded);
    EXPECT_EQ(loaded.Merged(row.File), row.Expected) << row.Name;
  }
}

// The file as it is when saved is what the changes go into: what someone wrote in it meanwhile
// stays, and a stop whose line was taken out there is written again rather than lost.
TEST(SessionFile, ChangesGoIntoTheFileAsItIsNow) {
  // The text merged into has lost $0150 and gained a comment and $0300. $0200 is switched off on
  // its own line; $0150, still in the set, goes after the last stop line; $0300 stays, since a
  // stop the session never read cannot have been removed in the debugger.
  Loaded loaded("break on $0150\nbreak on $0200\nmemory $C000\n");
  EnableStop(loaded.Stops, loaded.Id(1), false);
  loaded.Memory = "$D000";
  EXPECT_EQ(loaded.Merged("# added by hand\nbreak on $0200\nbreak on $0300\nmemory $C000\n"),
            "# added by hand\nbreak off $0200\nbreak on $0300\nbreak on $0150\nmemory $D000\n");
}

// Saved, the file is not written again for what it holds already: not even its time changes; a
// second save after a change finds the lines the first one wrote.
TEST(SessionFile, TheFileIsWrittenOnlyWhenItsTextChanges) {
  Folder folder;
  const std::string notes =
      "# my notes\n"
      "break on $0150\n"
      "break on OldLabel hits 3\n"
      "write on $C000 if A === 3\n"
      "watch on $C000\n";
  std::ofstream(folder.Session()) << notes;
  struct stat first;
  ASSERT_EQ(::stat(folder.Session().c_str(), &first), 0);
  Result<Session> read = LoadSessionBeside(folder.Cartridge(), Labels());
  ASSERT_TRUE(read.Ok());
  // A reference into read, not a copy: the saves below work on this one session, and read must
  // outlive them.
  Session& session = read.Value();
  EXPECT_EQ(session.Problems.size(), 3u);
  StopSet stops;
  AddSessionStops(stops, session);
  ASSERT_EQ(stops.List.size(), 1u);
  // The file has no memory line, so the empty address matches it and there is nothing to change.
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), session, stops, "").Ok());
  struct stat after;
  ASSERT_EQ(::stat(folder.Session().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, first.st_ino);  // a write would have put another file in its place
  EXPECT_EQ(after.st_mtim.tv_sec, first.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
  EXPECT_EQ(Text(folder.Session()), notes);

  AddBreakpoint(stops, 0x200);
  // The second save has the same stops and address as the first. If the session did not know the
  // lines just written, $0200 and the memory line could appear twice.
  for (int save = 0; save < 2; ++save) {
    ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), session, stops, "wCount").Ok());
    EXPECT_EQ(Text(folder.Session()),
              "# my notes\nbreak on $0150\nbreak on OldLabel hits 3\nwrite on $C000 if A === 3\nbreak on $0200\n"
              "watch on $C000\nmemory wCount\n")
        << save;
  }
  // Only the line of $0150 goes; the $0200 line, which came from a save and not from the original
  // text, stays where it was put.
  RemoveBreakpoint(stops, 0x150);
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), session, stops, "wCount").Ok());
  EXPECT_EQ(Text(folder.Session()),
            "# my notes\nbreak on OldLabel hits 3\nwrite on $C000 if A === 3\nbreak on $0200\nwatch on $C000\n"
            "memory wCount\n");
}

// The stops of a file are added each with one look, however many there are and however wide
// their ranges, and with every line's stop in the tables.
TEST(SessionFile, ManyStopsAreAddedInWorkThatGrowsWithTheirNumber) {
  std::string text;
  constexpr int Watches = 1000, Breakpoints = 3000;
  // Half the watches are reads and half are writes, each over all 65536 addresses, written in
  // decimal and in hex.
  for (int i = 0; i < Watches; ++i) text += i % 2 ? "read on 0..65535\n" : "write on $0000..$FFFF\n";
  for (int i = 0; i < Breakpoints; ++i) text += "break on " + std::to_string(i) + "\n";
  Session session = ParseSession(text, {});
  ASSERT_TRUE(session.Problems.empty());
  StopSet stops;
  AddSessionStops(stops, session);
  // One look per stop makes 4000. Going through the stops already in the set at each addition
  // would take 0 + 1 + ... + 3999, nearly 8 million.
  EXPECT_EQ(stops.StopsLookedAt, uint64_t(Watches + Breakpoints));
  EXPECT_EQ(stops.List.size(), size_t(Watches + Breakpoints));
  // Read and write watches share this count, 500 of each.
  EXPECT_EQ(stops.AccessWatches, Watches);
  EXPECT_EQ(stops.Breakpoints, Breakpoints);
  EXPECT_TRUE(stops.ReadWatched.all());
  EXPECT_TRUE(stops.WriteWatched.all());
  // Only breakpoints are marked, at addresses 0 to 2999. If the watches were marked too, their
  // full ranges would set the bit at 3000 as well.
  EXPECT_EQ(stops.Marked.count(), size_t(Breakpoints));
  EXPECT_TRUE(stops.Marked[Breakpoints - 1]);
  EXPECT_FALSE(stops.Marked[Breakpoints]);
}

}  // namespace
}  // namespace tandra::debug
