// Instruction cases: code placed at 0x0100 (or elsewhere), a setup, a number of instructions
// executed, and the state expected afterwards.

#include <functional>
#include <random>
#include <utility>

#include "core/opcode_map.h"
#include "core/opcode_table.h"

#include "tests/core/core_fixture.h"
#include "tests/core/reference_frame_loop.h"

namespace tandra::testing {
namespace {

// One row of a test table. setup may be null when the state after a reset will do, but expect is
// called without a check and must be given. The last two members are often left to their defaults;
// a row that needs another start address has to give steps first, as in "1, 0x1234".
struct CpuCase {
  const char* name;
  std::vector<int32_t> code;
  std::function<void(Machine&)> setup;
  std::function<void(const Machine&)> expect;
  int steps = 1;
  int32_t at = 0x0100;
};

// Each row gets a new machine, so rows cannot affect one another and many lean on the state after
// a reset: A 0x01, Z set, C clear, SP 0xFFFE and IME set. The code is placed before setup runs, so
// setup may poke more code or overwrite what is there.
void RunCases(const std::vector<CpuCase>& cases) {
  for (const CpuCase& k : cases) {
    // Adds the row's name to a failure message, since the expectations sit in lambdas whose line
    // alone does not always tell which setup was run.
    SCOPED_TRACE(k.name);
    Machine m = MachineWithCode(k.code, k.at);
    if (k.setup) k.setup(m);
    for (int i = 0; i < k.steps; ++i) ExecuteInstruction(m);
    k.expect(m);
  }
}

// Ram begins at address 0x8000, so the setups subtract that: Ram[0x4123] is 0xC123 and Ram[0x7F44]
// is 0xFF44. In the store of SP at 0xFFFF the high byte wraps to address 0, which is cartridge and
// keeps its 0. The store and load through 0xC100 clears A in between, so that 0x66 can come back
// only from memory.
TEST(Instructions, LoadsBetweenRegistersAndMemory) {
  RunCases({
      {"LD B,C", {0x41}, [](Machine& m) { m.C = 0x99; }, [](const Machine& m) { EXPECT_EQ(m.B, 0x99); }},
      {"LD A,(HL)", {0x7E}, [](Machine& m) { m.H = 0xC1, m.L = 0x23; m.Ram[0x4123] = 0x5A; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0x5A); }},
      {"LD (HL),H writes H itself", {0x74}, [](Machine& m) { m.H = 0xC0, m.L = 0x10; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xC010), 0xC0); }},
      {"LD (HL),n", {0x36, 0xAB}, [](Machine& m) { m.H = 0xD0, m.L = 0x00; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xD000), 0xAB); EXPECT_EQ(m.PC, 0x102); }},
      {"LD BC,nn low byte first", {0x01, 0x34, 0x12}, nullptr,
       [](const Machine& m) { EXPECT_EQ(m.B, 0x12); EXPECT_EQ(m.C, 0x34); EXPECT_EQ(m.PC, 0x103); }},
      {"LD SP,nn", {0x31, 0xFE, 0xDF}, nullptr, [](const Machine& m) { EXPECT_EQ(m.SP, 0xDFFE); }},
      {"LD (HL+),A at 0xFFFF wraps HL", {0x22}, [](Machine& m) { m.H = 0xFF, m.L = 0xFF; m.A = 3; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xFFFF), 3); EXPECT_EQ(RegHL(m), 0); }},
      {"LD A,(HL-) at 0 wraps HL", {0x3A}, [](Machine& m) { m.H = 0, m.L = 0; },
       [](const Machine& m) { EXPECT_EQ(RegHL(m), 0xFFFF); }},
      {"LD (nn),SP low then high", {0x08, 0x00, 0xC0}, [](Machine& m) { m.SP = 0x1234; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xC000), 0x34); EXPECT_EQ(ReadMem(m, 0xC001), 0x12); }},
      {"LD (nn),SP at 0xFFFF wraps", {0x08, 0xFF, 0xFF}, [](Machine& m) { m.SP = 0x1234; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xFFFF), 0x34); EXPECT_EQ(ReadMem(m, 0x0000), 0x00); }},
      {"LD (0xFF00+C),A reaches the DMA", {0xE2}, [](Machine& m) { m.C = 0x46; m.A = 0xC0; m.Ram[0x4000] = 0x77; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xFE00), 0x77); }},
      {"LDH A,(n)", {0xF0, 0x44}, [](Machine& m) { m.Ram[0x7F44] = 0x90; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0x90); EXPECT_EQ(m.PC, 0x102); }},
      {"LD (a16),A and LD A,(a16)", {0xEA, 0x00, 0xC1, 0x3E, 0x00, 0xFA, 0x00, 0xC1},
       [](Machine& m) { m.A = 0x66; }, [](const Machine& m) { EXPECT_EQ(m.A, 0x66); }, 3},
      {"LD SP,HL", {0xF9}, [](Machine& m) { m.H = 0x12, m.L = 0x34; }, [](const Machine& m) { EXPECT_EQ(m.SP, 0x1234); }},
  });
}

