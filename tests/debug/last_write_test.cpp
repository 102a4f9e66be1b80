// Last Write against a plain forward run that records every write the machine makes
// (recorded_accesses.h), the instructions' and the line work's alike: from any point, the search
// must land before the newest write of the byte that came before that point, with the machine
// as it was there, and name what made it; a byte never written gives nothing and leaves the
// machine alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/line_end.h"
#include "debug/debugger.h"
#include "debug/last_write.h"
#include "tests/debug/debug_fixture.h"
#include "tests/debug/recorded_accesses.h"

namespace tandra::testing {
namespace {

using debug::LastWrite;
using debug::Timeline;
using debug::TimelineLimits;
using debug::TimelinePoint;
using debug::WriteBy;

// Writes a byte once at the start, then every frame: one byte with a value that changes, one with
// the same value, a sprite DMA from C000, a CALL whose routine pushes and pops; V-blank is taken
// (its push lands on the CALL's slot) and its handler clears IF. C002 is never written.
Machine WritingMachine() {
  Machine m = MachineWithCode({
      0x31, 0xF0, 0xDF,        // 0x100 LD SP,0xDFF0
      0x3E, 0x42,              //       LD A,0x42
      0xEA, 0x00, 0xC1,        //       LD (0xC100),A: once, at the start
      0x3E, 0x91, 0xE0, 0x40,  //       LD A,0x91; LDH (LCDC),A
      0x3E, 0x01, 0xE0, 0xFF,  //       LD A,1; LDH (IE),A
      0xFB,                    //       EI
      0x76,                    // 0x111 HALT
      0xFA, 0x00, 0xC0,        //       LD A,(0xC000)
      0x3C,                    //       INC A
      0xEA, 0x00, 0xC0,        //       LD (0xC000),A: a new value each frame
      0x3E, 0x07,              //       LD A,7
      0xEA, 0x01, 0xC0,        //       LD (0xC001),A: the same value each frame
      0x3E, 0xC0, 0xE0, 0x46,  //       LD A,0xC0; LDH (DMA),A: C000.. to FE00..
      0xCD, 0x00, 0x02,        //       CALL 0x0200
      0x18, 0xEA,              //       JR 0x111
  });
  Poke(m, 0x0200, {0xC5, 0xC1, 0xC9});                    // PUSH BC; POP BC; RET
  Poke(m, 0x0040, {0xF5, 0xAF, 0xE0, 0x0F, 0xF1, 0xD9});  // PUSH AF; XOR A; LDH (IF),A; POP AF; RETI
  return m;
}

struct Write {
  uint64_t Point;        // before the instruction that wrote it, or that the line work followed
  WriteBy By;
  MachineFields Fields;  // the machine's fields there
  int32_t ValueBefore;   // the byte there
};

// Frames as the frame loop runs them, every instruction and every piece of line work recorded:
// the writes of each watched byte, in time order. The joypad changes between frames as in Play.
std::vector<std::vector<Write>> ForwardWrites(Machine m, int frames, const std::vector<int32_t>& watched) {
  std::vector<std::vector<Write>> writes(watched.size());
  uint64_t index = 0;
  bool ranOne = false;
  MachineFields fields;          // before the instruction run last
  std::vector<int32_t> values(watched.size());
  const auto wrote = [](const std::vector<Access>& accesses, int32_t address) {
    return std::any_of(accesses.begin(), accesses.end(),
                       [&](const Access& a) { return a.Kind == debug::AccessKind::Write && a.Address == address; });
  };
  // The line work comes after the instruction run last: a write there is put down to its point,
  // as the later of the two when the instruction wrote the byte too.
  const auto lineWork = [&](const std::function<void()>& work) {
    const std::vector<Access> accesses = RunRecorded(m, work);
    if (!ranOne) return;
    for (size_t w = 0; w < watched.size(); ++w) {
      if (!wrote(accesses, watched[w])) continue;
      if (!writes[w].empty() && writes[w].back().Point == index - 1) {
        writes[w].back().By = WriteBy::LineWork;
      } else {
        writes[w].push_back({index - 1, WriteBy::LineWork, fields, values[w]});
      }
    }
  };
  for (int frame = 0; frame < frames; ++frame) {
    m.JoyButtons = frame % 3 == 0 ? JoyA : 0;
    for (int lines = 0; lines < MaxLinesPerCall; ++lines) {
      lineWork([&] { WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFC); });
      for (int i = 0; i < InstructionsPerLine; ++i) {
        fields = m;
        for (size_t w = 0; w < watched.size(); ++w) values[w] = ReadMem(m, watched[w]);
        const RecordedInstruction run = RunRecorded(m);
        for (size_t w = 0; w < watched.size(); ++w) {
          if (wrote(run.Data, watched[w])) writes[w].push_back({index, WriteBy::Instruction, fields, values[w]});
        }
        ++index;
        ranOne = true;
      }
      lineWork([&] { EndLine(m); });
      if (ReadMem(m, AddrLY) == 0) break;
    }
  }
  return writes;
}

void Play(Timeline& timeline, Machine& m, int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    m.JoyButtons = frame % 3 == 0 ? JoyA : 0;
    timeline.Run(m, false);
  }
}

