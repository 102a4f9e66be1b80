// What a state costs to save and to read, most of which is SHA-1: the checksum that closes the
// file hashes all of its bytes.
//
//  BM_Sha1OfAStateFile  the SHA-1 of a state file's bytes (its envelope and the whole machine)
//  BM_EncodeStateFile   a machine's state file made in memory, checksum included
//  BM_DecodeStateFile   those bytes checked and read back

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "files/file_envelope.h"
#include "files/machine_state.h"
#include "files/sha1.h"
#include "files/state_file.h"

namespace tandra::files {
namespace {

// A machine whose Ram holds something other than zeros, as a game's does.
Machine BusyMachine() {
  Machine m;
  m.RomBankCount = 2;
  m.RomBanks.assign(2 * BankStride, 0);
  ResetCpu(m);
  m.RomBank = 1;
  for (int32_t i = 0; i < RamSize; ++i) m.Ram[i] = (i * 37 + (i >> 8)) & 0xFF;
  return m;
}

const Sha1Digest Cartridge = Sha1Of(std::vector<uint8_t>(32768, 0x5A));

void BM_Sha1OfAStateFile(benchmark::State& state) {
  std::vector<uint8_t> bytes(EnvelopeBytes + MachineStateBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  for (auto _ : state) benchmark::DoNotOptimize(Sha1Of(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha1OfAStateFile);

void BM_EncodeStateFile(benchmark::State& state) {
  const Machine m = BusyMachine();
  for (auto _ : state) {
    Result<std::vector<uint8_t>> file = EncodeStateFile(m, Cartridge);
    if (!file.Ok()) state.SkipWithError("the state could not be encoded");
    benchmark::DoNotOptimize(file);
  }
}
BENCHMARK(BM_EncodeStateFile);

void BM_DecodeStateFile(benchmark::State& state) {
  const Machine m = BusyMachine();
  const Result<std::vector<uint8_t>> file = EncodeStateFile(m, Cartridge);
  if (!file.Ok()) {
    state.SkipWithError("the state could not be encoded");
    return;
  }
  for (auto _ : state) {
    Result<MachineState> read = DecodeStateFile(file.Value(), Cartridge, m.RomBankCount);
    if (!read.Ok()) state.SkipWithError("the state could not be read back");
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_DecodeStateFile);

}  // namespace
}  // namespace tandra::files