// The 8-bit forms set Z from the result and leave the carry alone, so INC B from 0xFF gives 0 with
// Z set and C as it was. The 16-bit forms touch neither, which the INC BC row checks by clearing Z
// first, and they wrap at both ends of 0..0xFFFF.
TEST(Instructions, IncrementsAndDecrements) {
  RunCases({
      {"INC B 0xFF", {0x04}, [](Machine& m) { m.B = 0xFF; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.B, 0); EXPECT_TRUE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"DEC C 0 wraps, Z clear", {0x0D}, [](Machine& m) { m.C = 0; },
       [](const Machine& m) { EXPECT_EQ(m.C, 0xFF); EXPECT_FALSE(m.FlagZ); }},
      {"INC (HL) 0xFF", {0x34}, [](Machine& m) { m.H = 0xC0, m.L = 0; m.Ram[0x4000] = 0xFF; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xC000), 0); EXPECT_TRUE(m.FlagZ); }},
      {"DEC (HL) 0", {0x35}, [](Machine& m) { m.H = 0xC0, m.L = 0; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xC000), 0xFF); EXPECT_FALSE(m.FlagZ); }},
      {"INC BC 0x00FF", {0x03}, [](Machine& m) { m.B = 0, m.C = 0xFF; m.FlagZ = false; },
       [](const Machine& m) { EXPECT_EQ(RegBC(m), 0x0100); EXPECT_FALSE(m.FlagZ); }},
      {"INC DE 0xFFFF", {0x13}, [](Machine& m) { m.D = 0xFF, m.E = 0xFF; }, [](const Machine& m) { EXPECT_EQ(RegDE(m), 0); }},
      {"DEC HL 0x0100", {0x2B}, [](Machine& m) { m.H = 1, m.L = 0; }, [](const Machine& m) { EXPECT_EQ(m.H, 0); EXPECT_EQ(m.L, 0xFF); }},
      {"DEC SP 0", {0x3B}, [](Machine& m) { m.SP = 0; }, [](const Machine& m) { EXPECT_EQ(m.SP, 0xFFFF); }},
      {"INC SP 0xFFFF", {0x33}, [](Machine& m) { m.SP = 0xFFFF; }, [](const Machine& m) { EXPECT_EQ(m.SP, 0); }},
  });
}

// Adding BC or DE leaves Z alone, even for 0xFFFF + 1, which gives 0 with carry. Adding HL or SP
// sets Z from the 16-bit result: 0x8000 + 0x8000 is 0x10000, so HL is 0 with both flags set. The
// setups give Z the opposite of the value a wrong rule would leave.
TEST(Instructions, SixteenBitAdditionsDifferInTheZeroFlag) {
  RunCases({
      {"ADD HL,BC keeps Z", {0x09}, [](Machine& m) { m.H = 0xFF, m.L = 0xFF, m.B = 0, m.C = 1; m.FlagZ = false; },
       [](const Machine& m) { EXPECT_EQ(RegHL(m), 0); EXPECT_TRUE(m.FlagC); EXPECT_FALSE(m.FlagZ); }},
      {"ADD HL,DE keeps Z", {0x19}, [](Machine& m) { m.H = 0x12, m.L = 0x00, m.D = 0x01, m.E = 0x01; m.FlagZ = true; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(RegHL(m), 0x1301); EXPECT_FALSE(m.FlagC); EXPECT_TRUE(m.FlagZ); }},
      {"ADD HL,HL sets Z", {0x29}, [](Machine& m) { m.H = 0x80, m.L = 0; m.FlagZ = false; },
       [](const Machine& m) { EXPECT_EQ(RegHL(m), 0); EXPECT_TRUE(m.FlagC); EXPECT_TRUE(m.FlagZ); }},
      {"ADD HL,SP sets Z", {0x39}, [](Machine& m) { m.H = 0, m.L = 0; m.SP = 0; m.FlagZ = false; m.FlagC = true; },
       [](const Machine& m) { EXPECT_TRUE(m.FlagZ); EXPECT_FALSE(m.FlagC); }},
      {"ADD HL,SP clears Z", {0x39}, [](Machine& m) { m.H = 0, m.L = 1; m.SP = 0xFFFE; },
       [](const Machine& m) { EXPECT_EQ(RegHL(m), 0xFFFF); EXPECT_FALSE(m.FlagZ); EXPECT_FALSE(m.FlagC); }},
  });
}

// Z is set after a reset, so finding it clear shows that the instruction cleared it. RLA of 0x80
// with no carry in gives 0 and still leaves Z clear, unlike the CB-prefixed rotate of B through
// the carry, which sets Z for the same operand.
TEST(Instructions, RotatesOfALeaveZClear) {
  RunCases({
      {"RLCA 0x80", {0x07}, [](Machine& m) { m.A = 0x80; }, [](const Machine& m) { EXPECT_EQ(m.A, 1); EXPECT_TRUE(m.FlagC); EXPECT_FALSE(m.FlagZ); }},
      {"RLA 0x80", {0x17}, [](Machine& m) { m.A = 0x80; m.FlagC = false; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0); EXPECT_TRUE(m.FlagC); EXPECT_FALSE(m.FlagZ); }},
      {"RRCA 0x01", {0x0F}, [](Machine& m) { m.A = 1; }, [](const Machine& m) { EXPECT_EQ(m.A, 0x80); EXPECT_TRUE(m.FlagC); }},
      {"RRCA 0x02", {0x0F}, [](Machine& m) { m.A = 2; }, [](const Machine& m) { EXPECT_EQ(m.A, 1); EXPECT_FALSE(m.FlagC); }},
      {"RRA 0x01", {0x1F}, [](Machine& m) { m.A = 1; m.FlagC = false; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0); EXPECT_TRUE(m.FlagC); EXPECT_FALSE(m.FlagZ); }},
      {"RRA carry in", {0x1F}, [](Machine& m) { m.A = 0; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0x80); EXPECT_FALSE(m.FlagC); }},
  });
}

