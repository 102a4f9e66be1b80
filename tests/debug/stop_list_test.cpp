// The list of stops: adding, switching off, editing and deleting, the watch box's own watch,
// hit counts and conditions on a small loop, and what a stop that cannot be made says.

#include <gtest/gtest.h>

#include "debug/break_address.h"
#include "debug/debugger.h"
#include "debug/stop_report.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

using tandra::testing::MachineWithCode;
using tandra::testing::StateHash;

// 0x100 INC A; 0x101 JR 0x100: A counts the rounds.
Machine Loop() {
  Machine m = MachineWithCode({0x3C, 0x18, 0xFD});
  m.A = 0;
  return m;
}

Stop Made(StopKind kind, const std::string& place, const std::string& condition = "", int32_t hits = 0) {
  StopSettings settings;
  settings.Kind = kind;
  settings.Place = place;
  settings.ConditionText = condition;
  settings.HitTarget = hits;
  Result<Stop> stop = MakeStop(settings, {});
  EXPECT_TRUE(stop.Ok()) << place << " " << condition;
  return stop.Ok() ? std::move(stop).Value() : Stop{};
}

TEST(StopList, OnOffEditAndDelete) {
  StopSet stops;
  const uint32_t bp = AddStop(stops, Made(StopKind::Breakpoint, "$0150"));
  const uint32_t watch = AddStop(stops, Made(StopKind::WriteWatch, "$C000..$C0FF"));
  EXPECT_NE(bp, watch);
  EXPECT_TRUE(AnyStops(stops));
  EXPECT_EQ(BreakpointAddresses(stops), std::vector<int32_t>{0x150});
  EXPECT_TRUE(stops.WriteWatched[0xC080]);
  EXPECT_FALSE(stops.ReadWatched[0xC080]);

  EXPECT_TRUE(EnableStop(stops, bp, false));
  EXPECT_TRUE(BreakpointAddresses(stops).empty());
  EXPECT_TRUE(EnableStop(stops, watch, false));
  EXPECT_FALSE(AnyStops(stops));  // stops that are off cost nothing
  EXPECT_FALSE(stops.WriteWatched[0xC080]);
  EXPECT_EQ(stops.List.size(), 2u);

  // An edit keeps the place in the list and the id, and starts the hits again.
  EnableStop(stops, watch, true);
  stops.List[1].Hits = 7;
  EXPECT_TRUE(ReplaceStop(stops, watch, Made(StopKind::ReadWatch, "$D000")));
  ASSERT_NE(FindStop(stops, watch), nullptr);
  EXPECT_EQ(FindStop(stops, watch)->Settings.Kind, StopKind::ReadWatch);
  EXPECT_EQ(FindStop(stops, watch)->Hits, 0);
  EXPECT_EQ(stops.List[1].Id, watch);
  EXPECT_TRUE(stops.ReadWatched[0xD000]);
  EXPECT_FALSE(stops.WriteWatched[0xC080]);

  EXPECT_TRUE(RemoveStop(stops, bp));
  EXPECT_FALSE(RemoveStop(stops, bp));
  EXPECT_EQ(FindStop(stops, bp), nullptr);
  EXPECT_EQ(stops.List.size(), 1u);
}

// A watch marks every address of its range, its ends included, and no other.
TEST(StopList, WatchesMarkTheirWholeRange) {
  struct Row {
    const char* Place;
    int32_t First, Last;
  } rows[] = {{"$0000", 0, 0}, {"$FFFF", 0xFFFF, 0xFFFF}, {"$0000..$FFFF", 0, 0xFFFF},
              {"$C000..$C0FF", 0xC000, 0xC0FF}, {"$003F..$0040", 0x3F, 0x40}, {"$1234..$5678", 0x1234, 0x5678},
              {"$8000..$83FE", 0x8000, 0x83FE}, {"$8000..$83FF", 0x8000, 0x83FF}, {"$8001..$8400", 0x8001, 0x8400}};
  for (const Row& row : rows) {
    StopSet stops;
    AddStop(stops, Made(StopKind::ReadWatch, row.Place));
    AddStop(stops, Made(StopKind::AccessWatch, "$0000..$0010"));
    const uint32_t off = AddStop(stops, Made(StopKind::WriteWatch, row.Place));
    EnableStop(stops, off, false);
    for (int32_t a = 0; a <= 0xFFFF; ++a) {
      ASSERT_EQ(stops.ReadWatched[a], (a >= row.First && a <= row.Last) || a <= 0x10) << row.Place << " " << a;
      ASSERT_EQ(stops.WriteWatched[a], a <= 0x10) << row.Place << " " << a;
    }
  }
}

// The watch box sets one change watch and replaces only its own; the list's other watches stay.
TEST(StopList, TheWatchBoxKeepsToItsOwnWatch) {
  StopSet stops;
  AddStop(stops, Made(StopKind::ChangeWatch, "$C100"));
  EXPECT_TRUE(SetWatch(stops, 0xC000));
  EXPECT_TRUE(SetWatch(stops, 0xC001));
  EXPECT_FALSE(SetWatch(stops, 0x10000));
  EXPECT_EQ(BoxWatch(stops), std::optional<int32_t>(0xC001));
  EXPECT_EQ(stops.List.size(), 2u);
  ClearWatch(stops);
  EXPECT_EQ(BoxWatch(stops), std::nullopt);
  ASSERT_EQ(stops.List.size(), 1u);
  EXPECT_EQ(stops.List[0].First, 0xC100);
  // Deleted from the list, it is no longer the box's.
  SetWatch(stops, 0xC002);
  RemoveStop(stops, stops.List.back().Id);
  EXPECT_EQ(BoxWatch(stops), std::nullopt);
}

