// Every operand pair and carry for the 8-bit arithmetic, run through the real opcodes and
// compared with a one-line model of each operation.

#include "tests/core/core_fixture.h"

namespace tandra::testing {
namespace {

struct AluResult {
  int32_t value;
  bool z, c;
};

// op is the number the opcodes carry in bits 3 to 5, so 0x90 is op 2, SUB B. The flags come from
// the sum or difference before it is cut to a byte: 200 + 100 is 300, giving 44 with carry, and 16
// - 32 is -16, giving 240 with a borrow.
AluResult AluModel(int op, int32_t a, int32_t b, int32_t carry, bool oldZ) {
  (void)oldZ;
  switch (op) {
    case 0: return {(a + b) & 255, ((a + b) & 255) == 0, a + b > 255};
    case 1: return {(a + b + carry) & 255, ((a + b + carry) & 255) == 0, a + b + carry > 255};
    case 2: return {(a - b) & 255, ((a - b) & 255) == 0, a - b < 0};
    // The incoming borrow can take the difference down to -256: 0 - 255 - 1 gives value 0 with
    // both flags set, so Z cannot be had from a == b here.
    case 3: return {(a - b - carry) & 255, ((a - b - carry) & 255) == 0, a - b - carry < 0};
    case 4: return {a & b, (a & b) == 0, false};
    case 5: return {a ^ b, (a ^ b) == 0, false};
    case 6: return {a | b, (a | b) == 0, false};
    default: return {a, a == b, a < b};  // CP leaves A
  }
}

TEST(AluExhaustive, RegisterAndImmediateFormsMatchTheModel) {
  Machine m = MachineWithCode({});
  for (int op = 0; op < 8; ++op) {
    const int32_t registerForm = 0x80 + 8 * op;      // operand B
    const int32_t immediateForm = 0xC6 + 8 * op;
    for (int32_t a = 0; a < 256; ++a) {
      for (int32_t b = 0; b < 256; ++b) {
        for (int32_t carry = 0; carry < 2; ++carry) {
          AluResult want = AluModel(op, a, b, carry, false);
          for (bool immediate : {false, true}) {
            m.PC = 0x0100;
            // The immediate form needs b at 0x0101. The register form has no operand byte, and
            // whatever an earlier turn left at 0x0101 is not run, since one instruction is
            // executed and PC is set back each turn.
            Poke(m, 0x0100, immediate ? std::vector<int32_t>{immediateForm, b} : std::vector<int32_t>{registerForm});
            m.A = a, m.B = b, m.FlagC = carry != 0;
            ExecuteInstruction(m);
            // ASSERT ends the test at the first mismatch; the loops make over two million runs,
            // and one broken opcode could otherwise print a message for a great many of them.
            ASSERT_EQ(m.A, want.value) << "op " << op << " a " << a << " b " << b << " c " << carry;
            ASSERT_EQ(m.FlagZ, want.z) << "op " << op << " a " << a << " b " << b << " c " << carry;
            ASSERT_EQ(m.FlagC, want.c) << "op " << op << " a " << a << " b " << b << " c " << carry;
          }
        }
      }
    }
  }
}

TEST(AluExhaustive, IncrementAndDecrementKeepTheCarry) {
  Machine m = MachineWithCode({0x3C, 0x3D});  // INC A, DEC A
  for (int32_t v = 0; v < 256; ++v) {
    for (bool carry : {false, true}) {
      m.PC = 0x100, m.A = v, m.FlagC = carry;
      ExecuteInstruction(m);
      ASSERT_EQ(m.A, (v + 1) & 255);
      ASSERT_EQ(m.FlagZ, ((v + 1) & 255) == 0);
      ASSERT_EQ(m.FlagC, carry);
      // PC already stands on the DEC A at 0x101. A goes back to v so that the decrement is tried
      // on every byte too, with 0 wrapping to 255.
      m.A = v;
      ExecuteInstruction(m);
      ASSERT_EQ(m.A, (v - 1) & 255);
      ASSERT_EQ(m.FlagZ, ((v - 1) & 255) == 0);
      ASSERT_EQ(m.FlagC, carry);
    }
  }
}

// The shift and rotate groups in this machine's order: through the carry before circular.
AluResult ShiftModel(int group, int32_t v, int32_t carry, bool oldZ, bool oldC) {
  int32_t r = 0;
  bool c = false;
  switch (group) {
    case 0: r = ((v << 1) | carry) & 255, c = v & 128; break;
    case 1: r = (v >> 1) | (carry << 7), c = v & 1; break;
    case 2: r = ((v << 1) | (v >> 7)) & 255, c = v & 128; break;
    case 3: r = (v >> 1) | ((v & 1) << 7), c = v & 1; break;
    case 4: r = (v << 1) & 255, c = v & 128; break;
    // Bit 7 stays in place as the sign: 0x81 gives 0x40 | 0x80, which is 0xC0, with carry.
    case 5: r = (v >> 1) | (v & 128), c = v & 1; break;
    // The swap returns early because it leaves both flags alone, even when the value is 0.
    case 6: return {((v & 15) << 4) | (v >> 4), oldZ, oldC};
    default: r = v >> 1, c = v & 1; break;
  }
  return {r, r == 0, c};
}

TEST(AluExhaustive, CbShiftsAndRotatesOnEveryOperand) {
  Machine m = MachineWithCode({});
  m.H = 0xC0, m.L = 0x10;
  for (int32_t code = 0; code < 0x40; ++code) {
    const int group = code >> 3, operand = code & 7;
    for (int32_t v = 0; v < 256; ++v) {
      for (int32_t carry = 0; carry < 2; ++carry) {
        for (bool oldZ : {false, true}) {
          m.PC = 0x100;
          Poke(m, 0x100, {0xCB, code});
          // Indexed by the operand field of the code. The null places 4 to 6 stand for H, L and
          // (HL), and the branches below keep them from being dereferenced.
          MachineByte* regs[8] = {&m.B, &m.C, &m.D, &m.E, nullptr, nullptr, nullptr, &m.A};
          if (operand == 6) {
            m.Ram[0xC010 - 0x8000] = v;
          } else if (operand == 4 || operand == 5) {
            continue;  // H and L hold the address; their cases are covered by the table tests
          } else {
            *regs[operand] = v;
          }
          m.FlagC = carry != 0, m.FlagZ = oldZ;
          ExecuteInstruction(m);
          int32_t got = operand == 6 ? ReadMem(m, 0xC010) : static_cast<uint8_t>(*regs[operand]);
          AluResult want = ShiftModel(group, v, carry, oldZ, carry != 0);
          ASSERT_EQ(got, want.value) << "CB " << code << " v " << v << " c " << carry;
          ASSERT_EQ(m.FlagZ, want.z) << "CB " << code << " v " << v << " c " << carry;
          ASSERT_EQ(m.FlagC, want.c) << "CB " << code << " v " << v << " c " << carry;
          ASSERT_EQ(m.PC, 0x102);
        }
      }
    }
  }
}

TEST(AluExhaustive, CbBitTestResetAndSet) {
  Machine m = MachineWithCode({});
  for (int32_t code = 0x40; code < 0x100; ++code) {
    const int32_t mask = 1 << ((code >> 3) & 7);
    if ((code & 7) != 7) continue;  // operand A; the operand field is shared with the checked shifts
    for (int32_t v = 0; v < 256; ++v) {
      for (bool flags : {false, true}) {
        m.PC = 0x100;
        Poke(m, 0x100, {0xCB, code});
        m.A = v, m.FlagC = flags, m.FlagZ = flags;
        ExecuteInstruction(m);
        ASSERT_EQ(m.FlagC, flags);
        // Codes 0x40 to 0x7F test a bit and set Z when it is clear; codes from 0x80 clear the bit
        // and those from 0xC0 set it, both leaving the flags as they were.
        if (code < 0x80) {
          ASSERT_EQ(m.A, v);
          ASSERT_EQ(m.FlagZ, (v & mask) == 0);
        } else {
          ASSERT_EQ(m.A, code < 0xC0 ? (v & ~mask) : (v | mask));
          ASSERT_EQ(m.FlagZ, flags);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tandra::testing