TEST(Instructions, SingleInstructionsAndNoOperations) {
  // Compares with the values a reset leaves, so it fits only rows that have no setup and run one
  // step.
  auto unchangedAfterOneByte = [](const Machine& m) {
    EXPECT_EQ(m.PC, 0x101);
    EXPECT_EQ(m.A, 0x01);
    EXPECT_EQ(m.SP, 0xFFFE);
    EXPECT_TRUE(m.FlagZ);
  };
  // STOP is followed by 0x04, INC B, and two steps are run: B going from 5 to 6 shows that the
  // byte after STOP is an instruction and not its operand. Both CCF rows end with the carry clear,
  // whether it was set or clear before.
  std::vector<CpuCase> cases = {
      {"CPL", {0x2F}, [](Machine& m) { m.A = 0x0F; }, [](const Machine& m) { EXPECT_EQ(m.A, 0xF0); }},
      {"SCF then CCF clears", {0x37, 0x3F}, nullptr, [](const Machine& m) { EXPECT_FALSE(m.FlagC); EXPECT_TRUE(m.FlagZ); }, 2},
      {"CCF with carry clear", {0x3F}, nullptr, [](const Machine& m) { EXPECT_FALSE(m.FlagC); }},
      {"STOP is one byte", {0x10, 0x04}, [](Machine& m) { m.B = 5; },
       [](const Machine& m) { EXPECT_EQ(m.B, 6); EXPECT_EQ(m.PC, 0x102); }, 2},
  };
  // Each of these must move PC by one and change neither A, SP nor Z. The 0x05 placed after it is
  // not reached in the single step; an opcode that took it as an operand would leave PC at 0x102.
  for (int32_t op : {0x27, 0xD3, 0xDB, 0xDD, 0xE3, 0xE4, 0xE8, 0xEB, 0xEC, 0xED, 0xF4, 0xF8, 0xFC, 0xFD}) {
    cases.push_back({"one-byte no-op", {op, 0x05}, nullptr, unchangedAfterOneByte});
  }
  RunCases(cases);
}

// The offset is signed and counts from the address after the two-byte instruction: 0x102 - 2 is
// 0x100, and 0x80 means -128, so 0x102 - 128 is 0x82. Targets wrap in 16 bits: from address 0, 2 -
// 128 is -126, which is 0xFF82, and from 0xFFFD, 0xFFFF + 0x10 is 0x1000F, which is 0x000F.
TEST(Instructions, RelativeJumps) {
  RunCases({
      {"JR -2 loops on itself", {0x18, 0xFE}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0x100); }},
      {"JR 0", {0x18, 0x00}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0x102); }},
      {"JR +0x7F", {0x18, 0x7F}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0x181); }},
      {"JR NZ not taken", {0x20, 0x10}, [](Machine& m) { m.FlagZ = true; }, [](const Machine& m) { EXPECT_EQ(m.PC, 0x102); }},
      {"JR C taken", {0x38, 0x10}, [](Machine& m) { m.FlagC = true; }, [](const Machine& m) { EXPECT_EQ(m.PC, 0x112); }},
      {"JR NC taken", {0x30, 0x80}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0x0082); }},
      {"JR backwards past 0 wraps", {0x18, 0x80}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0xFF82); }, 1, 0x0000},
      {"JR forwards past 0xFFFF wraps", {0x18, 0x10}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0x000F); }, 1, 0xFFFD},
  });
}

// Picks out the edges by hand and adds operands the exhaustive test does not use, A itself and
// (HL). SBC A,A with carry gives -1 for any A, so 0xFF with a borrow. SBC of 0xFF from 0 with
// carry is -256, which gives 0 with both Z and C set. CP changes the flags only.
TEST(Instructions, ArithmeticOnA) {
  RunCases({
      {"ADD A,B", {0x80}, [](Machine& m) { m.A = 0xF0, m.B = 0x10; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0); EXPECT_TRUE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"ADC A,n", {0xCE, 0x00}, [](Machine& m) { m.A = 0xFF; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0); EXPECT_TRUE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"SUB B", {0x90}, [](Machine& m) { m.A = 0x10, m.B = 0x20; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0xF0); EXPECT_TRUE(m.FlagC); EXPECT_FALSE(m.FlagZ); }},
      {"SBC A,n borrow", {0xDE, 0xFF}, [](Machine& m) { m.A = 0; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0); EXPECT_TRUE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"SBC A,A with carry", {0x9F}, [](Machine& m) { m.A = 0x42; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0xFF); EXPECT_TRUE(m.FlagC); EXPECT_FALSE(m.FlagZ); }},
      {"CP n equal", {0xFE, 0x40}, [](Machine& m) { m.A = 0x40; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0x40); EXPECT_TRUE(m.FlagZ); EXPECT_FALSE(m.FlagC); }},
      {"CP n less", {0xFE, 0x41}, [](Machine& m) { m.A = 0x40; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0x40); EXPECT_FALSE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"AND clears carry", {0xA0}, [](Machine& m) { m.A = 0xF0, m.B = 0x0F; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0); EXPECT_TRUE(m.FlagZ); EXPECT_FALSE(m.FlagC); }},
      {"XOR A", {0xAF}, [](Machine& m) { m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0); EXPECT_TRUE(m.FlagZ); EXPECT_FALSE(m.FlagC); }},
      {"OR (HL)", {0xB6}, [](Machine& m) { m.A = 0x01; m.H = 0xC0, m.L = 0; m.Ram[0x4000] = 0x80; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0x81); EXPECT_FALSE(m.FlagZ); }},
  });
}