const char* Name(WriteBy by) {
  switch (by) {
    case WriteBy::Instruction: return "an instruction";
    case WriteBy::LineWork: return "the line work";
    case WriteBy::OutsideChange: return "an outside change";
  }
  return "?";
}

// From where the machine stands: the newest write before it, or none, with the machine as the
// forward run had it there.
void ExpectLastWrite(Timeline& timeline, Machine& m, int32_t address, const std::vector<Write>& writes) {
  const uint64_t here = timeline.InstructionsBefore(m, timeline.Position());
  const auto newer = std::lower_bound(writes.begin(), writes.end(), here,
                                      [](const Write& w, uint64_t point) { return w.Point < point; });
  const Machine before = m;
  const std::optional<LastWrite> found = debug::GoToLastWrite(timeline, m, address);
  if (newer == writes.begin()) {
    EXPECT_FALSE(found) << "from " << here << ": found one at " << timeline.InstructionsBefore(m, timeline.Position());
    EXPECT_TRUE(m == before) << "the machine moved though nothing was found";
    return;
  }
  const Write& expected = *(newer - 1);
  ASSERT_TRUE(found) << "from " << here << ": none found, expected the one at " << expected.Point;
  EXPECT_EQ(timeline.InstructionsBefore(m, timeline.Position()), expected.Point) << "from " << here;
  EXPECT_EQ(found->At, timeline.Position());
  EXPECT_EQ(found->Address, address);
  EXPECT_EQ(found->By, expected.By) << "from " << here << ": " << Name(found->By) << ", expected " << Name(expected.By);
  EXPECT_TRUE(static_cast<const MachineFields&>(m) == expected.Fields) << "from " << here << ": PC " << m.PC;
  EXPECT_EQ(ReadMem(m, address), expected.ValueBefore) << "from " << here;
}

