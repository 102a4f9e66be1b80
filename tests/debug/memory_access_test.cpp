// The debugger's account of an instruction's memory accesses (PredictAccesses), held to what the
// machine does: each instruction runs with its accesses recorded (recorded_accesses.h), the
// fetches must be the instruction's own bytes and the rest exactly the predicted accesses that a
// recording can hold. Every opcode and every CB opcode runs from many random states, and real
// cartridges run frame after frame.
//
// Of the writes a recording cannot hold, the DMA register's shows by its copy, and a bank select
// by the bank it selects: every random state runs twice, from bank 1 and from bank 2 (which hold
// the same bytes), so that any value written changes one of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/line_end.h"
#include "debug/memory_access.h"
#include "files/cartridge_file.h"
#include "tests/core/core_fixture.h"
#include "tests/debug/recorded_accesses.h"

namespace tandra::testing {
namespace {

using debug::AccessKind;

struct Outcome {
  std::string Difference;  // empty when the prediction matched
  bool BankWritePredicted = false;
  bool BankChanged = false;
  bool DmaPredicted = false;
};

// Runs the instruction at PC with the recorder on and compares with the prediction.
Outcome RunAndCompare(Machine& m) {
  const debug::MemoryAccesses predicted = debug::PredictAccesses(m);
  const int32_t pc = m.PC, bank = m.RomBank, bankCount = m.RomBankCount;
  const int32_t opcode = ReadMem(m, pc);
  const bool mayWrite = debug::MayWrite(m);

  Outcome outcome;
  std::vector<Access> want;
  for (const debug::MemoryAccess& a : predicted) {
    for (int32_t i = 0; i < a.Length; ++i) {
      const Access one{(a.Address + i) & 0xFFFF, a.Kind};
      if (Seen(bank, bankCount, one)) want.push_back(one);
    }
    outcome.BankWritePredicted |= a.Kind == AccessKind::Write && a.Address >= 0x2000 && a.Address <= 0x3FFF;
    outcome.DmaPredicted |= a.Length > 1;
  }

  char where[64];
  std::snprintf(where, sizeof where, "opcode %02X %02X %02X at %04X: ", static_cast<unsigned>(opcode),
                static_cast<unsigned>(ReadMem(m, pc + 1)), static_cast<unsigned>(ReadMem(m, pc + 2)), static_cast<unsigned>(pc));
  RecordedInstruction run = RunRecorded(m);
  outcome.BankChanged = m.RomBank != bank;

  // The fetches come first, then the data accesses.
  std::sort(run.Fetches.begin(), run.Fetches.end());
  std::sort(run.ExpectedFetches.begin(), run.ExpectedFetches.end());
  std::vector<Access> rest = run.Data;
  std::sort(rest.begin(), rest.end());
  std::sort(want.begin(), want.end());
  if (run.Fetches != run.ExpectedFetches || rest != want) {
    outcome.Difference = where + std::string("recorded") + Describe(run.Fetches) + " then" + Describe(run.Data) +
                         "; predicted" + Describe(want) + " after the fetches" + Describe(run.ExpectedFetches);
  }
  // A search for writes decodes only the opcodes MayWrite names: it must name every one that writes.
  const bool writes = std::any_of(predicted.begin(), predicted.end(),
                                  [](const debug::MemoryAccess& a) { return a.Kind == AccessKind::Write; });
  if (writes && !mayWrite && outcome.Difference.empty()) {
    outcome.Difference = where + std::string("writes, but MayWrite says it does not");
  }
  return outcome;
}

// ---- random states ---------------------------------------------------------------------------

// Addresses where accesses act or wrap, chosen often; the rest are random.
int32_t SomeAddress(std::mt19937& random, int32_t pc) {
  static constexpr int32_t Edges[] = {0xFF46, 0xFF45, 0xFF47, 0xFF00, 0xFF0F, 0xFFFF, 0xFFFE, 0xFE00, 0xFE9F,
                                      0x2000, 0x3FFF, 0x4000, 0x7FFF, 0x8000, 0xC000, 0xDFFF, 0x0000, 0x0001,
                                      0xFF80, 0x1FFF};
  switch (random() % 4) {
    case 0: return Edges[random() % std::size(Edges)];
    case 1: return (pc + static_cast<int32_t>(random() % 4)) & 0xFFFF;  // the instruction's own bytes
    default: return static_cast<int32_t>(random() & 0xFFFF);
  }
}

struct Tally {
  int Cases = 0, Dma = 0, BankWrites = 0, Failures = 0;
};

// Two machines with the same random memory, banks 1 and 2 alike, the one with bank 1 mapped and
// the other with bank 2. Each case gives both the same random registers, a few random bytes where
// they matter and the instruction at a random PC, runs it on both and compares. An instruction
// does the same on both (it reads the same bytes), so they stay alike but for the bank.
struct RandomStates {
  std::mt19937 Random;
  std::unique_ptr<Machine> One = std::make_unique<Machine>(), Two;
  Tally Seen;