// Rows for every way of moving PC through a full address or the stack. Return addresses are the
// address after the whole instruction, three bytes on for a call and one for a restart. The
// conditional rows also check that a call or return not taken leaves SP alone. The row for an
// unconditional call of 0xFFB6 expects no call at all but a copy into sprite memory, while the
// conditional call of that address goes there as usual.
TEST(Instructions, JumpsCallsReturnsAndRestarts) {
  RunCases({
      {"JP", {0xC3, 0x34, 0x12}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0x1234); }},
      {"JP Z not taken", {0xCA, 0x34, 0x12}, [](Machine& m) { m.FlagZ = false; }, [](const Machine& m) { EXPECT_EQ(m.PC, 0x103); }},
      {"JP (HL)", {0xE9}, [](Machine& m) { m.H = 0x12, m.L = 0x34; }, [](const Machine& m) { EXPECT_EQ(m.PC, 0x1234); }},
      {"CALL pushes the address after it", {0xCD, 0x00, 0x20}, nullptr, [](const Machine& m) {
         EXPECT_EQ(m.PC, 0x2000); EXPECT_EQ(m.SP, 0xFFFC);
         // The return address 0x0103 lies low byte first: 0x03 at SP and 0x01 above it.
         EXPECT_EQ(ReadMem(m, 0xFFFC), 0x03); EXPECT_EQ(ReadMem(m, 0xFFFD), 0x01); }},
      {"CALL 0xFFB6 is the sprite DMA", {0xCD, 0xB6, 0xFF}, [](Machine& m) { m.Ram[0x4005] = 0x99; m.A = 0x12; },
       [](const Machine& m) {
         // The copy comes from 0xC000 although A holds 0x12, and execution goes on after the call
         // with SP where it was.
         EXPECT_EQ(m.PC, 0x103); EXPECT_EQ(m.SP, 0xFFFE); EXPECT_EQ(ReadMem(m, 0xFE05), 0x99);
         // The byte below the old SP is still 0, so no return address was written and then
         // dropped.
         EXPECT_EQ(ReadMem(m, 0xFFFC), 0); }},
      {"CALL NZ,0xFFB6 is an ordinary call", {0xC4, 0xB6, 0xFF}, [](Machine& m) { m.FlagZ = false; },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0xFFB6); EXPECT_EQ(m.SP, 0xFFFC); }},
      {"CALL C not taken writes nothing", {0xDC, 0x00, 0x20}, nullptr,
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x103); EXPECT_EQ(m.SP, 0xFFFE); EXPECT_EQ(ReadMem(m, 0xFFFD), 0); }},
      {"RET NC not taken", {0xD0}, [](Machine& m) { m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x101); EXPECT_EQ(m.SP, 0xFFFE); }},
      {"CALL then RET", {0xCD, 0x00, 0x02}, [](Machine& m) { Poke(m, 0x200, {0xC9}); },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x103); EXPECT_EQ(m.SP, 0xFFFE); }, 2},
      {"RETI sets IME", {0xD9}, [](Machine& m) { m.IME = false; m.SP = 0xC000; m.Ram[0x4000] = 0x50; m.Ram[0x4001] = 0x01; },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x150); EXPECT_TRUE(m.IME); EXPECT_EQ(m.SP, 0xC002); }},
      {"RST 0x38", {0xFF}, nullptr, [](const Machine& m) {
         // The restart stands at 0x1234, so 0x1235 is pushed. Its target is the opcode's own bits
         // 3 to 5: 0xFF & 0x38 is 0x38, and for the next row 0xD7 & 0x38 is 0x10.
         EXPECT_EQ(m.PC, 0x38); EXPECT_EQ(ReadMem(m, 0xFFFC), 0x35); EXPECT_EQ(ReadMem(m, 0xFFFD), 0x12); }, 1, 0x1234},
      {"RST 0x10", {0xD7}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0x10); }},
  });
}

// The flags are pushed as one byte with Z in bit 3 and the carry in bit 0: Z alone gives 0x08, and
// popping 0x09 sets both. Popping 0x80 sets neither, as bit 7 has no meaning here. In the
// four-step row XOR A and SCF set both flags between push and pop, so finding them clear shows
// that the pop restored them.
TEST(Instructions, StackPairs) {
  RunCases({
      {"PUSH AF", {0xF5}, [](Machine& m) { m.A = 0x12; m.FlagZ = true; m.FlagC = false; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xFFFC), 0x08); EXPECT_EQ(ReadMem(m, 0xFFFD), 0x12); }},
      {"PUSH AF, POP AF restores", {0xF5, 0xAF, 0x37, 0xF1}, [](Machine& m) { m.A = 0x12; m.FlagZ = false; m.FlagC = false; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0x12); EXPECT_FALSE(m.FlagZ); EXPECT_FALSE(m.FlagC); }, 4},
      {"POP AF of 0x80", {0xF1}, [](Machine& m) { m.SP = 0xC000; m.Ram[0x4000] = 0x80; m.Ram[0x4001] = 0x33; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0x33); EXPECT_FALSE(m.FlagZ); EXPECT_FALSE(m.FlagC); }},
      {"POP AF of 0x09", {0xF1}, [](Machine& m) { m.SP = 0xC000; m.Ram[0x4000] = 0x09; },
       [](const Machine& m) { EXPECT_TRUE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"PUSH DE, POP BC", {0xD5, 0xC1}, [](Machine& m) { m.D = 0xAB, m.E = 0xCD; },
       [](const Machine& m) { EXPECT_EQ(RegBC(m), 0xABCD); EXPECT_EQ(m.SP, 0xFFFE); }, 2},
  });
}