TEST(LastWrite, FindsEveryWriteAsAForwardRunRecordsIt) {
  struct Case {
    const char* What;
    int32_t Address;
    size_t LeastWrites;  // the forward run must have recorded at least this many
  };
  const std::vector<Case> cases = {
      {"written by an instruction, a new value each frame", 0xC000, 30},
      {"written by an instruction with the value it holds", 0xC001, 30},
      {"never written", 0xC002, 0},
      {"written once at the start, many keyframe stretches back", 0xC100, 1},
      {"written by the PUSH of a routine and of the handler", 0xDFEC, 60},
      {"written by the CALL and by the V-blank interrupt's push at a line end", 0xDFEE, 60},
      {"the high byte of both, always the same value", 0xDFEF, 60},
      {"written by the sprite DMA an instruction starts, the same value each time", 0xFE05, 30},
      {"written by the sprite DMA, a new value each time", 0xFE00, 30},
      {"LY, written by every line end", AddrLY, 1000},
      {"STAT, written at every line start and end", AddrSTAT, 1000},
      {"IF, set by the line end and cleared by the handler", AddrIF, 60},
  };
  constexpr int Frames = 40;
  std::vector<int32_t> addresses;
  for (const Case& k : cases) addresses.push_back(k.Address);
  const std::vector<std::vector<Write>> writes = ForwardWrites(WritingMachine(), Frames, addresses);

  // Many short stretches, and one long one searched in blocks.
  for (const int32_t keyframeFrames : {4, 1000}) {
    TimelineLimits limits;
    limits.KeyframeFrames = keyframeFrames;
    limits.KeyframeWork = 0;
    Timeline timeline(limits);
    Machine m = WritingMachine();
    timeline.Start(m);
    Play(timeline, m, Frames);
    for (size_t c = 0; c < cases.size(); ++c) {
      const Case& k = cases[c];
      SCOPED_TRACE(::testing::Message() << k.What << ", keyframes every " << keyframeFrames << " frames");
      ASSERT_GE(writes[c].size(), k.LeastWrites);
      if (k.LeastWrites == 0) {
        ASSERT_TRUE(writes[c].empty());
      }
      // From the newest point, back write by write a few times, then from points all over.
      ASSERT_TRUE(timeline.GoTo(m, timeline.End()));
      for (int i = 0; i < 6; ++i) ExpectLastWrite(timeline, m, k.Address, writes[c]);
      std::vector<uint64_t> from;
      for (const Write& w : writes[c]) {
        if (from.size() < 4 || w.Point % 7 == 0) from.push_back(w.Point + 1);
      }
      from.push_back(1);
      from.push_back(timeline.InstructionsKept(m) / 2);
      for (size_t i = 0; i < from.size() && i < 12; ++i) {
        ASSERT_TRUE(timeline.GoTo(m, timeline.PointAt(m, from[i])));
        ExpectLastWrite(timeline, m, k.Address, writes[c]);
      }
    }
  }
}

// An edit is a change from outside: the search stands before it, with the byte as it was; a byte
// the edit left as it was is not told from one it did not touch.
TEST(LastWrite, FindsAnEditAsAChangeFromOutside) {
  Timeline timeline;
  Machine m = WritingMachine();
  timeline.Start(m);
  Play(timeline, m, 5);
  const TimelinePoint editAt = timeline.Position();
  WriteMem(m, 0xC002, 0x99);
  timeline.RecordChange(m);
  Play(timeline, m, 3);

  std::optional<LastWrite> found = debug::GoToLastWrite(timeline, m, 0xC002);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->By, WriteBy::OutsideChange);
  EXPECT_EQ(timeline.Position(), (TimelinePoint{editAt.Call, 0}));
  EXPECT_EQ(ReadMem(m, 0xC002), 0);
  const Machine before = m;
  EXPECT_FALSE(debug::GoToLastWrite(timeline, m, 0xC002));
  EXPECT_TRUE(m == before);
}

TEST(LastWrite, SaysWhatWroteTheByte) {
  debug::Debugger debugger;
  debugger.Recording = true;
  Machine m = WritingMachine();
  debugger.Recorded.Start(m);
  Play(debugger.Recorded, m, 3);
  const std::optional<LastWrite> none = debug::GoToLastWrite(debugger.Recorded, m, 0xC002);
  EXPECT_EQ(debug::DescribeLastWrite(none, 0xC002, debugger, m), "C002 was not written this session");
  const std::optional<LastWrite> byInstruction = debug::GoToLastWrite(debugger.Recorded, m, 0xC000);
  EXPECT_EQ(debug::DescribeLastWrite(byInstruction, 0xC000, debugger, m), "Last write to C000: LD ($C000),A at 0116");
  EXPECT_EQ(debug::DescribeLastWrite(none, 0xC002, debugger, m), "C002 was not written before this point");
  const std::optional<LastWrite> byLine = debug::GoToLastWrite(debugger.Recorded, m, AddrLY);
  ASSERT_TRUE(byLine);
  EXPECT_EQ(debug::DescribeLastWrite(byLine, AddrLY, debugger, m).rfind("Last write to FF44: the line end after ", 0), 0u);
}

}  // namespace
}  // namespace tandra::testing
