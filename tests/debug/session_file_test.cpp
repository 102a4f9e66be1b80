// The session file beside a cartridge: what a good file gives, each damaged line reported and
// passed over, labels that are gone, a round trip, and the file written whole or not at all.

#include "debug/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tandra::debug {
namespace {

namespace fs = std::filesystem;

SymbolTable Labels() {
  SymbolTable symbols;
  ParseSymbols("00:0150 Start\n00:0200 MainLoop\n00:c000 wCount\n00:c0ff wEnd\n", symbols);
  return symbols;
}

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
    std::string pattern = (fs::temp_directory_path() / "tandra-session-XXXXXX").string();
    Path = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::permissions(Path, fs::perms::owner_all, ec);
    fs::remove_all(Path, ec);
  }
  std::string Cartridge() const { return (Path / "game.gb").string(); }
  fs::path Session() const { return Path / "game.tandra-debug"; }
};

TEST(SessionFile, SitsBesideTheCartridge) {
  EXPECT_EQ(SessionPathFor("games/tetris.gb"), "games/tetris.tandra-debug");
  EXPECT_EQ(SessionPathFor("games/mario.v1.gb"), "games/mario.v1.tandra-debug");
  EXPECT_EQ(SessionPathFor("games.d/noext"), "games.d/noext.tandra-debug");
  EXPECT_EQ(SessionPathFor(".hidden"), ".hidden.tandra-debug");
}

TEST(SessionFile, AGoodFileGivesEveryStopAndTheMemoryAddress) {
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
  EXPECT_EQ(session.Problems, std::vector<std::string>{});
  struct Row {
    StopKind Kind;
    bool Enabled;
    std::string Place;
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
    EXPECT_EQ(stop.When.Code.empty(), rows[i].Condition.empty()) << i;
  }
  EXPECT_EQ(session.MemoryAddress, "wCount");
}

// Each damaged line is reported with its number and passed over; the lines around it are read.
TEST(SessionFile, DamagedLinesAreReportedAndPassedOver) {
  struct Row {
    const char* Line;
    const char* Problem;
  } rows[] = {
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
    const Session session = ParseSession(std::string("break on Start\n") + row.Line + "\nwrite on wCount\n", Labels());
    EXPECT_EQ(session.Problems, std::vector<std::string>{std::string("line 2: ") + row.Problem}) << row.Line;
    ASSERT_EQ(session.Stops.size(), 2u) << row.Line;
    EXPECT_EQ(session.Stops[0].First, 0x150);
    EXPECT_EQ(session.Stops[1].First, 0xC000);
  }
}

// Written out and read back, the stops are the same; so is the text.
TEST(SessionFile, RoundTrip) {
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

TEST(SessionFile, MissingIsEmptyAndUnreadableIsAFailure) {
  Folder folder;
  Result<Session> none = LoadSessionBeside(folder.Cartridge(), {});
  ASSERT_TRUE(none.Ok()) << none.Failure().Message;
  EXPECT_TRUE(none.Value().Stops.empty());
  EXPECT_TRUE(none.Value().Problems.empty());

  fs::create_directory(folder.Session());
  const Result<Session> folderInstead = LoadSessionBeside(folder.Cartridge(), {});
  ASSERT_FALSE(folderInstead.Ok());
  EXPECT_EQ(folderInstead.Failure().Message, "the session file 'game.tandra-debug' is a folder");
}

TEST(SessionFile, ProblemsNameTheFile) {
  Folder folder;
  std::ofstream(folder.Session()) << "break on Start\nbreak on Gone\n";
  const Result<Session> session = LoadSessionBeside(folder.Cartridge(), Labels());
  ASSERT_TRUE(session.Ok());
  EXPECT_EQ(session.Value().Problems, std::vector<std::string>{"game.tandra-debug line 2: Address: there is no label 'Gone'"});
  EXPECT_EQ(session.Value().Stops.size(), 1u);
}

// Written whole through a temporary that takes the file's name; nothing is written for nothing;
// a folder that cannot be written leaves the old file as it was.
TEST(SessionFile, SavedWholeOrNotAtAll) {
  Folder folder;
  StopSet stops;
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), stops, "").Ok());
  EXPECT_FALSE(fs::exists(folder.Session()));

  AddBreakpoint(stops, 0x150);
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), stops, "$C000").Ok());
  const std::string saved = Text(folder.Session());
  EXPECT_NE(saved.find("break on $0150\nmemory $C000\n"), std::string::npos) << saved;

  // Emptied, the file is rewritten rather than left with the old stops.
  ClearStops(stops);
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), stops, "").Ok());
  EXPECT_EQ(Text(folder.Session()).find("break"), std::string::npos);

  AddBreakpoint(stops, 0x200);
  ASSERT_TRUE(SaveSessionBeside(folder.Cartridge(), stops, "").Ok());
  const std::string before = Text(folder.Session());
  if (::geteuid() != 0) {  // root writes anywhere
    fs::permissions(folder.Path, fs::perms::owner_read | fs::perms::owner_exec);
    AddBreakpoint(stops, 0x300);
    const Result<void> refused = SaveSessionBeside(folder.Cartridge(), stops, "");
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Failure().Message, "cannot write the session file 'game.tandra-debug' (Permission denied)");
    fs::permissions(folder.Path, fs::perms::owner_all);
    EXPECT_EQ(Text(folder.Session()), before);
  }
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder.Path)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

}  // namespace
}  // namespace tandra::debug