// A hit count stops at that hit and at every one after it; a condition lets only the hits it
// holds at count.
TEST(StopList, HitCountsAndConditionsOnALoop) {
  struct Row {
    std::string Condition;
    int32_t HitTarget;
    std::vector<int> StopsWithA;  // A at each of the first stops
    std::string Words;            // of the first stop
  } rows[] = {
      {"", 0, {1, 2, 3}, "Breakpoint at 0100"},
      {"", 3, {3, 4, 5}, "Breakpoint at 0100, hit 3"},
      {"A == 5 || A == 9", 0, {5, 9}, "Breakpoint at 0100, when A == 5 || A == 9"},
      {"A >= 10", 2, {11, 12}, "Breakpoint at 0100, hit 2, when A >= 10"},
  };
  for (const Row& row : rows) {
    Machine m = Loop();
    Debugger debugger;
    AddStop(debugger.Stops, Made(StopKind::Breakpoint, "$0100", row.Condition, row.HitTarget));
    for (size_t i = 0; i < row.StopsWithA.size(); ++i) {
      const DebugResult result = RunFrame(debugger, m);
      ASSERT_EQ(result.Reason, StopReason::ListedBreakpoint) << row.Condition << " " << i;
      EXPECT_EQ(m.A, row.StopsWithA[i]) << row.Condition << " " << i;
      if (i == 0) {
        EXPECT_EQ(DescribeStop(result, debugger, m), row.Words);
      }
    }
  }
}

// With every stop off, a frame is the plain frame loop's.
TEST(StopList, StopsThatAreOffLeaveThePlainFrame) {
  Machine m = tandra::testing::ScrollingMachine();
  Machine plain = m;
  Debugger debugger;
  for (StopKind kind : {StopKind::Breakpoint, StopKind::ReadWatch, StopKind::WriteWatch, StopKind::ChangeWatch}) {
    StopSettings settings;
    settings.Kind = kind;
    settings.Place = "$0109";
    settings.Enabled = false;
    AddStop(debugger.Stops, MakeStop(settings, {}).Value());
  }
  ASSERT_FALSE(AnyStops(debugger.Stops));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RunFrame(debugger, m).Reason, StopReason::FrameEnded);
    RunCpu(plain, false);
    EXPECT_EQ(StateHash(m), StateHash(plain));
  }
}

TEST(StopList, AStopThatCannotBeMadeSaysWhy) {
  struct Row {
    StopKind Kind;
    const char* Place;
    const char* Condition;
    int32_t HitTarget;
    const char* Message;
  } rows[] = {
      {StopKind::Breakpoint, "", "", 0, "Address: none given (an address, a label, or FIRST..LAST for a watch)"},
      {StopKind::Breakpoint, "  ", "", 0, "Address: none given (an address, a label, or FIRST..LAST for a watch)"},
      {StopKind::Breakpoint, "Nowhere", "", 0, "Address: there is no label 'Nowhere'"},
      {StopKind::Breakpoint, "$12345", "", 0, "Address: '$12345' is not an address (0 to $FFFF) or label"},
      {StopKind::Breakpoint, "-5", "", 0, "Address: '-5' is not an address (0 to $FFFF) or label"},
      {StopKind::Breakpoint, "$100..$200", "", 0, "Address: a breakpoint takes one address, not a range"},
      {StopKind::ReadWatch, "$200..$100", "", 0, "Address: the range $0200..$0100 ends before it starts"},
      {StopKind::ReadWatch, "$200..", "", 0, "Address: a range needs both its ends, FIRST..LAST"},
      {StopKind::WriteWatch, "$C000", "A ==", 0, "Condition: expected a value after 'A =='"},
      {StopKind::WriteWatch, "$C000", "", -1, "Hit count: -1 is below 0 (0 for none)"},
  };
  for (const Row& row : rows) {
    StopSettings settings;
    settings.Kind = row.Kind;
    settings.Place = row.Place;
    settings.ConditionText = row.Condition;
    settings.HitTarget = row.HitTarget;
    const Result<Stop> stop = MakeStop(settings, {});
    ASSERT_FALSE(stop.Ok()) << row.Place;
    EXPECT_EQ(stop.Failure().Message, row.Message) << row.Place;
  }
}

// The machine's own breakpoint is off when it holds no address PC can have.
TEST(StopList, TheMachinesBreakpointIsOffOutsideTheAddressSpace) {
  Machine m = Loop();
  m.BreakAddress = 0x100;
  EXPECT_TRUE(MachineBreakpointSet(m));
  ClearMachineBreakpoint(m);
  EXPECT_FALSE(MachineBreakpointSet(m));
  EXPECT_EQ(m.BreakAddress, -1);
  Debugger debugger;
  EXPECT_EQ(RunFrame(debugger, m).Reason, StopReason::FrameEnded);
  m.BreakAddress = 0;  // the value at start-up is an address: 0x0000
  EXPECT_TRUE(MachineBreakpointSet(m));
}

}  // namespace
}  // namespace tandra::debug