  explicit RandomStates(uint32_t seed) : Random(seed) {
    Machine& m = *One;
    m.RomBankCount = 3;
    m.RomBanks.assign(3 * BankStride, 0);
    for (int32_t i = 0; i < BankSize; ++i) {
      m.RomBanks[i] = static_cast<int32_t>(Random() & 0xFF);
      const int32_t switched = static_cast<int32_t>(Random() & 0xFF);
      m.RomBanks[BankStride + i] = switched;
      m.RomBanks[2 * BankStride + i] = switched;
    }
    for (int32_t i = 0; i < RamSize; ++i) m.Ram[i] = static_cast<int32_t>(Random() & 0xFF);
    Two = std::make_unique<Machine>(m);
  }

  // The opcode's operand bytes: the high page's acting registers, the DMA call and edge
  // addresses often.
  std::vector<int32_t> Operands() {
    static constexpr int32_t Pages[] = {0x46, 0x45, 0x00, 0x0F, 0xFF, 0x80};
    if (Random() % 3 == 0) return {Pages[Random() % std::size(Pages)], static_cast<int32_t>(Random() & 0xFF)};
    const int32_t word = Random() % 5 == 0 ? 0xFFB6 : SomeAddress(Random, 0);
    return {word & 0xFF, word >> 8};
  }