// A push is two writes through the bus, low byte first, wherever SP stands: on the joypad
// register, on the DMA register (the copy reads the byte just written below it), in high RAM,
// across the end of memory and into the bank select. Pops read the same two bytes back.
TEST(Instructions, PushesWriteThroughTheBusWhereverSPStands) {
  // A fixed seed, so a failure comes back the same on the next run.
  std::mt19937 random(2468);
  // The low byte goes to SP - 2 and the high byte to SP - 1. From 0xFF02 the low byte therefore
  // lands on 0xFF00, from 0xFF47 the high byte lands on 0xFF46, from 0x0001 the two fall on 0xFFFF
  // and 0x0000, and from 0x2001 the high byte falls on 0x2000.
  for (int32_t sp : {0x8000, 0x8001, 0x8002, 0xC000, 0xFEFE, 0xFEFF, 0xFF00, 0xFF01, 0xFF02, 0xFF03, 0xFF46, 0xFF47,
                     0xFF48, 0xFF49, 0xFF82, 0xFFFF, 0x0000, 0x0001, 0x2001, 0x4000, 0x4001}) {
    Machine pushed = MachineWithCode({0xC5, 0xD1});  // PUSH BC; POP DE
    // Random contents make a store to a wrong address, or a copy from a wrong source, differ from
    // the model; over zeros it could pass unseen.
    for (auto& byte : pushed.Ram) byte = static_cast<uint8_t>(random() & 0xFF);
    pushed.RomBankCount = 2;
    pushed.RomBanks.resize(2 * BankStride, 0x55);
    pushed.SP = sp;
    pushed.B = 0xC0, pushed.C = 0x20;  // a DMA from 0xC000; the joypad's direction half
    pushed.JoyDirections = JoyUp;
    // The model of the push, copied before anything runs. It is brought to the expected state by
    // hand with two bus writes, low byte first, because the order matters where a write has an
    // effect beyond storing its byte.
    Machine written = pushed;
    ExecuteInstruction(pushed);
    written.SP = (sp - 2) & 0xFFFF;
    WriteMem(written, written.SP, 0x20);
    WriteMem(written, (written.SP + 1) & 0xFFFF, 0xC0);
    // PC and the opcode last seen are part of the comparison, so the model needs the values that
    // running the instruction leaves.
    written.PC = 0x101;
    written.Opcode = 0xC5;
    ASSERT_EQ(MachineDifference(pushed, written), "") << "SP " << sp;
    ExecuteInstruction(pushed);
    // The expected pair is read from the model, not taken to be 0xC020: where SP points into the
    // cartridge, the bytes pushed were not stored there and the pop sees what the address really
    // reads.
    EXPECT_EQ(RegDE(pushed), ReadMem(written, written.SP) + 256 * ReadMem(written, written.SP + 1)) << "SP " << sp;
    EXPECT_EQ(pushed.SP, sp) << "SP " << sp;
  }
}

// Ram[0x7FFF] is the enable register at 0xFFFF and Ram[0x7F0F] the request register at 0xFF0F. The
// lowest bit set in both wins, and bit n leads to 0x40 + 8 * n: bit 2 to 0x50, bit 3 to 0x58. Bits
// 5 to 7 have no handler and are ignored. A request taken here stays set and IME stays on, so a
// handler has to clear the request itself.
TEST(Instructions, HaltAndEiTakeRequestsWithoutClearingThem) {
  RunCases({
      {"HALT with IME clear goes on", {0x76}, [](Machine& m) { m.IME = false; m.Ram[0x7FFF] = 1; m.Ram[0x7F0F] = 1; },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x101); }},
      {"HALT waits on itself", {0x76}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0x100); }, 3},
      {"HALT takes the lowest request", {0x76}, [](Machine& m) { m.Ram[0x7FFF] = 0x05; m.Ram[0x7F0F] = 0x04; },
       [](const Machine& m) {
         // Bit 0 is enabled but not requested, so bit 2 is the lowest pending one and leads to
         // 0x50.
         EXPECT_EQ(m.PC, 0x50); EXPECT_EQ(ReadMem(m, 0xFF0F), 0x04); EXPECT_TRUE(m.IME);
         // The address pushed is 0x0101, past the HALT, so a return from the handler does not go
         // back to waiting.
         EXPECT_EQ(ReadMem(m, 0xFFFC), 0x01); EXPECT_EQ(ReadMem(m, 0xFFFD), 0x01); }},
      {"HALT with bits 3 and 4", {0x76}, [](Machine& m) { m.Ram[0x7FFF] = 0x18; m.Ram[0x7F0F] = 0x18; },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x58); }},
      {"HALT ignores bits 5-7", {0x76}, [](Machine& m) { m.Ram[0x7FFF] = 0xE0; m.Ram[0x7F0F] = 0xE0; },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x100); EXPECT_EQ(m.SP, 0xFFFE); }},
      {"HALT at 0 steps back to 0", {0x76}, nullptr, [](const Machine& m) { EXPECT_EQ(m.PC, 0); }, 1, 0x0000},
      {"EI takes a request at once", {0xFB}, [](Machine& m) { m.IME = false; m.Ram[0x7FFF] = 0x1F; m.Ram[0x7F0F] = 0x06; },
       [](const Machine& m) {
         // Requests 1 and 2 are both pending; bit 1 is the lower and gives 0x48. The jump happens
         // within the EI itself, with no instruction run in between.
         EXPECT_EQ(m.PC, 0x48); EXPECT_TRUE(m.IME); EXPECT_EQ(ReadMem(m, 0xFF0F), 0x06);
         EXPECT_EQ(ReadMem(m, 0xFFFC), 0x01); EXPECT_EQ(ReadMem(m, 0xFFFD), 0x01); }},
      {"EI with nothing pending", {0xFB}, [](Machine& m) { m.IME = false; m.Ram[0x7FFF] = 0x1F; },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x101); EXPECT_TRUE(m.IME); EXPECT_EQ(m.SP, 0xFFFE); }},
      {"EI ignores bits 5-7", {0xFB}, [](Machine& m) { m.Ram[0x7FFF] = 0x20; m.Ram[0x7F0F] = 0x20; },
       [](const Machine& m) { EXPECT_EQ(m.PC, 0x101); EXPECT_EQ(m.SP, 0xFFFE); }},
      {"DI", {0xF3}, nullptr, [](const Machine& m) { EXPECT_FALSE(m.IME); }},
  });
}

