// The table of opcode facts held to the machine: every opcode, and every CB opcode, runs from many
// random states, and where PC and SP go, what it stores where and the departures it is listed with
// must be what the machine did. (That it reads where its facts say is held to the recording core
// by the access prediction's test, which reads the same facts.)

#include "debug/opcode_facts.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <random>
#include <string>

#include "core/frame_loop.h"
#include "tests/core/core_fixture.h"

namespace tandra::debug {
namespace {

constexpr int32_t Code = 0xD000;  // in work RAM, so that the operand bytes are set like data

// A random state with the instruction at Code. BC, DE, HL, SP and an operand word lie in
// 0xC000-0xCFFF, filled with random bytes, and C and a one-byte operand miss the joypad and DMA
// registers, so that no store acts beyond the bytes it writes; in one state of eight the word is
// the sprite DMA routine's address.
Machine RandomState(const std::vector<int32_t>& code, std::mt19937& random) {
  const auto byte = [&] { return static_cast<int32_t>(random() & 0xFF); };
  const auto low = [&] { const int32_t b = byte(); return b == 0x00 || b == 0x46 ? 0x80 : b; };
  Machine m = testing::MachineWithCode({});
  for (int32_t a = 0xC000; a < 0xD000; ++a) m.Ram[a - 0x8000] = byte();
  m.A = byte(), m.B = 0xC0 | (byte() & 0x0F), m.C = low(), m.D = 0xC0 | (byte() & 0x0F), m.E = byte();
  m.H = 0xC0 | (byte() & 0x0F), m.L = byte();
  m.SP = 0xC100 + static_cast<int32_t>(random() % 0xE00);
  m.FlagZ = random() & 1, m.FlagC = random() & 1, m.IME = random() & 1;
  m.Ram[AddrIE - 0x8000] = byte();
  m.Ram[AddrIF - 0x8000] = random() & 1 ? byte() : 0;
  std::vector<int32_t> bytes = code;
  if (random() % 8 == 0) {
    bytes.insert(bytes.end(), {0xB6, 0xFF});
  } else {
    bytes.insert(bytes.end(), {low(), 0xC0 | (byte() & 0x0F)});
  }
  testing::Poke(m, Code, bytes);
  m.PC = Code;
  return m;
}

int32_t Word(const Machine& m, int32_t address) { return ReadMem(m, address) + 256 * ReadMem(m, address + 1); }

int32_t RegisterValue(const Machine& m, int operand) {
  const int32_t values[8] = {m.B, m.C, m.D, m.E, m.H, m.L, -1, m.A};
  return values[operand];
}

int32_t PairValue(const Machine& m, int pair) {
  const int32_t values[5] = {RegBC(m), RegDE(m), RegHL(m), m.SP, m.A * 256 + FlagsByte(m)};
  return values[pair];
}

// What the facts say the instruction at PC will do from this state.
struct Expected {
  int32_t PC = 0, SP = 0;
  std::map<int32_t, int32_t> Stores;  // address to byte; -1 for a byte whose value is not told
};

Expected FromFacts(const Machine& m, const OpcodeFacts& facts) {
  const int32_t pc = m.PC, next = (pc + facts.Length) & 0xFFFF, operand = ReadMem(m, pc + 1);
  Expected e{next, m.SP, {}};
  const auto push = [&](int32_t value) {
    e.SP = (m.SP - 2) & 0xFFFF;
    e.Stores[e.SP] = value & 0xFF;
    e.Stores[(e.SP + 1) & 0xFFFF] = (value >> 8) & 0xFF;
  };
  const int32_t pending = ReadMem(m, AddrIE) & ReadMem(m, AddrIF) & 0x1F;
  const bool looks = facts.Interrupts == InterruptTaking::Always || (facts.Interrupts == InterruptTaking::WithIME && m.IME);
  if (looks && pending != 0) {
    push(next);
    e.PC = 0x40 + 8 * std::countr_zero(static_cast<uint32_t>(pending));
    return e;
  }
  const bool taken = Taken(facts, m);
  switch (facts.Flow) {
    case ControlFlow::FallsThrough: break;
    case ControlFlow::Halts:
      if (m.IME) e.PC = pc;
      break;
    case ControlFlow::Jumps:
      if (!taken) return e;
      if (facts.OperandBytes == 0) e.PC = RegHL(m);
      if (facts.OperandBytes == 1) e.PC = (next + (operand < 128 ? operand : operand - 256)) & 0xFFFF;
      if (facts.OperandBytes == 2) e.PC = Word(m, pc + 1);
      return e;
    case ControlFlow::Calls:
      if (facts.Departs == Departure::CallSpriteDma && Word(m, pc + 1) == SpriteDmaRoutine) {
        for (int32_t a = 0xFE00; a < 0xFEA0; ++a) e.Stores[a] = ReadMem(m, 0xC000 + a - 0xFE00);
        return e;
      }
      if (!taken) return e;
      push(next);
      e.PC = Word(m, pc + 1);
      return e;
    case ControlFlow::Returns:
      if (!taken) return e;
      e.PC = Word(m, m.SP);
      e.SP = (m.SP + 2) & 0xFFFF;
      return e;
    case ControlFlow::Restarts:
      push(next);
      e.PC = facts.Vector;
      return e;
  }
  int32_t address = 0;
  switch (facts.Place) {
    case DataPlace::None: break;
    case DataPlace::Stack:
      if (facts.Reads) e.SP = (m.SP + 2) & 0xFFFF;
      if (facts.Stores == DataStored::Pair) push(PairValue(m, facts.Pair));
      return e;
    case DataPlace::AtHL: address = RegHL(m); break;
    case DataPlace::AtBC: address = RegBC(m); break;
    case DataPlace::AtDE: address = RegDE(m); break;
    case DataPlace::AtOperandWord: address = Word(m, pc + 1); break;
    case DataPlace::AtHighOperand: address = 0xFF00 + operand; break;
    case DataPlace::AtHighC: address = 0xFF00 + m.C; break;
  }
  const int32_t v = ReadMem(m, address);
  switch (facts.Stores) {
    case DataStored::Nothing: break;
    case DataStored::Register: e.Stores[address] = RegisterValue(m, facts.Register); break;
    case DataStored::OperandByte: e.Stores[address] = operand; break;
    case DataStored::Incremented: e.Stores[address] = (v + 1) & 0xFF; break;
    case DataStored::Decremented: e.Stores[address] = (v + 255) & 0xFF; break;
    case DataStored::ShiftedOrBit: e.Stores[address] = -1; break;
    case DataStored::StackPointer:
      e.Stores[address] = m.SP & 0xFF;
      e.Stores[(address + 1) & 0xFFFF] = m.SP >> 8;
      break;
    case DataStored::Pair:
    case DataStored::ReturnAddress: ADD_FAILURE() << "a push away from the stack"; break;
  }
  switch (facts.LoadsSP) {
    case SPLoad::None: break;
    case SPLoad::OperandWord: e.SP = Word(m, pc + 1); break;
    case SPLoad::HL: e.SP = RegHL(m); break;
    case SPLoad::Increment: e.SP = (m.SP + 1) & 0xFFFF; break;
    case SPLoad::Decrement: e.SP = (m.SP - 1) & 0xFFFF; break;
  }
  return e;
}

// What each departure says the machine does, seen in the states before and after.
std::string DepartureDifference(const Machine& before, const Machine& after, const OpcodeFacts& facts) {
  switch (facts.Departs) {
    case Departure::Stop: case Departure::Daa: case Departure::AddSPOffset: case Departure::LoadHLSPOffset:
    case Departure::Undefined: {
      Machine moved = before;
      moved.PC = after.PC;
      moved.Opcode = after.Opcode;
      return moved == after ? "" : "changed more than PC";
    }
    case Departure::Ccf: return after.FlagC ? "left the carry set" : "";
    case Departure::AddHLSetsZ: return after.FlagZ != (RegHL(after) == 0) ? "left Z apart from HL" : "";
    case Departure::Swap:
      return after.FlagZ != before.FlagZ || after.FlagC != before.FlagC ? "changed the flags" : "";
    case Departure::FlagsPushed: return (ReadMem(after, after.SP) & ~0x09) != 0 ? "pushed more than Z and C" : "";
    case Departure::FlagsPopped:
      return after.FlagZ != ((ReadMem(before, before.SP) & 8) != 0) || after.FlagC != ((ReadMem(before, before.SP) & 1) != 0)
                 ? "took other bits than 3 and 0 for Z and C"
                 : "";
    default: return "";
  }
}

// Runs the code from a random state; the difference from what the facts say, or "".
std::string Difference(const std::vector<int32_t>& code, const OpcodeFacts& facts, std::mt19937& random, bool& stored) {
  const Machine before = RandomState(code, random);
  const Expected e = FromFacts(before, facts);
  Machine after = before;
  ExecuteInstruction(after);
  if (after.PC != e.PC) return "PC " + std::to_string(after.PC) + ", the facts say " + std::to_string(e.PC);
  if (after.SP != e.SP) return "SP " + std::to_string(after.SP) + ", the facts say " + std::to_string(e.SP);
  for (int32_t i = 0; i < RamSize; ++i) {
    if (after.Ram[i] != before.Ram[i] && !e.Stores.contains(0x8000 + i)) {
      return "wrote " + std::to_string(0x8000 + i) + ", which the facts do not say";
    }
  }
  for (const auto& [address, value] : e.Stores) {
    const int32_t now = ReadMem(after, address);
    if (value >= 0 && now != value) {
      return "stored " + std::to_string(now) + " at " + std::to_string(address) + ", the facts say " + std::to_string(value);
    }
  }
  for (const auto& [address, value] : e.Stores) stored |= ReadMem(after, address) != ReadMem(before, address);
  return DepartureDifference(before, after, facts);
}

TEST(OpcodeFacts, EveryOpcodeDoesWhatItsFactsSay) {
  std::mt19937 random(77);
  for (int32_t opcode = 0; opcode < 256; ++opcode) {
    const OpcodeFacts& facts = FactsOf(opcode);
    if (facts.Prefix) continue;
    bool stored = false;
    for (int trial = 0; trial < 200; ++trial) {
      const std::string difference = Difference({opcode}, facts, random, stored);
      ASSERT_EQ(difference, "") << "opcode " << opcode << ", trial " << trial;
    }
    // A store the facts name happens in some state.
    EXPECT_EQ(stored, facts.Stores != DataStored::Nothing || facts.Interrupts != InterruptTaking::Never)
        << "opcode " << opcode;
  }
}

TEST(OpcodeFacts, EveryCbOpcodeDoesWhatItsFactsSay) {
  std::mt19937 random(78);
  const OpcodeFacts& prefix = FactsOf(0xCB);
  ASSERT_TRUE(prefix.Prefix);
  for (int32_t code = 0; code < 256; ++code) {
    const OpcodeFacts& facts = CbFactsOf(code);
    ASSERT_EQ(facts.Length, prefix.Length) << "CB " << code;
    bool stored = false;
    for (int trial = 0; trial < 50; ++trial) {
      const std::string difference = Difference({0xCB, code}, facts, random, stored);
      ASSERT_EQ(difference, "") << "CB " << code << ", trial " << trial;
    }
    EXPECT_EQ(stored, facts.Stores != DataStored::Nothing) << "CB " << code;
  }
}

}  // namespace
}  // namespace tandra::debug