  void Check(const std::vector<int32_t>& code) {
    static constexpr int32_t Places[] = {0x0150, 0x3FFE, 0x3FFF, 0x5000, 0x7FFE, 0xC100, 0xFF80, 0xFFFE, 0xFFFF};
    const int32_t pc = Random() % 3 == 0 ? static_cast<int32_t>(Random() & 0xFFFF) : Places[Random() % std::size(Places)];
    const int32_t sp = SomeAddress(Random, pc), bc = SomeAddress(Random, pc), de = SomeAddress(Random, pc),
                  hl = SomeAddress(Random, pc);
    const int32_t a = static_cast<int32_t>(Random() & 0xFF);
    const bool z = Random() & 1, c = Random() & 1, ime = Random() & 1;
    // Requests pending half the time; the bytes the DMA register and the pairs lead to.
    std::vector<std::pair<int32_t, int32_t>> bytes = {{AddrIE, static_cast<int32_t>(Random() & 0xFF)},
                                                      {AddrIF, Random() & 1 ? static_cast<int32_t>(Random() & 0xFF) : 0},
                                                      {AddrDMA, static_cast<int32_t>(Random() & 0xFF)}};
    for (int32_t at : {hl, sp, (sp + 1) & 0xFFFF}) {
      if (at >= 0x8000) bytes.push_back({at, static_cast<int32_t>(Random() & 0xFF)});
    }
    bool predictedBankWrite = false, bankChanged = false;
    for (Machine* m : {One.get(), Two.get()}) {
      m->RomBank = m == One.get() ? 1 : 2;
      m->PC = pc;
      m->SP = sp;
      m->A = a;
      m->B = bc >> 8;
      m->C = bc & 0xFF;
      m->D = de >> 8;
      m->E = de & 0xFF;
      m->H = hl >> 8;
      m->L = hl & 0xFF;
      m->FlagZ = z;
      m->FlagC = c;
      m->IME = ime;
      for (auto [at, value] : bytes) m->Ram[at - 0x8000] = value;
      for (size_t i = 0; i < code.size(); ++i) {
        const int32_t at = (pc + static_cast<int32_t>(i)) & 0xFFFF;
        if (at < 0x4000) {
          m->RomBanks[at] = code[i];
        } else if (at < 0x8000) {
          m->RomBanks[BankStride + at - 0x4000] = code[i];
          m->RomBanks[2 * BankStride + at - 0x4000] = code[i];
        } else {
          m->Ram[at - 0x8000] = code[i];
        }
      }
      const Outcome outcome = RunAndCompare(*m);
      ++Seen.Cases;
      Seen.Dma += outcome.DmaPredicted;
      predictedBankWrite = outcome.BankWritePredicted;
      bankChanged |= outcome.BankChanged;
      if (!outcome.Difference.empty() && ++Seen.Failures <= 10) ADD_FAILURE() << outcome.Difference;
    }
    Seen.BankWrites += predictedBankWrite;
    if (predictedBankWrite != bankChanged && ++Seen.Failures <= 10) {
      ADD_FAILURE() << "code " << code[0] << " " << code[1] << " at " << pc << ": a write into 0x2000-0x3FFF predicted "
                    << predictedBankWrite << ", the bank changed " << bankChanged;
    }
  }
};

TEST(PredictAccesses, MatchesTheRecordedAccessesOfEveryOpcodeFromRandomStates) {
  RandomStates states(2024);
  for (int32_t opcode = 0; opcode < 256; ++opcode) {
    for (int k = 0; k < 1000; ++k) {
      std::vector<int32_t> code = {opcode};
      for (int32_t byte : states.Operands()) code.push_back(byte);
      states.Check(code);
    }
  }
  EXPECT_EQ(states.Seen.Failures, 0);
  // The states reach the DMA and the bank select often enough to mean something.
  EXPECT_GT(states.Seen.Dma, 1000);
  EXPECT_GT(states.Seen.BankWrites, 2000);
}

TEST(PredictAccesses, MatchesTheRecordedAccessesOfEveryCbOpcodeFromRandomStates) {
  RandomStates states(2025);
  for (int32_t code = 0; code < 256; ++code) {
    for (int k = 0; k < 400; ++k) states.Check({0xCB, code});
  }
  EXPECT_EQ(states.Seen.Failures, 0);
  EXPECT_GT(states.Seen.Dma, 150);
}

// ---- real cartridges ---------------------------------------------------------------------------

// Frames as the reference loop runs them (every instruction one by one), each instruction
// checked; line-end work is not an instruction's and is not recorded. Stops at the first
// difference. Returns the instructions checked.
int64_t RunCheckingEveryInstruction(Machine& m, int frames, const std::string& name) {
  std::mt19937 random(7);
  int64_t checked = 0;
  for (int frame = 0; frame < frames; ++frame) {
    if (frame % 23 == 0) {
      m.JoyDirections = static_cast<int32_t>(random() & 15);
      m.JoyButtons = static_cast<int32_t>(random() & 15);
    }
    for (int lines = 0; lines < MaxLinesPerCall; ++lines) {
      WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFC);
      for (int i = 0; i < InstructionsPerLine; ++i) {
        const int32_t bank = m.RomBank;
        const Outcome outcome = RunAndCompare(m);
        ++checked;
        if (!outcome.Difference.empty()) {
          ADD_FAILURE() << name << ", frame " << frame << ": " << outcome.Difference;
          return checked;
        }
        if (outcome.BankChanged && !outcome.BankWritePredicted) {
          ADD_FAILURE() << name << ", frame " << frame << ": bank " << bank << " became " << m.RomBank << " unpredicted";
          return checked;
        }
      }
      EndLine(m);
      if (ReadMem(m, AddrLY) == 0) break;
    }
  }
  return checked;
}

TEST(PredictAccesses, MatchesTheRecordedAccessesOfRealCartridges) {
  std::vector<std::string> cartridges;
#ifdef TANDRA_DEMO_CARTRIDGE
  cartridges.push_back(TANDRA_DEMO_CARTRIDGE);
#endif
#ifdef TANDRA_SHARED_ROMS
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(TANDRA_SHARED_ROMS, ec)) {
    if (entry.path().extension() == ".gb") cartridges.push_back(entry.path().string());
  }
  std::sort(cartridges.begin(), cartridges.end());
#endif
  ASSERT_FALSE(cartridges.empty()) << "no cartridge to run";
  for (const std::string& path : cartridges) {
    auto m = std::make_unique<Machine>();
    ASSERT_TRUE(files::LoadCartridgeFile(*m, path).Ok()) << path;
    m->BreakAddress = -1;
    const int64_t checked = RunCheckingEveryInstruction(*m, 300, path);
    EXPECT_GT(checked, 2'000'000) << path;
  }
  std::cout << "[          ] " << cartridges.size() << " cartridges, 300 frames each\n";
}

}  // namespace
}  // namespace tandra::testing