// The byte after 0xCB has the operand in bits 0 to 2 and the operation above them. Unlike the
// one-byte rotates of A, these set Z from the result: 0x80 rotated left with no carry in gives 0
// with Z and C set. Swap, reset and set leave the flags alone, and a bit test keeps the carry. The
// first row also pins down that Opcode ends up holding the second byte, not 0xCB.
TEST(Instructions, CbPrefixed) {
  RunCases({
      {"CB 00 rotate B left through carry", {0xCB, 0x00}, [](Machine& m) { m.B = 0x80; m.FlagC = false; },
       [](const Machine& m) { EXPECT_EQ(m.B, 0); EXPECT_TRUE(m.FlagC); EXPECT_TRUE(m.FlagZ); EXPECT_EQ(m.PC, 0x102); EXPECT_EQ(m.Opcode, 0x00); }},
      {"CB 00 carry in", {0xCB, 0x00}, [](Machine& m) { m.B = 0x01; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.B, 3); EXPECT_FALSE(m.FlagC); }},
      {"CB 10 rotate B left circular", {0xCB, 0x10}, [](Machine& m) { m.B = 0x80; },
       [](const Machine& m) { EXPECT_EQ(m.B, 1); EXPECT_TRUE(m.FlagC); EXPECT_FALSE(m.FlagZ); }},
      {"CB 08 rotate B right through carry", {0xCB, 0x08}, [](Machine& m) { m.B = 0x02; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.B, 0x81); EXPECT_FALSE(m.FlagC); }},
      {"CB 18 rotate B right circular", {0xCB, 0x18}, [](Machine& m) { m.B = 0x01; },
       [](const Machine& m) { EXPECT_EQ(m.B, 0x80); EXPECT_TRUE(m.FlagC); }},
      {"CB 2F arithmetic shift", {0xCB, 0x2F}, [](Machine& m) { m.A = 0x81; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0xC0); EXPECT_TRUE(m.FlagC); }},
      {"CB 3E shift (HL) right", {0xCB, 0x3E}, [](Machine& m) { m.H = 0xC0, m.L = 0; m.Ram[0x4000] = 1; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xC000), 0); EXPECT_TRUE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"CB 37 swap keeps flags", {0xCB, 0x37}, [](Machine& m) { m.A = 0; m.FlagZ = false; m.FlagC = true; },
       [](const Machine& m) { EXPECT_EQ(m.A, 0); EXPECT_FALSE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"CB 7C test bit 7 of H", {0xCB, 0x7C}, [](Machine& m) { m.H = 0x7F; m.FlagC = true; },
       [](const Machine& m) { EXPECT_TRUE(m.FlagZ); EXPECT_TRUE(m.FlagC); }},
      {"CB 46 test never writes", {0xCB, 0x46}, [](Machine& m) { m.H = 0x20, m.L = 0x00; Poke(m, 0x2000, {0x01}); },
       [](const Machine& m) { EXPECT_FALSE(m.FlagZ); EXPECT_EQ(m.RomBank, 1); }},
      {"CB 86 reset bit 0 of (HL)", {0xCB, 0x86}, [](Machine& m) { m.H = 0xC0, m.L = 0; m.Ram[0x4000] = 0xFF; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xC000), 0xFE); }},
      {"CB FE set bit 7 of (HL)", {0xCB, 0xFE}, [](Machine& m) { m.H = 0xC0, m.L = 0; m.FlagZ = false; },
       [](const Machine& m) { EXPECT_EQ(ReadMem(m, 0xC000), 0x80); EXPECT_FALSE(m.FlagZ); }},
  });
}

// The (HL) forms read and write through the bus: a bank-select write shows the one write.
TEST(Instructions, ReadModifyWriteOnHLWritesOnce) {
  Machine m = MachineWithCode({0xCB, 0xC6, 0x34});  // SET 0,(HL); INC (HL)
  // HL points at the bank-select area, where a write changes RomBank and not the byte itself, so
  // RomBank shows the value the instruction wrote.
  m.H = 0x20, m.L = 0x00;
  Poke(m, 0x2000, {0x04});
  ExecuteInstruction(m);
  EXPECT_EQ(m.RomBank, 5);  // 0x04 | 1 written to the bank-select area
  ExecuteInstruction(m);
  EXPECT_EQ(m.RomBank, 5);  // the ROM still reads 4, so INC writes 5
  // The cartridge byte is still 4 after both writes, which is why both instructions arrive at the
  // same 5.
  EXPECT_EQ(ReadMem(m, 0x2000), 0x04);
}

TEST(Instructions, CodeRunningOffTheEndWrapsToZero) {
  // The code address 0xFFFF is in Ram and is also the interrupt enable register, so placing INC B
  // there sets that register to 0x04.
  Machine m = MachineWithCode({0x04}, 0xFFFF);  // INC B at 0xFFFF (IE), then the cartridge at 0
  Poke(m, 0x0000, {0x0C});
  m.B = 0, m.C = 0;
  ExecuteInstruction(m);
  // PC must wrap to 0 and not go on to 0x10000, so that the next fetch reads the INC C at the
  // start of the cartridge.
  EXPECT_EQ(m.PC, 0);
  ExecuteInstruction(m);
  EXPECT_EQ(m.B, 1);
  EXPECT_EQ(m.C, 1);
  EXPECT_EQ(m.PC, 1);
}

}  // namespace
}  // namespace tandra::testing

