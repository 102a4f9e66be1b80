// The words of Last Write in the plain build (the search itself is held to a recorded forward run
// in last_write_test.cpp, built over the recording core).

#include <gtest/gtest.h>

#include "core/memory_bus.h"
#include "debug/debugger.h"
#include "debug/last_write.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::testing {
namespace {

// A byte of the sprite table is written by the DMA copy an instruction starts, not by the
// instruction's own store; the words say so. A byte the instruction stores itself says nothing more.
TEST(LastWriteWords, NameTheSpriteDmaAnInstructionStarts) {
  debug::Debugger debugger;
  debugger.Recording = true;
  Machine m = MachineWithCode({
      0x3E, 0x07,              // 0x100 LD A,7
      0xEA, 0x10, 0xC0,        //       LD (0xC010),A
      0x3E, 0xC0, 0xE0, 0x46,  // 0x105 LD A,0xC0; LDH (DMA),A: C000.. to FE00..
      0x18, 0xFE,              // 0x109 JR $
  });
  debugger.Recorded.Start(m);
  debugger.Recorded.Run(m, false);
  struct Case { int32_t address; const char* words; } cases[] = {
      {0xFE10, "Last write to FE10: LDH ($46),A at 0107 (the sprite DMA it starts)"},
      {0xC010, "Last write to C010: LD ($C010),A at 0102"},
  };
  // The second search goes on back from where the first left the machine.
  for (const Case& k : cases) {
    const std::optional<debug::LastWrite> found = debug::GoToLastWrite(debugger.Recorded, m, k.address);
    ASSERT_TRUE(found) << k.words;
    EXPECT_EQ(debug::DescribeLastWrite(found, k.address, debugger, m), k.words);
  }
}

}  // namespace
}  // namespace tandra::testing