namespace tandra::testing {
namespace {

// The opcode at 0xD000 with two random operand bytes, random registers, flags and interrupt
// state, HL and SP kept in work RAM.
Machine RandomMachineWithOpcodeAtD000(int32_t opcode, std::mt19937& random) {
  // The draws below are separate statements or joined by comma operators, which run left to right,
  // so one seed gives the same states every time. Function arguments or operands of + would not
  // promise that order.
  auto byte = [&] { return static_cast<int32_t>(random() & 0xFF); };
  Machine m = MachineWithCode({});
  m.A = byte(), m.B = byte(), m.C = byte(), m.D = byte(), m.E = byte();
  // H falls in 0xC0..0xFF, so (HL) addresses stay clear of the cartridge but do reach the
  // registers near the top of memory.
  m.H = 0xC0 | (byte() & 0x3F), m.L = byte();
  // SP is a multiple of 16 from 0xC100 to 0xD0F0, so a push, which writes the two bytes below it,
  // does not overwrite the code at 0xD000 to 0xD002.
  m.SP = 0xC100 + byte() * 16;
  m.FlagZ = random() & 1, m.FlagC = random() & 1, m.IME = random() & 1;
  m.Ram[AddrIE - 0x8000] = byte();
  m.Ram[AddrIF - 0x8000] = byte();
  m.PC = 0xD000;
  m.Ram[0xD000 - 0x8000] = opcode;
  m.Ram[0xD001 - 0x8000] = byte();
  m.Ram[0xD002 - 0x8000] = byte();
  return m;
}

// The frame loop runs each instruction in its Step form, with PC passed in and m.PC out of date;
// the tests and the single step run the Run form on m.PC. Every opcode, from random states with
// m.PC holding a stale address, must give the same machine and the same PC both ways.
// The frame loop's form of every opcode, plain and marked (the loop inlines the marked one).
template <size_t... Opcodes>
constexpr std::array<Stepper, 256> Steps(std::index_sequence<Opcodes...>) {
  // The pack expands to one function address per opcode, so entry n is the instance for opcode n.
  // A sequence shorter than 256 would compile and leave null entries at the end.
  return {&StepInstruction<OpcodeMap::At<Opcodes>>...};
}
template <size_t... Opcodes>
constexpr std::array<Stepper, 256> MarkedSteps(std::index_sequence<Opcodes...>) {
  // The same table for the marked form, whose result carries the landing mark above the 16 bits of
  // PC.
  return {&StepInstructionMarked<OpcodeMap::At<Opcodes>>...};
}
constexpr std::array<Stepper, 256> OpcodeSteps = Steps(std::make_index_sequence<256>());
constexpr std::array<Stepper, 256> OpcodeMarkedSteps = MarkedSteps(std::make_index_sequence<256>());

// Runs three copies of one random state, through the Run form, the Step form and the marked Step
// form, and compares the whole machines afterwards. Sixty trials per opcode are split three ways,
// by operands left random, aimed at the instruction itself, or aimed one byte before it, because
// random operands would hardly ever land on those two addresses.
TEST(OpcodeTable, StepFormMatchesRunFormWithStalePC) {
  std::mt19937 random(4321);
  int marked = 0;
  for (int32_t opcode = 0; opcode < 256; ++opcode) {
    for (int trial = 0; trial < 60; ++trial) {
      Machine run = RandomMachineWithOpcodeAtD000(opcode, random);
      // A third of the trials aim the jumps at themselves, a third one byte back.
      if (trial % 3 != 0) {
        const bool onItself = trial % 3 == 1;
        // JP and its conditional forms take an absolute address, so their low byte is 0x00 for
        // 0xD000 or 0xFF for 0xCFFF. The others get a relative offset from 0xD002: 0xFE is -2 and
        // lands on 0xD000, 0xFD is -3 and lands on 0xCFFF.
        run.Ram[0xD001 - 0x8000] = (opcode & 0xC7) == 0xC2 || opcode == 0xC3 ? (onItself ? 0x00 : 0xFF) : (onItself ? 0xFE : 0xFD);
        run.Ram[0xD002 - 0x8000] = onItself ? 0xD0 : 0xCF;
        // HL gets the same target for JP HL, which has no operand bytes.
        run.H = onItself ? 0xD0 : 0xCF, run.L = onItself ? 0x00 : 0xFF;
      }
      Machine step = run;
      Machine markedStep = run;
      ExecuteInstruction(run);
      // A PC unrelated to 0xD000, different in each trial: a Step form that read m.PC instead of
      // the PC passed to it would go wrong here.
      step.PC = markedStep.PC = 0x1234 + trial;
      step.Opcode = markedStep.Opcode = opcode;
      // 0xD001 is the address just past the opcode, as if it had been fetched already. The Step
      // form hands back the new PC, which is stored here so that the machines can be compared.
      step.PC = OpcodeSteps[opcode](step, 0xD001);
      ASSERT_EQ(MachineDifference(run, step), "") << "opcode " << opcode << " trial " << trial;

      // The marked form does the same, and above PC says whether an instruction that can do the
      // same again from where it landed landed on itself or one byte back.
      const int32_t result = OpcodeMarkedSteps[opcode](markedStep, 0xD001);
      markedStep.PC = result & 0xFFFF;
      ASSERT_EQ(MachineDifference(run, markedStep), "") << "opcode " << opcode << " trial " << trial;
      // The distance back from the opcode to where it landed: 0 for 0xD000 and 1 for 0xCFFF. Going
      // on to 0xD001 wraps to 0xFFFF, so a forward landing cannot pass for a short step back.
      const int32_t back = (0xD000 - run.PC) & 0xFFFF;
      int32_t mark = 0;
      // Opcodes classed as Acts must carry no mark even when they land there, since running them
      // again would do something more.
      if (OpcodeOnItself[opcode] != OnItself::Acts && back <= 1) mark = back == 0 ? LandedOnItself : LandedOneByteBack;
      ASSERT_EQ(result - run.PC, mark) << "opcode " << opcode << " trial " << trial;
      marked += mark != 0;
    }
  }
  // Guards against a test that passes because hardly any trial landed where a mark is due.
  EXPECT_GT(marked, 200);
}

// A Run-form instruction marked by this table gets no store of PC in the frame loop; every
// opcode it marks must leave PC just past itself, whatever the registers, flags and interrupt
// state.
TEST(OpcodeTable, OpcodesMarkedAsLeavingPCAloneDoSo) {
  std::mt19937 random(1234);
  for (int32_t opcode = 0; opcode < 256; ++opcode) {
    if (!OpcodeLeavesPCAlone[opcode]) continue;
    for (int trial = 0; trial < 300; ++trial) {
      Machine m = RandomMachineWithOpcodeAtD000(opcode, random);
      ExecuteInstruction(m);
      // 0xD001 is one past the opcode, so an instruction with operand bytes cannot be in the table
      // either: it would end at 0xD002 or beyond.
      ASSERT_EQ(m.PC, 0xD001) << "opcode " << opcode;
    }
  }
}

// An instruction declared as moving PC when it never does costs the frame loop a needless
// reload of PC; each unmarked opcode has to move it in some state.
TEST(OpcodeTable, UnmarkedOpcodesMovePCInSomeState) {
  std::mt19937 random(5678);
  for (int32_t opcode = 0; opcode < 256; ++opcode) {
    if (OpcodeLeavesPCAlone[opcode]) continue;
    bool moved = false;
    // Stops at the first state that moves PC. An instruction that depends on a flag or a pending
    // request needs several draws, and 300 leave little chance of missing it.
    for (int trial = 0; trial < 300 && !moved; ++trial) {
      Machine m = RandomMachineWithOpcodeAtD000(opcode, random);
      ExecuteInstruction(m);
      // Passing over an operand byte counts as moving, since PC then ends beyond 0xD001.
      moved = m.PC != 0xD001;
    }
    EXPECT_TRUE(moved) << "opcode " << opcode;
  }
}

TEST(OpcodeTable, InstructionsThatMovePCAreNotMarked) {
  // A fixed sample beside the random search: instructions with operand bytes, jumps, calls and
  // returns, and also HALT 0x76 and EI 0xFB, which are one byte long but can wait in place or
  // enter an interrupt handler.
  for (int32_t opcode : {0x01, 0x06, 0x08, 0x18, 0x20, 0x36, 0x76, 0xC3, 0xC9, 0xCB, 0xCD, 0xD9, 0xE0, 0xE9, 0xEA, 0xFB, 0xFE, 0xFF}) {
    EXPECT_FALSE(OpcodeLeavesPCAlone[opcode]) << opcode;
  }
}

// The frame loop counts the rest of a line as run when one of these lands on its own address;
// that is only right if the instruction then changed nothing but the opcode seen, whatever the
// registers, flags and interrupt state (a HALT that took a request is told apart by the
// request, which stays pending).
TEST(OpcodeTable, OpcodesMarkedAsRepeatingChangeNothingWhenLeftOnThemselves) {
  std::mt19937 random(91011);
  int landed = 0;
  for (int32_t opcode = 0; opcode < 256; ++opcode) {
    if (OpcodeOnItself[opcode] != OnItself::Waits) continue;
    for (int trial = 0; trial < 300; ++trial) {
      Machine m = RandomMachineWithOpcodeAtD000(opcode, random);
      // The even trials keep random operands, so a conditional jump or HALT is also met in states
      // that were not arranged.
      if (trial % 2) {  // operands that aim the jump at itself
        m.Ram[0xD001 - 0x8000] = (opcode & 0xC7) == 0xC2 || opcode == 0xC3 ? 0x00 : 0xFE;
        m.Ram[0xD002 - 0x8000] = 0xD0;
        m.H = 0xD0, m.L = 0x00;
      }
      Machine before = m;
      ExecuteInstruction(m);
      // Passes over runs that left the address, such as a condition not met, and a HALT with a
      // request pending, which the frame loop must not treat as waiting.
      if (m.PC != 0xD000 || (opcode == 0x76 && PendingInterrupts(m) != 0)) continue;
      ++landed;
      // Opcode is the one field allowed to change, so it is made equal before the rest is
      // compared.
      before.Opcode = m.Opcode;
      EXPECT_EQ(MachineDifference(m, before), "") << "opcode " << opcode;
    }
  }
  // The trials that move on are skipped without a check, so this count makes sure that enough of
  // them did land on themselves.
  EXPECT_GT(landed, 1000);
}

// These land on their own address with a push, a pop or an interrupt taken, so they never
// count as waiting.
TEST(OpcodeTable, CallsReturnsRestartsAndEIAreNotMarkedAsRepeating) {
  // A call aimed at its own address moves SP down by two each turn and writes the stack again, so
  // counting the turns as run without running them would leave a different machine.
  for (int32_t opcode : {0xC4, 0xCC, 0xCD, 0xD4, 0xDC, 0xC0, 0xC8, 0xC9, 0xD0, 0xD8, 0xD9, 0xFB,
                         0xC7, 0xCF, 0xD7, 0xDF, 0xE7, 0xEF, 0xF7, 0xFF}) {
    EXPECT_NE(OpcodeOnItself[opcode], OnItself::Waits) << opcode;
  }
  // Restarts have a class of their own, apart from waiting: one standing at its own target, such
  // as 0xFF at 0x38, repeats while pushing the same return address, 0x39, lower each time.
  for (int32_t restart : {0xC7, 0xCF, 0xD7, 0xDF, 0xE7, 0xEF, 0xF7, 0xFF}) {
    EXPECT_EQ(OpcodeOnItself[restart], OnItself::PushesReturn) << restart;
  }
}

}  // namespace
}  // namespace tandra::testing
